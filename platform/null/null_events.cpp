#include "platform/null/null_events.h"

#include "platform/clock.h"

#include <chrono>
#include <limits>

namespace platform {

namespace {

// A difference of clock values, right across a wrap of the clock.
int32_t Until(uint32_t due, uint32_t now)
{
    return static_cast<int32_t>(due - now);
}

constexpr intptr_t kKeyRepeatOne = 1;
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;
constexpr intptr_t kKeyReleased = intptr_t{1} << 31;

} // namespace

NullEventQueue::NullEventQueue() = default;
NullEventQueue::~NullEventQueue() = default;

bool NullEventQueue::Matches(const Message& m, WindowId window, uint32_t first, uint32_t last)
{
    if (window != kAnyWindow && m.window != window)
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

void NullEventQueue::Post(const Message& message)
{
    Message m = message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m.time == 0)
            m.time = GetClock().Milliseconds();
        if (m.x == 0 && m.y == 0) {
            m.x = m_cursorX;
            m.y = m_cursorY;
        }
        m_queue.push_back(m);
    }
    m_posted.notify_all();
}

bool NullEventQueue::TimerDue(uint32_t now, WindowId window, uint32_t first, uint32_t last,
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

bool NullEventQueue::Peek(Message& out, WindowId window, uint32_t first, uint32_t last,
                          unsigned flags)
{
    PumpNative();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (!Matches(*it, window, first, last))
            continue;
        out = *it;
        if (flags & PM_REMOVE)
            m_queue.erase(it);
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
        Timer& timer = m_timers[key];
        timer.due = now + timer.interval;
    }
    return true;
}

bool NullEventQueue::WaitMessage()
{
    for (;;) {
        PumpNative();
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_queue.empty())
            return true;
        uint32_t now = GetClock().Milliseconds();
        TimerKey key;
        if (TimerDue(now, kAnyWindow, 0, 0, key))
            return true;
        int32_t wait = std::numeric_limits<int32_t>::max();
        for (const auto& [k, timer] : m_timers)
            wait = std::min(wait, Until(timer.due, now));
        const bool haveTimer = !m_timers.empty();
        auto* fake = dynamic_cast<FakeClock*>(&GetClock());
        if (fake) {
            // Only this thread moves a fake clock, so nothing but a timer can
            // come: move on to it, or report that nothing will.
            if (!haveTimer)
                return false;
            lock.unlock();
            fake->Advance(static_cast<uint32_t>(wait));
            return true;
        }
        auto limit = std::chrono::milliseconds(haveTimer ? wait : 100);
        bool posted = m_posted.wait_for(lock, limit, [this] { return !m_queue.empty(); });
        if (posted)
            return true;
        if (!haveTimer)
            return false;
    }
}

intptr_t NullEventQueue::Dispatch(const Message& message)
{
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dispatched.push_back(message);
        auto it = m_handlers.find(message.window);
        if (it != m_handlers.end())
            handler = it->second;
    }
    return handler ? handler(message) : 0;
}

void NullEventQueue::SetHandler(WindowId window, MessageHandler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (handler)
        m_handlers[window] = std::move(handler);
    else
        m_handlers.erase(window);
}

void NullEventQueue::SetTimer(WindowId window, uintptr_t id, uint32_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Timer& timer = m_timers[{window, id}];
    timer.interval = ms == 0 ? 1 : ms;
    timer.due = GetClock().Milliseconds() + timer.interval;
}

void NullEventQueue::KillTimer(WindowId window, uintptr_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timers.erase({window, id});
}

int16_t NullEventQueue::GetAsyncKeyState(int vk)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (vk < 0 || vk > 255)
        return 0;
    int16_t state = m_keyDown[vk] ? static_cast<int16_t>(0x8000) : 0;
    if (m_keyLatch[vk])
        state = static_cast<int16_t>(state | 1);
    m_keyLatch[vk] = false;
    return state;
}

void NullEventQueue::GetCursorPos(int32_t& x, int32_t& y)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    x = m_cursorX;
    y = m_cursorY;
}

size_t NullEventQueue::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

