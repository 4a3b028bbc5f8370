/*
 * Checks the small number and text helpers of the core API, mostly with tables of inputs and the
 * exact results they must give. The tables sit on the edges where rounding, overflow or buffer
 * size decides the outcome. The tick test puts a fake clock in place for its own scope, and the
 * random test resets the core globals before and after itself because it seeds the generator.
 */
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(TickCount, FromTheMillisecondClock)
{
    struct
    {
        uint32_t ms;
        // Sixty ticks a second, rounded down: 16 ms is 0.96 ticks and gives 0, 17 ms is 1.02 and
        // gives 1. At the top of the clock ms * 60 no longer fits 32 bits, so the product has to
        // be formed another way.
        uint32_t ticks;
    } cases[] = {
        {0, 0},
        {16, 0},
        {17, 1},
        {999, 59},
        {1000, 60},
        {1999, 119},
        {2000, 120},
        {61016, 3660},
        // The top of the 32-bit clock, and the wrap back to 0.
        {4294967295u, 257698037u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicksFromMilliseconds(c.ms), c.ticks) << c.ms;

    platform::FakeClock clock(1999);
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(TickCount(), 119u);
    clock.Advance(1);
    EXPECT_EQ(TickCount(), 120u);
    EXPECT_EQ(GetMilliseconds(), 2000u);
}

TEST(IntegerSquareRoot, Table)
{
    struct
    {
        int16_t n;
        // Neither rounded down nor to the nearest: 12, with a root of 3.46, gives 4, while 2 gives
        // 1. Negative input counts by its magnitude, so -9 gives 3.
        int16_t root;
    } cases[] = {{0, 0},  {1, 1},    {2, 1},       {3, 2},       {4, 2},  {6, 3},
                 {8, 3},  {9, 3},    {12, 4},      {15, 4},      {20, 5}, {24, 5},
                 {-9, 3}, {100, 10}, {32767, 181}, {-32768, 181}};
    for (const auto& c : cases)
        EXPECT_EQ(IntegerSquareRoot(c.n), c.root) << c.n;
}

TEST(IntegerSquareRoot, EveryInputEndsNearTheRoot)
{
    // The counter is an int because an int16_t could not pass 32767 to end the loop.
    for (int n = -32768; n <= 32767; ++n) {
        double root = std::sqrt(std::abs(static_cast<double>(n)));
        int16_t r = IntegerSquareRoot(static_cast<int16_t>(n));
        ASSERT_LE(std::abs(r - root), 1.0) << n;
    }
}

TEST(OctantAngle, Table)
{
    struct
    {
        // Angles are thousandths of a radian in steps of 45 degrees: 785, 1571, 2356 and 3142. The
        // slope picks the step: (4, 1) is still flat, (3, 1) and (1, 2) are diagonal, (1, 3) is
        // upright. Some mirrored results are one smaller, such as 3141 for (-10, 1).
        int32_t dx, dy, angle;
    } cases[] = {
        {0, 0, 0},
        {10, 0, 0},
        {-10, 0, 3142},
        {0, 5, 1571},
        {0, -5, -1571},
        {10, 1, 0},
        {10, 4, 785},
        {1, 10, 1571},
        {3, 1, 785},
        {4, 1, 0},
        {1, 2, 785},
        {1, 3, 1571},
        {10, -4, -785},
        {1, -10, -1570},
        {10, -1, 0},
        {-10, 4, 2356},
        {-1, 10, 1571},
        {-10, 1, 3141},
        {-10, -4, -2356},
        {-1, -10, -1570},
        {-10, -1, -3141},
        // Large values: the slope tests must not overflow.
        {2000000000, 1500000000, 785},
        {-2000000000, -1500000000, -2356},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OctantAngle(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
}

TEST(RandomRange, BoundsAndTheCompilersSequence)
{
    ResetCoreGlobals();
    EXPECT_EQ(RandomRange(0), 0);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(RandomRange(1), 0);
        int16_t v = RandomRange(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
        // A negative limit acts by its magnitude, so -7 also gives 0 to 6.
        int16_t w = RandomRange(-7);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, 7);
    }
    // The generator gives the same numbers everywhere: seed 1 starts 41, 18467.
    CoreSeedRandom(1);
    EXPECT_EQ(CoreRand(), 41);
    EXPECT_EQ(CoreRand(), 18467);
    ResetCoreGlobals();
}

TEST(ReplaceSubstrings, Table)
{
    struct
    {
        const char* text;
        const char* search;
        const char* replacement;
        // Includes the terminator. "abab" with 12 bytes becomes "abcdefab"; the second replacement
        // would make 12 characters and need 13 bytes, so it is left out.
        size_t capacity;
        const char* expected;
        // Tells whether anything was replaced, not how often: the two in "hello world" still give
        // 1.
        int16_t result;
    } cases[] = {
        {"hello world", "o", "0", 64, "hell0 w0rld", 1},
        {"nothing here", "xyz", "abc", 64, "nothing here", 0},
        {"%1 and %1", "%1", "path", 64, "path and path", 1},
        // A replacement holding the search text goes on after itself.
        {"aXa", "a", "aa", 64, "aaXaa", 1},
        // A result that would not fit stops the replacing there.
        {"abab", "ab", "abcdef", 12, "abcdefab", 1},
        {"abc", "abc", "0123456789", 4, "abc", 0},
        // The search starts again from the front after each replacement.
        {"abb", "ab", "a", 64, "a", 1},
        {"abc", "", "x", 64, "abc", 0},
    };
    for (const auto& c : cases) {
        char buffer[64] = {};
        std::strcpy(buffer, c.text);
        EXPECT_EQ(ReplaceSubstrings(buffer, c.capacity, c.search, c.replacement), c.result)
            << c.text;
        EXPECT_STREQ(buffer, c.expected) << c.text;
        EXPECT_LT(std::strlen(buffer), c.capacity);
    }
}

} // namespace
