/*
 * Resolves the current clock, falling back to the steady one when none is installed, and counts
 * lookups per thread.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {
SystemClock g_systemClock;
Clock* g_clock = nullptr;
thread_local uint64_t t_looks = 0;
} // namespace

uint32_t SystemClock::Milliseconds()
{
    // Fixed by the first call, so readings start near zero; the cast below wraps them at 2^32.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void SystemClock::Sleep(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Clock& GetClock()
{
    ++t_looks;
    return g_clock ? *g_clock : g_systemClock;
}

uint64_t ClockLooks()
{
    return t_looks;
}

void SetClock(Clock* clock)
{
    g_clock = clock;
}

ScopedClock::ScopedClock(Clock& clock) : m_previous(g_clock)
{
    g_clock = &clock;
}

// Scopes may nest, provided they end in reverse order.
ScopedClock::~ScopedClock()
{
    g_clock = m_previous;
}

} // namespace platform
