// What a teacher gets from the lab on its shipped content: the printed page
// of a table with lamps on its rims, after the program's first start has
// stored the printer setup, and the exported picture of a lit table beside
// what the screen shows.

#include "lab_loop_fixture.h"

#include "Win/PrinterDefaults.h"
#include "engine/media/CDibG.h"
#include "engine/media/CPalId.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ModalPanels.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "platform/null/null_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using labtest::LabLoopTest;

class LabPrintTest : public LabLoopTest
{
protected:
    LabPrintTest()
    {
        printer.printers = {{"Desk Printer", "DESK", "LPT1:"}};
        printer.defaultPrinter = printer.printers.front();
        platform::Services services = headless.Set();
        services.print = &printer;
        m_services.emplace(services);
    }

    // The light drawer's first lamp dragged to `to`.
    void PlaceLamp(CPoint16 to)
    {
        int16_t h = 0, v = 0;
        GetAnimLocation(g_PartsBin->GetDrawerAnim(1), &h, &v);
        Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
        Turns(60);
        CObstacle* lamp = BinItem(0);
        ASSERT_NE(lamp, nullptr);
        Drag(Centre(lamp->GetBounds()), to);
    }

    platform::NullPrintService printer;

private:
    std::optional<platform::ScopedServices> m_services;
};

TEST_F(LabPrintTest, ThePageIsLandscapeAndHoldsTheRimLampsAndTheCaption)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    // The program's first start: the default printer, its page turned.
    uint8_t defaults[platform::kPrinterSetupSize] = {};
    ASSERT_TRUE(FetchLandscapeDefaults(&printer, defaults));
    ASSERT_NE(app.GetCorPrefs(), nullptr);
    StoreFirstPrinterSetup(*app.GetCorPrefs(), defaults, &printer);

    PlaceLamp(CPoint16(216, 200)); // the left rim
    PlaceLamp(CPoint16(400, 423)); // the bottom rim
    ASSERT_EQ(table.GetSources().size(), 2u) << "both lamps sit on rims";

    Click(ButtonCentre(table.GetButton(TableButton::Print)));
    ASSERT_EQ(printer.documents.size(), 1u);
    ASSERT_FALSE(printer.setups.empty());
    EXPECT_EQ(printer.opened.back().first.device, "Desk Printer");
    EXPECT_EQ(printer.setups.back().orientation, platform::PageOrientation::Landscape);
    const platform::NullPrintService::Document& doc = printer.documents.front();
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1u);
    ASSERT_EQ(doc.pages[0].drawings.size(), 1u);
    const platform::NullPrintService::Drawing& d = doc.pages[0].drawings[0];
    ASSERT_TRUE(d.picture);

    // Inside the printable area, centred, clear of its edges.
    const platform::PrinterCaps& caps = printer.caps;
    EXPECT_GT(d.left, 0);
    EXPECT_GE(d.top, 0);
    EXPECT_LT(d.right, caps.horzRes);
    EXPECT_LE(d.bottom, caps.vertRes);
    EXPECT_NEAR(d.left, caps.horzRes - d.right, 1);

    // The whole print area, and each lamp wholly inside it.
    EXPECT_EQ(d.width, kLabPrintArea.right - kLabPrintArea.left);
    EXPECT_EQ(d.height, kLabPrintArea.bottom - kLabPrintArea.top);
    for (const CObstacle* lamp : table.GetSources()) {
        const CRect16 b = lamp->GetBounds();
        EXPECT_TRUE(kLabPrintArea.Contains(CPoint16(b.left, b.top)) &&
                    kLabPrintArea.Contains(CPoint16(int16_t(b.right - 1), int16_t(b.bottom - 1))))
            << "a lamp at " << b.left << "," << b.top << " - " << b.right << "," << b.bottom;
    }

    // The frame's caption lies below the lowest lamp and prints as drawn.
    int lowest = 0;
    for (const CObstacle* lamp : table.GetSources())
        lowest = std::max<int>(lowest, lamp->GetBounds().bottom - kLabPrintArea.top);
    SpritePixels frame(kPrintFramePicture);
    ASSERT_TRUE(frame.IsValid());
    ASSERT_EQ(frame.Height(), d.height);
    int captionInk = 0;
    for (int y = lowest; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            // The picture printer takes index 24 as 10.
            const uint8_t drawn = frame.At(x, y) == 24 ? 10 : frame.At(x, y);
            EXPECT_EQ(d.PixelAt(x, y), drawn) << x << "," << y;
            captionInk += frame.At(x, y) != frame.At(0, d.height - 1);
        }
    EXPECT_GT(captionInk, 100) << "the caption is below the lowest lamp";
}

