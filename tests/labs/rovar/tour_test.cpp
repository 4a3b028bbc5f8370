// The demonstration tour cut short by a click at every stage: the child's
// table comes back, the cursor's show count is where it was, the ghost is
// gone and the beam still traces; a table that was empty stays empty.

#include "screen_fixture.h"

#include "engine/runtime/CoreScreenInternal.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/optics/SourceObstacle.h"

#include <gtest/gtest.h>

namespace {

using namespace screentest;
using Button = platform::NullEventQueue::Button;

// The module's idle entry counts turns and presses the mouse at one of them,
// as a child would in the middle of the tour.
int g_turns = 0;
int g_pressAt = -1;
int g_closeAt = -1;
platform::NullEventQueue* g_queue = nullptr;
CUserTableWizard* g_table = nullptr;

void CountingIdle()
{
    ++g_turns;
    if (g_turns == g_pressAt && g_queue)
        g_queue->InjectMouseDown(Button::Left, 5, 5);
    // The program is being ended: the close waits for the outermost turn.
    if (g_turns == g_closeAt && g_queue)
        g_queue->Post(platform::kFrameWindow, platform::WM_CLOSE);
}

void GlideEvent(CCorAnim*, int32_t value)
{
    if (value == kGlideEvent && g_table)
        g_table->AdvanceGlide();
}

class TourTest : public TableScreenTest
{
protected:
    TourTest()
    {
        jump.Idle = CountingIdle;
        jump.AnimEvent = GlideEvent;
        app.SetJumpTable(&jump);
        g_queue = &queue;
        g_table = &table;
        table.CreateControls();
    }
    ~TourTest() override
    {
        g_closeAt = -1;
        app.SetJumpTable(nullptr);
        g_queue = nullptr;
        g_table = nullptr;
    }

    // Runs the tour with a press at the turn (none for -1); the turns it took.
    int RunTour(int pressAt)
    {
        g_turns = 0;
        g_pressAt = pressAt;
        table.RunDemoTour();
        FlushEvents(0xFFFF);
        queue.ReleaseAll();
        return g_turns;
    }

    static std::vector<std::array<int16_t, 5>> Records(const CLayout& l)
    {
        std::vector<std::array<int16_t, 5>> out;
        for (const auto* list : {&l.first, &l.second})
            for (const CLayoutRecord& r : *list)
                out.push_back({r.type, r.classKind, r.angle, r.x, r.y});
        return out;
    }

    ModuleJumpTable jump{};
};

TEST_F(TourTest, ACutShortTourGivesTheTableBackAndTheBeamStillWorks)
{
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(source));
    Placed(CPoint16(400, 200));
    table.mGridPlacement = 0;
    const auto before = Records(table.SaveLayout());
    const int shown = headless.cursor.ShowCount();

    const int whole = RunTour(-1);
    ASSERT_GT(whole, 100);
    // A press early, in the middle and late, and many between.
    for (int at = 1; at < whole; at += std::max(1, whole / 23)) {
        // With the beam on when the tour starts, too.
        if (at % 2 == 0) {
            table.SetGhost(true);
            table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
            table.SetGhost(false);
            ASSERT_TRUE(table.IsBeamSwitchDown());
        }
        SCOPED_TRACE(at);
        EXPECT_LT(RunTour(at), whole) << "cut short";
        EXPECT_FALSE(table.IsGhostActive());
        EXPECT_EQ(table.GetToolMode(), 1);
        EXPECT_EQ(headless.cursor.ShowCount(), shown) << "the cursor is shown as before";
        EXPECT_FALSE(table.IsBeamSwitchDown());
        EXPECT_EQ(Records(table.SaveLayout()), before);

        // The beam traces the restored table.
        table.SetGhost(true);
        table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
        EXPECT_TRUE(table.IsBeamSwitchDown());
        EXPECT_FALSE(table.GetSegments().empty());
        table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
        table.SetGhost(false);
        EXPECT_FALSE(table.IsFull());
    }
}

TEST_F(TourTest, AnEmptyTableStaysEmpty)
{
    const int shown = headless.cursor.ShowCount();
    RunTour(-1);
    EXPECT_TRUE(table.IsEmpty());
    RunTour(40);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(headless.cursor.ShowCount(), shown);
}

// A close that waits (the program ended from outside) ends the tour at its
// next step as a press does, and gives the table back.
TEST_F(TourTest, AWaitingCloseEndsTheTour)
{
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(source));
    const auto before = Records(table.SaveLayout());
    const int whole = RunTour(-1);
    for (int at : {5, whole / 3, whole * 2 / 3}) {
        SCOPED_TRACE(at);
        g_closeAt = at;
        int turns = 0;
        {
            // As in the program, where the tour runs inside an engine call:
            // only the outermost turn may take the close.
            corescreen::EngineDepthGuard nested;
            turns = RunTour(-1);
        }
        EXPECT_LT(turns, at + 60) << "the tour went on past the close";
        EXPECT_FALSE(table.IsGhostActive());
        EXPECT_EQ(Records(table.SaveLayout()), before);
        platform::Message m;
        EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                               platform::PM_REMOVE))
            << "the close stays for the outer loop";
        g_closeAt = -1;
    }
}

} // namespace
