// The lab's screen as a child sees it, on the shipped content in the
// engine's own loop: every button picture and control-bar icon shows whole
// and clear of the others, the help panel shows its close tab whole and
// leaves no button peeking out at its edges, and a selected slot's frame
// leaves its name whole.

#include "lab_loop_fixture.h"

#include "book/FQuick.h"
#include "engine/media/CCorIcon.h"
#include "framework/EAnimation.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "support/pixel_box.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using labtest::LabLoopTest;

// Rows or columns of what lies behind between a picture and the screen's
// edge, and between two pictures, so that each outline shows on its own.
constexpr int kEdgeGap = 2;
constexpr int kGap = 2;

using Box = kvtest::PixelBox;

struct Shown
{
    std::string what;
    Box box;
};

class ScreenLayoutTest : public LabLoopTest
{
protected:
    ScreenLayoutTest()
    {
        LabNeighbours neighbours;
        neighbours.showQuickPanel = [](int16_t content) {
            ShowQuickPanel(content, QuickPanelClosed);
        };
        SetLabNeighbours(neighbours);
    }
    ~ScreenLayoutTest() override { SetLabNeighbours(LabNeighbours{}); }

    // The shown picture once the animations have taken their last change.
    std::vector<uint8_t> Screen()
    {
        Turns(2);
        app.RefreshScreen();
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kvtest::kScreenH; ++y)
            for (int x = 0; x < kvtest::kScreenW; ++x)
                pixels.push_back(display.PixelAt(x, y));
        return pixels;
    }
    // Where two pictures of the screen differ, within `area`.
    static Box Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                       const Box& area = {0, 0, kvtest::kScreenW - 1, kvtest::kScreenH - 1})
    {
        Box box;
        for (int y = std::max(area.top, 0); y <= std::min(area.bottom, kvtest::kScreenH - 1); ++y)
            for (int x = std::max(area.left, 0); x <= std::min(area.right, kvtest::kScreenW - 1);
                 ++x) {
                const size_t i = size_t(y) * kvtest::kScreenW + size_t(x);
                if (a[i] != b[i])
                    box.Add(x, y);
            }
        return box;
    }
    // What a picture shows on the screen: the pixels that change when it goes.
    Box Shows(const std::function<void()>& hide, const std::function<void()>& show)
    {
        const std::vector<uint8_t> with = Screen();
        hide();
        const std::vector<uint8_t> without = Screen();
        show();
        EXPECT_EQ(Screen(), with) << "the picture comes back as it was";
        return Changed(with, without);
    }
    // Every table button's picture and every shown control-bar icon.
    std::vector<Shown> ShownPictures()
    {
        std::vector<Shown> shown;
        for (const TableButtonSpec& spec : kTableButtonSpecs) {
            CCoreBtn* button = g_LabTableScreen->GetButton(spec.place);
            if (!button)
                continue;
            shown.push_back({"button picture " + std::to_string(spec.picture),
                             Shows([&] { button->Hide(); }, [&] { button->Draw(); })});
        }
        for (CCorIcon* icon :
             {app.GetControlBarIcon(), app.GetControlBarIcon2(), app.GetControlBarIcon3()}) {
            if (!icon || !icon->IsShown())
                continue;
            shown.push_back({"a control-bar icon", Shows([&] { icon->SetVisible(false); },
                                                         [&] { icon->SetVisible(true); })});
        }
        return shown;
    }

    static constexpr Box kScreen{0, 0, kvtest::kScreenW - 1, kvtest::kScreenH - 1};
    platform::NullDisplay& display = headless.display;
};

TEST_F(ScreenLayoutTest, EveryButtonPictureAndIconShowsWholeAndClearOfTheOthers)
{
    ASSERT_TRUE(EnterLab());
    const std::vector<Shown> shown = ShownPictures();
    ASSERT_GE(shown.size(), kTableButtonSpecs.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& a = shown[i];
        ASSERT_FALSE(a.box.Empty()) << a.what << " shows";
        EXPECT_TRUE(a.box.Inside(kScreen.Grown(-kEdgeGap)))
            << a.what << " at " << a.box.Text() << " keeps off the screen's edge";
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& b = shown[j];
            EXPECT_FALSE(a.box.Grown(kGap).Meets(b.box))
                << a.what << " at " << a.box.Text() << " and " << b.what << " at " << b.box.Text()
                << " leave room between them";
        }
    }
}

