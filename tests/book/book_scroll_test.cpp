#include "book/BookScrollMath.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(BookScroll, ScaleByLineCount)
{
    struct Case
    {
        int lines;
        bool notes;
        double scale;
    };
    const Case cases[] = {{0, false, 1.0},        {18, false, 1.0},       {19, false, 19 / 18.0},
                          {30, false, 30 / 18.0}, {35, false, 35 / 18.0}, {36, false, 39 / 18.0},
                          {50, true, 1.0},        {51, true, 56 / 50.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BookScrollScale(c.lines, c.notes), c.scale) << c.lines;
}

// The thumb's room in the track spreads evenly over the top lines that keep
// the window full: its foot is the last such line, every line has a thumb
// place of its own, and a thumb let go there gives that line back.
TEST(BookScroll, ThumbAndLineMapBothWays)
{
    struct Case
    {
        int lines;
        bool notes;
        int room; // the track less the thumb
    };
    const Case cases[] = {{19, false, 15},  {30, false, 108},  {35, false, 131}, {41, false, 159},
                          {60, false, 193}, {107, false, 225}, {80, true, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const int last = c.lines - (c.notes ? 50 : 18);
        ASSERT_EQ(BookMaxTopLine(c.lines, c.notes), last);
        EXPECT_EQ(BookThumbTarget(0, c.lines, c.notes, c.room), 0);
        EXPECT_EQ(BookThumbTarget(last, c.lines, c.notes, c.room), c.room);
        EXPECT_EQ(BookLineForThumb(c.room, c.lines, c.notes, c.room), last);
        EXPECT_EQ(BookLineForThumb(c.room + 40, c.lines, c.notes, c.room), last);
        EXPECT_EQ(BookLineForThumb(-40, c.lines, c.notes, c.room), 0);
        int before = -1;
        for (int top = 0; top <= last; ++top) {
            const int target = BookThumbTarget(top, c.lines, c.notes, c.room);
            EXPECT_GT(target, before) << top;
            if (top < last) {
                EXPECT_LT(target, c.room) << "short of the foot before the last line: " << top;
            }
            EXPECT_EQ(BookLineForThumb(target, c.lines, c.notes, c.room), top);
            before = target;
        }
    }
    // A text that fits, and a thumb that fills its track, stay at the top.
    EXPECT_EQ(BookMaxTopLine(12, false), 0);
    EXPECT_EQ(BookThumbTarget(5, 12, false, 0), 0);
    EXPECT_EQ(BookLineForThumb(30, 12, false, 0), 0);
    EXPECT_EQ(BookLineForThumb(30, 40, false, 0), 0);
}

TEST(BookScroll, PageStepsStayInsideTheText)
{
    EXPECT_EQ(BookPageForwardStep(10, 40, false), 12);
    EXPECT_EQ(BookPageForwardStep(0, 60, false), 18);
    EXPECT_EQ(BookPageBackStep(5), 5);
    EXPECT_EQ(BookPageBackStep(30), 18);
    EXPECT_EQ(BookPageBackStep(-2), 0);
    // Past the point where a whole window remains, a step never runs back.
    for (int lines = 19; lines <= 60; ++lines) {
        for (int top = 0; top < lines; ++top) {
            const int k = BookPageForwardStep(top, lines, false);
            EXPECT_GE(k, 0) << lines << " " << top;
            EXPECT_LE(top + k, std::max(top, lines - 18)) << lines << " " << top;
        }
    }
}

} // namespace
