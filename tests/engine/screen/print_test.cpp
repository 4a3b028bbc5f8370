// Printing spots of the screen on the headless printers: the fitted and
// centred page, the tiled sheet, picture and outline printing, the printer
// setup and its fallbacks, and every failure's message.

#include "screen_app.h"

#include "engine/media/CDibG.h"
#include "engine/media/COffScreen.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/Printing.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/null/null_print.h"

#include <cstring>

namespace {

using platform::NullPrintService;

const platform::PrinterName kPrinter{"Office Laser", "LASER", "LPT1:"};

// Gives every print test module 2 with one 20 x 10 spot, number 500, and a single headless printer
// that is also the default.
class PrintTest : public screentest::MainRoadTest
{
protected:
    // The address of printers is handed over here, so printers has to be declared before m_print:
    // it then exists first and is destroyed after the service is put back.
    PrintTest() : m_print(platform::WithService(&platform::Services::print, &printers))
    {
        printers.printers = {kPrinter};
        printers.defaultPrinter = kPrinter;
        // The mode is set here and again in the destructor, so that a mode chosen by one test does
        // not reach the next.
        SetPrintColorMode(kPrintColorAuto);
        app.EnterModule(2, 1);
        // Module (0, 0) is screen (2, 3).
        AddSpot(500, 28, 7, 48, 17); // 20 x 10 at screen (30, 10), clear of the back icon
        // Messages logged during setup are dropped, which lets the tests treat the log as that of
        // their own print calls.
        box.Clear();
    }
    ~PrintTest() override { SetPrintColorMode(kPrintColorAuto); }

    void AddSpot(int16_t id, int l, int t, int r, int b)
    {
        const CRect16 rect{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
        NewSpot(id, &rect);
    }
    // Paints the background, which every composition copies to the work page.
    void Paint(int x, int y, uint8_t index) { app.GetBackgroundPage()->SetPixel(x, y, index); }
    void Compose()
    {
        // RefreshScreen works from the dirty rectangles, so the whole screen is marked first to
        // carry painted background pixels to the work page.
        app.InvalidateRect(nullptr);
        app.RefreshScreen();
    }

    const NullPrintService::Page& OnlyPage()
    {
        // The expectations do not stop the test, so at() follows them: with no document it throws
        // instead of reading past the end. The returned reference dies when documents is cleared.
        EXPECT_EQ(printers.documents.size(), 1u);
        EXPECT_EQ(printers.documents.at(0).pages.size(), 1u);
        return printers.documents.at(0).pages.at(0);
    }

    NullPrintService printers;

private:
    platform::ScopedServices m_print;
};

// --- one spot, fitted --------------------------------------------------------------------

TEST_F(PrintTest, ASpotIsFittedToThePageAndCentred)
{
    struct Case
    {
        const char* name;
        int vertRes, horzSize, vertSize;
        DibRect dest;
    };
    // 3300 pixels across at 300 per inch; the spot is twice as wide as high.
    const Case cases[] = {
        {"paper wider than the spot: full height", 1500, 280, 127, {150, 0, 3150, 1500}},
        {"paper narrower than the spot: full width", 2300, 280, 195, {0, 325, 3300, 1975}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OnlyPage expects exactly one document, so each round has to start with none.
        printers.documents.clear();
        // A height of 1500 allows a width of 3000, which fits in 3300 and leaves (3300 - 3000) / 2
        // = 150 on each side. A height of 2300 would need 4600 across, so the width of 3300 rules:
        // the picture is 1650 high and starts at (2300 - 1650) / 2 = 325.
        printers.caps.vertRes = c.vertRes;
        printers.caps.horzSize = c.horzSize;
        printers.caps.vertSize = c.vertSize;
        PrintSpot(500);
        const NullPrintService::Page& page = OnlyPage();
        ASSERT_EQ(page.drawings.size(), 1u);
        const NullPrintService::Drawing& d = page.drawings[0];
        EXPECT_TRUE(d.picture);
        EXPECT_EQ((DibRect{d.left, d.top, d.right, d.bottom}), c.dest);
        EXPECT_EQ(d.width, 20);
        EXPECT_EQ(d.height, 10);
        EXPECT_TRUE(printers.documents[0].ended);
        EXPECT_TRUE(page.ended);
    }
    EXPECT_EQ(printers.documents[0].name, "Test Title Picture");
    EXPECT_FALSE(printers.progressShown);
    // Clearing the documents does not reset this count, so it covers both cases.
    EXPECT_EQ(printers.progressShows, 2);
    EXPECT_EQ(printers.progressText, "Printing...");
    EXPECT_TRUE(box.Log().empty());
    EXPECT_FALSE(app.IsScreenHeld());
    EXPECT_FALSE(app.IsBusy());
}

// A named run names its documents, the innermost name winning; outside it
// they take the program's name again.
TEST_F(PrintTest, ANamedRunNamesItsDocuments)
{
    {
        // The name holds as long as the object lives, so the braces decide which documents carry
        // it.
        const PrintRun outer("Shadows");
        PrintSpot(500);
        {
            const PrintRun inner("Mirrors");
            PrintSpot(500);
        }
        {
            // A run without a name leaves the enclosing one in force, so this document is still
            // called Shadows.
            const PrintRun unnamed;
            PrintSpot(500);
        }
        PrintSpot(500);
    }
    PrintSpot(500);
    std::vector<std::string> names;
    for (const NullPrintService::Document& d : printers.documents)
        names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Shadows", "Mirrors", "Shadows", "Shadows",
                                               "Test Title Picture"}));
}

