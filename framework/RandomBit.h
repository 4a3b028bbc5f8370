#pragma once

#include <cstdint>

// The framework's pseudo-random bit generator. Its one user is the sorted list,
// which sends a new key left or right of an equal one by the bit.
//
// The generator seeds itself from the tick clock the first time a bit is asked
// for, not during static initialisation: the engine's clock may not exist yet
// at that point, and a host or test can install its own clock first.

// Ticks of 1/60 second.
using RandomClock = uint32_t (*)();

// Seeds the generator from the clock (see SeedFromTicks).
void SeedRandom();

// 0 or 1; seeds the generator first when it has no state yet.
int16_t RandomBit();

// The state that SeedRandom derives from a tick count: never 0.
uint32_t SeedFromTicks(uint32_t ticks);

// The clock SeedRandom reads; null restores the built-in millisecond clock.
void SetRandomClock(RandomClock clock);

// The current state; 0 while the generator has not been seeded.
uint32_t GetRandomState();

// Sets the state for a reproducible sequence. 0 forgets the state, so that the
// next RandomBit seeds from the clock again.
void SetRandomState(uint32_t state);
