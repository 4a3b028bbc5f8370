#pragma once

// The message queue itself: posted messages, timers, handlers, peeks by
// window and range, dispatch, and the keyboard and mouse state. A back end
// derives from it, feeds its native input in through Post and the state
// setters, and says how to wait for native events (WaitNative).

#include "platform/events.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace platform {

class MessageQueue : public EventQueue
{
public:
    MessageQueue();
    ~MessageQueue() override;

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
    bool IsKeyToggled(int vk) override;
    intptr_t LastKeyData() override;
    void GetCursorPos(int32_t& x, int32_t& y) override;

    // Messages waiting (timers not counted).
    size_t PendingCount() const;
    // Milliseconds until the first timer other than the one named is due (0
    // when one is due now); -1 when no other timer runs.
    int32_t NextTimerIn(WindowId exceptWindow, uintptr_t exceptId) const;

protected:
    // Posts what the native side has delivered; called before every look.
    virtual void PumpNative() {}
    // Nothing waits: waits for native input or a post, at most timeoutMs
    // milliseconds (the next timer), or with no timer (-1) as long as the
    // back end can wait. False when nothing can come any more.
    virtual bool WaitNative(int32_t timeoutMs) = 0;
    // Waits up to ms for a post from any thread; true when one came.
    bool WaitForPost(int32_t ms);

    // The keyboard and mouse state the back end keeps up to date. A lock key
    // going down switches its toggle; SetKeyToggled says what the window
    // system reports.
    void SetKeyState(int vk, bool down);
    void SetKeyToggled(int vk, bool on);
    bool IsKeyDown(int vk) const;
    void ReleaseKeys();
    void SetCursorPosition(int32_t x, int32_t y);
    // MK_ bits of the buttons and modifiers held now.
    uintptr_t MouseKeyFlags() const;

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

    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Message> m_queue;
    std::map<TimerKey, Timer> m_timers;
    std::map<WindowId, MessageHandler> m_handlers;
    bool m_keyDown[256] = {};
    bool m_keyLatch[256] = {};
    bool m_keyToggled[256] = {};
    intptr_t m_lastKeyData = 0;
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
};

} // namespace platform
