/*
 * Tests the reading of an item made of a 16-bit count word and 16-bit words after it, low byte
 * first, where the count and the real length may disagree. The table test parses bytes built by
 * hand and checks every reading of the count against the words held. The item test writes such
 * items to a resource file, opens it for module 4 and loads them by number, which brings in the
 * found flag as well.
 */
#include "runtime_fixture.h"

#include "engine/runtime/IntList.h"

#include <optional>
#include <span>
#include <vector>

namespace {

// An item whose count word says `count`, then `words`, then an odd byte
// when there is one.
std::vector<uint8_t> Item(uint16_t count, const std::vector<int16_t>& words,
                          std::optional<uint8_t> odd = std::nullopt)
{
    std::vector<uint8_t> item = {uint8_t(count), uint8_t(count >> 8)};
    // A word of -2 is 0xFFFE and goes out as FE FF.
    for (int16_t w : words) {
        item.push_back(uint8_t(w));
        item.push_back(uint8_t(uint16_t(w) >> 8));
    }
    if (odd)
        item.push_back(*odd);
    return item;
}

// std::span has no equality operator, so the views are copied into vectors to be compared.
std::vector<int16_t> Copy(std::span<const int16_t> words)
{
    return std::vector<int16_t>(words.begin(), words.end());
}

TEST(IntListTest, EachReadingOfTheCountFollowsTheItem)
{
    struct
    {
        const char* what;
        std::vector<uint8_t> item;
        bool hasCount;
        int16_t count;
        std::vector<int16_t> held;
        // Needs a count word that is not negative and at least that many words held: "long" counts
        // 1 and holds 3, so it is whole; "short" counts 5 and holds 2, so it is not.
        bool whole;
        // Set when a positive count exceeds the words held. A negative count is therefore neither
        // whole nor truncated.
        bool truncated;
        // The held words cut off at the signed count, which leaves none when it is negative.
        std::vector<int16_t> counted;
        // The same cut with the count read as unsigned: 0xFFFF is 65535, so both held words stay.
        std::vector<int16_t> countedUnsigned;
    } cases[] = {
        {"empty", {}, false, 0, {}, false, false, {}, {}},
        {"half a count word", {5}, false, 0, {}, false, false, {}, {}},
        {"no words", Item(0, {}), true, 0, {}, true, false, {}, {}},
        {"as counted",
         Item(3, {1, -2, 3}),
         true,
         3,
         {1, -2, 3},
         true,
         false,
         {1, -2, 3},
         {1, -2, 3}},
        {"short", Item(5, {1, 2}), true, 5, {1, 2}, false, true, {1, 2}, {1, 2}},
        {"long", Item(1, {7, 8, 9}), true, 1, {7, 8, 9}, true, false, {7}, {7}},
        {"negative count", Item(0xFFFF, {4, 5}), true, -1, {4, 5}, false, false, {}, {4, 5}},
        {"lowest count",
         Item(0x8000, {4, 5, 6}),
         true,
         -32768,
         {4, 5, 6},
         false,
         false,
         {},
         {4, 5, 6}},
        {"odd byte", Item(2, {1, 2}, 9), true, 2, {1, 2}, true, false, {1, 2}, {1, 2}},
        {"odd byte short", Item(2, {1}, 9), true, 2, {1}, false, true, {1}, {1}},
        {"count and odd byte", Item(1, {}, 9), true, 1, {}, false, true, {}, {}},
    };
    for (const auto& c : cases) {
        const IntList list = ParseIntList(c.item.data(), c.item.size());
        // Parsing alone leaves found false; it is the loading from a resource file that sets it.
        EXPECT_FALSE(list.found) << c.what;
        EXPECT_EQ(list.hasCount, c.hasCount) << c.what;
        EXPECT_EQ(list.Count(), c.count) << c.what;
        EXPECT_EQ(list.held, c.held) << c.what;
        EXPECT_EQ(list.Whole(), c.whole) << c.what;
        EXPECT_EQ(list.Truncated(), c.truncated) << c.what;
        EXPECT_EQ(Copy(list.Counted()), c.counted) << c.what;
        EXPECT_EQ(Copy(list.CountedUnsigned()), c.countedUnsigned) << c.what;
    }
    // A null pointer counts as an empty item even when a length of 8 comes with it.
    const IntList none = ParseIntList(nullptr, 8);
    EXPECT_FALSE(none.hasCount);
    EXPECT_TRUE(none.held.empty());
}

class IntListItemTest : public kvtest::AppTest
{
protected:
    IntListItemTest()
    {
        reswriter::ResFileWriter w;
        // With module 4 current, list 10 is looked up as item 4010.
        w.Add("IN#", 4010, Item(2, {11, 12, 13}));
        // An item without bytes is found but has no count word, which keeps it apart from a
        // missing one.
        w.Add("IN#", 4011, {});
        // The id fits list 12 but the type does not, so asking for 12 must find nothing.
        w.Add("BY#", 4012, Item(1, {5}));
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        EXPECT_TRUE(app.OpenResourceFile(4, 0));
    }
};

TEST_F(IntListItemTest, TheModulesItemIsReadWhole)
{
    const IntList list = LoadIntList(10);
    EXPECT_TRUE(list.found);
    EXPECT_EQ(list.held, (std::vector<int16_t>{11, 12, 13}));
    EXPECT_EQ(Copy(list.Counted()), (std::vector<int16_t>{11, 12}));

    const IntList empty = LoadIntList(11);
    EXPECT_TRUE(empty.found);
    EXPECT_FALSE(empty.hasCount);

    // Only 'IN#' items are lists; a missing one is not found.
    for (int16_t id : {12, 99}) {
        const IntList missing = LoadIntList(id);
        EXPECT_FALSE(missing.found) << id;
        EXPECT_FALSE(missing.hasCount) << id;
        EXPECT_TRUE(missing.held.empty()) << id;
    }
    EXPECT_TRUE(box.Log().empty());
}

} // namespace
