/*
 * Yields one bit at a time from a 32-bit shift register shared by all callers, in which state 0
 * means not seeded.
 */
#include "framework/RandomBit.h"

#include <chrono>

namespace {

// Constant-initialised: nothing here runs before main.
uint32_t g_state = 0;
RandomClock g_clock = nullptr;

uint32_t DefaultTicks()
{
    using namespace std::chrono;
    const auto ms = static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    // Whole seconds are converted apart from the rest so that no product overflows 32 bits: 2500
    // ms give 120 + 30 = 150.
    return (ms / 1000u) * 60u + (ms % 1000u) * 60u / 1000u;
}

} // namespace

uint32_t SeedFromTicks(uint32_t ticks)
{
    uint32_t s = ticks & 0x7FFFFFFFu;
    // Each round rotates the 31-bit value right by one, bit 0 moving to bit 30; ticks of 1 end as
    // 256.
    for (int i = 0; i < 54; ++i)
        s = (s & 1u) ? 0x40000000u + (s >> 1) : s >> 1;
    return s == 0 ? 1u : s;
}

void SeedRandom()
{
    g_state = SeedFromTicks(g_clock ? g_clock() : DefaultTicks());
}

int16_t RandomBit()
{
    if (g_state == 0)
        SeedRandom();
    const uint32_t bit = (g_state >> 17) & 1u;
    if (bit) {
        g_state = ((g_state ^ 19u) << 1) | 1u;
    } else {
        g_state <<= 1;
        // Only 0x80000000 shifts to 0 here, which would read as unseeded.
        if (g_state == 0)
            g_state = 1;
    }
    return static_cast<int16_t>(bit);
}

void SetRandomClock(RandomClock clock)
{
    g_clock = clock;
}

uint32_t GetRandomState()
{
    return g_state;
}

void SetRandomState(uint32_t state)
{
    g_state = state;
}