void NullEventQueue::SetKey(int vk, bool down)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (vk < 0 || vk > 255)
        return;
    if (down && !m_keyDown[vk])
        m_keyLatch[vk] = true;
    m_keyDown[vk] = down;
}

uintptr_t NullEventQueue::MouseKeyFlags() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uintptr_t flags = 0;
    if (m_keyDown[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (m_keyDown[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (m_keyDown[VK_SHIFT])
        flags |= MK_SHIFT;
    if (m_keyDown[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

void NullEventQueue::InjectMouseMove(int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cursorX = x;
        m_cursorY = y;
    }
    Post(kViewWindow, WM_MOUSEMOVE, MouseKeyFlags(), MakePointParam(x, y));
}

void NullEventQueue::InjectMouseDown(Button button, int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cursorX = x;
        m_cursorY = y;
    }
    bool left = button == Button::Left;
    SetKey(left ? VK_LBUTTON : VK_RBUTTON, true);
    Post(kViewWindow, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, MouseKeyFlags(),
         MakePointParam(x, y));
}

void NullEventQueue::InjectMouseUp(Button button, int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cursorX = x;
        m_cursorY = y;
    }
    bool left = button == Button::Left;
    SetKey(left ? VK_LBUTTON : VK_RBUTTON, false);
    Post(kViewWindow, left ? WM_LBUTTONUP : WM_RBUTTONUP, MouseKeyFlags(), MakePointParam(x, y));
}

void NullEventQueue::InjectDoubleClick(Button button, int x, int y)
{
    InjectMouseDown(button, x, y);
    InjectMouseUp(button, x, y);
    bool left = button == Button::Left;
    SetKey(left ? VK_LBUTTON : VK_RBUTTON, true);
    Post(kViewWindow, left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, MouseKeyFlags(),
         MakePointParam(x, y));
    InjectMouseUp(button, x, y);
}

void NullEventQueue::PostKey(uint32_t message, int vk, bool alt)
{
    intptr_t lParam = kKeyRepeatOne;
    if (alt)
        lParam |= kKeyAltContext;
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        lParam |= kKeyWasDown | kKeyReleased;
    Post(kViewWindow, message, static_cast<uintptr_t>(vk), lParam);
}

void NullEventQueue::InjectKeyDown(int vk, Modifiers modifiers)
{
    if (modifiers.ctrl) {
        SetKey(VK_CONTROL, true);
        PostKey(WM_KEYDOWN, VK_CONTROL, false);
    }
    if (modifiers.shift) {
        SetKey(VK_SHIFT, true);
        PostKey(WM_KEYDOWN, VK_SHIFT, false);
    }
    if (modifiers.alt) {
        SetKey(VK_MENU, true);
        PostKey(modifiers.ctrl ? WM_KEYDOWN : WM_SYSKEYDOWN, VK_MENU, true);
    }
    SetKey(vk, true);
    bool system = modifiers.alt && !modifiers.ctrl;
    PostKey(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, modifiers.alt);
}

void NullEventQueue::InjectKeyUp(int vk, Modifiers modifiers)
{
    SetKey(vk, false);
    bool system = modifiers.alt && !modifiers.ctrl;
    PostKey(system ? WM_SYSKEYUP : WM_KEYUP, vk, modifiers.alt);
    if (modifiers.alt) {
        SetKey(VK_MENU, false);
        PostKey(modifiers.ctrl ? WM_KEYUP : WM_SYSKEYUP, VK_MENU, false);
    }
    if (modifiers.shift) {
        SetKey(VK_SHIFT, false);
        PostKey(WM_KEYUP, VK_SHIFT, false);
    }
    if (modifiers.ctrl) {
        SetKey(VK_CONTROL, false);
        PostKey(WM_KEYUP, VK_CONTROL, false);
    }
}

void NullEventQueue::InjectKeyPress(int vk, Modifiers modifiers)
{
    InjectKeyDown(vk, modifiers);
    InjectKeyUp(vk, modifiers);
}

void NullEventQueue::ReleaseAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (bool& down : m_keyDown)
        down = false;
}

} // namespace platform
