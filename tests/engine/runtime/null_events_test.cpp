/*
 * Exercises an in-memory event queue: what Peek returns and leaves, when timers come due, how a
 * wait passes time, and how injected input turns into messages and key states. All but one of the
 * tests share a fixture that installs a fake clock and the queue as the current services, so
 * FlushEvents and KeyEventPending, which are handed no queue, act on the one the test filled.
 * Messages go in through Post or the Inject calls and come out through Peek in order, with a due
 * timer behind them. Time moves by Advance or by WaitMessage.
 */
#include "engine/runtime/CoreApi.h"
#include "platform/clock.h"
#include "platform/null/null_events.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace platform;

class QueueTest : public ::testing::Test
{
protected:
    QueueTest() : m_clock(clock) {}

    std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> out;
        Message m;
        // A due timer ends the drain: it is removed like the rest but not reported, so the lists
        // the tests compare hold no timer messages. The range 0, 0 sets no limit on the message
        // number.
        while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE) && m.message != WM_TIMER)
            out.push_back(m.message);
        return out;
    }

    // The start value shows in the expected figures: a message posted at once has time 5000, and a
    // 55 ms timer set at once is due at 5055.
    FakeClock clock{5000};
    NullEventQueue queue;

private:
    // Declared after clock and queue, so both scopes end before the objects they installed are
    // destroyed.
    ScopedClock m_clock;
    ScopedServices m_queue{WithService(&Services::events, &queue)};
};

