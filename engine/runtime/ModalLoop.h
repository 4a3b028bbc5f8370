#pragma once

// The engine's own loop for code that waits where it stands: for the next
// message (press tracking, drags, dialogs), for an animation or a sound to
// end, or for a time. Each turn may step the animations and run the current
// module's idle entry, at most once a tick. A close or quit that waits ends
// the loop and stays queued: only the outer loop may free the engine's lists.
// A deadline ends it too.
//
//   CModalLoop loop(CModalLoop::kStepAnimations, kWaitLimitMs);
//   while (!done())
//       if (!loop.Turn())
//           break;            // the deadline passed (or a close waits)
//
//   platform::Message m;
//   while (loop.NextMessage(m))
//       handle(m);

#include "platform/events.h"

#include <cstdint>

// How long a wait for an animation or a sound lasts at most: one that never
// ends (an endless animation, a signal nothing sends, a broken device) must
// not hold the program.
constexpr uint32_t kWaitLimitMs = 10000;

class CModalLoop
{
public:
    enum : unsigned {
        kStepAnimations = 1, // each turn runs the animations
        kModuleIdle = 2,     // each turn runs the module's idle entry, once a tick at most
        kEndOnClose = 4,     // a waiting close or quit ends the loop (it stays queued)
        kServeWindow = 8,    // each turn lets the window deliver its own events
    };
    static constexpr uint32_t kNoDeadline = 0;

    explicit CModalLoop(unsigned flags = kStepAnimations | kEndOnClose,
                        uint32_t limitMs = kNoDeadline);

    // Takes the next message off the queue, waiting for one; the turns run
    // between messages and after each one taken. False when the loop has to
    // end: a close or quit waits (kEndOnClose), the deadline has passed, or
    // nothing can come.
    bool NextMessage(platform::Message& m);
    // One turn for a loop that waits on something else: false (at once) when
    // the loop has to end, else the turn runs and the loop rests a moment.
    bool Turn();

    bool TimedOut() const;
    // WM_CLOSE, WM_QUIT, WM_DESTROY or WM_ENDSESSION waits in the queue.
    static bool CloseWaiting();
    // Lets the window system deliver the window's own events (repaints of
    // what was presented) without taking any message off the queue.
    static void ServeWindow();

private:
    bool MustEnd() const;
    void Step();

    unsigned m_flags;
    uint32_t m_limit;
    uint32_t m_start;
    bool m_tookMessage = false;
};
