/*
 * Exercises what the user can do with a light table: probing beams, stepping through examples,
 * snapshots, challenge counts, flashing parts, and exporting, opening and saving files. The
 * fixture loads the pictures first and then builds a table on them. A test fills it from a layout,
 * shows the parts as placed where that matters, runs the command and often compares the saved
 * bytes of the table before and after. In the file tests the dialog's answer has to be lined up
 * before the command runs, and the message box log then shows what the user was told.
 */
#include "../../../bench/tracer_tables.h"
#include "screen_fixture.h"

#include "engine/media/CDibG.h"
#include "engine/media/CPalId.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/null/null_file_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using namespace opticstest;

using tracertables::Rec;

// The counts in the tests rest on this layout: a source, one mirror of type 10, two targets of
// type 12 and one part of type 9. The order matters as well, since the last target is the one
// whose colour 5 and single hit are reported.
CLayout Sample()
{
    CLayout l;
    l.first = {Rec(13, 1, 0, 0, 200, 7)};
    l.second = {Rec(10, 4, 4500, 200, 200), Rec(12, 2, 0, 200, 350, 3, 2),
                Rec(12, 2, 0, 300, 100, 5, 1), Rec(9, 4, 0, 100, 100)};
    return l;
}

class TableCommandsTest : public OpticsTest
{
protected:
    // Each look at the clock moves it on by 5 ms, so code that waits for time to pass comes to an
    // end without really waiting.
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    TableCommandsTest()
    {
        // The export frame, with the table's place in it painted 90.
        LoadWithPictures(
            [](reswriter::ResFileWriter& w) { w.Add("SPR", 4026, SolidSprite(440, 434, 90)); });
        table = std::make_unique<CTableWizard>();
        table->Init(kLabTableFrame);
    }
    ~TableCommandsTest() override { table.reset(); }

    // The whole table as saved bytes, so that one comparison covers every part, its place and the
    // order.
    std::vector<uint8_t> Records() const
    {
        CLayout l = table->SaveLayout();
        return WriteSavedTable(l);
    }

    std::unique_ptr<CTableWizard> table;
};