TEST_F(QueueTest, PeekFiltersByWindowAndRangeAndKeepsOrder)
{
    queue.Post(kFrameWindow, WM_SETFOCUS);
    queue.Post(kViewWindow, WM_KEYDOWN, 'A');
    // The negative x checks that coordinates unpack as signed; as an unsigned 16-bit value, -3
    // would come back as 65533.
    queue.Post(kViewWindow, WM_LBUTTONDOWN, 0, MakePointParam(-3, 470));
    queue.Post(kViewWindow, WM_KEYDOWN, 'B');

    Message m;
    ASSERT_TRUE(queue.Peek(m, kViewWindow, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, uintptr_t{'A'});
    EXPECT_EQ(m.time, 5000u);
    EXPECT_EQ(queue.PendingCount(), 4u);
    ASSERT_TRUE(queue.Peek(m, kViewWindow, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    ASSERT_TRUE(queue.Peek(m, kViewWindow, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(m.wParam, uintptr_t{'B'});
    // Both keys are gone, but the click between them was stepped over and not dropped: the mouse
    // range still finds it below.
    EXPECT_FALSE(queue.Peek(m, kViewWindow, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_FALSE(queue.Peek(m, kFrameWindow, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    ASSERT_TRUE(queue.Peek(m, kViewWindow, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    EXPECT_EQ(PointParamX(m.lParam), -3);
    EXPECT_EQ(PointParamY(m.lParam), 470);
    EXPECT_EQ(Drain(), (std::vector<uint32_t>{WM_SETFOCUS}));
}

TEST_F(QueueTest, TimerWaitsBehindPostedMessagesAndNeverStacks)
{
    queue.SetTimer(kViewWindow, 1, 55);
    Message m;
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_NOREMOVE));
    clock.Advance(55 * 5); // five periods: still one WM_TIMER
    queue.Post(kViewWindow, WM_KEYDOWN, 'Q');
    // The key was posted at 5275, after the timer came due at 5055, and still comes out first.
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, uint32_t{WM_KEYDOWN});
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, uint32_t{WM_TIMER});
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.window, kViewWindow);
    // Had the five elapsed periods been queued one by one, four more timer messages would turn up
    // here.
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    // A look that leaves the timer message leaves the timer due.
    clock.Advance(55);
    EXPECT_TRUE(queue.Peek(m, kAnyWindow, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_TRUE(queue.Peek(m, kAnyWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(queue.Peek(m, kFrameWindow, WM_TIMER, WM_TIMER, PM_REMOVE));
    queue.KillTimer(kViewWindow, 1);
    clock.Advance(1000);
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, WaitOnAnEmptyQueueMovesTheFakeClockToTheTimer)
{
    EXPECT_FALSE(queue.WaitMessage()); // nothing can come: no hang
    queue.SetTimer(kViewWindow, 1, 55);
    clock.Advance(20);
    // The timer was set at 5000 and 20 ms have passed, so the wait moves the clock by the 35 that
    // are left, not by a full period.
    ASSERT_TRUE(queue.WaitMessage());
    EXPECT_EQ(clock.Milliseconds(), 5055u);
    Message m;
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, uint32_t{WM_TIMER});

    // A modal loop that waits for a click never blocks: it sees the timer.
    int timers = 0;
    // Each wait finds nothing queued and moves the clock one period; the inner loop then takes one
    // timer message and ends, because time stands still between waits. Ten rounds make 550 ms.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(queue.WaitMessage());
        while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE))
            timers += m.message == WM_TIMER;
    }
    EXPECT_EQ(timers, 10);
    EXPECT_EQ(clock.Milliseconds(), 5055u + 550u);
}

// A test's own clock that moves only when told is moved on by a wait as a
// FakeClock is, rather than waited on for time that would never pass.
class StoppedClock final : public Clock
{
public:
    uint32_t Milliseconds() override { return now; }
    // Sleep and Advance both add to now, so the result does not depend on which of them the queue
    // uses to pass the time.
    void Sleep(uint32_t ms) override { now += ms; }
    bool MovesOnlyWhenTold() const override { return true; }
    void Advance(uint32_t ms) override { now += ms; }
    uint32_t now = 100;
};

TEST(NullQueue, AWaitMovesOnAnyClockThatMovesOnlyWhenTold)
{
    StoppedClock stopped;
    ScopedClock use(stopped);
    NullEventQueue queue;
    EXPECT_FALSE(queue.WaitMessage()) << "nothing can come";
    queue.SetTimer(kViewWindow, 1, 55);
    ASSERT_TRUE(queue.WaitMessage());
    EXPECT_EQ(stopped.now, 155u);
}

TEST_F(QueueTest, DispatchGoesToTheWindowsHandler)
{
    std::vector<uint32_t> seen;
    // The handler refers to a local, while the queue belongs to the fixture and lives longer.
    // Clearing the handler below also ends that reference.
    queue.SetHandler(kViewWindow, [&seen](const Message& m) {
        seen.push_back(m.message);
        return intptr_t{7};
    });
    Message m;
    m.window = kViewWindow;
    m.message = WM_PAINT;
    EXPECT_EQ(queue.Dispatch(m), 7);
    m.window = kFrameWindow;
    EXPECT_EQ(queue.Dispatch(m), 0);
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_PAINT}));
    queue.SetHandler(kViewWindow, nullptr);
    m.window = kViewWindow;
    EXPECT_EQ(queue.Dispatch(m), 0);
}

TEST_F(QueueTest, PostFromAnotherThread)
{
    std::vector<std::thread> threads;
    // Four threads of 250 posts make 1000, and a post lost to a race would leave fewer. The count
    // is taken after the joins, when no post is still under way.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 250; ++i)
                queue.Post(kViewWindow, WM_COMMAND, static_cast<uintptr_t>(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(queue.PendingCount(), 1000u);
}

TEST_F(QueueTest, InjectedMouseInput)
{
    queue.InjectMouseMove(10, 20);
    queue.InjectMouseDown(NullEventQueue::Button::Left, 11, 21);
    // The mask keeps the held-down bit and drops the low bit, which a fresh press also sets.
    EXPECT_EQ(queue.GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0x8000);
    queue.InjectMouseUp(NullEventQueue::Button::Left, 11, 21);
    queue.InjectDoubleClick(NullEventQueue::Button::Right, 30, 40);
    int32_t x, y;
    queue.GetCursorPos(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);

    std::vector<uint32_t> got;
    std::vector<uintptr_t> flags;
    Message m;
    while (queue.Peek(m, kViewWindow, 0, 0, PM_REMOVE)) {
        got.push_back(m.message);
        flags.push_back(m.wParam);
    }
    // A double click is four messages: down, up, double-click, up. The flags are the buttons held
    // once the event has happened, so the left press at index 1 has MK_LBUTTON and its release at
    // index 2 has 0.
    EXPECT_EQ(got,
              (std::vector<uint32_t>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
                                     WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}));
    EXPECT_EQ(flags[1], uintptr_t{MK_LBUTTON});
    EXPECT_EQ(flags[2], 0u);
    EXPECT_EQ(flags[5], uintptr_t{MK_RBUTTON});
}

TEST_F(QueueTest, AsyncKeyStateLatchesPresses)
{
    EXPECT_EQ(queue.GetAsyncKeyState('A'), 0);
    queue.InjectKeyDown('A');
    // The high bit says the key is down now, the low bit that it was pressed since the last call.
    // Reading clears the low bit, so the second call gives 0x8000.
    EXPECT_EQ(static_cast<uint16_t>(queue.GetAsyncKeyState('A')), 0x8001);
    EXPECT_EQ(static_cast<uint16_t>(queue.GetAsyncKeyState('A')), 0x8000);
    queue.InjectKeyUp('A');
    queue.InjectKeyPress('B');
    // B was pressed and let go between two calls, so just the low bit is left, and it is reported
    // once.
    EXPECT_EQ(queue.GetAsyncKeyState('B'), 1);
    EXPECT_EQ(queue.GetAsyncKeyState('B'), 0);
}

TEST_F(QueueTest, KeysWithModifiers)
{
    struct
    {
        KeyModifiers mods;
        uint32_t keyMessage;
        bool altContext;
    } cases[] = {
        {{}, WM_KEYDOWN, false},
        {{true, false, false}, WM_KEYDOWN, false},
        {{false, true, false}, WM_SYSKEYDOWN, true}, // Alt alone: the system form
        {{true, true, false}, WM_KEYDOWN, true},     // Ctrl+Alt: a plain key
        {{false, false, true}, WM_KEYDOWN, false},
    };
    for (const auto& c : cases) {
        queue.InjectKeyDown('S', c.mods);
        EXPECT_EQ(queue.GetAsyncKeyState(VK_CONTROL) < 0, c.mods.ctrl);
        EXPECT_EQ(queue.GetAsyncKeyState(VK_MENU) < 0, c.mods.alt);
        EXPECT_EQ(queue.GetAsyncKeyState(VK_SHIFT) < 0, c.mods.shift);
        Message m, key;
        bool found = false;
        // Empties the queue and picks the message by its key code, whatever messages the modifiers
        // have added.
        while (queue.Peek(m, kViewWindow, 0, 0, PM_REMOVE))
            if (m.wParam == 'S') {
                key = m;
                found = true;
            }
        ASSERT_TRUE(found);
        EXPECT_EQ(key.message, c.keyMessage);
        EXPECT_EQ((key.lParam & kKeyAltContext) != 0, c.altContext);
        queue.InjectKeyUp('S', c.mods);
        EXPECT_GE(queue.GetAsyncKeyState(VK_CONTROL), 0);
        EXPECT_GE(queue.GetAsyncKeyState(VK_MENU), 0);
        Drain();
    }
}

TEST_F(QueueTest, FlushEventsMasks)
{
    auto fill = [this] {
        queue.Post(kViewWindow, WM_LBUTTONDOWN);
        queue.Post(kViewWindow, WM_LBUTTONUP);
        queue.Post(kViewWindow, WM_KEYDOWN, 'A');
        queue.Post(kViewWindow, WM_RBUTTONDBLCLK);
        queue.Post(kViewWindow, WM_MOUSEMOVE);
        queue.Post(kFrameWindow, WM_CLOSE);
        queue.Post(kViewWindow, WM_RBUTTONUP);
    };
    // In this table 2 takes presses and double-clicks, 4 takes releases and 8 takes keys. A mouse
    // move goes with the full mask alone, and WM_CLOSE survives even that.
    struct
    {
        uint16_t mask;
        std::vector<uint32_t> left;
    } cases[] = {
        {0xFFFF, {WM_CLOSE}},
        {0,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_CLOSE,
          WM_RBUTTONUP}},
        {4, {WM_LBUTTONDOWN, WM_KEYDOWN, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_CLOSE}},
        {2, {WM_LBUTTONUP, WM_KEYDOWN, WM_MOUSEMOVE, WM_CLOSE, WM_RBUTTONUP}},
        {0x08,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_CLOSE, WM_RBUTTONUP}},
        // Keys win over the button bits when both are asked for.
        {0x0A,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_CLOSE, WM_RBUTTONUP}},
    };
    for (const auto& c : cases) {
        fill();
        FlushEvents(c.mask);
        EXPECT_EQ(Drain(), c.left) << "mask " << c.mask;
    }
}

TEST_F(QueueTest, KeyEventPendingLooksOnce)
{
    EXPECT_EQ(KeyEventPending(1), 0);
    queue.Post(kViewWindow, WM_KEYDOWN, 'Z');
    // An argument of 0 looks and leaves the key, 1 takes it out, as the counts after each call
    // show.
    EXPECT_EQ(KeyEventPending(0), 1);
    EXPECT_EQ(queue.PendingCount(), 1u);
    // A single waiting key is reported, and then it is gone.
    EXPECT_EQ(KeyEventPending(1), 1);
    EXPECT_EQ(queue.PendingCount(), 0u);
    queue.Post(kFrameWindow, WM_KEYDOWN, 'Z');
    EXPECT_EQ(KeyEventPending(0), 0);
}

} // namespace
