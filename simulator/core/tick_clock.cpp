/*
 * Measures time against a base that moves forward by the periods handed out.
 */
#include "core/tick_clock.h"

#include <chrono>

namespace nidora {

NowFn SteadyClock()
{
    return [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

TickClock::TickClock(NowFn now, int periodMs, int maxCatchUp)
    : m_now(now ? std::move(now) : SteadyClock()), m_periodMs(periodMs), m_maxCatchUp(maxCatchUp)
{
    m_base = m_now();
}

void TickClock::Restart()
{
    m_base = m_now();
}

int TickClock::TakeDue()
{
    int64_t now = m_now();
    if (now < m_base) {
        m_base = now;
        return 0;
    }
    int64_t due = (now - m_base) / m_periodMs;
    if (due > m_maxCatchUp) {
        // Drop what cannot be caught up; the next period counts from now.
        m_base = now;
        return m_maxCatchUp;
    }
    // Only whole periods leave the base, so the rest counts towards the next call: with a period
    // of 10 ms, 27 ms gives 2 and keeps 7 ms.
    m_base += due * m_periodMs;
    return static_cast<int>(due);
}

} // namespace nidora
