// A small module written on the framework, run by the engine's own loop:
// two directors, items in layers, an idler and an animation, driven by
// clicks and keys as the view delivers them.

#include "FrameworkFixture.h"

#include "framework/EAnimation.h"
#include "framework/EIdler.h"

using namespace fwtest;
using kvtest::SolidSprite;

namespace {

constexpr int16_t kButtonPicture = 10; // 40 x 20 of colour 50
constexpr int16_t kPanelPicture = 11;  // 100 x 60 of colour 60

class TickIdler : public EIdler
{
public:
    TickIdler() : EIdler(nullptr) {}
    int16_t Idle() override
    {
        ++runs;
        return 0;
    }
    int runs = 0;
};

// The panel: shown over the home screen; Escape closes it, 'q' leaves the
// module.
class PanelDirector : public LogDirector
{
public:
    PanelDirector() : LogDirector("panel")
    {
        m_back = new EAnimation(this, CPoint16(200, 200), 20, kPanelPicture, 0, 1);
        onKey = [](int16_t key, int16_t) -> int16_t {
            if (key == 27) {
                GetCurrentModule()->RequestTransition(ETransition::PopDirector);
                return 1;
            }
            if (key == 'q') {
                RequestQuitModule();
                return 1;
            }
            return 0;
        };
    }
    ~PanelDirector() override { delete m_back; }

private:
    EAnimation* m_back;
};

class HomeDirector : public LogDirector
{
public:
    HomeDirector() : LogDirector("home")
    {
        m_button = new EAnimation(this, CPoint16(50, 50), 10, kButtonPicture, 0, 1);
        m_label = new RectItem("label", this, CRect16(50, 50, 70, 60), 12);
        m_label->Disable();
        m_idler.Start(2, TickCount());
        onClick = [this](CPoint16, EEventSource* source, int16_t) -> int16_t {
            if (source != m_button)
                return 0;
            PushDirector(new PanelDirector);
            return 1;
        };
    }
    ~HomeDirector() override
    {
        delete m_label;
        delete m_button;
    }
    TickIdler m_idler;

private:
    EAnimation* m_button;
    RectItem* m_label;
};

class FrameworkModuleTest : public FrameworkTest
{
};

TEST_F(FrameworkModuleTest, RunsThroughTheEngineLoopAndAnswersClicksAndKeys)
{
    AddItem(2, "SPR", 2010, SolidSprite(40, 20, 50));
    AddItem(2, "SPR", 2011, SolidSprite(100, 60, 60));
    Start();
    app.EnterModule(1, 1);
    static HomeDirector* home;
    EnterFramework([] { return home = new HomeDirector; });
    ASSERT_EQ(app.GetCurrentModule(), 2);
    EXPECT_EQ(app.GetBusyCount(), 0);

    RunTicks(20);
    EXPECT_GE(home->m_idler.runs, 8);
    EXPECT_EQ(Work(60, 60), 50) << "the button is on the screen";

    // A click beside the button does nothing; one on it (through the
    // disabled label in front) opens the panel after the event.
    Log().clear();
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 10, 10);
    app.HandleMouseDown(CPoint32{10, 10});
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 10, 10);
    EXPECT_TRUE(Log().empty());
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 55, 55);
    app.HandleMouseDown(CPoint32{55, 55});
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 55, 55);
    EXPECT_EQ(Log(), (std::vector<std::string>{"home clicked ?", "home changed", "panel enter"}));
    ASSERT_EQ(GetTopDirector()->GetParent(), nullptr);
    RunTicks(5);
    EXPECT_EQ(Work(250, 230), 60) << "the panel shows";

    // Escape pops the panel and the home screen resumes.
    Log().clear();
    queue.InjectKeyPress(27);
    app.HandleKeyDown(27);
    EXPECT_EQ(Log(), (std::vector<std::string>{"panel exit 0", "panel delete", "home resume",
                                               "home changed"}));
    RunTicks(5);
    EXPECT_EQ(Work(250, 230), 20) << "the panel is gone";
    const int runs = home->m_idler.runs;
    RunTicks(10);
    EXPECT_GT(home->m_idler.runs, runs) << "the idler runs on under the home screen";

    // The panel again, then 'q' leaves the module: the engine goes back to
    // the previous one at its next turn, and the module object goes with it.
    app.HandleMouseDown(CPoint32{55, 55});
    Log().clear();
    queue.InjectKeyPress('Q');
    app.HandleKeyDown('Q');
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(GetCurrentModule(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"panel exit 1", "panel delete", "home exit 1",
                                               "home delete"}));
}

} // namespace
