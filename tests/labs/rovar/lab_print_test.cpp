// What a teacher gets from the lab on its shipped content: the printed page
// of a table with lamps on its rims, after the program's first start has
// stored the printer setup, and the exported picture of a lit table beside
// what the screen shows.

#include "lab_loop_fixture.h"

#include "Win/PrinterDefaults.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/ModalPanels.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "platform/null/null_print.h"

#include <gtest/gtest.h>

#include <string>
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

// The exported picture is the table as the screen shows it: the same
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

    // The row of buttons below the table reaches up into the frame's last
    // two rows; they are not part of the picture.
    constexpr int kButtonRowTop = 435;

    const int16_t snapshot = RenderTableSnapshot(table, kExportFramePicture);
    ASSERT_GE(snapshot, 0);
    platform::PaletteEntry exported[256] = {};
    GetPaletteEntries8(0, 256, exported);
    {
        SpritePixels px(snapshot);
        ASSERT_TRUE(px.IsValid());
        int differ = 0;
        std::string first;
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x) {
                const CPoint16 at(int16_t(kTablePicturePos.x + x), int16_t(kTablePicturePos.y + y));
                if (at.y >= kButtonRowTop)
                    continue;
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
        EXPECT_EQ(differ, 0) << "first at " << first;
    }
    DisposeSprite(snapshot);
}

} // namespace
