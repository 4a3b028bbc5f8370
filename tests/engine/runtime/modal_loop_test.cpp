/*
 * Tests the loop object used to wait inside a call. Turn lets one round of waiting pass and
 * NextMessage hands over queued messages; both return false once a deadline or an ending message
 * has closed the loop. On the fixture's fake clock each turn takes one millisecond, so the tests
 * can count turns and ticks exactly. The fixture also gives the app a jump table whose Idle entry
 * counts its calls.
 */
#include "runtime_fixture.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kvtest;

// The Idle lambdas capture nothing, so they count in globals, which the fixture zeroes for each
// test.
int g_idles = 0;
int g_nestedTurns = 0;

class ModalLoopTest : public AppTest
{
protected:
    ModalLoopTest()
    {
        g_idles = 0;
        g_nestedTurns = 0;
        table.Idle = [] { ++g_idles; };
        app.SetJumpTable(&table);
    }
    // The table is a member of this fixture and dies before the base class, so the app has to let
    // go of it here.
    ~ModalLoopTest() override { app.SetJumpTable(nullptr); }

    ModuleJumpTable table{};
};

TEST_F(ModalLoopTest, TheDeadlineEndsTheLoopOnTheClock)
{
    const uint32_t start = clock.Milliseconds();
    CModalLoop loop(0, 250);
    int turns = 0;
    while (loop.Turn())
        ++turns;
    EXPECT_TRUE(loop.TimedOut());
    EXPECT_EQ(clock.Milliseconds() - start, 250u) << "each turn rests a millisecond";
    EXPECT_EQ(turns, 250);
    EXPECT_FALSE(loop.Turn()) << "once over, it stays over";

    CModalLoop endless(0, CModalLoop::kNoDeadline);
    // At a millisecond a turn this is 20 seconds of clock time without an end.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(endless.Turn());
    EXPECT_FALSE(endless.TimedOut());

    // A message loop ends at its deadline too, even while messages come.
    queue.SetTimer(platform::kViewWindow, 1, 10);
    CModalLoop timed(CModalLoop::kEndOnClose, 100);
    platform::Message m;
    int timers = 0;
    while (timed.NextMessage(m))
        timers += m.message == platform::WM_TIMER;
    EXPECT_TRUE(timed.TimedOut());
    // The timer comes due at 10, 20 and so on up to 90; at 100 the deadline wins over the tenth.
    EXPECT_EQ(timers, 9) << "the fake clock moved on from timer to timer";
    queue.KillTimer(platform::kViewWindow, 1);
}

TEST_F(ModalLoopTest, CloseAndQuitEndTheLoopAndStayQueued)
{
    for (uint32_t ending :
         {platform::WM_CLOSE, platform::WM_QUIT, platform::WM_DESTROY, platform::WM_ENDSESSION}) {
        // The mouse message stands ahead of the ending, yet the loop must notice the ending and
        // hand over neither, so that an outer loop still gets both.
        queue.Post(platform::kViewWindow, platform::WM_MOUSEMOVE);
        queue.Post(platform::kFrameWindow, ending);
        CModalLoop loop;
        platform::Message m;
        EXPECT_FALSE(loop.NextMessage(m)) << ending;
        EXPECT_FALSE(loop.Turn()) << ending;
        EXPECT_EQ(queue.PendingCount(), 2u) << "nothing was taken: " << ending;
        // Both messages are taken out again, as leftovers would upset the count of 2 in the next
        // pass.
        ASSERT_TRUE(queue.Peek(m, platform::kAnyWindow, ending, ending, platform::PM_REMOVE));
        ASSERT_TRUE(queue.Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE));
        EXPECT_EQ(m.message, platform::WM_MOUSEMOVE);
    }

    // A loop that does not end on a close waits on through it.
    queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
    CModalLoop waiting(CModalLoop::kStepAnimations, 5);
    int turns = 0;
    while (waiting.Turn())
        ++turns;
    EXPECT_EQ(turns, 5);
    EXPECT_EQ(queue.PendingCount(), 1u);
}

TEST_F(ModalLoopTest, MessagesComeInOrderAndAnEmptyQueueEndsTheLoop)
{
    queue.Post(platform::kViewWindow, platform::WM_MOUSEMOVE);
    queue.Post(platform::kViewWindow, platform::WM_LBUTTONUP);
    CModalLoop loop;
    platform::Message m;
    std::vector<uint32_t> seen;
    while (loop.NextMessage(m))
        seen.push_back(m.message);
    EXPECT_EQ(seen, (std::vector<uint32_t>{platform::WM_MOUSEMOVE, platform::WM_LBUTTONUP}))
        << "on the fake clock with no timer nothing more can come";
}

TEST_F(ModalLoopTest, TheModuleIdlesOncePerTick)
{
    const uint32_t firstTick = TickCount();
    CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kModuleIdle, 1000);
    // The body is empty because Turn itself runs the idle entry. The 1000 turns make one second,
    // which is 60 ticks from whatever time the loop starts.
    while (loop.Turn()) {
    }
    EXPECT_EQ(g_idles, static_cast<int>(TickCount() - firstTick)) << "one idle a tick";
    EXPECT_EQ(g_idles, 60);

    // An idle entry that waits in a loop of its own is not entered again.
    g_idles = 0;
    table.Idle = [] {
        ++g_idles;
        CModalLoop nested(CModalLoop::kModuleIdle, 100);
        while (nested.Turn())
            ++g_nestedTurns;
    };
    CModalLoop outer(CModalLoop::kModuleIdle, 200);
    while (outer.Turn()) {
    }
    // Each idle call accounts for 100 nested turns. How many calls fit into the outer 200 ms is
    // left open, so the ratio is checked and not a total.
    EXPECT_EQ(g_nestedTurns % 100, 0);
    EXPECT_GE(g_nestedTurns, 100);
    EXPECT_EQ(g_idles * 100, g_nestedTurns) << "the nested loop never ran the idle entry";
}

} // namespace
