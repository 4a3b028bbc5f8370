/*
 * Checks the 16-bit points and rectangles, the rounding from floating point, the ray products, the
 * screen-to-table mapping and the random picker against worked values. The cases fix edge
 * behaviour that callers depend on, such as wrapping offsets, half-open rectangles and limits on
 * out-of-range numbers. The geometry types are tested as plain values, while the table mapping and
 * the picker tests reset the core globals before and after, so that no state passes between tests.
 */
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

// One pair of rectangles with the answers expected for it. The overlap flag is given separately
// because an intersection with non-zero edges can still have no area.
struct RectCase
{
    const char* name;
    CRect16 a;
    CRect16 b;
    CRect16 intersect;
    CRect16 unite;
    bool overlaps;
};

TEST(Rect16, IntersectUnionAndOverlapTable)
{
    // Rectangles that only touch intersect in a strip of no width, (10, 0, 10, 10), and do not
    // overlap. Union takes the outer edges without regard to emptiness, so an empty rectangle at
    // the origin still stretches the result to (0, 0).
    const RectCase cases[] = {
        {"apart", {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, {0, 0, 30, 30}, false},
        {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}, false},
        {"crossing", {0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, {0, 0, 15, 15}, true},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true},
        {"empty widens union", {0, 0, 0, 0}, {10, 10, 20, 20}, {0, 0, 0, 0}, {0, 0, 20, 20}, false},
        {"negative",
         {-20, -20, -10, -10},
         {-15, -30, 0, -12},
         {-15, -20, -10, -12},
         {-20, -30, 0, -10},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Intersect(c.b), c.intersect);
        EXPECT_EQ(c.a.Union(c.b), c.unite);
        EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps);
        // Overlap must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps);
    }
    EXPECT_TRUE(CRect16(10, 0, 10, 10).IsEmpty());
}