TEST_F(TableCommandsTest, ProbeReadsTheBeamColourAndTheHalfOfTheTable)
{
    // Beam pixels written straight into the surface under two pointers.
    const int16_t surface = table->GetSurfaceSprite();
    // Goes from screen to surface coordinates by way of the table's top left corner, the same way
    // a pointer position has to be taken by the probe.
    auto put = [&](CPoint16 screen, uint8_t index) {
        SpritePixels px(surface);
        const CPoint16 at = screen - kTableTopLeft + kTableToSurface;
        px.At(at.x, at.y) = index;
    };
    // Beam colours start at index 26 with six shades each. Index 26 + 6 * 3 + 2 = 46 is colour 3,
    // shade 2, and 67 is the last shade of colour 6. The shade does not matter for the picture,
    // which is 6920 plus the colour in the left half and 6927 plus the colour in the right: colour
    // 6 on the right gives 6933. The halves meet between x 418 and 419.
    const struct
    {
        CPoint16 point;
        uint8_t index;
        int16_t picture;
        CPoint16 hotSpot;
    } cases[] = {
        {{418, 200}, 26, 6920, kProbeHotSpotLeftHalf},  // red, shade 0, left
        {{419, 200}, 31, 6927, kProbeHotSpotRightHalf}, // red, shade 5, right
        {{300, 100}, 26 + 6 * 3 + 2, 6923, kProbeHotSpotLeftHalf},
        {{600, 300}, 67, 6933, kProbeHotSpotRightHalf},     // white, last shade
        {{250, 250}, 0, kProbeOffPicture, kProbeHotSpot},   // no beam
        {{260, 250}, 100, kProbeOffPicture, kProbeHotSpot}, // not a beam colour
    };
    for (const auto& c : cases)
        put(c.point, c.index);
    for (const auto& c : cases) {
        const ProbeReading r = ReadProbe(surface, c.point);
        EXPECT_EQ(r.picture, c.picture) << c.point.x << "," << c.point.y;
        EXPECT_EQ(r.hotSpot, c.hotSpot) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(ReadProbe(surface, CPoint16(5, 5)).picture, kProbeOffPicture);

    CCorAnim* probe = NewAnim(0, 0, kNoSpriteId);
    int16_t picture = kNoSpriteId;
    CPoint16 hotSpot;
    const ProbeReading r = ReadProbe(surface, CPoint16(419, 200));
    EXPECT_TRUE(UpdateProbeAnim(probe, picture, hotSpot, r, CPoint16(419, 200)));
    EXPECT_EQ(picture, 6927);
    EXPECT_EQ(hotSpot, kProbeHotSpotRightHalf);
    int16_t h = 0, v = 0;
    GetAnimLocation(probe, &h, &v);
    // The picture is shifted so that its hot spot lies under the pointer: 419 - 174 = 245 across
    // and 200 - 67 = 133 down.
    EXPECT_EQ(CPoint16(h, v), CPoint16(419 - 174, 200 - 67));
    // The same reading at the same point changes nothing, and the return value says so.
    EXPECT_FALSE(UpdateProbeAnim(probe, picture, hotSpot, r, CPoint16(419, 200)));
    DisposeAnim(probe);
}

TEST(ExampleStepTest, WrapsRoundBothWays)
{
    // Index -1 means that no example has been shown yet: forwards leads to 0 and backwards to the
    // last, 4 of 5. With no examples at all the results are 0 and -1, so there a caller cannot
    // take the result for a valid index.
    const struct
    {
        int16_t index, count;
        bool backwards;
        int16_t next;
    } cases[] = {
        {-1, 5, false, 0}, {-1, 5, true, 4}, {4, 5, false, 0},  {0, 5, true, 4},
        {2, 5, false, 3},  {2, 5, true, 1},  {-1, 0, false, 0}, {-1, 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextExampleIndex(c.index, c.count, c.backwards), c.next)
            << c.index << " of " << c.count << (c.backwards ? " back" : "");
}

TEST_F(TableCommandsTest, ABadImageLeavesTheTableAndTheOtherByteOrderGivesTheSame)
{
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    const std::vector<uint8_t> before = Records();
    std::vector<uint8_t> bad = before;
    bad[0] = 'X';
    std::string error;
    EXPECT_FALSE(RestoreTableImage(*table, bad.data(), bad.size(), &error));
    EXPECT_FALSE(error.empty());
    // Three bytes short, so the records are cut off in the middle. The error text is optional and
    // left out here.
    EXPECT_FALSE(RestoreTableImage(*table, before.data(), before.size() - 3));
    EXPECT_EQ(Records(), before);

    // The same table written the other way round.
    std::vector<uint8_t> twin = before;
    // After the four bytes at the start everything is made of 16-bit numbers, so swapping each
    // pair of bytes turns the whole image round. The start tells the byte order and is set by hand
    // below.
    for (size_t i = 4; i + 1 < twin.size(); i += 2)
        std::swap(twin[i], twin[i + 1]);
    twin[1] = 0x49;
    twin[2] = 0x54;
    // The table still holds this layout. Without the reset the comparison would pass even if
    // nothing had been restored.
    table->Reset();
    ASSERT_TRUE(RestoreTableImage(*table, twin.data(), twin.size(), &error)) << error;
    EXPECT_EQ(Records(), before);
}

TEST_F(TableCommandsTest, SnapshotShowsPartsOnlyInTheirPlacedLook)
{
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    table->ShowAllPlaced();
    table->TraceRays(0);
    const int16_t frame = NewSprite(440, 434, 0);
    {
        // The frame is one flat colour, so every pixel of 90 in a snapshot is a place that nothing
        // was drawn over.
        SpritePixels px(frame);
        std::memset(px.Bits(), 90, size_t(px.ByteCount()));
    }
    auto count = [](int16_t sprite, uint8_t index) {
        SpritePixels px(sprite);
        int n = 0;
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x)
                n += px.At(x, y) == index ? 1 : 0;
        return n;
    };
    const int16_t placed = RenderTableSnapshot(*table, frame);
    ASSERT_GE(placed, 0);
    // Only the look of the parts changes. The rays are not traced again, so the beams are the same
    // in both snapshots and any difference comes from the parts.
    table->ShowAllInBin(); // the beams-only view
    const int16_t beamsOnly = RenderTableSnapshot(*table, frame);
    ASSERT_GE(beamsOnly, 0);
    // The element pictures are drawn in index 30; beams are 26 and up too,
    // so compare what differs: only the parts went.
    EXPECT_GT(count(placed, 30), count(beamsOnly, 30));
    EXPECT_GT(count(beamsOnly, 90), count(placed, 90));
    EXPECT_EQ(RenderTableSnapshot(*table, 999), -1); // no frame picture
    DisposeSprite(placed);
    DisposeSprite(beamsOnly);
    DisposeSprite(frame);
}

TEST_F(TableCommandsTest, ChallengeCounts)
{
    // Odd starting values, to show that an empty table leaves the outputs alone and does not set
    // them to 0.
    uint8_t colour = 99;
    int16_t hits = 99;
    EXPECT_EQ(CountTargets(*table, colour, hits), 0);
    EXPECT_EQ(colour, 99);
    EXPECT_EQ(hits, 99);
    CCorAnim* anim = nullptr;
    int16_t picture = -7;
    BlinkTargetMarker(*table, anim, picture);
    EXPECT_EQ(anim, nullptr);
    EXPECT_EQ(picture, -7);

    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    table->ShowAllPlaced();
    EXPECT_EQ(CountTargets(*table, colour, hits), 2);
    EXPECT_EQ(colour, 5); // the last target's
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(CountPlacedParts(*table), 1); // the mirror; type 9 is not counted
    BlinkTargetMarker(*table, anim, picture);
    ASSERT_NE(anim, nullptr);
    EXPECT_NE(picture, kNoSpriteId);
    DisposeAnim(anim);
    DisposeSprite(picture);

    // A button's outline: its cell stamped with the brush, 2 pixels out.
    CCoreBtn button;
    button.Create(530, 100, 200, 40, 10);
    button.Draw();
    // The old animation is disposed. Left as it was, the pointer would pass the check below even
    // if no new outline had been made.
    anim = nullptr;
    BlinkButton(button, anim, picture);
    ASSERT_NE(anim, nullptr);
    int16_t h = 0, v = 0;
    GetAnimLocation(anim, &h, &v);
    // The button stands at 100, 200 and the outline begins 2 pixels further up and left.
    EXPECT_EQ(CPoint16(h, v), CPoint16(98, 198));
    DisposeAnim(anim);
    DisposeSprite(picture);
}

} // namespace

