/*
 * Holds posted messages and timers and hands them out by window and message range, posted messages
 * first. A timer tick is never stored: Peek makes up a WM_TIMER message when a timer is due, and
 * taking it sets the next due time. A back end fills the queue and the key and cursor state, while
 * the program's loop waits, peeks and dispatches. One non-recursive mutex guards all of this
 * state, so handlers and the back end's PumpNative and WaitNative are called with it released,
 * which lets them call back into the queue.
 */
#include "platform/message_queue.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace platform {

namespace {

// A difference of clock values, right across a wrap of the clock.
int32_t Until(uint32_t due, uint32_t now)
{
    // The unsigned difference wraps and the cast gives it a sign: due 5 with now 0xFFFFFFFB is 10
    // ms ahead. This holds for distances below 2^31 ms, about 24 days.
    return static_cast<int32_t>(due - now);
}

} // namespace

MessageQueue::MessageQueue() = default;
MessageQueue::~MessageQueue() = default;

// A range of 0 to 0 means any message; otherwise both ends are included.
bool MessageQueue::Matches(const Message& m, WindowId window, uint32_t first, uint32_t last)
{
    if (window != kAnyWindow && m.window != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

void MessageQueue::Post(const Message& message)
{
    Message m = message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Zero means "not given" for the time, and so does (0, 0) for the position; these are
        // filled from the clock and the last known cursor position.
        if (m.time == 0)
            m.time = GetClock().Milliseconds();
        if (m.x == 0 && m.y == 0) {
            m.x = m_cursorX;
            m.y = m_cursorY;
        }
        m_queue.push_back(m);
    }
    // Notified after the lock is released, so a woken thread does not at once block on the mutex.
    m_posted.notify_all();
}

// The caller must hold m_mutex. The probe puts each timer through the same filter as a queued
// message, so a range without WM_TIMER finds none.
bool MessageQueue::TimerDue(uint32_t now, WindowId window, uint32_t first, uint32_t last,
                            TimerKey& key) const
{
    Message probe;
    probe.message = WM_TIMER;
    bool found = false;
    int32_t best = 0;
    for (const auto& [k, timer] : m_timers) {
        probe.window = k.first;
        if (!Matches(probe, window, first, last))
            continue;
        int32_t left = Until(timer.due, now);
        // From here `left` is zero or negative, and the smaller value has waited longer: -30 goes
        // before -5. This keeps a fast timer from starving the others.
        if (left > 0)
            continue;
        // The one that has waited longest goes first.
        if (!found || left < best) {
            found = true;
            best = left;
            key = k;
        }
    }
    return found;
}

bool MessageQueue::Peek(Message& out, WindowId window, uint32_t first, uint32_t last,
                        unsigned flags)
{
    // Must come before the lock: pumping ends in Post, which takes the same mutex.
    PumpNative();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (!Matches(*it, window, first, last))
            continue;
        out = *it;
        if (flags & PM_REMOVE) {
            // Only a key message that is really taken counts for LastKeyData; a look without
            // PM_REMOVE leaves it alone.
            if (out.message >= WM_KEYFIRST && out.message <= WM_KEYLAST)
                m_lastKeyData = out.lParam;
            m_queue.erase(it);
        }
        return true;
    }
    uint32_t now = GetClock().Milliseconds();
    TimerKey key;
    if (!TimerDue(now, window, first, last, key))
        return false;
    out = Message();
    out.window = key.first;
    out.message = WM_TIMER;
    out.wParam = key.second;
    out.time = now;
    out.x = m_cursorX;
    out.y = m_cursorY;
    if (flags & PM_REMOVE) {
        // The next tick counts from now and not from the missed time, so late ticks are not made
        // up: a 100 ms timer due at 1000 and taken at 1350 is next due at 1450. Without PM_REMOVE
        // the timer stays due and is reported again.
        Timer& timer = m_timers[key];
        timer.due = now + timer.interval;
    }
    return true;
}

bool MessageQueue::WaitMessage()
{
    for (;;) {
        PumpNative();
        int32_t wait = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_queue.empty())
                return true;
            uint32_t now = GetClock().Milliseconds();
            TimerKey key;
            if (TimerDue(now, kAnyWindow, 0, 0, key))
                return true;
            if (!m_timers.empty()) {
                wait = std::numeric_limits<int32_t>::max();
                // TimerDue has just ruled out timers that are due at this same `now`, so each
                // difference is positive and the wait cannot be mistaken for -1.
                for (const auto& [k, timer] : m_timers)
                    wait = std::min(wait, Until(timer.due, now));
            }
        }
        // The lock ended with the block above, so other threads can post during the wait. A return
        // of true only means "look again", hence the loop.
        if (!WaitNative(wait))
            return false;
    }
}

