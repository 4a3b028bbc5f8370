// A small framework module with a row of film-strip buttons and a framed
// text list with its scroll bar, run by the engine's own loop and driven by
// presses, drags and releases as the view delivers them.

#include "FrameworkFixture.h"
#include "ListFixture.h"

#include "framework/EFilmStripButton.h"
#include "framework/EScrollableTextList.h"
#include "framework/FontRegistry.h"
#include "framework/SpriteGlue.h"

using namespace fwtest;
using kvtest::SpriteItem;

namespace {

using Button = platform::NullEventQueue::Button;

constexpr int16_t kFont = 40;
constexpr int16_t kButtons = 10; // 3 rows of 30 x 20: colours 50, 51, 52
constexpr int16_t kArrow = 20;   // 3 rows of 10 x 10: colours 40, 41, 42
constexpr int16_t kLines = 60;   // 30 lines
constexpr uint8_t kHighlight = 90;
constexpr uint8_t kColours[4] = {30, 31, 32, 33};
constexpr EFilmStripSpec kButtonSpec{kButtons, 3, 1, 30, 20};
constexpr EFilmStripSpec kArrowSpec{kArrow, 3, 1, 10, 10};

class SoundToggle : public EFilmStripToggleButton
{
public:
    SoundToggle(EDirector* owner, CPoint16 at)
        : EFilmStripToggleButton(owner, at, kButtonSpec, 10, 1, 0, -1)
    {
    }
    void Action(int16_t) override { Log().push_back(GetStateRow() ? "sound off" : "sound on"); }
};

class TabButton : public EFilmStripUpDownButton
{
public:
    TabButton(EDirector* owner, CPoint16 at)
        : EFilmStripUpDownButton(owner, at, kButtonSpec, 10, 1, -1)
    {
    }
    void Action(int16_t) override { Log().push_back("tab"); }
    void DoubleClicked() override { Log().push_back("tab twice"); }
};

class ContentsList : public EScrollableTextList
{
public:
    explicit ContentsList(EDirector* parent)
        : EScrollableTextList(parent, CPoint16(300, 100), 100, 10, kFont, 10, kColours, kArrowSpec,
                              kArrowSpec, CPoint16(0, 0), 1)
    {
        LoadStringList(kLines, -1);
    }
    void SelectionChanged(int16_t line) override
    {
        Log().push_back("chose " + std::to_string(line));
    }
};

class ControlsDirector : public LogDirector
{
public:
    ControlsDirector() : LogDirector("controls")
    {
        RegisterFont(kFont, 12, 1);
        SetDefaultTextColor(kHighlight, 0);
        sound = new SoundToggle(this, CPoint16(40, 40));
        tab = new TabButton(this, CPoint16(80, 40));
        list = new ContentsList(this);
        onKey = [](int16_t key, int16_t) -> int16_t {
            if (key != 'q')
                return 0;
            RequestQuitModule();
            return 1;
        };
    }
    ~ControlsDirector() override
    {
        delete list;
        delete tab;
        delete sound;
    }
    SoundToggle* sound;
    TabButton* tab;
    ContentsList* list;
};

class ControlsModuleTest : public ListTest
{
protected:
    // A press at `at` that the module's idle turns move to `to` after three
    // turns and release once `done` says so.
    void Press(ControlsDirector* d, CPoint16 at, CPoint16 to, std::function<bool()> done)
    {
        static int turn;
        turn = 0;
        d->onIdle = [=, this] {
            ++turn;
            if (turn == 3 && to != at)
                queue.InjectMouseMove(to.x, to.y);
            if (IsMouseButtonDown() && done())
                queue.InjectMouseUp(Button::Left, to.x, to.y);
        };
        queue.InjectMouseDown(Button::Left, at.x, at.y);
        app.HandleMouseDown(CPoint32{at.x, at.y});
        d->onIdle = nullptr;
        if (IsMouseButtonDown())
            queue.InjectMouseUp(Button::Left, to.x, to.y);
        RunTicks(3);
    }
    void Click(ControlsDirector* d, CPoint16 at)
    {
        Press(d, at, at, [] { return true; });
    }
    std::vector<std::string> Said()
    {
        std::vector<std::string> out;
        for (const std::string& s : Log())
            if (s.rfind("controls ", 0) != 0)
                out.push_back(s);
        Log().clear();
        return out;
    }
};

TEST_F(ControlsModuleTest, ButtonsAndAScrolledListAnswerThePointer)
{
    AddListContent(kFont, kArrow);
    AddItem(2, "SPR", 2000 + kButtons,
            SpriteItem(30, 60, [](int, int y) { return uint8_t(50 + y / 20); }));
    AddItem(2, "IST", 2000 + kLines, StringList(Numbered("Topic ", 30)));
    Start();
    app.EnterModule(1, 1);
    static ControlsDirector* d;
    EnterFramework([] { return d = new ControlsDirector; });
    ASSERT_EQ(app.GetCurrentModule(), 2);
    RunTicks(5);
    Log().clear();

    ContentsList* list = d->list;
    ETextListScrollBar* bar = list->GetScrollBar();
    const int16_t h = list->GetRowHeight();
    const int16_t track = bar->GetTrackLength();
    ASSERT_EQ(list->GetLineCount(), 30);
    EXPECT_EQ(Work(45, 45), 50) << "the buttons in their normal look";
    EXPECT_EQ(Work(405, 105), 42) << "the up arrow, disabled at the top";
    EXPECT_EQ(Work(405, 100 + 10 * h - 5), 40) << "the down arrow";
    EXPECT_EQ(list->GetTopLine(), 0);
    EXPECT_TRUE(bar->GetThumb()->IsVisible());
    EXPECT_EQ(bar->GetThumbLength(), int16_t(track / 3.0));

    // The toggle: down on the first click, up on the next.
    Click(d, CPoint16(50, 50));
    EXPECT_EQ(Work(45, 45), 51);
    Click(d, CPoint16(50, 50));
    EXPECT_EQ(Work(45, 45), 50);
    EXPECT_EQ(Said(), (std::vector<std::string>{"sound off", "sound on"}));

    // The tab stays down; a second click soon after is a double click.
    Click(d, CPoint16(90, 50));
    RunTicks(10);
    Click(d, CPoint16(90, 50));
    EXPECT_EQ(Said(), (std::vector<std::string>{"tab", "tab twice"}));
    EXPECT_EQ(Work(85, 45), 51);

    // A press on the down arrow steps one line; held, it repeats.
    const CPoint16 down(405, int16_t(100 + 10 * h - 5));
    Click(d, down);
    EXPECT_EQ(list->GetTopLine(), 1);
    EXPECT_TRUE(list->GetRow(0)->GetLine() == list->GetLine(1));
    const uint32_t start = TickCount();
    Press(d, down, down, [&] { return TickCount() >= start + 6 + 3 * 3 + 1; });
    EXPECT_EQ(list->GetTopLine(), 1 + 1 + 4) << "one on the press, then after 6 and every 3 ticks";
    EXPECT_EQ(bar->GetThumbOffset(), bar->GetThumbTarget());
    EXPECT_FALSE(bar->GetSecondArrow()->IsDown());

    // A click on a row chooses its line and highlights it on the screen.
    Click(d, CPoint16(390, int16_t(100 + 2 * h + h / 2)));
    EXPECT_EQ(list->GetSelectedLine(), 8);
    EXPECT_EQ(Work(398, 100 + 2 * h + 1), kHighlight);
    EXPECT_EQ(Said(), (std::vector<std::string>{"chose 8"}));

    // A click on the track below the thumb pages down.
    const int16_t bottom = int16_t(bar->GetBounds().bottom - 2);
    Click(d, CPoint16(405, bottom));
    EXPECT_EQ(list->GetTopLine(), 6 + 9);
    EXPECT_EQ(Work(398, 100 + 2 * h + 1), ColorNumberToPaletteIndex(14))
        << "the chosen line has scrolled away: the frame shows through the row";

    // The thumb dragged past the top stops there; the list follows on release.
    const CPoint16 thumb(405, int16_t(bar->GetThumb()->GetPosition().y + 2));
    Press(d, thumb, CPoint16(405, 20), [&] {
        static int turns;
        return ++turns % 10 == 0;
    });
    EXPECT_EQ(bar->GetThumbOffset(), 0);
    EXPECT_EQ(list->GetTopLine(), 0);
    EXPECT_TRUE(bar->GetFirstArrow()->IsDisabled());
    EXPECT_EQ(Work(405, 105), 42) << "the up arrow shows its disabled look";

    // 'q' leaves the module.
    queue.InjectKeyPress('Q');
    app.HandleKeyDown('Q');
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(GetCurrentModule(), nullptr);
}

} // namespace