namespace {

// Parts of type 9 and 10 in turn, 50 pixels apart and labelled from 1. Seven of them reach from x
// 40 to x 340.
CLayout Labelled(int n)
{
    CLayout l;
    for (int i = 0; i < n; ++i) {
        CLayoutRecord r = Rec(i % 2 ? 10 : 9, 4, 0, int16_t(40 + 50 * i), 200);
        r.label = uint16_t(i + 1);
        l.second.push_back(r);
    }
    return l;
}

TEST_F(TableCommandsTest, FlashObjectsBlinksFlaggedPartsAndAClickCutsItShort)
{
    table->BuildFromLayout(Labelled(7), 0, nullptr, 0);
    table->ShowAllPlaced();
    // Four numbers belong to each label, and the last of them is the flag that makes its part
    // blink.
    int16_t labels[7 * 4] = {};
    for (int i = 0; i < 7; ++i)
        labels[i * 4 + 3] = 1;
    const uint32_t start = ticking.Milliseconds();
    table->FlashObjects(labels, 7, 3, 25);
    // Three blinks of 25 + 25 ticks ran to their end.
    EXPECT_GE(ticking.Milliseconds() - start, 3u * 50 * 1000 / 60);

    // The click waits in the queue before the flashing starts. The full run would take 2500 ms, so
    // ending within 1000 shows that the click cut it short.
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 300, 300);
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 300, 300);
    const uint32_t clicked = ticking.Milliseconds();
    table->FlashObjects(labels, 7, 3, 25);
    EXPECT_LT(ticking.Milliseconds() - clicked, 1000u);
    EXPECT_EQ(GetMouseClick(0), 0); // the click was taken with the rest of the input

    // Without flagged labels nothing blinks, and nothing waits.
    int16_t none[7 * 4] = {};
    table->FlashObjects(none, 7, 3, 25);
    table->FlashObjects(nullptr, 0, 3, 25);
}

