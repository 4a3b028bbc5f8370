#include "book/BookScrollMath.h"

#include <gtest/gtest.h>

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

TEST(BookScroll, ThumbAndLineMapBothWays)
{
    const double scale = BookScrollScale(30, false);
    EXPECT_EQ(BookThumbTarget(12, scale, 1.0), 122);
    EXPECT_EQ(BookLineForThumb(122, scale, 1.0, 30), 11) << "content 203 is line 11";
    EXPECT_EQ(BookLineForThumb(-40, scale, 1.0, 30), 0);
    EXPECT_EQ(BookLineForThumb(5000, scale, 1.0, 30), 29) << "beyond the track: the last line";
    EXPECT_EQ(BookThumbTarget(5, 1.0, 0.0), 0);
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
            EXPECT_LE(top + k, lines - 1) << lines << " " << top;
        }
    }
}

} // namespace
