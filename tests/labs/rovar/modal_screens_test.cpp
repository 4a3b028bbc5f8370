// The lab's modal screens on the shipped content, in the engine's own loop:
// while the Tables dialog, a file chooser or a message box is up, the
// control-bar icons do not paint over it, and they are back once it has gone.

#include "lab_loop_fixture.h"

#include "engine/media/CCorIcon.h"
#include "engine/runtime/CoreApi.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/SaveScroll.h"
#include "platform/file_dialog.h"
#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using labtest::LabLoopTest;

// A chooser that lets the test look at the screen behind it, then cancels.
class WatchedChooser final : public platform::FileDialogService
{
public:
    platform::FileDialogResult Run(const platform::FileDialogRequest&) override
    {
        ++shown;
        if (whileUp)
            whileUp();
        return {};
    }
    std::function<void()> whileUp;
    int shown = 0;
};

// A message box that lets the test look at the screen behind it.
class WatchedBox final : public platform::MessageBoxHandler
{
public:
    int Show(const std::string& text, const std::string&, unsigned style) override
    {
        shown.push_back(text);
        if (whileUp)
            whileUp();
        return platform::DefaultButton(style);
    }
    std::function<void()> whileUp;
    std::vector<std::string> shown;
};

class ModalScreensTest : public LabLoopTest
{
protected:
    std::vector<CCorIcon*> Icons()
    {
        return {app.GetControlBarIcon(), app.GetControlBarIcon2(), app.GetControlBarIcon3()};
    }
    // The shown picture over every icon's rectangle.
    std::vector<uint8_t> UnderIcons()
    {
        std::vector<uint8_t> pixels;
        for (CCorIcon* icon : Icons()) {
            const DibRect r = icon->GetRect();
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    pixels.push_back(display.PixelAt(x, y));
        }
        return pixels;
    }
    // What the screen as it is draws there with no icon at all.
    std::vector<uint8_t> UnderIconsWithoutThem()
    {
        std::vector<bool> shown;
        for (CCorIcon* icon : Icons()) {
            shown.push_back(icon->IsShown());
            icon->SetVisible(false);
        }
        app.RefreshScreen();
        std::vector<uint8_t> pixels = UnderIcons();
        for (size_t i = 0; i < shown.size(); ++i)
            Icons()[i]->SetVisible(shown[i]);
        app.RefreshScreen();
        return pixels;
    }
    void ExpectTheModalScreenUnderTheIcons(const std::string& what)
    {
        app.RefreshScreen();
        EXPECT_EQ(UnderIcons(), UnderIconsWithoutThem()) << what;
    }

    platform::NullDisplay& display = headless.display;
};

TEST_F(ModalScreensTest, NoControlBarIconPaintsOverTheTablesDialogOrAFileChooser)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    WatchedChooser chooser;
    platform::ScopedServices use(platform::WithService(&platform::Services::fileDialog, &chooser));
    CCorIcon& back = *app.GetControlBarIcon();
    ASSERT_TRUE(back.IsShown());
    ASSERT_FALSE(back.GetRect().IsEmpty());
    // The back arrow is there to paint over anything: the screen shows it.
    ASSERT_NE(UnderIcons(), UnderIconsWithoutThem());

    const auto cancelTables = [&] {
        ASSERT_NE(table.GetSaveDialog(), nullptr);
        Click(AnimCentre(table.GetSaveDialog()->GetCancelAnim()));
    };
    const struct
    {
        const char* what;
        std::function<void()> open; // leaves a screen up, or runs the chooser
        bool chooser;
        std::function<void()> close; // with a screen up; null: none is left
    } screens[] = {
        {"the Tables dialog", [&] { Click(ButtonCentre(table.GetButton(TableButton::Save))); },
         false, cancelTables},
        // A cancelled chooser goes back to the dialog it came from.
        {"the file chooser of the Tables dialog",
         [&] {
             Click(ButtonCentre(table.GetButton(TableButton::Save)));
             ASSERT_NE(table.GetSaveDialog(), nullptr);
             Click(AnimCentre(table.GetSaveDialog()->GetFileAnim()));
         },
         true, cancelTables},
        {"the picture's file chooser",
         [&] { Click(ButtonCentre(table.GetButton(TableButton::Export))); }, true, nullptr},
    };
    for (const auto& screen : screens) {
        const int choosersBefore = chooser.shown;
        chooser.whileUp = [&] { ExpectTheModalScreenUnderTheIcons(screen.what); };
        screen.open();
        chooser.whileUp = nullptr;
        EXPECT_EQ(chooser.shown, choosersBefore + (screen.chooser ? 1 : 0)) << screen.what;
        if (screen.close) {
            ExpectTheModalScreenUnderTheIcons(screen.what);
            screen.close();
        }
        Turns(30);
        EXPECT_EQ(table.GetSaveDialog(), nullptr) << screen.what;
        EXPECT_TRUE(back.IsShown()) << "after " << screen.what;
        EXPECT_NE(UnderIcons(), UnderIconsWithoutThem()) << "after " << screen.what;
    }
}

// The error box of a missing sample file, and a second box over it: the
// shown picture has no icon while either is up, without a redraw of its own.
TEST_F(ModalScreensTest, NoControlBarIconStaysOverAMessageBox)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    WatchedBox box;
    platform::ScopedServices use(platform::WithService(&platform::Services::messageBox, &box));
    CCorIcon& back = *app.GetControlBarIcon();
    ASSERT_TRUE(back.IsShown());
    const std::vector<uint8_t> withIcons = UnderIcons();
    ASSERT_NE(withIcons, UnderIconsWithoutThem());

    int depth = 0;
    box.whileUp = [&] {
        ++depth;
        const std::string what = depth == 1 ? "the error box" : "the box over it";
        EXPECT_FALSE(back.IsShown()) << what;
        EXPECT_EQ(UnderIcons(), UnderIconsWithoutThem()) << what;
        if (depth == 1) {
            platform::MessageBox("over it", "", platform::MB_OK);
            EXPECT_FALSE(back.IsShown()) << "once the box over it has gone";
            EXPECT_EQ(UnderIcons(), UnderIconsWithoutThem()) << "once the box over it has gone";
        }
        --depth;
    };
    Click(ButtonCentre(table.GetButton(TableButton::SampleTables)));
    box.whileUp = nullptr;
    ASSERT_EQ(box.shown.size(), 2u) << "the missing sample file is told";
    EXPECT_EQ(table.GetSampleDialog(), nullptr);
    Turns(30);
    EXPECT_TRUE(back.IsShown()) << "after the box";
    EXPECT_EQ(UnderIcons(), withIcons) << "after the box";
}

} // namespace
