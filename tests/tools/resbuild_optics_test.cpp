/*
 * Checks that shape source text turns into a complete optics table, and that the optics validator
 * names what is wrong with a damaged one. The text in kShapes serves both tests: it is encoded
 * directly in the first, and becomes item BY# 4110 of the blocks that Blocks() builds for the
 * second. Each validator case passes Blocks() a function that damages the lab's items, then
 * searches the faults for its message. This works because the undamaged blocks give no faults at
 * all, which is checked before the cases run.
 */
#include "labs/rovar/optics/ShapeFormat.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Optics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using resbuild::BuiltBlock;
using resbuild::BuiltItem;

const char* kShapes = R"(conic 0 30 8 2
conic 1 30 3 9
conic 2 20 5 2.3
conic 3 20 3 5.6
circle 4 30 7 109
circle 5 28 12 47
circle 6 20 4 109
circle 7 20 7 47
box 9 30 10
box 10 30 3
box 11 25 3
box 16 25 3
box 17 25 3
box 18 30 15
box 19 32 3
box 22 25 2
ring 8 17 45
ring 12 12 45
walls 398 2 10
)";

TEST(ResbuildOpticsTest, ShapeSourcesMakeCompleteTables)
{
    const auto item = resbuild::EncodeShapeSource(kShapes, "t.shapes");
    std::vector<optics::ShapeRecord> records;
    std::string why;
    ASSERT_TRUE(optics::ParseShapeRecordItem(item.data(), item.size(), records, &why)) << why;
    // The 19 source lines give 67 records, so a line can stand for more than one record.
    EXPECT_EQ(records.size(), 67u);
    EXPECT_TRUE(optics::CheckShapeRecordSet(records, &why)) << why;

    // The first five texts fail on a line of their own. The last two are kShapes cut short:
    // without "walls" type 20 is missing, and the cut at "box 22" also drops the rings and walls
    // behind it, yet the message must still name type 22.
    struct
    {
        std::string text;
        const char* message;
    } refused[] = {
        {"prism 9 1 2\n", "unknown shape"},
        {"box 10 30\n", "takes 3 numbers"},
        {"box 25 30 3\n", "element type"},
        {"box 10 30 three\n", "not a number"},
        {"circle 4 30 7 20\n", "radius must exceed"},
        {std::string(kShapes).substr(0, std::string(kShapes).find("walls")), "type 20"},
        {std::string(kShapes).substr(0, std::string(kShapes).find("box 22")), "type 22"},
    };
    for (const auto& c : refused) {
        try {
            resbuild::EncodeShapeSource(c.text, "t.shapes");
            ADD_FAILURE() << c.text;
        } catch (const resbuild::BuildError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << ": " << e.what();
        }
    }
}

// Stores each number as 16 bits, low byte first: 500 is 0x01F4 and becomes F4 01. Negative numbers
// keep their two's complement bits; anything above 16 bits is cut off.
std::vector<uint8_t> Words(const std::vector<int>& words)
{
    std::vector<uint8_t> out;
    for (int w : words) {
        out.push_back(uint8_t(w & 0xFF));
        out.push_back(uint8_t((w >> 8) & 0xFF));
    }
    return out;
}

// Builds the words of one element's parameter item. The first word counts the words behind it: one
// sprite, three for each frame and five at the end. Eight frames give 30 and sixteen give 54, the
// number the short mixer case below is measured against.
std::vector<int> ParamWords(int sprite, int frames, int behaviour, int handle)
{
    std::vector<int> v = {1 + 3 * frames + 5, sprite};
    for (int k = 0; k < frames; ++k)
        v.insert(v.end(), {sprite, 36, 36});
    v.insert(v.end(), {behaviour, 0, 0, handle, 0});
    return v;
}

// A lab block with complete optics items and the pictures they name.
std::vector<BuiltBlock> Blocks(const std::function<void(std::vector<BuiltItem>&)>& spoil = {})
{
    BuiltBlock lab;
    lab.block = 4;
    auto add = [&](const std::string& type, int id, std::vector<uint8_t> data) {
        BuiltItem item;
        item.type = type;
        item.id = id;
        item.data = std::move(data);
        item.file = "manifest.txt";
        // Lines are numbered from 1 in the order the items are added.
        item.line = int(lab.items.size()) + 1;
        lab.items.push_back(item);
    };
    add("BY#", 4110, resbuild::EncodeShapeSource(kShapes, "t.shapes"));
    add("IN#", 4100,
        optics::EncodeConicRowItem(std::vector<optics::ConicRow>(4, {1, 0, 0, 0, 9, 0})));
    // Indexed by element type, and the item id is 4050 plus that type. Entry 10 is the mirror of
    // item 4060 with behaviour 1, entry 22 the clear pane of item 4072 with behaviour 3; the
    // spoiled cases below rely on both.
    const int behaviour[23] = {2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 1, 4, 0, 0, 0, 0, 0, 4, 2, 1, 0, 0, 3};
    // Two types differ from the rest: type 8 needs sixteen frames, and type 12 a handle of 12
    // where the others have 30. The cases for items 4058 and 4062 undo exactly these two.
    for (int t = 0; t < 23; ++t)
        add("IN#", 4050 + t,
            Words(ParamWords(500, t == 8 ? 16 : 8, behaviour[t], t == 12 ? 12 : 30)));
    // The pictures carry no data: their type and id are enough for the validator to find them.
    for (int c = 0; c < 8; ++c)
        add("SPR", 4500 + c, {});
    // The leading 62 counts the numbers that follow, a pair for each of the masks 1 to 31. Mask 1
    // goes with 0 and mask 31 with 30.
    std::vector<int> dots = {62};
    for (int mask = 1; mask < 32; ++mask)
        dots.insert(dots.end(), {mask, mask - 1});
    add("IN#", 4211, Words(dots));
    BuiltBlock six;
    six.block = 6;
    // Two runs of 31 pictures, 6300 to 6330 and 6340 to 6370, as many in each as there are dot
    // pairs above.
    for (int v = 0; v < 31; ++v)
        for (int base : {6300, 6340}) {
            BuiltItem item;
            item.type = "SPR";
            item.id = base + v;
            six.items.push_back(item);
        }
    // Runs after the lab's items are all in place, so it can reach each of them; block 6 is out of
    // its reach.
    if (spoil)
        spoil(lab.items);
    return {lab, six};
}

