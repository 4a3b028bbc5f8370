#pragma once

#include <cstdint>
#include <functional>
#include <utility>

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
    // Whether the clock moves only when told, as a test's does: a wait on it
    // cannot end by time passing, so the waiter moves it on with Advance.
    virtual bool MovesOnlyWhenTold() const { return false; }
    // Moves such a clock on at once; any other clock ignores it.
    virtual void Advance(uint32_t) {}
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
// A test runs its own code at a reading or a sleep through the hooks, as
// input arriving meanwhile would.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(uint32_t start = 0, uint32_t step = 0) : m_now(start), m_step(step) {}
    uint32_t Milliseconds() override
    {
        if (m_onRead)
            m_onRead();
        return m_now += m_step;
    }
    void Sleep(uint32_t ms) override
    {
        m_now += ms;
        if (m_onSleep)
            m_onSleep(ms);
    }
    bool MovesOnlyWhenTold() const override { return true; }
    void Advance(uint32_t ms) override { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }
    // The time now, without a step or the reading's hook.
    uint32_t Now() const { return m_now; }

    // Runs at each reading, before the clock moves its step.
    void OnRead(std::function<void()> hook) { m_onRead = std::move(hook); }
    // Runs after each sleep has moved the clock, with the time slept.
    void OnSleep(std::function<void(uint32_t ms)> hook) { m_onSleep = std::move(hook); }

private:
    uint32_t m_now;
    uint32_t m_step;
    std::function<void()> m_onRead;
    std::function<void(uint32_t)> m_onSleep;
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
