#pragma once

#include <cstdint>
#include <functional>

namespace nidora {

// Milliseconds of a monotonic clock. Tests hand in a counter they move by hand.
using NowFn = std::function<int64_t()>;

NowFn SteadyClock();

// Turns a clock into whole timer periods. A window timer is only roughly on
// time; counting elapsed periods keeps recorded delays true to the wall clock.
// After a long stall (a sound that plays to its end, a busy desktop) only a
// few periods are caught up, as a timer that fires late does not fire twice.
class TickClock
{
public:
    TickClock(NowFn now, int periodMs, int maxCatchUp);

    // Counts from now on; called whenever the timer is switched on.
    void Restart();
    // Whole periods since the last call (at most maxCatchUp).
    int TakeDue();

private:
    NowFn m_now;
    int m_periodMs;
    int m_maxCatchUp;
    int64_t m_base = 0;
};

} // namespace nidora