// The exported picture shows the table as the screen shows it: the same
// colours pixel for pixel, a lit target lit.
TEST_F(LabPrintTest, TheExportedPictureIsWhatTheScreenShows)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    Click(ButtonCentre(table.GetButton(TableButton::NextExample)));
    ASSERT_FALSE(table.GetObjects().empty()) << "the first example is on the table";
    ASSERT_TRUE(table.IsBeamSwitchDown()) << "an example is shown traced";
    Turns(200);
    int lit = 0;
    for (const CObstacle* e : table.GetObjects())
        if (const auto* target = dynamic_cast<const CTargetObstacle*>(e))
            lit += target->IsLit();
    ASSERT_GT(lit, 0) << "the example's target is lit";
    // The pointer away from the table, so that no help bubble shows.
    queue.InjectMouseMove(100, 20);
    Turns(60);

    // The cabinet as the screen draws it; outside its rounded edge the
    // picture has its own face where the screen has its paper.
    constexpr CRect16 kCabinet(205, 10, 630, 433);
    constexpr int kCorner = 12;
    auto inCabinet = [&](CPoint16 p) {
        if (!kCabinet.Contains(p))
            return false;
        const bool nearLeftOrRight =
            p.x < kCabinet.left + kCorner || p.x >= kCabinet.right - kCorner;
        const bool nearTopOrBottom =
            p.y < kCabinet.top + kCorner || p.y >= kCabinet.bottom - kCorner;
        return !(nearLeftOrRight && nearTopOrBottom);
    };

    const int16_t snapshot = RenderTablePicture(table);
    ASSERT_GE(snapshot, 0);
    platform::PaletteEntry exported[256] = {};
    GetPaletteEntries8(0, 256, exported);
    {
        SpritePixels px(snapshot);
        ASSERT_TRUE(px.IsValid());
        int differ = 0;
        int compared = 0;
        std::string first;
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x) {
                const CPoint16 at(int16_t(kExportFramePos.x + x), int16_t(kExportFramePos.y + y));
                if (!inCabinet(at))
                    continue;
                ++compared;
                const platform::PaletteEntry e = exported[px.At(x, y)];
                const platform::PaletteEntry s = headless.display.ColourAt(at.x, at.y);
                if (e.red != s.red || e.green != s.green || e.blue != s.blue) {
                    if (differ++ == 0)
                        first = std::to_string(x) + "," + std::to_string(y) + ": exported " +
                                std::to_string(e.red) + "," + std::to_string(e.green) + "," +
                                std::to_string(e.blue) + ", shown " + std::to_string(s.red) + "," +
                                std::to_string(s.green) + "," + std::to_string(s.blue);
                }
            }
        EXPECT_GT(compared, 400 * 400);
        EXPECT_EQ(differ, 0) << "first at " << first;
    }
    DisposeSprite(snapshot);
}

// A picture exported through the dialog shows the lamps on all four rims
// whole, the one on the top rim too, which reaches above the screen, and
// nothing of the screen around the table: none of the paper's colours.
TEST_F(LabPrintTest, TheExportedPictureHoldsTheRimLampsWholeAndNoPaper)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    for (CPoint16 rim :
         {CPoint16(216, 200), CPoint16(400, 423), CPoint16(618, 100), CPoint16(300, 21)})
        PlaceLamp(rim);
    ASSERT_EQ(table.GetSources().size(), 4u) << "every lamp sits on a rim";
    queue.InjectMouseMove(100, 20);
    Turns(60);

    // The paper beside the table, below the left rim's lamp.
    std::set<std::tuple<int, int, int>> paper;
    for (int y = 250; y < 400; ++y)
        for (int x = 190; x < 201; ++x) {
            const platform::PaletteEntry c = headless.display.ColourAt(x, y);
            paper.insert({c.red, c.green, c.blue});
        }

    const std::string path = dir.str() + "/table.bmp";
    headless.fileDialog.Choose(path, kExportBmpType);
    Click(ButtonCentre(table.GetButton(TableButton::Export)));
    ASSERT_TRUE(std::filesystem::exists(path)) << "the picture is written";
    CDibG dib;
    CPalId palette;
    dib.LoadFromBmpFile(path, &palette);
    ASSERT_GT(dib.GetWidth(), 0);
    const platform::PaletteEntry* colours = palette.GetEntries();

    for (CObstacle* lamp : table.GetSources()) {
        const CPoint16 at = lamp->GetTopLeft();
        SCOPED_TRACE("the lamp at " + std::to_string(at.x) + "," + std::to_string(at.y));
        CCorAnim* anim = lamp->GetMainAnim();
        const uint8_t* remap = GetAnimColorRemap(anim);
        SpritePixels px(GetAnimSprite(anim));
        ASSERT_TRUE(px.IsValid());
        int missing = 0;
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x) {
                const uint8_t shown = px.At(x, y);
                if (shown == 0)
                    continue; // see-through
                const int ex = at.x - kExportFramePos.x + x;
                const int ey = at.y - kExportFramePos.y + y;
                const bool inside =
                    ex >= 0 && ey >= 0 && ex < dib.GetWidth() && ey < dib.GetHeight();
                missing += !inside || dib.GetPixel(ex, ey) != (remap ? remap[shown] : shown);
            }
        EXPECT_EQ(missing, 0) << "pixels of the lamp missing from the picture";
    }

    int paperPixels = 0;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const platform::PaletteEntry& c = colours[dib.GetPixel(x, y)];
            paperPixels += paper.count({c.red, c.green, c.blue}) ? 1 : 0;
        }
    EXPECT_EQ(paperPixels, 0) << "the screen's paper in the picture";
}

} // namespace