TEST_F(PrintTest, ThePrintedPictureIsACopyWithIndex24AsPaper)
{
    // No Compose call is needed here: PrintSpot itself brings the background to the work page
    // before it takes the picture. Index 24 then turns into 10 in the printed copy, while 77 and
    // the background's 22 pass unchanged.
    Paint(30, 10, 24);
    Paint(31, 10, 77);
    PrintSpot(500);
    const NullPrintService::Drawing& d = OnlyPage().drawings.at(0);
    EXPECT_EQ(d.PixelAt(0, 0), 10);
    EXPECT_EQ(d.PixelAt(1, 0), 77);
    EXPECT_EQ(d.PixelAt(2, 0), 22);
    // The test palette holds (i, 255 - i, i / 2), which for 77 is (77, 178, 38). The flags are
    // compared with themselves and so play no part.
    EXPECT_EQ(d.colours[77], (platform::PaletteEntry{77, 178, 38, d.colours[77].flags}));
    EXPECT_EQ(app.GetWorkPage()->GetPixel(30, 10), 24) << "the screen keeps its own pixels";
}

TEST_F(PrintTest, ASpotAtTheScreensEdgePrintsItsLastRowAndColumn)
{
    // Cut at the screen's edge, the spot keeps 64 - 42 = 22 columns and 48 - 33 = 15 rows. The
    // pixel painted at (63, 47) must therefore be the last one of the picture, at (21, 14).
    AddSpot(501, 40, 30, 70, 60); // screen (42, 33) to past (64, 48)
    Paint(screentest::kW - 1, screentest::kH - 1, 99);
    PrintSpot(501);
    const NullPrintService::Drawing& d = OnlyPage().drawings.at(0);
    EXPECT_EQ(d.width, screentest::kW - 42);
    EXPECT_EQ(d.height, screentest::kH - 33);
    EXPECT_EQ(d.PixelAt(d.width - 1, d.height - 1), 99);
}

TEST_F(PrintTest, ASpotThatIsNotThereEndsTheJobWithNothingDrawn)
{
    // The missing spot is found only after the job has begun, so one page is still started and
    // ended, and no message appears.
    PrintSpot(777);
    EXPECT_TRUE(OnlyPage().drawings.empty());
    EXPECT_TRUE(printers.documents[0].ended);
    EXPECT_TRUE(box.Log().empty());
}

// --- colour mode ---------------------------------------------------------------------------