int32_t MessageQueue::NextTimerIn(WindowId exceptWindow, uintptr_t exceptId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t now = GetClock().Milliseconds();
    int32_t next = -1;
    for (const auto& [key, timer] : m_timers) {
        if (key.first == exceptWindow && key.second == exceptId)
            continue;
        // Overdue timers count as 0, which keeps -1 free to mean that no other timer runs.
        const int32_t left = std::max(Until(timer.due, now), 0);
        if (next < 0 || left < next)
            next = left;
    }
    return next;
}

bool MessageQueue::WaitForPost(int32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes this return at once when something is already queued and sleep on after
    // a spurious wake-up. The mutex is released while it waits.
    return m_posted.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                             [this] { return !m_queue.empty(); });
}

intptr_t MessageQueue::Dispatch(const Message& message)
{
    // The handler is copied under the lock and run after it, so it may post, set timers or even
    // replace or remove itself while its own copy stays alive. A window without a handler gives 0.
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_handlers.find(message.window);
        if (it != m_handlers.end())
            handler = it->second;
    }
    return handler ? handler(message) : 0;
}

void MessageQueue::SetHandler(WindowId window, MessageHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (handler)
        m_handlers[window] = std::move(handler);
    else
        m_handlers.erase(window);
}

void MessageQueue::SetTimer(WindowId window, uintptr_t id, uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting a timer that already runs restarts it with the new interval. An interval of 0
    // becomes 1, because otherwise a tick just taken would be due again in the same millisecond.
    Timer& timer = m_timers[{window, id}];
    timer.interval = ms == 0 ? 1 : ms;
    timer.due = GetClock().Milliseconds() + timer.interval;
}

void MessageQueue::KillTimer(WindowId window, uintptr_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timers.erase({window, id});
}

int16_t MessageQueue::GetAsyncKeyState(int vk)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (vk <= 0 || vk > 255)
        return 0;
    // The top bit says the key is down now, the lowest that it went down since the last call.
    // Asking clears the latch, so a short press between two calls is reported once.
    int16_t state = m_keyDown[vk] ? static_cast<int16_t>(0x8000) : 0;
    if (m_keyLatch[vk])
        state = static_cast<int16_t>(state | 1);
    m_keyLatch[vk] = false;
    return state;
}

bool MessageQueue::IsKeyToggled(int vk)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return vk > 0 && vk <= 255 && m_keyToggled[vk];
}

intptr_t MessageQueue::LastKeyData()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastKeyData;
}

void MessageQueue::GetCursorPos(int32_t& x, int32_t& y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    x = m_cursorX;
    y = m_cursorY;
}

size_t MessageQueue::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void MessageQueue::SetKeyState(int vk, bool down)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (vk <= 0 || vk > 255)
        return;
    // Only the change from up to down counts. Auto-repeat sends further downs for a held key, and
    // without this test holding Caps Lock would keep flipping its toggle.
    if (down && !m_keyDown[vk]) {
        m_keyLatch[vk] = true;
        if (vk == VK_CAPITAL || vk == VK_NUMLOCK)
            m_keyToggled[vk] = !m_keyToggled[vk];
    }
    m_keyDown[vk] = down;
}

void MessageQueue::SetKeyToggled(int vk, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (vk > 0 && vk <= 255)
        m_keyToggled[vk] = on;
}

bool MessageQueue::IsKeyDown(int vk) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return vk > 0 && vk <= 255 && m_keyDown[vk];
}

// Clears only the held state: latches and toggles stay, so Caps Lock keeps its setting.
void MessageQueue::ReleaseKeys()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (bool& down : m_keyDown)
        down = false;
}

void MessageQueue::SetCursorPosition(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursorX = x;
    m_cursorY = y;
}

uintptr_t MessageQueue::MouseKeyFlags() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uintptr_t flags = 0;
    if (m_keyDown[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (m_keyDown[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (m_keyDown[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (m_keyDown[VK_SHIFT])
        flags |= MK_SHIFT;
    if (m_keyDown[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

} // namespace platform
