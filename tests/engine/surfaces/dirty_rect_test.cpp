/*
 * Checks how a list of screen areas waiting to be redrawn grows, shrinks and answers queries.
 * Rectangles go in through Add, and Rects copies the list out in order so one comparison covers
 * its whole state. Right and bottom edges are exclusive throughout, which decides the touching and
 * empty cases.
 */
#include "engine/media/CDirtyRectList.h"
#include "surface_support.h"

#include <gtest/gtest.h>

namespace {

std::vector<DibRect> Rects(const CDirtyRectList& list)
{
    return {list.begin(), list.end()};
}

void Add(CDirtyRectList& list, DibRect r)
{
    list.AddRect(&r);
}

} // namespace

TEST(DirtyRects, TouchingStaysApartOverlapMergesTransitively)
{
    CDirtyRectList list;
    Add(list, {10, 10, 20, 20});
    // Shares only the edge x = 20 with the first, so no pixel is common and both stay listed.
    Add(list, {20, 10, 30, 20});
    EXPECT_EQ(list.GetCount(), 2u);
    Add(list, {15, 15, 25, 25});
    EXPECT_EQ(Rects(list), (std::vector<DibRect>{{10, 10, 30, 25}}));

    // A grown rectangle picks up one it did not meet at first.
    CDirtyRectList chain;
    Add(chain, {0, 0, 10, 10});
    Add(chain, {30, 0, 40, 10});
    Add(chain, {8, 8, 32, 9});
    EXPECT_EQ(Rects(chain), (std::vector<DibRect>{{0, 0, 40, 10}}));
}

TEST(DirtyRects, CutToTheScreen)
{
    surftest::TestHost host;
    host.screenWidth = 100;
    host.screenHeight = 50;
    ScopedMediaHosts scope(host);
    CDirtyRectList list;
    Add(list, {200, 10, 220, 20});
    Add(list, {5, 5, 5, 30}); // empty
    // A null rectangle is ignored, like the off-screen and the empty one before it.
    list.AddRect(nullptr);
    EXPECT_TRUE(list.IsEmpty());
    Add(list, {90, -10, 120, 10});
    EXPECT_EQ(Rects(list), (std::vector<DibRect>{{90, 0, 100, 10}}));
    EXPECT_FALSE(list.AddMergedHead({3, 3, 3, 9}));
    // The tail call appends behind the entry already listed, hence index 1 below. The zero-width
    // head above was refused and added nothing.
    EXPECT_TRUE(list.AddMergedTail({0, 20, 5, 25}));
    EXPECT_EQ(list.GetAt(1), (DibRect{0, 20, 5, 25}));
}

TEST(DirtyRects, SubtractClipAndQueries)
{
    // An entry is only trimmed when what remains is one rectangle: the cut must span its full
    // width or height and reach one end. Otherwise it stays whole.
    const struct
    {
        DibRect listed, cut, rest;
    } subtract[] = {
        {{0, 0, 40, 20}, {10, 5, 20, 15}, {0, 0, 40, 20}},   // hole in the middle: whole
        {{0, 0, 40, 20}, {-5, -5, 20, 25}, {20, 0, 40, 20}}, // left half
        {{0, 0, 40, 20}, {30, -1, 50, 30}, {0, 0, 30, 20}},  // right part
        {{0, 0, 40, 20}, {-1, 12, 41, 30}, {0, 0, 40, 12}},  // bottom part
        {{0, 0, 40, 20}, {-1, -1, 41, 21}, {0, 0, 0, 0}},    // covered: gone
    };
    for (const auto& c : subtract) {
        CDirtyRectList list;
        Add(list, c.listed);
        list.Subtract(&c.cut);
        if (c.rest.IsEmpty())
            EXPECT_TRUE(list.IsEmpty());
        else
            EXPECT_EQ(Rects(list), (std::vector<DibRect>{c.rest}));
    }

    CDirtyRectList list;
    EXPECT_FALSE(list.Intersects({0, 0, 640, 480}));
    DibRect u{1, 2, 3, 4};
    EXPECT_EQ(list.TakeUnion(u), (DibRect{}));
    EXPECT_TRUE(list.IsEmpty());

    Add(list, {0, 0, 10, 10});
    Add(list, {50, 50, 60, 60});
    EXPECT_TRUE(list.Intersects({5, 5, 6, 6}));
    // Meets the first entry at x = 10 and the second at the corner (50, 50), edges only.
    EXPECT_FALSE(list.Intersects({10, 0, 50, 50}));
    DibRect in;
    // The answer is the box around the separate overlaps, 5 to 10 and 50 to 55, so it includes the
    // gap between them.
    EXPECT_EQ(list.GetIntersection(in, {5, 5, 55, 55}), (DibRect{5, 5, 55, 55}));
    EXPECT_EQ(list.GetIntersection(in, {20, 20, 30, 30}), (DibRect{}));

    const DibRect clip{0, 0, 20, 20};
    CDirtyRectList clipped;
    Add(clipped, {0, 0, 10, 10});
    Add(clipped, {50, 50, 60, 60});
    clipped.ClipTo(&clip);
    EXPECT_EQ(Rects(clipped), (std::vector<DibRect>{{0, 0, 10, 10}}));

    // Taking the union also replaces the entries with it, as the next check shows.
    EXPECT_EQ(list.TakeUnion(u), (DibRect{0, 0, 60, 60}));
    EXPECT_EQ(Rects(list), (std::vector<DibRect>{{0, 0, 60, 60}}));
}