// The whole export and import as the buttons run them, through a scripted
// file dialog.
TEST_F(TableCommandsTest, ExportAndImportThroughTheDialog)
{
    platform::ScriptedFileDialog& dialog = headless.fileDialog;
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    table->ShowAllPlaced();
    table->TraceRays(0);
    const std::vector<uint8_t> built = Records();

    dialog.Choose(dir.str() + "/picture", 1);
    EXPECT_EQ(ExportTablePicture(*table), 0);
    CDibG dib;
    CPalId palette;
    dib.LoadFromBmpFile(dir.str() + "/picture", &palette);
    EXPECT_EQ(dib.GetWidth(), 440);
    EXPECT_EQ(dib.GetHeight(), 434);
    // The picture keeps its palette indexes, so the frame's 90 can be read back directly.
    EXPECT_EQ(dib.GetPixel(5, 5), 90); // the frame
    EXPECT_TRUE(box.Log().empty());

    // A picture that cannot be written is told with its file, and the next
    // chooser starts where the last picture that was written went.
    dialog.Choose(dir.str() + "/gone/picture", 1);
    EXPECT_NE(ExportTablePicture(*table), 0);
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text.rfind("Error: 3.", 0), 0u) << box.Log()[0].text;
    EXPECT_NE(box.Log()[0].text.find("File: " + dir.str() + "/gone/picture"), std::string::npos)
        << box.Log()[0].text;
    dialog.Cancel();
    // A cancelled dialog also returns 0: it is no error. This call is made only to see which
    // folder the chooser is offered, and the failed export must not have changed it.
    EXPECT_EQ(ExportTablePicture(*table), 0);
    EXPECT_EQ(dialog.requests.back().folder, dir.str() + "/");
    box.Clear();

    // A saved table in the other byte order, and a file that is not one.
    std::vector<uint8_t> twin = built;
    for (size_t i = 4; i + 1 < twin.size(); i += 2)
        std::swap(twin[i], twin[i + 1]);
    twin[1] = 0x49;
    twin[2] = 0x54;
    dir.write("big.ltb", std::string(twin.begin(), twin.end()));
    dir.write("notes.txt", "not a table at all");
    // Empties the table, so that the records compared below can only have come from the file.
    table->Reset();
    dialog.Choose(dir.str() + "/big.ltb", 1);
    EXPECT_TRUE(OpenTableFile(*table));
    EXPECT_EQ(Records(), built);

    dialog.Choose(dir.str() + "/notes.txt", 1);
    EXPECT_FALSE(OpenTableFile(*table));
    EXPECT_EQ(Records(), built) << "the table stays as it was";
    ASSERT_EQ(box.Log().size(), 1u);
    // Nothing failed, so there is no error code and nothing to retry.
    EXPECT_EQ(box.Log()[0].text, "That file does not hold a light table.");
    // The low four bits of the style say which buttons the box has.
    EXPECT_EQ(box.Log()[0].style & 0xF, unsigned(platform::MB_OK));

    dialog.Cancel();
    EXPECT_FALSE(OpenTableFile(*table));
    EXPECT_EQ(box.Log().size(), 1u) << "a cancelled dialog says nothing";
}

