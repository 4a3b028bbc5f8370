// A module with a push button, a toggle and bubble help over them, driven
// through the engine's own loop: input reaches the module as the view hands
// it on, the module's idle entry runs the help, and presses are tracked in
// the engine's waits while more input arrives.

#include "GlyphFont.h"
#include "TestItems.h"
#include "support/engine_app.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CBublHelpManager.h"
#include "framework/CCoreBtn.h"
#include "framework/CTwoStateBtn.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace fwtest;
using Button = platform::NullEventQueue::Button;

namespace {

constexpr int16_t kStrip = 10, kTable = 360, kStrings = 800, kBase = 900, kFont = 40;
constexpr int kPushX = 100, kPushY = 100, kToggleX = 200, kToggleY = 100, kW = 20, kH = 10;

// What the module made and what it saw.
struct Lab
{
    CCoreBtn push;
    CTwoStateBtn toggle;
    std::unique_ptr<CBublHelpManager> help;
    std::vector<std::string> log;
    // Input that arrives while the module waits, one step an idle turn.
    std::deque<std::function<void()>> later;
};
Lab* g_lab = nullptr;

void LabInit()
{
    g_lab = new Lab;
    g_lab->push.Create(kStrip, kPushX, kPushY, kW, kH);
    g_lab->push.Draw();
    g_lab->toggle.Create(kStrip, kToggleX, kToggleY, kW, kH);
    g_lab->toggle.Draw();
    g_lab->help = std::make_unique<CBublHelpManager>(kTable, kStrings, kBase, kFont, 0, 52);
    g_lab->help->AddSprite(g_lab->push.GetAnim());
    g_lab->help->AddSprite(g_lab->toggle.GetAnim());
    g_lab->help->Enable();
}

void LabIdle()
{
    g_lab->help->Idle();
    if (!g_lab->later.empty()) {
        auto step = std::move(g_lab->later.front());
        g_lab->later.pop_front();
        step();
    }
}

int16_t LabAnimClicked(CCorAnim* anim, int16_t)
{
    Lab& lab = *g_lab;
    lab.help->Disable();
    if (lab.push.OwnsSprite(anim) && lab.push.Track()) {
        lab.log.push_back("push");
        lab.push.Release();
    } else if (lab.toggle.OwnsSprite(anim)) {
        if (lab.toggle.Track())
            lab.log.push_back(lab.toggle.IsPressed() ? "toggle down" : "toggle up");
        else
            lab.log.push_back("toggle kept");
    }
    lab.help->Enable();
    return 1;
}

void LabExit()
{
    delete g_lab;
    g_lab = nullptr;
}

class LabControlsLoopTest : public kvtest::EngineAppTest
{
protected:
    // Time that passes as it is looked at, as a real clock's does: the
    // engine's busy waits (a screen update runs the animations until their
    // waits are over) end. The first reading is 5000.
    platform::FakeClock running{4999, 1};
    platform::ScopedClock useRunning{running};

    void SetUp() override
    {
        const FontItems font = MakeFont({Solid('A', 30, 6, 1), Solid(' ', 4, 0, 0)});
        AddItem(4, "SPR", 4000 + kFont, font.sheet);
        AddItem(4, "IST", 4000 + kFont, font.order);
        AddItem(4, "IST", 4000 + kStrings, StringListItem({"A", "A A"}));
        AddItem(4, "IN#", 4000 + kTable, kvtest::Words({6, kStrip, 0, 1, kStrip, 1, 2}));
        for (int i = 0; i < 8; ++i)
            AddItem(4, "SPR", 4000 + kBase + i, kvtest::SolidSprite(i % 2 ? 100 : 140, 40, 26));
        // Three cells 20 x 10: normal 5, pressed 6, disabled 7.
        AddItem(4, "SPR", 4000 + kStrip,
                kvtest::SpriteItem(kW, 3 * kH, [](int, int y) { return uint8_t(5 + y / kH); }));
        app.tables[4].Init = LabInit;
        app.tables[4].Idle = LabIdle;
        app.tables[4].AnimClicked = LabAnimClicked;
        app.tables[4].Exit = LabExit;
        Start();
        app.EnterModule(4, 1);
        Turns(2);
    }
    void TearDown() override
    {
        if (g_lab)
            LabExit();
    }

