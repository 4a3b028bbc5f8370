/*
 * Tests the message queue through a small back end that has no native input. Messages go in by
 * Post, are looked at or taken out by Peek, and reach a window's handler by Dispatch; due timers
 * show up in Peek as WM_TIMER. The fixture's tests run on a fake clock, so a timer comes due only
 * when a test advances it, while the test of waiting needs the real clock. The global new and
 * delete are replaced to count the heap bytes in use, which the last test compares before and
 * after many dispatches.
 */
#include "platform/clock.h"
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// The bytes the program holds on the heap, to see whether dispatching keeps
// anything.
namespace {
// Atomic because the tests with several threads allocate from all of them. It is initialized at
// compile time, so allocations made before main are counted correctly too.
std::atomic<long long> g_liveBytes{0};
}

// Replaces the allocation of the whole test program. A size of 0 asks for one byte, since
// malloc(0) may return null and would look like a lack of memory. What is counted is the block's
// usable size, which can be more than was asked for; delete measures the same way, so both sides
// match.
void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    // The size has to be read before the block is freed.
    g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

// The size passed in is ignored: it is the size requested, not the usable size that new added to
// the count.
void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

using namespace platform;

// The smallest back end: no native input; a wait is a wait for a post from
// another thread, bounded by the next timer.
class PlainQueue final : public MessageQueue
{
public:
    int waits = 0;

protected:
    // A negative timeout means that no timer bounds the wait. It is then cut off after two seconds
    // and reported as failed, so a lost post fails a test instead of hanging it. With a timer,
    // running out of time is a success, because the timer is what was waited for.
    bool WaitNative(int32_t timeoutMs) override
    {
        ++waits;
        if (WaitForPost(timeoutMs < 0 ? 2000 : timeoutMs))
            return true;
        return timeoutMs >= 0;
    }
};

Message Make(WindowId window, uint32_t message)
{
    Message m;
    m.window = window;
    m.message = message;
    return m;
}

class MessageQueueTest : public ::testing::Test
{
protected:
    MessageQueueTest() : m_clock(clock) {}

    // Declared before m_clock, which refers to it: the clock is built first and destroyed last.
    FakeClock clock{1000};
    PlainQueue queue;

private:
    ScopedClock m_clock;
};

TEST_F(MessageQueueTest, PeekByWindowAndRange)
{
    queue.Post(kFrameWindow, WM_ACTIVATEAPP);
    queue.Post(kViewWindow, WM_MOUSEMOVE);
    queue.Post(kViewWindow, WM_KEYDOWN, 'A');
    queue.Post(kFrameWindow, WM_CLOSE);
    queue.Post(kViewWindow, WM_LBUTTONUP);
    struct Case
    {
        WindowId window;
        uint32_t first;
        uint32_t last;
        uint32_t found; // WM_NULL: none
    };
    // A range of 0 to 0 lets every message through. Otherwise the oldest message that fits both
    // the window and the range is found: from WM_LBUTTONUP on, the earlier WM_MOUSEMOVE is passed
    // over.
    const Case cases[] = {
        {kAnyWindow, 0, 0, WM_ACTIVATEAPP},
        {kViewWindow, 0, 0, WM_MOUSEMOVE},
        {kAnyWindow, WM_KEYFIRST, WM_KEYLAST, WM_KEYDOWN},
        {kAnyWindow, WM_CLOSE, WM_CLOSE, WM_CLOSE},
        {kViewWindow, WM_CLOSE, WM_CLOSE, WM_NULL},
        {kAnyWindow, WM_LBUTTONUP, WM_MOUSELAST, WM_LBUTTONUP},
        {kFrameWindow, WM_MOUSEFIRST, WM_MOUSELAST, WM_NULL},
        {kAnyWindow, WM_TIMER, WM_TIMER, WM_NULL},
    };
    for (const Case& c : cases) {
        Message m;
        // Looks without removing, so each case meets the same five messages.
        const bool found = queue.Peek(m, c.window, c.first, c.last, PM_NOREMOVE);
        EXPECT_EQ(found, c.found != WM_NULL) << c.window << " " << c.first << ".." << c.last;
        if (found) {
            EXPECT_EQ(m.message, c.found) << c.window << " " << c.first << ".." << c.last;
        }
    }
    EXPECT_EQ(queue.PendingCount(), 5u) << "looking removes nothing";

    // Removing from the middle of a range keeps the others in order.
    Message m;
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    std::vector<uint32_t> rest;
    while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE))
        rest.push_back(m.message);
    EXPECT_EQ(rest,
              (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_MOUSEMOVE, WM_KEYDOWN, WM_LBUTTONUP}));
}

