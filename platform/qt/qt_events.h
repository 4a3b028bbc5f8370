#pragma once

// The program's message queue fed by Qt: key and mouse events of the window
// become Win32-numbered messages with virtual keys, and the keyboard and mouse
// state is kept for GetAsyncKeyState. While engine code runs a loop of its own
// (a drag, a wait), every look at the queue first lets Qt deliver its events,
// and WaitMessage sleeps in Qt until something comes.

#include "platform/message_queue.h"

#include <QPoint>

#include <atomic>
#include <functional>
#include <mutex>

class QKeyEvent;

namespace platform {

// The virtual key of a Qt key (Qt::Key plus whether it came from the keypad);
// 0 for keys the program has no code for.
int VirtualKeyFromQt(int qtKey, bool keypad);

class QtEventQueue final : public MessageQueue
{
public:
    QtEventQueue() = default;

    using MessageQueue::Post;
    void Post(const Message& message) override;
    // Called after every post, from the posting thread, once the message is
    // in the queue: lets a host that rests know. Null: none.
    void SetPostedHandler(std::function<void()> handler);

    // --- from the window -------------------------------------------------
    // A key went down or up in the window; `window` gets the messages.
    void FeedKey(const QKeyEvent& event, bool down, WindowId window);
    enum class MouseKind {
        Press,
        Release,
        DoubleClick,
        Move,
    };
    // `button`: 0 left, 1 right, 2 middle (ignored for moves). The point is
    // in the coordinates of `window`.
    void FeedMouse(MouseKind kind, int button, QPoint point, WindowId window);
    // Lets go of every key and button, as when the window loses the focus.
    void ReleaseInput();

    // Mouse messages go to this window until released (0: none).
    void SetCaptureWindow(WindowId window) { m_capture = window; }
    WindowId CaptureWindow() const { return m_capture; }

    // Engine code on the stack: the host counts its calls into the engine.
    // Only then does a look at the queue pump Qt's events.
    void EnterEngine() { ++m_engineDepth; }
    void LeaveEngine() { --m_engineDepth; }
    int EngineDepth() const { return m_engineDepth; }
    // Qt has just delivered its events (the host's loop is running): looks
    // at the queue in the next moment need not pump again.
    void NoteNativePumped();

protected:
    void PumpNative() override;
    bool WaitNative(int32_t timeoutMs) override;

private:
    std::mutex m_handlerMutex;
    std::function<void()> m_posted;
    WindowId m_capture = 0;
    int m_engineDepth = 0;
    bool m_pumping = false;
    int64_t m_lastPumpMs = -1000;
};

} // namespace platform