    // What the view does: presses go to the engine; then idle turns.
    void Turns(uint32_t ticks)
    {
        platform::Message m;
        while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE))
            if (m.message == platform::WM_LBUTTONDOWN)
                app.HandleMouseDown(CPoint32{int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16)});
        const uint32_t start = TickCount();
        while (TickCount() - start < ticks)
            app.IdleTask();
    }
    void Click(int x, int y)
    {
        queue.InjectMouseDown(Button::Left, x, y);
        queue.InjectMouseUp(Button::Left, x, y);
        Turns(1);
    }
    int Cell(const CCoreBtn& b) { return (kPushY - GetAnimV(b.GetAnim())) / kH; }
};

TEST_F(LabControlsLoopTest, BubbleHelpComesAfterTheRestAndGoesWithAClick)
{
    queue.InjectMouseMove(kPushX + 5, kPushY + 5);
    Turns(60);
    EXPECT_FALSE(g_lab->help->IsShowing());
    Turns(60);
    ASSERT_TRUE(g_lab->help->IsShowing());
    EXPECT_EQ(g_lab->help->GetBubblePicture(), kBase + 2 * 1 + 1);
    EXPECT_EQ(Work(kPushX + 5 + 90, kPushY + 5 + 2), 10 + 52) << "the bubble, its fill recoloured";

    Click(kPushX + 5, kPushY + 5);
    EXPECT_EQ(g_lab->log, std::vector<std::string>{"push"});
    EXPECT_FALSE(g_lab->help->IsShowing()) << "the press takes the bubble away";
    Turns(2);
    EXPECT_EQ(Cell(g_lab->push), 0) << "released by its owner";
    EXPECT_EQ(Work(kPushX + 5, kPushY + 5), 5);
}

TEST_F(LabControlsLoopTest, APushFollowsThePointerAndTheToggleStaysDown)
{
    // Pressed, dragged off and let go away: no push.
    queue.InjectMouseDown(Button::Left, kPushX + 5, kPushY + 5);
    queue.InjectMouseMove(kPushX + 60, kPushY + 5);
    queue.InjectMouseUp(Button::Left, kPushX + 60, kPushY + 5);
    Turns(2);
    EXPECT_TRUE(g_lab->log.empty());
    EXPECT_EQ(Cell(g_lab->push), 0);

    Click(kToggleX + 5, kToggleY + 5);
    Turns(2);
    EXPECT_EQ(g_lab->log, std::vector<std::string>{"toggle down"});
    EXPECT_EQ(Work(kToggleX + 5, kToggleY + 5), 6) << "the pressed cell";

    // Down: the press is followed while the button is held; let go away
    // from it, it stays down.
    queue.InjectMouseDown(Button::Left, kToggleX + 5, kToggleY + 5);
    g_lab->later = {[this] { queue.InjectMouseMove(kToggleX + 80, kToggleY + 5); },
                    [this] { queue.InjectMouseUp(Button::Left, kToggleX + 80, kToggleY + 5); }};
    Turns(2);
    EXPECT_EQ(g_lab->log.back(), "toggle kept");
    EXPECT_TRUE(g_lab->toggle.IsPressed());

    // Let go over it: it comes up.
    queue.InjectMouseDown(Button::Left, kToggleX + 5, kToggleY + 5);
    g_lab->later = {[this] { queue.InjectMouseMove(kToggleX + 6, kToggleY + 6); },
                    [this] { queue.InjectMouseUp(Button::Left, kToggleX + 6, kToggleY + 6); }};
    Turns(2);
    EXPECT_EQ(g_lab->log.back(), "toggle up");
    EXPECT_FALSE(g_lab->toggle.IsPressed());
    Turns(2);
    EXPECT_EQ(Work(kToggleX + 5, kToggleY + 5), 5);
}

} // namespace
