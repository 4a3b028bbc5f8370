// The sample tables file as the builder writes it and the slot dialogs read
// it: big-endian, packed slots, thumbnails, names and tables.

#include "../engine/runtime/runtime_fixture.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "platform/files.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Samples.h"

#include <gtest/gtest.h>

namespace {

// Writes source texts into the test's folder `dir`, builds the sample tables from them and opens
// the result as the slot dialogs would, through CResFile.
class SampleTablesTest : public kvtest::AppTest
{
protected:
    SampleTablesTest() { app.CreateScreenObjects(); }

    std::string Write(const std::string& name, const std::string& text)
    {
        return dir.write(name, text).string();
    }

    // The file is written to `dir` but opened by its bare name, so the fixture depends on CResFile
    // looking there. The name is fixed, and a second call in one test replaces the first file. A
    // BuildError from the list passes through to the test.
    std::unique_ptr<CResFile> Build(const std::string& list)
    {
        const auto bytes = resbuild::BuildSampleTables(list, nullptr);
        EXPECT_TRUE(platform::WriteFileAtomic(dir.str() + "/lab4000.rsc", bytes));
        return std::make_unique<CResFile>(4000, "lab4000.rsc", 0, 0, 1);
    }
};

TEST_F(SampleTablesTest, SlotsReadBackThroughTheSlotRecords)
{
    // Each of the two groups starts with its number of rows, one and then two. The second number
    // of a row is the kind, which picks the colour from the "kind" lines below: 1 gives 17, 2
    // gives 18 and 4 gives 11.
    Write("a.layout",
          "1\n13 1 0 0 200 0 7 0 0\n2\n12 2 0 398 0 0 7 0 1\n10 4 9000 200 200 0 0 0 0\n");
    const std::string list = Write("samples.txt", "module 4000\n"
                                                  "thumbnail 32x24 background 24 frame 14\n"
                                                  "kind 1 17\nkind 2 18\nkind 4 11\n"
                                                  "table a.layout First one\n"
                                                  "table a.layout Second\n"
                                                  "table a.layout Third\n");
    auto file = Build(list);
    ASSERT_TRUE(file->IsFileOpen());
    EXPECT_EQ(kvtest::TempDir::read(dir / "lab4000.rsc").substr(12, 4), "MAC ");
    EXPECT_EQ(CountFilledSlots(*file, 4000, true), 3);
    LoadedSlots loaded;
    LoadSlots(*file, 4000, true, 3, loaded);
    EXPECT_EQ(loaded.names[0], "First one");
    EXPECT_EQ(loaded.names[2], "Third");
    for (int n = 0; n < 3; ++n) {
        // Record ids count up from the module number in the order of the list: 4000, 4001, 4002.
        EXPECT_EQ(loaded.table[size_t(n)].recordId, 4000 + n);
        EXPECT_TRUE(loaded.usable[size_t(n)]);
    }
    int16_t w = 0, h = 0;
    GetSpriteSize(loaded.table[0].sprite, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
    const uint8_t* bits = GetSpriteBits(loaded.table[0].sprite);
    const int16_t row = GetSpriteRowBytes(loaded.table[0].sprite);
    // Rows are stepped by the sprite's own row length, which need not equal its width.
    auto at = [&](int x, int y) { return bits[row * y + x]; };
    EXPECT_EQ(at(0, 0), 14) << "the frame";
    EXPECT_EQ(at(10, 4), 24) << "the background";
    // The source at the table's left edge half way up is a block; the target
    // at the bottom right a ring with the background inside; the mirror,
    // turned a quarter, a stroke upright through the middle.
    EXPECT_EQ(at(3, 11), 17);
    // The target's row has x 398 and y 0 and is found at the bottom right, so y grows upward in
    // the layout and downward in the picture.
    EXPECT_EQ(at(1, 9), 17);
    EXPECT_EQ(at(26, 18), 18);
    EXPECT_EQ(at(28, 20), 24);
    // Two points ten rows apart in one column show that the stroke stands upright; the background
    // at x 10 beside it rules out a lying one.
    EXPECT_EQ(at(15, 6), 11);
    EXPECT_EQ(at(15, 16), 11);
    EXPECT_EQ(at(10, 11), 24);
    // The bits are given back after the last at() call, and before the sprites themselves are
    // disposed of.
    ReleaseSpriteBits(loaded.table[0].sprite);
    DisposeSlotSprites(loaded);
}

TEST_F(SampleTablesTest, FaultsNameTheLine)
{
    // Two empty groups make a valid layout, so the faults below come from the list and not from
    // the table it names.
    Write("a.layout", "0\n0\n");
    // The values sit just past their limits where there is one: 18 is no multiple of 4, and 32
    // letters are one more than the 31 allowed. The accented letter is two bytes above the ASCII
    // range.
    const std::pair<std::string, std::string> cases[] = {
        {"thumbnail 18x12 background 1 frame 2\n", "multiple of 4"},
        {"table a.layout X\n", "thumbnail size comes before"},
        {"thumbnail 16x12 background 1 frame 2\ntable a.layout " + std::string(32, 'n') + "\n",
         "at most 31"},
        {"thumbnail 16x12 background 1 frame 2\ntable a.layout Caf\xC3\xA9\n", "ASCII"},
        {"thumbnail 16x12 background 1 frame 2\ntable missing.layout X\n", "missing.layout"},
        {"colour 3\n", "unknown line"},
    };
    for (const auto& [text, message] : cases) {
        const std::string list = Write("bad.txt", text);
        try {
            resbuild::BuildSampleTables(list, nullptr);
            ADD_FAILURE() << text;
        } catch (const resbuild::BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(SampleTablesTest, TheShippedSamplesAllOpen)
{
    auto file = Build(KV_SAMPLES_LIST);
    ASSERT_TRUE(file->IsFileOpen());
    // The loop below runs over the counted slots, so it still checks them when the count is not 5.
    // Adding or removing a shipped sample means changing that number.
    const int count = CountFilledSlots(*file, 4000, true);
    EXPECT_EQ(count, 5);
    LoadedSlots loaded;
    LoadSlots(*file, 4000, true, count, loaded);
    for (int n = 0; n < count; ++n) {
        EXPECT_TRUE(loaded.usable[size_t(n)]) << n;
        EXPECT_NE(loaded.names[size_t(n)], "untitled") << n;
        int16_t w = 0, h = 0;
        GetSpriteSize(loaded.table[size_t(n)].sprite, &w, &h);
        // The builder demands this of the "thumbnail" line, as the 18x12 case above shows.
        EXPECT_EQ(w % 4, 0);
    }
    DisposeSlotSprites(loaded);
}

} // namespace
