/*
 * Runs waiting loops in two shapes around one shared step: NextMessage hands queue messages to its
 * caller, while Turn serves a caller that tests its own condition. Flags, limit and start time are
 * set at construction, so a deadline covers the object's whole life and not a single call. Turn
 * checks for the end before it steps; NextMessage first makes up the step owed for the message it
 * handed out last.
 */
#include "engine/runtime/ModalLoop.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "platform/clock.h"

CModalLoop::CModalLoop(unsigned flags, uint32_t limitMs)
    : m_flags(flags), m_limit(limitMs), m_start(platform::GetClock().Milliseconds())
{
}

bool CModalLoop::CloseWaiting()
{
    using namespace platform;
    EventQueue* queue = GetEventQueue();
    if (!queue)
        return false;
    Message m;
    for (uint32_t kind : {WM_CLOSE, WM_QUIT, WM_DESTROY, WM_ENDSESSION})
        if (queue->Peek(m, kAnyWindow, kind, kind, PM_NOREMOVE))
            return true;
    return false;
}

void CModalLoop::ServeWindow()
{
    // A look at the queue lets the back end deliver the window's events.
    if (platform::EventQueue* queue = platform::GetEventQueue()) {
        platform::Message m;
        queue->Peek(m, platform::kAnyWindow, 0, 0, platform::PM_NOREMOVE);
    }
}

bool CModalLoop::TimedOut() const
{
    // The limit itself counts as passed: with 10000, an elapsed 9999 goes on and 10000 ends.
    return m_limit != kNoDeadline && platform::GetClock().Milliseconds() - m_start >= m_limit;
}

bool CModalLoop::MustEnd() const
{
    return TimedOut() || ((m_flags & kEndOnClose) && CloseWaiting());
}

void CModalLoop::Step()
{
    if (m_flags & kServeWindow)
        ServeWindow();
    CCoreApp* app = g_CoreApp;
    if (!app)
        return;
    if (m_flags & kStepAnimations)
        app->RunAnimations();
    if (m_flags & kModuleIdle) {
        const uint32_t tick = TickCount();
        // The flag keeps an Idle entry that runs a modal loop of its own from being entered again
        // from inside.
        if (tick != app->GetLastIdleTick() && !app->IsInModuleIdle()) {
            app->SetLastIdleTick(tick);
            ModuleJumpTable* table = app->GetModuleJumpTable();
            if (table && table->Idle) {
                app->SetInModuleIdle(1);
                table->Idle();
                app->SetInModuleIdle(0);
            }
        }
    }
}

bool CModalLoop::NextMessage(platform::Message& m)
{
    using namespace platform;
    if (m_tookMessage)
        Step();
    m_tookMessage = false;
    EventQueue* queue = GetEventQueue();
    for (;;) {
        // Tested before the removing Peek, so under kEndOnClose a waiting close is found while
        // still queued.
        if (MustEnd() || !queue)
            return false;
        if (queue->Peek(m, kAnyWindow, 0, 0, PM_REMOVE)) {
            m_tookMessage = true;
            return true;
        }
        if (!queue->WaitMessage())
            return false;
        Step();
    }
}

bool CModalLoop::Turn()
{
    if (MustEnd())
        return false;
    Step();
    platform::GetClock().Sleep(1);
    return true;
}
