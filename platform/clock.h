#pragma once

#include <cstdint>

namespace platform {

// The one monotonic millisecond clock of the system. The value wraps at 2^32
// like the multimedia timer it stands in for; callers compare by subtraction.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() = 0;
    // Blocks (or, for a fake clock, advances) for the given time.
    virtual void Sleep(uint32_t ms) = 0;
};

// Backed by std::chrono::steady_clock, starting near zero at first use.
class SystemClock final : public Clock
{
public:
    uint32_t Milliseconds() override;
    void Sleep(uint32_t ms) override;
};

// A clock that only moves when told to: Sleep and Advance move it, and every
// reading first moves it `step` ms, so that busy waits on it come to an end.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(uint32_t start = 0, uint32_t step = 0) : m_now(start), m_step(step) {}
    uint32_t Milliseconds() override { return m_now += m_step; }
    void Sleep(uint32_t ms) override { m_now += ms; }
    void Advance(uint32_t ms) { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }

private:
    uint32_t m_now;
    uint32_t m_step;
};

// The clock every module reads. Tests install a FakeClock and restore the
// previous one with ScopedClock.
Clock& GetClock();
// How many times this thread has asked for the clock: a caller tells by it
// whether the code it ran looked at the time.
uint64_t ClockLooks();
void SetClock(Clock* clock); // null restores the system clock

class ScopedClock
{
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

} // namespace platform
