/*
 * Checks two small helpers: CopyBounded, which cuts a text to a buffer's capacity and returns the
 * length it wrote, and TraceEnabled, which looks for an area's name in the comma-separated
 * KV_TRACE. The answer follows each change of the variable, so it must not be cached between
 * calls.
 */
#include "platform/text_copy.h"
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(CopyBoundedTest, CopiesWhatFitsAndAlwaysEndsTheBuffer)
{
    struct Case
    {
        size_t capacity;
        const char* text;
        const char* expected;
    } cases[] = {
        {8, "lab", "lab"}, {4, "lab", "lab"}, {3, "lab", "la"}, {1, "lab", ""}, {8, "", ""},
    };
    for (const Case& c : cases) {
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(platform::CopyBounded(buffer, c.capacity, c.text), std::strlen(c.expected));
        EXPECT_STREQ(buffer, c.expected) << c.capacity;
        // With capacity 3, "lab" becomes "la" plus the terminator, and buffer[3] must keep its
        // 'x'. At capacity 8 that index would lie outside the buffer, hence the condition.
        if (c.capacity < sizeof buffer) {
            EXPECT_EQ(buffer[c.capacity], 'x') << "nothing written past the capacity";
        }
    }
    char untouched = 'x';
    EXPECT_EQ(platform::CopyBounded(&untouched, 0, "lab"), 0u);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(platform::CopyBounded(nullptr, 8, "lab"), 0u);
}

TEST(TraceTest, OnlyTheAreasNamedInTheEnvironmentAreTraced)
{
    using platform::TraceArea;
    unsetenv("KV_TRACE");
    EXPECT_FALSE(platform::TraceEnabled(TraceArea::Core));
    setenv("KV_TRACE", "sound,movie", 1);
    EXPECT_TRUE(platform::TraceEnabled(TraceArea::Sound));
    EXPECT_TRUE(platform::TraceEnabled(TraceArea::Movie));
    EXPECT_FALSE(platform::TraceEnabled(TraceArea::Core));
    setenv("KV_TRACE", "all", 1);
    EXPECT_TRUE(platform::TraceEnabled(TraceArea::Surface));
    setenv("KV_TRACE", "sounds", 1);
    EXPECT_FALSE(platform::TraceEnabled(TraceArea::Sound)) << "whole names only";
    unsetenv("KV_TRACE");
}
