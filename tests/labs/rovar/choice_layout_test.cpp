#include "labs/rovar/challenge/ChoiceLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// P, row height, highlight x and y, thumb margin, then rows and entries per
// group.
std::vector<int16_t> ListWords(int16_t lastGroup, int16_t rowHeight,
                               const std::vector<std::pair<int16_t, int16_t>>& groups)
{
    std::vector<int16_t> w = {lastGroup, rowHeight, 4, 6, 20};
    for (auto [rows, entries] : groups) {
        w.push_back(rows);
        w.push_back(entries);
    }
    return w;
}

TEST(ChoiceListTest, EntriesAndGroups)
{
    CChoiceList list;
    auto w = ListWords(2, 10, {{3, 3}, {2, 2}, {4, 4}});
    list.Parse(w.data(), static_cast<int>(w.size()));
    int16_t result = 0;
    EXPECT_EQ(list.GroupOfEntry(4, &result), 1);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(list.GroupOfEntry(1, &result), 0);
    EXPECT_EQ(list.GroupOfEntry(9, &result), 2);
    // Group 2 confirmed: result entry 6, reported as 5.
    EXPECT_EQ(1 + list.EntriesBefore(2), 6);
    // Beyond the groups: the last group, with the entries before it.
    EXPECT_EQ(list.GroupOfEntry(40, &result), 2);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(list.GroupOfEntry(0, &result), 0);
    EXPECT_EQ(result, 1);
}

TEST(ChoiceListTest, LastGroupBelowOneCountsAsOne)
{
    CChoiceList list;
    auto w = ListWords(0, 10, {{1, 1}, {1, 1}});
    list.Parse(w.data(), static_cast<int>(w.size()));
    EXPECT_EQ(list.LastGroup(), 1);
    EXPECT_EQ(list.GroupRects(CRect16(0, 0, 100, 100)).size(), 2u);
}

TEST(ChoiceListTest, ShortItemReadsNothingBeyondItsWords)
{
    // Says 40 groups but holds only one: the rest have no rows and entries.
    CChoiceList list;
    auto w = ListWords(40, 10, {{2, 3}});
    list.Parse(w.data(), static_cast<int>(w.size()));
    EXPECT_EQ(list.LastGroup(), 40);
    EXPECT_EQ(list.Entries(1), 0);
    EXPECT_EQ(list.EntriesBefore(40), 3);
    int16_t result = 0;
    EXPECT_EQ(list.GroupOfEntry(2, &result), 0);
    auto rects = list.GroupRects(CRect16(0, 0, 100, 200));
    EXPECT_EQ(rects.size(), 41u); // more groups than a fixed table of 26 held
}

TEST(ChoiceListTest, GroupRectanglesFillLeftThenRightColumn)
{
    CChoiceList list;
    auto w = ListWords(2, 10, {{3, 3}, {2, 2}, {4, 4}});
    list.Parse(w.data(), static_cast<int>(w.size()));

    // Everything fits the left column: full width.
    auto rects = list.GroupRects(CRect16(10, 20, 110, 200));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], CRect16(10, 20, 110, 49));
    EXPECT_EQ(rects[1], CRect16(10, 50, 110, 69));
    EXPECT_EQ(rects[2], CRect16(10, 70, 110, 109));

    // Group 2 would end below the area: it starts the right column.
    rects = list.GroupRects(CRect16(10, 20, 110, 80));
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], CRect16(10, 20, 60, 49));
    EXPECT_EQ(rects[1], CRect16(10, 50, 60, 69));
    EXPECT_EQ(rects[2], CRect16(60, 20, 110, 59));
}

TEST(ChoiceSliderTest, ThumbAndTrackMapping)
{
    // Track 100..300, margin 20, thumb 16 wide, groups 0..4: scale 45.
    CChoiceSlider s(100, 200, 20, 16, 4);
    EXPECT_FLOAT_EQ(s.Scale(), 45.0f);
    EXPECT_EQ(s.ThumbX(0), 97);
    EXPECT_EQ(s.ThumbX(2), 187);
    EXPECT_EQ(s.ThumbX(4), 300 - 10 - 8);
    struct
    {
        int16_t x, group;
    } cases[] = {{0, 0}, {100, 0}, {144, 0}, {145, 1}, {235, 3}, {280, 4}, {281, 4}, {900, 4}};
    for (auto c : cases)
        EXPECT_EQ(s.GroupAt(c.x), c.group) << c.x;
    for (int16_t g = 0; g < 4; ++g)
        EXPECT_EQ(s.GroupAt(static_cast<int16_t>(s.ThumbX(g) + 3)), g) << g;
}

TEST(ChoiceSliderTest, TrackNoWiderThanTheThumbMargin)
{
    CChoiceSlider s(100, 20, 20, 16, 3);
    EXPECT_FLOAT_EQ(s.Scale(), 0.0f);
    EXPECT_EQ(s.GroupAt(100), 0);
    EXPECT_EQ(s.GroupAt(101), 3);
    EXPECT_EQ(s.GroupAt(50), 0);
}

int16_t gClicks = 0;
int16_t ModuleClick(CCorAnim*, int16_t)
{
    return ++gClicks;
}
void ModuleKey(int16_t)
{
}
void ModuleIdle()
{
}
int16_t ModuleMouseDown(CPoint16)
{
    return 1;
}
void ModuleExit()
{
}
int16_t PopupClick(CCorAnim*, int16_t)
{
    return 1;
}
void PopupKey(int16_t)
{
}

TEST(JumpTableTakeoverTest, TakesInputAndRestoresEveryEntry)
{
    ModuleJumpTable table{};
    table.AnimClicked = ModuleClick;
    table.KeyDown = ModuleKey;
    table.Idle = ModuleIdle;
    table.MouseDown = ModuleMouseDown;
    table.Exit = ModuleExit;
    ModuleJumpTable before = table;

    CJumpTableTakeover takeover;
    takeover.Take(&table, PopupClick, PopupKey);
    EXPECT_TRUE(takeover.IsTaken());
    EXPECT_EQ(table.AnimClicked, PopupClick);
    EXPECT_EQ(table.KeyDown, PopupKey);
    EXPECT_EQ(table.Idle, nullptr);
    EXPECT_EQ(table.MouseDown, nullptr);
    EXPECT_EQ(table.Exit, ModuleExit);

    // A second take while open must not save the popup's own entries.
    takeover.Take(&table, PopupClick, PopupKey);
    takeover.Restore();
    EXPECT_FALSE(takeover.IsTaken());
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
    takeover.Restore();
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
}

} // namespace