TEST_F(ScreenLayoutTest, TheHelpPanelShowsItsTabWholeAndNoButtonPeeksOutAtItsEdges)
{
    ASSERT_TRUE(EnterLab());
    std::vector<Shown> buttons = ShownPictures();
    const std::vector<uint8_t> before = Screen();
    Click(g_LabTableScreen->GetButton(TableButton::Help)->GetCentre());
    Turns(10);
    FQuickDlg* panel = GetQuickDialog();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->IsShown(), 1);
    const std::vector<uint8_t> up = Screen();

    // The tab's cell reaches past the screen; what it draws stays on it.
    const CPoint16 at = panel->GetCloseButton()->GetPosition();
    const Box cell{at.x, at.y, at.x + 23, at.y + 41};
    const Box tab = Changed(before, up, cell);
    ASSERT_FALSE(tab.Empty());
    EXPECT_TRUE(tab.Inside(kScreen.Grown(-kEdgeGap))) << "the close tab at " << tab.Text();

    // A button is under the card whole, or clear of it and of the tab.
    const CRect16 r = panel->GetBackground()->GetVisibleScreenRect();
    const Box card{r.left, r.top, r.right - 1, r.bottom - 1};
    for (const Shown& b : buttons) {
        if (b.what == "a control-bar icon")
            continue;
        EXPECT_TRUE(b.box.Inside(card) || !b.box.Meets(card))
            << b.what << " at " << b.box.Text() << " and the panel at " << card.Text();
        EXPECT_TRUE(b.box.Inside(card) || !b.box.Meets(tab))
            << b.what << " at " << b.box.Text() << " and the close tab at " << tab.Text();
    }

    // The close tab still closes it.
    Click(CPoint16(int16_t((tab.left + tab.right) / 2), int16_t((tab.top + tab.bottom) / 2)));
    Turns(60);
    EXPECT_EQ(GetQuickDialog(), nullptr);
}

TEST_F(ScreenLayoutTest, TheSelectionFrameLeavesTheNameUnderASampleWhole)
{
    std::filesystem::copy_file(KV_SAMPLE_TABLES, dir / "lab4000.rsc");
    ASSERT_TRUE(EnterLab());
    Click(g_LabTableScreen->GetButton(TableButton::SampleTables)->GetCentre());
    COpenScroll* dialog = g_LabTableScreen->GetSampleDialog();
    ASSERT_NE(dialog, nullptr);
    // Slots of the first row and one of the second.
    for (int n : {0, 2, 3}) {
        SCOPED_TRACE(dialog->GetSlotName(n));
        ASSERT_FALSE(dialog->GetSlotName(n).empty());
        CCorAnim* slot = dialog->GetSlotAnim(n);
        int16_t x = 0, y = 0, w = 0, h = 0;
        GetAnimLocation(slot, &x, &y);
        GetSpriteSize(GetAnimSprite(slot), &w, &h);
        // The name's ink: what differs from the panel in the band below the
        // picture, before the slot is selected.
        const std::vector<uint8_t> before = Screen();
        const auto at = [&](const std::vector<uint8_t>& s, int px, int py) {
            return s[size_t(py) * kvtest::kScreenW + size_t(px)];
        };
        const uint8_t panel = at(before, x + 1, y + h + 21);
        std::vector<std::pair<int, int>> ink;
        for (int py = y + h; py < y + h + 20; ++py)
            for (int px = x; px < x + w; ++px)
                if (at(before, px, py) != panel)
                    ink.emplace_back(px, py);
        ASSERT_GT(ink.size(), 20u) << "the name shows";

        Click(AnimCentre(slot));
        ASSERT_EQ(dialog->GetSelectedSlot(), n);
        const std::vector<uint8_t> selected = Screen();
        ASSERT_NE(selected, before) << "the frame shows";
        int covered = 0;
        for (const auto& [px, py] : ink)
            covered += at(selected, px, py) != at(before, px, py);
        EXPECT_EQ(covered, 0) << "pixels of the name under the frame";
        // Time for the next click to be a click of its own.
        Turns(60);
    }
}

} // namespace