TEST_F(TableCommandsTest, ATableSavedToAFileOpensAgainAndKeepsTheFilesPermissions)
{
    platform::ScriptedFileDialog& dialog = headless.fileDialog;
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    table->ShowAllPlaced();
    const std::vector<uint8_t> built = Records();
    const std::string path = dir.str() + "/mine.ltb";
    dir.write("mine.ltb", "an older table");
    // Set after the file is written, with a mode unlike the usual default, so that the check below
    // shows the old file's permissions were kept.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    // What an interrupted save of this file left; another file's stays.
    dir.write(".mine.ltb-a1B2c3", "half a table");
    dir.write(".yours.ltb-a1B2c3", "someone else's");
    dialog.Choose(path, 1);
    // The save takes the bytes of a table, not the table itself, and what lands in the file must
    // be exactly these bytes.
    ASSERT_TRUE(SaveTableFile(built.data(), built.size()));
    EXPECT_FALSE(platform::FileExists(dir.str() + "/.mine.ltb-a1B2c3"));
    EXPECT_TRUE(platform::FileExists(dir.str() + "/.yours.ltb-a1B2c3"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, built);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the question whether to replace the older file was asked.
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_NE(box.Log()[0].text.find("mine.ltb"), std::string::npos);
    // Nothing of the write is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(dir.str()))
        EXPECT_EQ(e.path().filename().string().rfind(".mine.ltb", 0), std::string::npos);

    table->Reset();
    dialog.Choose(path, 1);
    EXPECT_TRUE(OpenTableFile(*table));
    EXPECT_EQ(Records(), built);

    // Cancelled: nothing written, nothing said.
    box.Clear();
    dialog.Cancel();
    EXPECT_FALSE(SaveTableFile(built.data(), built.size()));
    EXPECT_TRUE(box.Log().empty());
    // A folder that is not there: told with the cause and the file.
    dialog.Choose(dir.str() + "/missing/table.ltb", 1);
    EXPECT_FALSE(SaveTableFile(built.data(), built.size()));
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text.rfind("Error: 3.", 0), 0u) << box.Log()[0].text;
    EXPECT_NE(box.Log()[0].text.find(dir.str() + "/missing/table.ltb"), std::string::npos)
        << box.Log()[0].text;
}

TEST_F(TableCommandsTest, ATableFilePastTheTablesLimitsIsRefusedLikeAnyBadFile)
{
    platform::ScriptedFileDialog& dialog = headless.fileDialog;
    // Mirrors stand in rows of 18, 20 pixels apart: number 17 is at x 360, number 18 at x 20 one
    // row lower. Targets share one row and lie on top of each other after 18, since only their
    // number counts here. The source is always there and takes up one part.
    auto file = [](int mirrors, int targets) {
        CLayout l;
        l.first = {Rec(13, 1, 0, 0, 200, 7)};
        for (int i = 0; i < mirrors; ++i)
            l.second.push_back(Rec(9, 4, 0, int16_t(20 + i % 18 * 20), int16_t(20 + i / 18 * 20)));
        for (int i = 0; i < targets; ++i)
            l.second.push_back(Rec(12, 2, 0, int16_t(20 + i % 18 * 20), 380, 3, 1));
        return WriteSavedTable(l);
    };
    const struct
    {
        int mirrors, targets;
        bool opens;
    } cases[] = {
        {kMaxTableParts - 1, 0, true}, // with the source: just full
        {kMaxTableParts, 0, false},    // one part too many
        {0, kMaxTableTargets, true},   // every target the table takes
        {0, kMaxTableTargets + 1, false}, {3636, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mirrors << " mirrors, " << c.targets << " targets");
        // Every case starts from the sample table, so a refused file has something it could have
        // spoiled.
        table->BuildFromLayout(Sample(), 0, nullptr, 0);
        const std::vector<uint8_t> before = Records();
        const std::vector<uint8_t> image = file(c.mirrors, c.targets);
        dir.write("big.ltb", std::string(image.begin(), image.end()));
        box.Clear();
        dialog.Choose(dir.str() + "/big.ltb", 1);
        EXPECT_EQ(OpenTableFile(*table), c.opens);
        if (c.opens) {
            // A file at the limit must not lose a part on the way: saved again, the table gives
            // the same bytes.
            EXPECT_EQ(Records(), image);
            EXPECT_TRUE(box.Log().empty());
        } else {
            EXPECT_EQ(Records(), before) << "the table stays as it was";
            ASSERT_EQ(box.Log().size(), 1u);
            EXPECT_EQ(box.Log()[0].text, "That file does not hold a light table.");
        }
        table->Reset();
    }
}

} // namespace