TEST_F(PrintTest, ColourModeChoosesPictureOrOutline)
{
    struct Case
    {
        int32_t mode;
        int bitsPixel;
        bool outline;
    };
    // Automatic mode goes by the printer's depth: one bit gives an outline, eight bits a picture.
    // The two explicit modes hold against the depth, which is why they are paired with the
    // opposite one.
    const Case cases[] = {
        {kPrintColorAuto, 1, true},
        {kPrintColorAuto, 8, false},
        {kPrintColorPicture, 1, false},
        {kPrintColorOutline, 24, true},
        {7, 1, true}, // an unknown mode is automatic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.bitsPixel);
        printers.documents.clear();
        printers.caps.bitsPixel = c.bitsPixel;
        SetPrintColorMode(c.mode);
        // An edge inside the spot for the outline to find.
        for (int y = 10; y < 20; ++y)
            Paint(40, y, 200);
        PrintSpot(500);
        const NullPrintService::Page& page = OnlyPage();
        ASSERT_FALSE(page.drawings.empty());
        // A drawing that is not a picture is an outline piece, so the flag is compared negated.
        EXPECT_EQ(!page.drawings[0].picture, c.outline);
    }
}

TEST_F(PrintTest, OutlinesAreBlackWhereColoursChangeSharply)
{
    // Indexes 22 and 200 lie far apart in the palette, 22 and 30 close.
    CDibG page;
    ASSERT_TRUE(page.Create(4, 3, app.GetWorkPage()->GetPalette()));
    // Colour 22 is (22, 233, 11) and 30 is (30, 225, 15), at most 8 apart in a channel. Colour 200
    // is (200, 55, 100), 178 away from 22 in red, so only borders with 200 count as sharp.
    const uint8_t pixels[3][4] = {{22, 200, 200, 200}, {22, 30, 30, 30}, {22, 22, 22, 22}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            page.SetPixel(x, y, pixels[y][x]);
    printers.documents.clear();
    PrintHandle handle;
    ASSERT_NE(StartPrintJob(handle), nullptr);
    // Two device pixels per picture pixel.
    EXPECT_TRUE(PrintOutline(page, *handle, {100, 100, 108, 106}, {0, 0, 4, 3}));
    std::vector<DibRect> blacks;
    for (const auto& d : printers.documents[0].pages[0].drawings)
        blacks.push_back({d.left, d.top, d.right, d.bottom});
    // (0, 0) differs from its right neighbour, (1, 0) and (2, 0) from the
    // pixel below; the last row and column have no neighbours to compare.
    const std::vector<DibRect> expected = {
        {100, 100, 102, 102}, {102, 100, 104, 102}, {104, 100, 106, 102}};
    // Comparing whole lists also checks the order, left to right along the row, and that no
    // further rectangle was drawn.
    EXPECT_EQ(blacks, expected);
    EndPrintJob(handle);
}

// --- the tiled sheet -----------------------------------------------------------------------

struct TilePlan
{
    int16_t spot[4];
    int16_t angle[4];
};
// The callback receives no context pointer, so the plan travels in this global and must be set
// before PrintSpotTiles is called.
TilePlan g_plan;

int16_t PlannedTile(int16_t tile, int16_t* spot, int16_t* angle)
{
    *spot = g_plan.spot[tile - 1];
    *angle = g_plan.angle[tile - 1];
    // Tiles are numbered from 1, so tile 1 reads entry 0. The result is 0 for an empty place, with
    // both outputs still written.
    return *spot != 0;
}

TEST_F(PrintTest, TilesAreLaidOutTurnedAndFramed)
{
    // Four 8 x 4 spots, each with its top-left pixel marked.
    const int16_t ids[4] = {510, 511, 512, 513};
    // The spots sit side by side, and the marks 100 to 103 tell which spot landed where and which
    // way round.
    for (int i = 0; i < 4; ++i) {
        AddSpot(ids[i], 8 * i, 30, 8 * i + 8, 34); // screen (2 + 8i, 33)
        Paint(2 + 8 * i, 33, uint8_t(100 + i));
    }
    // Tiles come from the work page as the screen last showed it.
    Compose();
    struct Case
    {
        const char* name;
        int16_t circular;
        int16_t frame;
        TilePlan plan;
        // Where the marks land on the sheet: 19 x 8, tiles at x 1 and 10,
        // y 0 and 4.
        std::vector<std::pair<DibPoint, uint8_t>> marks;
    };
    // Circular order runs down the left side and up the right. A half turn takes a tile's top left
    // mark to its bottom right, from (1, 0) to (1 + 7, 0 + 3) = (8, 3); -180 and 540 both amount
    // to that. A frame overwrites the mark with 0 but leaves the inside at 22, and an unused place
    // shows the paper index 10.
    const Case cases[] = {
        {"reading order",
         0,
         0,
         {{510, 511, 512, 513}, {0, 0, 0, 0}},
         {{{1, 0}, 100}, {{10, 0}, 101}, {{1, 4}, 102}, {{10, 4}, 103}}},
        {"circular order",
         1,
         0,
         {{510, 511, 512, 513}, {0, 0, 0, 0}},
         {{{1, 0}, 100}, {{1, 4}, 101}, {{10, 4}, 102}, {{10, 0}, 103}}},
        {"turned by -180 and 540, not by 360",
         0,
         0,
         {{510, 511, 512, 0}, {-180, 540, 360, 0}},
         {{{8, 3}, 100}, {{17, 3}, 101}, {{1, 4}, 102}, {{10, 4}, 10}}},
        {"framed",
         0,
         1,
         {{510, 0, 0, 0}, {0, 0, 0, 0}},
         {{{1, 0}, 0}, {{8, 3}, 0}, {{2, 1}, 22}, {{10, 0}, 10}}},
        {"a tile without its spot is left out",
         0,
         0,
         {{510, 999, 0, 513}, {0, 0, 0, 0}},
         {{{1, 0}, 100}, {{10, 0}, 10}, {{10, 4}, 103}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printers.documents.clear();
        g_plan = c.plan;
        PrintSpotTiles(PlannedTile, c.circular, c.frame);
        const NullPrintService::Drawing& d = OnlyPage().drawings.at(0);
        EXPECT_EQ((DibRect{d.left, d.top, d.right, d.bottom}),
                  (DibRect{0, 0, printers.caps.horzRes, printers.caps.vertRes}));
        // Two tiles have three margins around and between them: 16 + 3 = 19 across. A tile height
        // of 4 gives a margin of 0, so the sheet is 8 high.
        ASSERT_EQ(d.width, 2 * 8 + 3 * 1);
        ASSERT_EQ(d.height, 2 * 4 + 3 * 0);
        for (const auto& [at, index] : c.marks)
            EXPECT_EQ(d.PixelAt(at.x, at.y), index) << at.x << "," << at.y;
    }
}

TEST_F(PrintTest, TheSheetIsSizedForItsLargestTile)
{
    AddSpot(520, 0, 30, 8, 34);  // 8 x 4
    AddSpot(521, 20, 0, 36, 16); // 16 x 16
    // The small tile comes first, so a sheet sized by its first tile would fail. The larger tile
    // gives 2 * 16 + 3 * 2 = 38 both ways.
    g_plan = {{520, 521, 0, 0}, {0, 0, 0, 0}};
    PrintSpotTiles(PlannedTile, 0, 0);
    const NullPrintService::Drawing& d = OnlyPage().drawings.at(0);
    EXPECT_EQ(d.width, 2 * 16 + 3 * 2);
    EXPECT_EQ(d.height, 2 * 16 + 3 * 2);
    g_plan = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    printers.documents.clear();
    PrintSpotTiles(PlannedTile, 0, 0);
    EXPECT_TRUE(OnlyPage().drawings.empty()) << "no tile, nothing drawn";
}

// --- the printer and failures ------------------------------------------------------------

TEST_F(PrintTest, TheSavedPrinterIsUsedWhileItsPortStillMatches)
{
    const platform::PrinterName saved{"Colour Jet", "JET", "USB1:"};
    printers.printers.push_back(saved);
    CCorPrefs& prefs = *app.GetCorPrefs();
    // Both names are stored in lower case on purpose: they must match the listed printer without
    // regard to case, and the document must carry the listed spelling.
    std::strcpy(prefs.m_szDevice, "colour jet");
    std::strcpy(prefs.m_szPort, "usb1:");
    PrintSpot(500);
    ASSERT_EQ(printers.documents.size(), 1u);
    EXPECT_EQ(printers.documents[0].printer.device, "Colour Jet");
    EXPECT_TRUE(printers.opened.at(0).second) << "with its saved setup";

    printers.documents.clear();
    // The device name still matches, so the port alone makes the saved choice lapse.
    std::strcpy(prefs.m_szPort, "LPT2:");
    PrintSpot(500);
    ASSERT_EQ(printers.documents.size(), 1u);
    EXPECT_EQ(printers.documents[0].printer.device, "Office Laser") << "the default printer";
}

TEST_F(PrintTest, EveryFailureIsReportedAndEndsTheJob)
{
    struct Case
    {
        const char* name;
        // A pointer to the flag lets one loop switch on a different fault in each round.
        bool NullPrintService::*fault;
        std::string text;
    };
    const Case cases[] = {
        {"no printer", &NullPrintService::refuseOpen,
         "Invalid printer setup.  Check settings in your Windows Control Panel."},
        {"no document", &NullPrintService::failStartDoc,
         "Printer (or spooler) won't start a document."},
        {"no page", &NullPrintService::failStartPage, "Printer (or spooler) won't start a page."},
        {"page not ended", &NullPrintService::failEndPage,
         "Printer (or spooler) won't end a page."},
        {"document not ended", &NullPrintService::failEndDoc,
         "Printer (or spooler) won't end a document."},
        {"drawing refused", &NullPrintService::failDraw, "Unknown Error! Unable to print."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        printers.*c.fault = true;
        PrintSpot(500);
        printers.*c.fault = false;
        ASSERT_EQ(box.Log().size(), 1u);
        EXPECT_EQ(box.Log()[0].text, c.text);
        EXPECT_EQ(box.Log()[0].caption, "Test Title");
        EXPECT_FALSE(printers.progressShown);
        // Whatever step failed, redrawing, the screen hold and the busy count must be back to
        // normal, or the program would stay frozen after the message.
        EXPECT_FALSE(app.IsRedrawOff());
        EXPECT_FALSE(app.IsScreenHeld());
        EXPECT_FALSE(app.IsBusy());
    }
    box.Clear();
    // This is a capability of the printer and not a fault flag, so it stands outside the table.
    printers.caps.canBitBlt = false;
    PrintSpot(500);
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text, "Printer can't print graphics.");
}

// A user who chooses not to print in the printer's dialog is not told of a
// failure; the job ends as if it had never started.
TEST_F(PrintTest, ACancelledPrintDialogEndsTheJobWithoutAWord)
{
    printers.cancelDoc = true;
    EXPECT_FALSE(PrintSpot(500));
    printers.cancelDoc = false;
    EXPECT_TRUE(box.Log().empty());
    EXPECT_TRUE(printers.documents.empty());
    EXPECT_FALSE(printers.progressShown);
    // The progress window was not shown even once, so it comes up only after the document has been
    // accepted.
    EXPECT_EQ(printers.progressShows, 0);
    EXPECT_FALSE(app.IsScreenHeld());
    EXPECT_FALSE(app.IsBusy());
    // The next print goes ahead.
    EXPECT_TRUE(PrintSpot(500));
    EXPECT_EQ(printers.documents.size(), 1u);
}

TEST(PrintHelpers, DocumentNameRotationAndFrame)
{
    // A title of 23 characters and the 8 of " Picture" make 31, which is kept. One more makes 32,
    // and the program's name is used instead.
    EXPECT_EQ(PrintDocumentName(std::string(23, 't'), "Zudur"), std::string(23, 't') + " Picture");
    EXPECT_EQ(PrintDocumentName(std::string(24, 't'), "Zudur"), "Zudur's Picture");
    // The quotient is rounded to the nearest whole number, halves away from zero: 21 / 2 gives 11
    // and -21 / 2 gives -11. A zero divisor gives -1.
    EXPECT_EQ(MulDiv(7, 3, 2), 11);
    EXPECT_EQ(MulDiv(-7, 3, 2), -11);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);

    CDibG page;
    ASSERT_TRUE(page.Create(3, 3, nullptr));
    for (int i = 0; i < 9; ++i)
        page.SetPixel(i % 3, i / 3, uint8_t(i + 1));
    RotateRect180(page, {0, 0, 3, 3});
    // A half turn reverses the reading order, so 1 to 9 become 9 to 1. The right and bottom of the
    // rectangle lie outside it, so {0, 0, 3, 3} covers all nine pixels.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(page.GetPixel(i % 3, i / 3), uint8_t(9 - i)) << i;
    FramePageRect(page, {0, 0, 3, 3});
    // The frame is one pixel wide, so only the centre, i = 4, keeps its value 9 - 4 = 5.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(page.GetPixel(i % 3, i / 3), i == 4 ? 5 : 0) << i;
}

} // namespace