TEST(Rect16, ContainsExcludesRightAndBottomEdges)
{
    const CRect16 screen(0, 0, 640, 480);
    struct
    {
        CPoint16 p;
        bool inside;
    } cases[] = {{{0, 0}, true},    {{639, 479}, true}, {{640, 0}, false},
                 {{0, 480}, false}, {{-1, 5}, false},   {{320, 240}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(screen.Contains(c.p), c.inside) << c.p.DebugString();
    // Containing a rectangle allows equal edges, so a rectangle contains itself, although the
    // point at its right or bottom edge lies outside.
    EXPECT_TRUE(screen.ContainsRect(screen));
    EXPECT_FALSE(screen.ContainsRect(CRect16(0, 0, 641, 10)));
}

TEST(Rect16, ShapeQueries)
{
    // Normal means that no edge pair is reversed, so a rectangle without area is both normal and
    // empty.
    EXPECT_TRUE(CRect16(5, 5, 5, 5).IsNormal());
    EXPECT_TRUE(CRect16(5, 5, 5, 5).IsEmpty());
    EXPECT_FALSE(CRect16(5, 5, 4, 6).IsNormal());

    CRect16 r(10, 20, 0, 5);
    // Each axis is put in order by itself: 10 and 0 become 0 and 10, and 20 and 5 become 5 and 20.
    // The extents are then 10 across and 15 down.
    r.Normalize();
    EXPECT_EQ(r, CRect16(0, 5, 10, 20));
    EXPECT_EQ(r.Extent(true), 10);
    EXPECT_EQ(r.Extent(false), 15);
    EXPECT_EQ(r.Size(), CPoint16(10, 15));

    // Corners are not reordered on construction.
    EXPECT_EQ(CRect16(CPoint16(3, 4), CPoint16(10, 20)), CRect16(3, 4, 10, 20));
    EXPECT_EQ(CRect16(CPoint16(10, 20), CPoint16(3, 4)), CRect16(10, 20, 3, 4));
    EXPECT_EQ(CRect16(), CRect16(0, 0, 0, 0));
}

TEST(Rect16, CornerRefersToTheRectanglesOwnFields)
{
    CRect16 r(1, 2, 3, 4);
    EXPECT_EQ(r.Corner(false), CPoint16(1, 2));
    EXPECT_EQ(r.Corner(true), CPoint16(3, 4));
    // Corner gives a reference into the rectangle, so assigning to it, or to one of its
    // coordinates, changes the rectangle itself.
    r.Corner(true) = CPoint16(30, 40);
    r.Corner(false).x = 7;
    EXPECT_EQ(r, CRect16(7, 2, 30, 40));
    // The point's selector has the opposite sense.
    CPoint16 p(5, 6);
    EXPECT_EQ(p[true], 5);
    EXPECT_EQ(p[false], 6);
}

TEST(Rect16, OffsetsAndInsetWrapIn16Bits)
{
    CRect16 r(0, 0, 10, 10);
    // These two return moved copies, so the second also starts from (0, 0, 10, 10). Offset, Inset
    // and OffsetBack further down change the rectangle in place.
    EXPECT_EQ(r.OffsetBy(CPoint16(5, -5)), CRect16(5, -5, 15, 5));
    EXPECT_EQ(r.OffsetByNegative(CPoint16(5, -5)), CRect16(-5, 5, 5, 15));
    // Offset returns the rectangle for chaining: (1, 1, 11, 11) after the move, then 2 taken off
    // left and right and 3 off top and bottom gives (3, 4, 9, 8).
    r.Offset(CPoint16(1, 1)).Inset(CPoint16(2, 3));
    EXPECT_EQ(r, CRect16(3, 4, 9, 8));
    r.OffsetBack(CPoint16(3, 4));
    EXPECT_EQ(r, CRect16(0, 0, 6, 4));
    EXPECT_EQ(CRect16(1, 2, 3, 4) + CRect16(1, 1, 1, 1), CRect16(2, 3, 4, 5));
    EXPECT_EQ(CRect16(32767, 0, 0, 0).OffsetBy(CPoint16(1, 0)).left, -32768);
    EXPECT_EQ(CPoint16(32767, 0) + CPoint16(1, 0), CPoint16(-32768, 0));
}

TEST(Point16, ComparisonsAreNoTotalOrder)
{
    EXPECT_TRUE(CPoint16(1, 2) != CPoint16(1, 3));
    // Less-than needs both coordinates to be smaller, so equal y values already make it false. For
    // (1, 5) and (5, 1) neither is less nor greater, which makes these operators unfit for sorting
    // or for keys of an ordered set.
    EXPECT_FALSE(CPoint16(1, 2) < CPoint16(2, 2));
    EXPECT_TRUE(CPoint16(1, 1) < CPoint16(2, 2));
    EXPECT_FALSE(CPoint16(1, 5) < CPoint16(5, 1));
    EXPECT_FALSE(CPoint16(1, 5) > CPoint16(5, 1));
    EXPECT_TRUE(CPoint16(2, 2) >= CPoint16(2, 1));
    EXPECT_TRUE(CPoint16(2, 1) <= CPoint16(2, 1));
}

TEST(Geometry, DebugStrings)
{
    EXPECT_STREQ(CPoint16(-3, 7).DebugString(), "CPoint(-3, 7)");
    // The pointer leads to a buffer that outlives the temporary rectangle, so it can still be read
    // after the statement.
    const char* rect = CRect16(1, 2, 3, 4).DebugString();
    EXPECT_STREQ(rect, "CRect(1, 2, 3, 4)");
    // The two buffers are separate.
    CPoint16(9, 9).DebugString();
    EXPECT_STREQ(rect, "CRect(1, 2, 3, 4)");
    EXPECT_EQ(Min16(3, -3), -3);
    EXPECT_EQ(Max16(3, -3), 3);
}

TEST(Geometry, RoundToInt16IsDefinedForEveryInput)
{
    // Half is added and the fraction then cut off towards zero: 2.5 becomes 3, but -2.7 becomes
    // -2.2 and so -2. Values beyond 16 bits stop at the nearest limit, infinity included, and a
    // NaN gives 0.
    struct
    {
        double v;
        int16_t expected;
    } cases[] = {
        {0.495, 0},        {0.5, 1},         {-0.5, 0},
        {-1.99, -1},       {2.499, 2},       {2.5, 3},
        {-2.7, -2},        {0.0, 0},         {32766.4, 32766},
        {32767.6, 32767},  {40000.0, 32767}, {-40000.0, -32768},
        {1e300, 32767},    {-1e300, -32768}, {std::numeric_limits<double>::infinity(), 32767},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt16(c.v), c.expected) << c.v;
    EXPECT_EQ(CPoint16(CVector(2.5, -2.7)), CPoint16(3, -2));
}

TEST(Geometry, RayProducts)
{
    // No ray is the ray from (-10000, -10000) along (-10000, -10000), its
    // products made as for any other.
    CRay none;
    EXPECT_EQ(none.origin.x, -10000.0);
    EXPECT_EQ(none.direction.y, -10000.0);
    EXPECT_EQ(none.originSquared.x, 1e8);
    EXPECT_EQ(none.crossXY, 2e8);
    EXPECT_EQ(none.tag, 0);
    EXPECT_EQ(kNoRay.origin.x, -10000.0);
    EXPECT_EQ(kNoRay.directionXY, 1e8);
    EXPECT_EQ(kNoRay.tag, 0);

    // A ray has its products from the start.
    CRay ray(CVector(1, 2), CVector(3, 4), 7);
    EXPECT_EQ(ray.originSquared.x, 1.0);
    EXPECT_EQ(ray.originSquared.y, 4.0);
    EXPECT_EQ(ray.directionSquared.x, 9.0);
    EXPECT_EQ(ray.directionSquared.y, 16.0);
    EXPECT_EQ(ray.originTimesDirection.x, 3.0);
    EXPECT_EQ(ray.originTimesDirection.y, 8.0);
    EXPECT_EQ(ray.originXY, 2.0);
    EXPECT_EQ(ray.directionXY, 12.0);
    // The sum of both mixed products, origin x by direction y and origin y by direction x: 1 * 4 +
    // 2 * 3 = 10.
    EXPECT_EQ(ray.crossXY, 10.0);
    EXPECT_EQ(ray.tag, 7);
    ray.origin = CVector(-1, 0.5);
    // The products are stored, so after a change to the origin they have to be brought up to date
    // by this call.
    ray.UpdateProducts();
    EXPECT_EQ(ray.originSquared.y, 0.25);
    EXPECT_EQ(ray.crossXY, -4.0 + 1.5);
    // One mixed product only, this x by the other's y: 2 * 7 = 14.
    EXPECT_EQ(CVector(2, 3).CrossXY(CVector(5, 7)), 14.0);
}

TEST(Geometry, ScreenToTable)
{
    ResetCoreGlobals();
    // The table is 400 by 300 with its corner at (100, 50) on the screen. The y axis is turned
    // over: screen y 50 gives 300 - (50 - 50) = 300, and 350 gives 0.
    SetTableGeometry(CPoint16(400, 300), CPoint16(100, 50));
    EXPECT_EQ(ScreenToTable(CPoint16(100, 50)), CPoint16(0, 300));
    EXPECT_EQ(ScreenToTable(CPoint16(500, 350)), CPoint16(400, 0));
    ResetCoreGlobals();
}

class RandomPickerTest : public ::testing::Test
{
protected:
    RandomPickerTest() { ResetCoreGlobals(); }
    ~RandomPickerTest() override { ResetCoreGlobals(); }
};

TEST_F(RandomPickerTest, NeverRepeatsOneOfTheLastDepthPicks)
{
    CRandomPicker picker;
    // Five values with four remembered leave a single choice once the history is full, the
    // tightest setting that can still avoid a repeat.
    picker.SetRange(0, 5, 4);
    std::vector<int16_t> picks;
    for (int i = 0; i < 200; ++i) {
        int16_t v = picker.Pick();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        // The second condition keeps the look back within the picks made so far during the first
        // few rounds.
        for (size_t back = 1; back <= 4 && back <= picks.size(); ++back)
            ASSERT_NE(v, picks[picks.size() - back]) << "pick " << i;
        picks.push_back(v);
    }
}

TEST_F(RandomPickerTest, FullDepthRepeatsTheFirstCycle)
{
    CRandomPicker picker;
    // With all three values remembered nothing new would be left, so the picker goes round its
    // first cycle again.
    picker.SetRange(0, 3, 3);
    std::vector<int16_t> picks;
    for (int i = 0; i < 12; ++i)
        picks.push_back(picker.Pick());
    EXPECT_EQ(std::set<int16_t>(picks.begin(), picks.begin() + 3), (std::set<int16_t>{0, 1, 2}));
    for (size_t i = 3; i < picks.size(); ++i)
        EXPECT_EQ(picks[i], picks[i - 3]);
}

TEST_F(RandomPickerTest, ImpossibleSettingsStillAnswer)
{
    // Each of these would loop for ever or read past the 15-entry history.
    struct
    {
        int16_t low, high, depth;
    } cases[] = {{0, 3, 5}, {0, 20, 20}, {0, 30, 25}, {0, 0, 3}, {5, 2, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        CRandomPicker picker;
        picker.SetRange(c.low, c.high, c.depth);
        int range = c.high - c.low;
        for (int i = 0; i < 100; ++i) {
            int16_t v = picker.Pick();
            // An empty or reversed range has no valid answer to compare with; for those rows it is
            // enough that Pick returns.
            if (range > 0) {
                EXPECT_GE(v, 0);
                EXPECT_LT(v, range);
            }
        }
    }
    // With more values than history, the last 15 picks still never repeat.
    CRandomPicker wide;
    // A depth of 20 is more than the history holds, so only the last 15 picks are promised to
    // differ.
    wide.SetRange(0, 20, 20);
    std::vector<int16_t> picks;
    for (int i = 0; i < 100; ++i)
        picks.push_back(wide.Pick());
    for (size_t i = 0; i < picks.size(); ++i)
        for (size_t back = 1; back <= 15 && back <= i; ++back)
            ASSERT_NE(picks[i], picks[i - back]);
}

TEST_F(RandomPickerTest, ResetForgetsHistoryButKeepsBounds)
{
    CRandomPicker picker;
    picker.SetRange(2, 6, 2);
    picker.Pick();
    picker.Reset();
    EXPECT_EQ(picker.isSet, 0);
    EXPECT_EQ(picker.history[0], CRandomPicker::kEmpty);
    // Reset clears the history and the set flag only; the range stays at 6 - 2 = 4.
    EXPECT_EQ(picker.range, 4);
}

} // namespace
