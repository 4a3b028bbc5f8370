#include "platform/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Clock, FakeClockIsInstalledAndRestored)
{
    platform::Clock* system = &platform::GetClock();
    {
        platform::FakeClock fake(1000);
        platform::ScopedClock use(fake);
        EXPECT_EQ(platform::GetClock().Milliseconds(), 1000u);
        platform::GetClock().Sleep(55);
        fake.Advance(5);
        EXPECT_EQ(platform::GetClock().Milliseconds(), 1060u);
    }
    EXPECT_EQ(&platform::GetClock(), system);
}

TEST(Clock, FakeClockWrapsLikeA32BitTimer)
{
    platform::FakeClock fake(0xFFFFFFF0u);
    uint32_t before = fake.Milliseconds();
    fake.Advance(0x20);
    EXPECT_EQ(fake.Milliseconds(), 0x10u);
    EXPECT_EQ(fake.Milliseconds() - before, 0x20u) << "elapsed time survives the wrap";
}

TEST(Clock, SystemClockNeverGoesBack)
{
    platform::SystemClock c;
    uint32_t a = c.Milliseconds();
    c.Sleep(2);
    EXPECT_GE(c.Milliseconds() - a, 2u);
}

// A clock with a step moves at every reading, so that a busy wait on it
// ends; sleeps, advances and a set time still count as before.
TEST(Clock, FakeClockWithAStepMovesAtEveryReading)
{
    platform::FakeClock fake(1000, 5);
    EXPECT_EQ(fake.Milliseconds(), 1005u);
    EXPECT_EQ(fake.Milliseconds(), 1010u);
    fake.Sleep(20);
    fake.Advance(2);
    EXPECT_EQ(fake.Milliseconds(), 1037u);
    fake.Set(0xFFFFFFFEu);
    EXPECT_EQ(fake.Milliseconds(), 3u) << "the step wraps like the timer";

    platform::ScopedClock use(fake);
    const uint32_t start = platform::GetClock().Milliseconds();
    int readings = 1;
    while (platform::GetClock().Milliseconds() - start < 100)
        ASSERT_LT(++readings, 100) << "a wait on the clock never ends";
    EXPECT_EQ(readings, 20);
}

// The hooks run a test's code at a reading, before its step, and after a
// sleep; an advance or a set time runs neither.
TEST(Clock, FakeClockRunsItsHooksAtReadingsAndSleeps)
{
    platform::FakeClock fake(1000, 5);
    std::vector<std::string> seen;
    fake.OnRead([&] { seen.push_back("read at " + std::to_string(fake.Now())); });
    fake.OnSleep([&](uint32_t ms) {
        seen.push_back("slept " + std::to_string(ms) + " to " + std::to_string(fake.Now()));
    });
    EXPECT_EQ(fake.Milliseconds(), 1005u);
    fake.Sleep(20);
    fake.Advance(3);
    fake.Set(2000);
    EXPECT_EQ(fake.Now(), 2000u) << "a look at the time without a step";
    EXPECT_EQ(seen, (std::vector<std::string>{"read at 1000", "slept 20 to 1025"}));

    fake.OnRead(nullptr);
    fake.OnSleep(nullptr);
    EXPECT_EQ(fake.Milliseconds(), 2005u);
    fake.Sleep(1);
    EXPECT_EQ(seen.size(), 2u);
}