TEST_F(MessageQueueTest, TimerOnlyWhenNothingPostedMatches)
{
    queue.SetTimer(kViewWindow, 7, 50);
    clock.Advance(500); // ten periods pass: one WM_TIMER waits, not ten
    queue.Post(kViewWindow, WM_KEYDOWN, 'A');

    Message m;
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN) << "a posted message goes before a due timer";
    // A range that leaves the key out sees the timer at once.
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(queue.Peek(m, kFrameWindow, 0, 0, PM_NOREMOVE)) << "the timer is the view's";

    // The posted key has to be taken out first; only then does an unlimited range reach the timer.
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE)) << "timers do not stack up";
    // The periods that were missed are not made up for. The clock stands at 1500 when the timer
    // message is taken, so there is nothing at 1549 and the next one at 1550.
    clock.Advance(49);
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_NOREMOVE));
    clock.Advance(1);
    EXPECT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_NOREMOVE));
    queue.KillTimer(kViewWindow, 7);
    EXPECT_FALSE(queue.Peek(m, kAnyWindow, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, NextTimerLeavesOutTheOneNamed)
{
    EXPECT_EQ(queue.NextTimerIn(kViewWindow, 1), -1) << "no timer runs";
    queue.SetTimer(kViewWindow, 1, 55);
    EXPECT_EQ(queue.NextTimerIn(kViewWindow, 1), -1) << "only the one left out runs";
    // A timer is identified by window and id together, so naming id 1 of the frame window does not
    // leave out the view's.
    EXPECT_EQ(queue.NextTimerIn(kFrameWindow, 1), 55) << "the same id of another window";
    queue.SetTimer(kFrameWindow, 2, 200);
    queue.SetTimer(kViewWindow, 3, 80);
    clock.Advance(30);
    // After 30 ms the timer of 80 has 50 left and the one of 200 has 170. The left-out one, with
    // 25, would have been the nearest.
    EXPECT_EQ(queue.NextTimerIn(kViewWindow, 1), 50);
    clock.Advance(100);
    // 130 ms have passed, so the timer of 80 is 50 late. The answer stops at 0, as -1 already
    // means that there is no timer.
    EXPECT_EQ(queue.NextTimerIn(kViewWindow, 1), 0) << "overdue: due now";
    queue.KillTimer(kViewWindow, 3);
    // The timer of 200 remains, with 130 ms gone.
    EXPECT_EQ(queue.NextTimerIn(kViewWindow, 1), 70);
    queue.KillTimer(kFrameWindow, 2);
    queue.KillTimer(kViewWindow, 1);
}

TEST(MessageQueueWait, WaitsUntilTheNextTimerOrAPostFromAnotherThread)
{
    SystemClock real;
    ScopedClock useReal(real);
    PlainQueue queue;
    // The clock is read before the timer is set: a thread put aside between
    // the two would otherwise make the wait look short.
    const uint32_t start = real.Milliseconds();
    queue.SetTimer(kViewWindow, 1, 30);
    EXPECT_TRUE(queue.WaitMessage());
    // Unsigned subtraction gives the right span even if the millisecond counter wraps around in
    // between.
    EXPECT_GE(real.Milliseconds() - start, 30u) << "the wait lasts to the timer";
    EXPECT_GE(queue.waits, 1);
    Message m;
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    queue.KillTimer(kViewWindow, 1);

    // The timer was killed above, so only the post can end this wait with success.
    std::thread poster([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post(kFrameWindow, WM_CLOSE);
    });
    EXPECT_TRUE(queue.WaitMessage()) << "a post from another thread wakes the wait";
    // The thread uses the queue by reference and must have ended before the queue is destroyed.
    poster.join();
    ASSERT_TRUE(queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CLOSE);
}

TEST_F(MessageQueueTest, PostsFromManyThreadsAllArriveInEachThreadsOrder)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // wParam carries the thread's number and lParam its running count, so the receiver can
            // check each thread's order by itself. How the threads mix is left open.
            for (int i = 0; i < kEach; ++i)
                queue.Post(kViewWindow, WM_COMMAND, static_cast<uintptr_t>(t),
                           static_cast<intptr_t>(i));
        });
    std::vector<int> next(kThreads, 0);
    int received = 0;
    while (received < kThreads * kEach) {
        Message m;
        if (!queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE)) {
            // An empty queue only means that the posters are behind; the wait fails if nothing
            // comes within the back end's limit.
            ASSERT_TRUE(queue.WaitMessage());
            continue;
        }
        // Checked first because the value is used as an index into next.
        ASSERT_LT(m.wParam, static_cast<uintptr_t>(kThreads));
        EXPECT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
        // Goes on from the number received, so one lost message is reported once and not again for
        // each one after it.
        next[m.wParam] = static_cast<int>(m.lParam) + 1;
        ++received;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(MessageQueueTest, DispatchingKeepsNothing)
{
    int handled = 0;
    queue.SetHandler(kViewWindow, [&handled](const Message&) {
        ++handled;
        return intptr_t{1};
    });
    // One message through the whole path: posted, taken out and handed to the handler. Only one is
    // pending at a time, so the queue has no reason to grow.
    auto cycle = [this] {
        queue.Post(Make(kViewWindow, WM_MOUSEMOVE));
        Message m;
        if (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE))
            queue.Dispatch(m);
    };
    // A warm-up before the first reading, so that storage the queue sets up once and then reuses
    // is not taken for growth.
    for (int i = 0; i < 1000; ++i)
        cycle();
    const long long before = g_liveBytes.load();
    constexpr int kCycles = 50000;
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const long long grown = g_liveBytes.load() - before;
    // Shows that every message reached the handler, warm-up included; otherwise a small growth
    // would prove nothing.
    EXPECT_EQ(handled, 1000 + kCycles);
    // A record of every dispatched message would hold more than a megabyte.
    EXPECT_LT(grown, 4096) << grown << " bytes more after " << kCycles << " dispatches";
}

} // namespace
