#pragma once

// The headless event queue: the whole queue contract with no window system
// behind it. Input comes from the Inject... calls, which set the keyboard and
// mouse state and post the messages a real window would get. When nothing
// waits, WaitMessage moves a fake clock on to the next timer, so a modal loop
// in a test always gets its WM_TIMER and never blocks.

#include "platform/events.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

// The modifier keys held with an injected key.
struct KeyModifiers
{
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

class NullEventQueue : public EventQueue
{
public:
    NullEventQueue();
    ~NullEventQueue() override;

    using EventQueue::Post;
    void Post(const Message& message) override;
    bool Peek(Message& out, WindowId window, uint32_t first, uint32_t last,
              unsigned flags) override;
    bool WaitMessage() override;
    intptr_t Dispatch(const Message& message) override;
    void SetHandler(WindowId window, MessageHandler handler) override;
    void SetTimer(WindowId window, uintptr_t id, uint32_t ms) override;
    void KillTimer(WindowId window, uintptr_t id) override;
    int16_t GetAsyncKeyState(int vk) override;
    void GetCursorPos(int32_t& x, int32_t& y) override;

    // --- input, as a user at the view would make it ---------------------
    enum class Button {
        Left,
        Right,
    };
    using Modifiers = KeyModifiers;

    void InjectMouseMove(int x, int y);
    void InjectMouseDown(Button button, int x, int y);
    void InjectMouseUp(Button button, int x, int y);
    // Down, up, double click, up: what a window that takes double clicks gets.
    void InjectDoubleClick(Button button, int x, int y);
    // The modifiers go down first and stay down until InjectKeyUp, so the
    // handler of the key sees them held. Alt without Ctrl makes the system
    // form of the messages (WM_SYSKEYDOWN), as the window system does.
    void InjectKeyDown(int vk, Modifiers modifiers = {});
    void InjectKeyUp(int vk, Modifiers modifiers = {});
    void InjectKeyPress(int vk, Modifiers modifiers = {});
    // Lets go of every key and button without posting anything.
    void ReleaseAll();

    // Messages waiting (timers not counted).
    size_t PendingCount() const;
    // Every message handed to Dispatch, oldest first.
    const std::deque<Message>& DispatchLog() const { return m_dispatched; }
    void ClearDispatchLog() { m_dispatched.clear(); }

protected:
    // A back end with native events posts them here before every look.
    virtual void PumpNative() {}

private:
    struct Timer
    {
        uint32_t interval = 0;
        uint32_t due = 0;
    };
    using TimerKey = std::pair<WindowId, uintptr_t>;

    static bool Matches(const Message& m, WindowId window, uint32_t first, uint32_t last);
    bool TimerDue(uint32_t now, WindowId window, uint32_t first, uint32_t last,
                  TimerKey& key) const;
    void SetKey(int vk, bool down);
    uintptr_t MouseKeyFlags() const;
    void PostKey(uint32_t message, int vk, bool alt);

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Message> m_queue;
    std::map<TimerKey, Timer> m_timers;
    std::map<WindowId, MessageHandler> m_handlers;
    std::deque<Message> m_dispatched;
    bool m_keyDown[256] = {};
    bool m_keyLatch[256] = {};
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};

} // namespace platform
