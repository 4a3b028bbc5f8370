/*
 * Pins the random bit generator to known bits and states, so that a change to its steps or its
 * seeding shows as a mismatch. The state and the clock are global: the tests set them, draw bits
 * and read the state back, and the fixture resets both after each test.
 */
#include "framework/RandomBit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bits(int n)
{
    std::string bits;
    for (int i = 0; i < n; ++i)
        bits += char('0' + RandomBit());
    return bits;
}

uint32_t FixedClock()
{
    return 12345;
}

class RandomBitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetRandomClock(nullptr);
        SetRandomState(0);
    }
};

TEST_F(RandomBitTest, GoldenSequenceFromAFixedState)
{
    SetRandomState(0x12345678u);
    EXPECT_EQ(Bits(64), "0001010110011110101101101100001111110110000011010100000011100010");
    EXPECT_EQ(GetRandomState(), 0x038ADEEEu);
}

TEST_F(RandomBitTest, SeedingRule)
{
    struct Case
    {
        uint32_t ticks;
        uint32_t state;
    };
    // Bit 31 is dropped; a zero seed becomes 1.
    for (const Case& c :
         {Case{0, 1}, Case{1, 0x100}, Case{12345, 0x303900}, Case{0x80000000u | 12345, 0x303900},
          Case{0x7FFFFFFF, 0x7FFFFFFF}, Case{0x80000000u, 1}})
        EXPECT_EQ(SeedFromTicks(c.ticks), c.state) << c.ticks;
}

TEST_F(RandomBitTest, SeedsLazilyFromTheInstalledClock)
{
    SetRandomClock(FixedClock);
    // State 0 means unseeded, so the first bit drawn takes its seed from the clock: 12345 is
    // 0x3039, which becomes state 0x303900.
    SetRandomState(0);
    EXPECT_EQ(Bits(32), "00001110010000000111100011110011");
    EXPECT_EQ(GetRandomState(), 0xE3CE74B9u);

    // An explicit SeedRandom replaces a state that is already set.
    SetRandomState(0x5u);
    SeedRandom();
    EXPECT_EQ(GetRandomState(), 0x303900u);
}

TEST_F(RandomBitTest, StateNeverBecomesZero)
{
    // Bit 17 clear and only bit 31 set: the shift alone would give 0.
    SetRandomState(0x80000000u);
    EXPECT_EQ(RandomBit(), 0);
    EXPECT_EQ(GetRandomState(), 1u);
    for (int i = 0; i < 100000; ++i) {
        RandomBit();
        ASSERT_NE(GetRandomState(), 0u);
    }
}

} // namespace