// The item must be present, because the search result is dereferenced directly. The reference lets
// a case change the item in place; setting its type to "XX" makes it missing for the validator
// without moving the others.
BuiltItem& Item(std::vector<BuiltItem>& items, const std::string& type, int id)
{
    return *std::find_if(items.begin(), items.end(),
                         [&](const BuiltItem& i) { return i.type == type && i.id == id; });
}

TEST(ResbuildOpticsTest, ValidatorNamesWhatIsWrong)
{
    EXPECT_TRUE(resbuild::ValidateOptics(Blocks()).empty());
    struct
    {
        const char* why;
        std::function<void(std::vector<BuiltItem>&)> spoil;
        const char* message;
    } cases[] = {
        {"thin walls",
         [](auto& items) {
             // Decodes the good table, swaps the wall records and encodes it again, so the other
             // records stay as they were. Against the source line "walls 398 2 10" just the second
             // number changes, from 2 to 0.1.
             auto records = std::vector<optics::ShapeRecord>();
             std::string e;
             auto& by = Item(items, "BY#", 4110);
             optics::ParseShapeRecordItem(by.data.data(), by.data.size(), records, &e);
             for (auto& r : records)
                 if (r.type == 20)
                     r = optics::WallShapeRecord(398, 0.1, 10);
             by.data = optics::EncodeShapeRecordItem(records);
         },
         "no thickness"},
        {"walls off the table",
         [](auto& items) {
             // The same detour as for the thin walls, but here the first number moves from 398 to
             // 420 and the thickness stays at 2.
             auto records = std::vector<optics::ShapeRecord>();
             std::string e;
             auto& by = Item(items, "BY#", 4110);
             optics::ParseShapeRecordItem(by.data.data(), by.data.size(), records, &e);
             for (auto& r : records)
                 if (r.type == 20)
                     r = optics::WallShapeRecord(420, 2, 10);
             by.data = optics::EncodeShapeRecordItem(records);
         },
         "outside the band"},
        {"short records", [](auto& items) { Item(items, "BY#", 4110).data.resize(900); },
         "BY# 4110"},
        {"a conic with F",
         [](auto& items) {
             // The rows equal those in Blocks() except for the last number, 5 in place of 0.
             Item(items, "IN#", 4100).data =
                 optics::EncodeConicRowItem(std::vector<optics::ConicRow>(4, {1, 0, 0, 0, 9, 5}));
         },
         "F = 0"},
        {"a missing type", [](auto& items) { Item(items, "IN#", 4063).type = "XX"; }, "IN# 4063"},
        {"no clear pane", [](auto& items) { Item(items, "IN#", 4072).type = "XX"; }, "IN# 4072"},
        {"a clear pane that reflects",
         [](auto& items) { Item(items, "IN#", 4072).data = Words(ParamWords(500, 8, 1, 30)); },
         "behaviour 1, expected 3"},
        {"a mirror that absorbs",
         [](auto& items) { Item(items, "IN#", 4060).data = Words(ParamWords(500, 8, 0, 30)); },
         "behaviour 0, expected 1"},
        {"a short mixer block",
         [](auto& items) { Item(items, "IN#", 4058).data = Words(ParamWords(500, 8, 0, 30)); },
         "fewer than 54"},
        {"a big target",
         [](auto& items) { Item(items, "IN#", 4062).data = Words(ParamWords(500, 8, 0, 30)); },
         "radius 30"},
        {"a missing picture", [](auto& items) { Item(items, "SPR", 4507).type = "XX"; },
         "SPR 4507"},
        {"a missing dot set",
         [](auto& items) {
             // One pair is left, for mask 1, so mask 2 is the first one missing.
             Item(items, "IN#", 4211).data = Words({2, 1, 0});
         },
         "dots 2"},
    };
    for (const auto& c : cases) {
        const auto faults = resbuild::ValidateOptics(Blocks(c.spoil));
        ASSERT_FALSE(faults.empty()) << c.why;
        bool found = false;
        // The message may stand in any of the faults, since one damaged item can set off several.
        for (const auto& f : faults)
            found = found || f.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.why << ": " << faults.front();
    }
}

} // namespace
