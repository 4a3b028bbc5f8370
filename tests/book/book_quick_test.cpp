// The slide-in help panel over the lab's module, on the real engine.

#include "BookFixture.h"

#include "book/FQuick.h"
#include "engine/runtime/CoreApi.h"
#include "framework/EAnimation.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

namespace {

using kvtest::SolidSprite;

// Counts the calls of Closed. SetUp zeroes it, so a test sees just its own closes.
int g_closed = 0;
void Closed()
{
    ++g_closed;
}

// Does nothing: its address is what counts. The tests compare the table's Idle entry with it to
// see whether the lab or the panel has the events.
void LabIdle()
{
}

class QuickPanelTest : public kvtest::EngineAppTest
{
protected:
    // Declared before movingScope, which is built from it, so the scope is also destroyed first,
    // while the clock still exists.
    platform::FakeClock moving{1000, 1};
    platform::ScopedClock movingScope{moving};

    void SetUp() override
    {
        AddItem(4, "SPR", 4769, SolidSprite(300, 210, 80));
        AddItem(4, "SPR", 4771, SolidSprite(24, 84, 81));
        AddItem(4, "SPR", 4772, SolidSprite(26, 56, 82));
        AddItem(4, "SPR", 4773, SolidSprite(26, 56, 83));
        // Colours run from 84 to 91, a different one for each page picture.
        for (int id = 4774; id <= 4781; ++id)
            AddItem(4, "SPR", id, SolidSprite(200, 140, uint8_t(id - 4690)));
        Start();
        // The panel's sounds are the lab's, in block 8: a block without them
        // plays nothing.
        reswriter::ResFileWriter block8;
        block8.Add("PNT", 8000, kvtest::Words({0, 0}));
        ASSERT_TRUE(block8.Write(dir.str() + "/Zudur8.res"));
        app.tables[4] = ModuleJumpTable{};
        app.tables[4].Idle = LabIdle;
        app.EnterModule(4, 1);
        g_closed = 0;
    }
    ModuleJumpTable& LabTable() { return app.tables[4]; }
};

TEST_F(QuickPanelTest, SlidesInToItsRestingPlaceWithTheContentClamped)
{
    struct Case
    {
        int16_t content;
        int16_t picture;
        bool prevOff;
        bool nextOff;
    };
    // The content number is held to 1 to 8 and the picture is 4773 plus the result: 0 becomes 1
    // and gives 4774, 9 becomes 8 and gives 4781.
    const Case cases[] = {{0, 4774, true, false},
                          {1, 4774, true, false},
                          {4, 4777, false, false},
                          {8, 4781, false, true},
                          {9, 4781, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ShowQuickPanel(c.content, Closed);
        FQuickDlg* panel = GetQuickDialog();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetPagePicture(), c.picture);
        EXPECT_EQ(panel->GetBackground()->GetOrigin(), CPoint16(332, 260));
        EXPECT_EQ(panel->IsShown(), 1);
        EXPECT_EQ(panel->GetPrevButton()->IsDisabled() != 0, c.prevOff);
        EXPECT_EQ(panel->GetNextButton()->IsDisabled() != 0, c.nextOff);
        EXPECT_EQ(LabTable().Idle, &OnModuleIdle) << "the panel has the lab's events";
        // No engine loop turns here, so the test runs the deferred transitions itself before it
        // looks for the panel to be gone.
        panel->GetCloseButton()->Action(0);
        GetCurrentModule()->RunDeferredTransitions();
        EXPECT_EQ(GetQuickDialog(), nullptr);
        EXPECT_EQ(LabTable().Idle, &LabIdle) << "the lab has its table back";
    }
    EXPECT_EQ(g_closed, 5);
}

TEST_F(QuickPanelTest, PagesTurnBetweenTheEnds)
{
    ShowQuickPanel(7, Closed);
    FQuickDlg* panel = GetQuickDialog();
    ASSERT_NE(panel, nullptr);
    panel->GetNextButton()->Action(0);
    EXPECT_EQ(panel->GetPagePicture(), 4781);
    EXPECT_TRUE(panel->GetNextButton()->IsDisabled());
    panel->GetPrevButton()->Action(0);
    panel->GetPrevButton()->Action(0);
    // The index counts from 0: from page 7, Next gives 8, two steps back give 6, which is index 5.
    EXPECT_EQ(panel->GetPageIndex(), 5);
    EXPECT_FALSE(panel->GetNextButton()->IsDisabled());
}

TEST_F(QuickPanelTest, AClickDuringTheSlideEndsItAtOnceAndIsUsedUp)
{
    // The press has to be queued beforehand, because ShowQuickPanel returns with the slide already
    // over.
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    ShowQuickPanel(2, Closed);
    FQuickDlg* panel = GetQuickDialog();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetBackground()->GetOrigin(), CPoint16(332, 260));
    // The button must jump along with the card: it rests 24 left of the card's corner and 133
    // below it.
    EXPECT_EQ(panel->GetCloseButton()->GetOrigin(), CPoint16(308, 393));
    EXPECT_EQ(g_closed, 0) << "the click did not close the panel";
}

TEST_F(QuickPanelTest, AClickOffThePanelClosesIt)
{
    ShowQuickPanel(3, Closed);
    ASSERT_NE(GetQuickDialog(), nullptr);
    EXPECT_EQ(OnModuleMouseDown(CPoint16(400, 300)), 1) << "on the card: kept";
    EXPECT_NE(GetQuickDialog(), nullptr);
    // A press outside is also reported as used (1), so the result alone doesn't tell whether the
    // panel closed.
    EXPECT_EQ(OnModuleMouseDown(CPoint16(20, 20)), 1);
    EXPECT_EQ(GetQuickDialog(), nullptr);
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(LabTable().Idle, &LabIdle);
    EXPECT_EQ(GetCurrentModule(), nullptr);
}

TEST_F(QuickPanelTest, ATimedPanelClosesItselfAfterItsTime)
{
    const uint32_t before = moving.Milliseconds();
    // This call returns after the panel has closed, so the checks follow with no ticks run in
    // between.
    ShowQuickPanelTimed(2, Closed, 60, 0);
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(GetQuickDialog(), nullptr);
    EXPECT_EQ(GetCurrentModule(), nullptr);
    EXPECT_EQ(LabTable().Idle, &LabIdle);
    // Turns milliseconds into sixtieths of a second, rounding down: 1000 ms gives 60 and 999 ms
    // gives 59, so a close even slightly early fails.
    const uint32_t ticks = (moving.Milliseconds() - before) * 60 / 1000;
    EXPECT_GE(ticks, 60u) << "it stayed its time";
}

} // namespace
