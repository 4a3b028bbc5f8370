// Film strips and the buttons made of them on the real engine: the cell in
// the window, slide shows, the look a press leaves, drags off the button,
// double clicks and repeats on the fake clock.

#include "FrameworkFixture.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/ScanApi.h"
#include "framework/EFilmStrip.h"
#include "framework/EFilmStripButton.h"

using namespace fwtest;
using kvtest::SpriteItem;

namespace {

using Button = platform::NullEventQueue::Button;

// 20 x 10 cells, every pixel of cell (r, c) of colour 50 + 3r + c.
std::vector<uint8_t> Grid(int rows, int columns)
{
    // Integer division turns a pixel into its cell: (5, 25) lies in row 2, column 0 and gets 50 +
    // 6 + 0 = 56. With at most three columns no two cells share a colour, so one pixel tells which
    // cell is shown.
    return SpriteItem(20 * columns, 10 * rows,
                      [](int x, int y) { return uint8_t(50 + 3 * (y / 10) + x / 20); });
}

// Enter registers the items under 2000 plus these numbers, while the specs and buttons use the
// bare number.
constexpr int16_t kThreeRows = 10; // 3 x 1
constexpr int16_t kTwoRows = 11;   // 2 x 1
constexpr int16_t kGrid = 12;      // 2 x 3
constexpr int16_t kShaped = 13;    // 2 x 1, different opaque parts
constexpr int16_t kOneRow = 14;    // 1 x 1
constexpr int16_t kClick = 50;     // a click sound of 0.1 s

// Item number, rows, columns, then the width and height of a cell. These must agree with the
// pictures Enter builds, whose cells are 20 x 10.
constexpr EFilmStripSpec kThreeRowSpec{kThreeRows, 3, 1, 20, 10};
constexpr EFilmStripSpec kTwoRowSpec{kTwoRows, 2, 1, 20, 10};
constexpr EFilmStripSpec kGridSpec{kGrid, 2, 3, 20, 10};
constexpr EFilmStripSpec kShapedSpec{kShaped, 2, 1, 20, 10};
constexpr EFilmStripSpec kOneRowSpec{kOneRow, 1, 1, 20, 10};
// A 20 x 10 cell placed here covers x 100 to 119 and y 100 to 109, so (105, 105) is inside it and
// (300, 300) far outside.
const CPoint16 kWindow(100, 100);

class ToggleLog : public EFilmStripToggleButton
{
public:
    using EFilmStripToggleButton::EFilmStripToggleButton;
    // Press and Click both hand over modifiers of 0, which is why the tests expect "action 0".
    void Action(int16_t modifiers) override
    {
        Log().push_back("action " + std::to_string(modifiers));
    }
};

// The three callbacks log distinct words, so a test can compare both their number and their order.
class UpDownLog : public EFilmStripUpDownButton
{
public:
    using EFilmStripUpDownButton::EFilmStripUpDownButton;
    void Action(int16_t) override { Log().push_back("action"); }
    void Released() override { Log().push_back("released"); }
    void DoubleClicked() override { Log().push_back("double"); }
};

// Actions and repeats are logged with the tick they came on, so that delay and interval can be
// checked exactly against the fake clock.
class RepeatLog : public ERepeatFilmStripButton
{
public:
    using ERepeatFilmStripButton::ERepeatFilmStripButton;
    void Action(int16_t) override { Log().push_back("action@" + std::to_string(TickCount())); }
    void RepeatAction(int16_t) override
    {
        // The repeat is logged before the countdown, so the one that disables the button still
        // appears. With disableAfter at 2 the second repeat calls Disable from inside the button's
        // own callback; at 0 the button is left enabled.
        Log().push_back("repeat@" + std::to_string(TickCount()));
        if (disableAfter > 0 && --disableAfter == 0)
            Disable();
    }
    void Released() override { Log().push_back("released"); }
    int disableAfter = 0;
};

// What reached the items and the owner, without the mouse-over reports.
std::vector<std::string> Events()
{
    std::vector<std::string> out;
    // Comparing rfind at position 0 tests for a prefix. The prefixes name the director "A", so a
    // test using this filter has to keep that name, as Enter does.
    for (const std::string& s : Log())
        if (s.rfind("A enter", 0) != 0 && s.rfind("A within", 0) != 0 && s.rfind("A leave", 0) != 0)
            out.push_back(s);
    return out;
}

class FilmStripTest : public FrameworkTest
{
protected:
    // Puts the pictures and the sound in place, starts the engine and enters module 2 with a
    // director "A". The log is cleared last, so a test sees only what it causes itself and not the
    // director's own start.
    LogDirector* Enter()
    {
        AddItem(2, "SPR", 2000 + kThreeRows, Grid(3, 1));
        AddItem(2, "SPR", 2000 + kTwoRows, Grid(2, 1));
        AddItem(2, "SPR", 2000 + kGrid, Grid(2, 3));
        // The upper cell is opaque at x 5 to 14, y 2 to 7; the lower one at x 4 to 13 and, counted
        // from its own top, y 1 to 8. Each sticks out where the other is transparent, so neither
        // alone gives the hit rectangle.
        AddItem(2, "SPR", 2000 + kShaped, SpriteItem(20, 20, [](int x, int y) {
                    if (y < 10)
                        return uint8_t(x >= 5 && x < 15 && y >= 2 && y < 8 ? 60 : 0);
                    return uint8_t(x >= 4 && x < 14 && y >= 11 && y < 19 ? 61 : 0);
                }));
        AddItem(2, "SPR", 2000 + kOneRow, Grid(1, 1));
        AddItem(2, "SND", 2000 + kClick, std::vector<uint8_t>(2205, 148));
        Start();
        // A static needs no capture, so the factory lambda can store the director it makes without
        // referring to this call's frame.
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        Log().clear();
        return a;
    }
    void Draw()
    {
        RunTicks(2);
        UpdateScreen(0);
    }
    // Presses at `at`; the director's idle turns move the pointer to `moveTo`
    // after 3 turns and release it after `turns` turns, or once `release`
    // says so.
    int16_t Press(LogDirector* d, EVisualItem& item, CPoint16 at, CPoint16 moveTo, int turns,
                  std::function<bool()> release = nullptr)
    {
        // The idle handler captures by copy, and a copied counter could not be changed in it. A
        // static is not captured, so the count carries on from turn to turn, but it must be reset
        // for each press.
        static int turn;
        turn = 0;
        d->onIdle = [=, this] {
            ++turn;
            // The move comes on turn 3, so a tracking button has had turns with the pointer still
            // at the place of the press.
            if (turn == 3 && moveTo != at)
                queue.InjectMouseMove(moveTo.x, moveTo.y);
            // When a release condition is given it replaces the count, and `turns` is ignored;
            // such callers pass 0.
            if (release ? release() : turn == turns)
                queue.InjectMouseUp(Button::Left, moveTo.x, moveTo.y);
        };
        // The queued event makes the mouse button count as held, while the item is called directly
        // below. The item's own tracking loop then gives the director the idle turns that move and
        // release the mouse.
        queue.InjectMouseDown(Button::Left, at.x, at.y);
        app.SetLastClickPos(at.x, at.y);
        const int16_t result = item.MouseDown(at, 0);
        // The handler holds a copy of `release`, whose references point into the calling test, so
        // it must not outlive this press.
        d->onIdle = nullptr;
        // An item may leave its loop before the planned release, as a repeat button that disables
        // itself does. Without this the mouse button would stay held for whatever the test does
        // next.
        if (IsMouseButtonDown())
            queue.InjectMouseUp(Button::Left, moveTo.x, moveTo.y);
        // The pixels a test reads after a press already show its result; the clock has moved on as
        // well.
        Draw();
        return result;
    }
    // A click that is over before the button looks at it again.
    int16_t Click(EVisualItem& item, CPoint16 at)
    {
        queue.InjectMouseDown(Button::Left, at.x, at.y);
        app.SetLastClickPos(at.x, at.y);
        // The release is queued only after MouseDown has returned. This suits buttons that finish
        // on the press; one that waits for the release needs Press, which supplies it from the
        // idle turns.
        const int16_t result = item.MouseDown(at, 0);
        queue.InjectMouseUp(Button::Left, at.x, at.y);
        return result;
    }
    // The fake clock at the start of tick t.
    void SetTick(uint32_t t) { clock.Set(uint32_t((uint64_t(t) * 1000 + 59) / 60)); }
};

// --- film strips ----------------------------------------------------------------------

TEST_F(FilmStripTest, TheWindowShowsTheCurrentCellAndStaysPut)
{
    Enter();
    // Row 2 is shown by placing the picture 20 pixels above the window, at (100, 80). Rows 0 and 1
    // would then cover y 85 and 95, so the background colour 20 there proves the clipping.
    EFilmStrip strip(GetTopDirector(), kWindow, kThreeRowSpec, 5, 2, 0, 0, 1);
    Draw();
    EXPECT_EQ(strip.GetPosition(), kWindow);
    EXPECT_EQ(Work(105, 105), 56) << "the bottom cell";
    EXPECT_EQ(Work(105, 95), 20) << "nothing of the picture outside the window";
    EXPECT_EQ(Work(105, 85), 20);

    strip.SetCell(0, 0);
    Draw();
    EXPECT_EQ(strip.GetOrigin(), kWindow) << "the picture moved down by two cells";
    EXPECT_EQ(strip.GetPosition(), kWindow);
    EXPECT_EQ(Work(105, 105), 50);
    // With the origin back at the window, row 1 would lie here; it has to be clipped as well.
    EXPECT_EQ(Work(105, 115), 20);

    // The cell and the position both change before the next draw. The new place must show row 1,
    // 50 + 3 = 53, and the old place must be background again.
    strip.SetCell(1, 0);
    strip.SetPosition(CPoint16(200, 50));
    Draw();
    EXPECT_EQ(strip.GetPosition(), CPoint16(200, 50));
    EXPECT_EQ(Work(205, 55), 53);
    EXPECT_EQ(Work(105, 105), 20);
}

TEST_F(FilmStripTest, SlideShowsWalkTheGridInEachOrder)
{
    Enter();
    struct Case
    {
        // Orders 0 and 1 walk forwards along rows or down columns, 2 and 3 walk the same paths
        // backwards. Orders 4 to 7 keep one coordinate: 4 and 6 change the column forwards and
        // backwards, 5 and 7 the row.
        int32_t order;
        // A limit of -1 leaves that side at the edge of the grid.
        int16_t firstRow, lastRow, firstColumn, lastColumn;
        int16_t startRow, startColumn;
        std::vector<std::pair<int, int>> cells; // after each step
        int wrapAt; // the step (from 1) that wraps, and the steps of a pass
    };
    // Rows 5 and 7 visit just two cells, so the cells alone would not show the direction. The
    // start does: 5 begins on the first row and 7 on the last, and in both the wrap comes on step
    // 2 and not on step 1.
    const Case cases[] = {
        {0, -1, -1, -1, -1, 0, 0, {{0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {0, 0}}, 6},
        {1, -1, -1, -1, -1, 0, 0, {{1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 0}}, 6},
        {2, -1, -1, -1, -1, 1, 2, {{1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}, {1, 2}}, 6},
        {3, -1, -1, -1, -1, 1, 2, {{0, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}, {1, 2}}, 6},
        {4, -1, -1, 1, 2, 1, 1, {{1, 2}, {1, 1}}, 2},
        {5, -1, -1, -1, -1, 0, 2, {{1, 2}, {0, 2}}, 2},
        {6, -1, -1, -1, -1, 0, 2, {{0, 1}, {0, 0}, {0, 2}}, 3},
        {7, 0, 1, -1, -1, 1, 0, {{0, 0}, {1, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EFilmStrip strip(GetTopDirector(), kWindow, kGridSpec, 5, c.startRow, c.startColumn, 0, 1);
        MSlideShow& show = strip.GetSlideShow();
        // Two cycles: the first wrap goes on, the second ends on the cell
        // before it.
        ASSERT_TRUE(show.StartShow(c.order, c.firstRow, c.lastRow, c.firstColumn, c.lastColumn, 2,
                                   0, 0, 1));
        // Idle is called by hand, one step a call, without waiting for the clock. The list
        // includes the wrap, so after it the strip is back on its starting cell with one cycle
        // used.
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(show.Idle(), 0);
            EXPECT_EQ(std::make_pair(int(strip.GetRow()), int(strip.GetColumn())), c.cells[i])
                << "step " << i + 1;
        }
        // The second pass stops one step short of its wrap. For order 4 that is a single step to
        // (1, 2); the next call ends the show and leaves (1, 2) in place.
        for (int i = 1; i < c.wrapAt; ++i)
            EXPECT_EQ(show.Idle(), 0);
        const auto before = std::make_pair(strip.GetRow(), strip.GetColumn());
        EXPECT_EQ(show.Idle(), 1) << "the second wrap ends the show";
        EXPECT_EQ(std::make_pair(strip.GetRow(), strip.GetColumn()), before)
            << "without an end cell the last cell of the pass stays";
        EXPECT_FALSE(show.IsRunning());
    }
    // Orders end at 7, so 8 is refused. The show is built on null pointers, so the refusal has to
    // come without using them.
    EXPECT_FALSE(MSlideShow(nullptr, nullptr).StartShow(8, -1, -1, -1, -1, 1, 0, 0, 1));
}

TEST_F(FilmStripTest, AShowThatEndsWithRewindShowsTheStartingCornerOfTheWholeGrid)
{
    Enter();
    EFilmStrip strip(GetTopDirector(), kWindow, kGridSpec, 5, 1, 1, 0, 1);
    MSlideShow& show = strip.GetSlideShow();
    // The limits leave (1, 2) and (1, 1), walked backwards. The strip already stands on the last
    // of them, so the first step is the wrap, and with one cycle that ends the show. Six ticks are
    // enough for that one step.
    ASSERT_TRUE(show.StartShow(2, 1, 1, 1, 2, 1, 1, 1, 4));
    EXPECT_TRUE(show.IsRunning());
    // On the clock: one step every 4 ticks; (1, 1) -> wraps at once to the
    // limits' corner, and the end shows the grid's own corner (1, 2).
    RunTicks(6);
    EXPECT_FALSE(show.IsRunning());
    EXPECT_EQ(strip.GetRow(), 1);
    EXPECT_EQ(strip.GetColumn(), 2);

    // A cycle count of -1 never runs out: twenty steps make more than three passes of six cells.
    // Only Stop ends such a show.
    ASSERT_TRUE(show.StartShow(0, -1, -1, -1, -1, -1, 0, 0, 1));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(show.Idle(), 0) << "endless";
    show.Stop();
    EXPECT_FALSE(show.IsRunning());
}

// --- buttons ------------------------------------------------------------------------

TEST_F(FilmStripTest, AClickShowsTheOtherRowAndLeavesItAsTheState)
{
    LogDirector* a = Enter();
    // The last three arguments are the tracking flag, the starting state row and the sound. With
    // tracking on, MouseDown returns only after the release, so this test uses Press and not
    // Click.
    ToggleLog button(a, kWindow, kThreeRowSpec, 5, 1, 0, kClick);
    Draw();
    EXPECT_EQ(Work(105, 105), 50);

    EXPECT_EQ(Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 6), 1);
    EXPECT_TRUE(IsSoundActive(0)) << "the click sound plays without a wait";
    EXPECT_EQ(button.GetStateRow(), 1);
    EXPECT_EQ(Work(105, 105), 53);
    EXPECT_EQ(Events(), (std::vector<std::string>{"action 0"}));

    // The second click toggles from row 1 back to row 0; the disabled row 2 is not part of the
    // cycle.
    EXPECT_EQ(Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 6), 1);
    EXPECT_EQ(button.GetStateRow(), 0);
    EXPECT_EQ(Work(105, 105), 50);

    // The owner hears of the click before or after the action, or never.
    Log().clear();
    button.SetCommandId(7);
    button.SetNotifyMode(EFilmStripButton::kNotifyBeforeClick);
    Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 4);
    button.SetNotifyMode(EFilmStripButton::kNotifyAfterClick);
    Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 4);
    // One click was made in each mode, so the list is two pairs: command then action, and action
    // then command.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"A command 7", "action 0", "action 0", "A command 7"}));
    // The command's parameter carries the button itself, which lets an owner tell apart buttons
    // that share an id.
    EXPECT_EQ(a->lastParameter, reinterpret_cast<intptr_t>(&button));
}

TEST_F(FilmStripTest, APressDraggedOffAndReleasedOutsideChangesNothing)
{
    LogDirector* a = Enter();
    ToggleLog button(a, kWindow, kThreeRowSpec, 5, 1, 0, -1);
    int16_t shownWhileOff = -1;
    EXPECT_EQ(Press(a, button, CPoint16(105, 105), CPoint16(300, 300), 0,
                    [&] {
                        // The pointer leaves on turn 3 and the release comes on turn 12. The turns
                        // between give the button time to go back to its state row, which the
                        // check above notices only while the mouse is still held.
                        static int turns;
                        if (button.GetRow() == 0 && IsMouseButtonDown())
                            shownWhileOff = 0;
                        return ++turns % 12 == 0;
                    }),
              0);
    EXPECT_EQ(shownWhileOff, 0) << "the state row shows while the pointer is off the button";
    EXPECT_EQ(button.GetStateRow(), 0);
    EXPECT_EQ(Work(105, 105), 50);
    EXPECT_TRUE(Events().empty());

    // Off and back on again completes the click.
    static int turn;
    turn = 0;
    // Press can move the pointer once only, so this drag has its own handler: off on turn 2, back
    // on turn 5, released inside on turn 8. The gaps let the button react to each move.
    a->onIdle = [this] {
        ++turn;
        if (turn == 2)
            queue.InjectMouseMove(300, 300);
        if (turn == 5)
            queue.InjectMouseMove(106, 106);
        if (turn == 8)
            queue.InjectMouseUp(Button::Left, 106, 106);
    };
    queue.InjectMouseDown(Button::Left, 105, 105);
    EXPECT_EQ(button.MouseDown(CPoint16(105, 105), 0), 1);
    a->onIdle = nullptr;
    EXPECT_EQ(button.GetStateRow(), 1);
}

TEST_F(FilmStripTest, DisabledButtonsShowRowTwoOrHideAndTakeNoPress)
{
    LogDirector* a = Enter();
    // Both start in state row 1. A strip with a row 2 shows that while disabled, here colour 56;
    // the two-row strip has no such row and is hidden instead.
    ToggleLog three(a, kWindow, kThreeRowSpec, 5, 0, 1, kClick);
    ToggleLog two(a, CPoint16(200, 100), kTwoRowSpec, 5, 0, 1, kClick);
    three.Disable();
    two.Disable();
    Draw();
    EXPECT_EQ(Work(105, 105), 56);
    EXPECT_FALSE(two.IsVisible());
    EXPECT_EQ(Work(205, 105), 20);

    EXPECT_EQ(Click(three, CPoint16(105, 105)), 0);
    EXPECT_EQ(Click(two, CPoint16(205, 105)), 0);
    EXPECT_FALSE(IsSoundActive(0)) << "no sound for a disabled button";
    // A disabled button also offers no scan point; -1 stands for none added.
    EXPECT_EQ(three.AddScanItem(CPoint16::Zero(), -1), -1);
    EXPECT_TRUE(Events().empty());

    three.SetStateRow(0, 1); // remembered, not shown
    EXPECT_EQ(three.GetRow(), 2);
    three.Enable();
    two.Enable();
    // Enable brings back the state row: row 0, just set, for the first button and row 1, kept
    // since its construction, for the second.
    Draw();
    EXPECT_EQ(Work(105, 105), 50) << "the new state row";
    EXPECT_TRUE(two.IsVisible());
    EXPECT_EQ(Work(205, 105), 53) << "shown again in its state row";
    EXPECT_TRUE(three.IsEnabled());
}

TEST_F(FilmStripTest, WhileScanningAPressCompletesAtOnceWithTheInsideCell)
{
    LogDirector* a = Enter();
    ASSERT_NE(app.GetScanMgr(), nullptr);
    app.GetScanMgr()->SetActive(1);
    // An active scan manager needs at least one point before scanning counts as engaged, which the
    // assertion makes sure of before the real checks.
    AddScanPoint(-1, 105, 105, 1, 1); // something to highlight
    ASSERT_TRUE(IsScanningEngaged());
    EFilmStrip strip(a, kWindow, kThreeRowSpec, 5, 0, 0, 0, 1);
    // The button is not even held: a switch press stands for the click.
    EXPECT_EQ(strip.TrackCellWhilePressed(CPoint16(105, 105), 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(strip.GetRow(), 1);
    RepeatLog repeat(a, CPoint16(200, 100), kThreeRowSpec, 5, 2, 2);
    EXPECT_EQ(repeat.MouseDown(CPoint16(205, 105), 0), 1);
    // The action and the release carry the same tick as the check itself. So MouseDown let no time
    // pass, although the delay and the interval are only two ticks.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"action@" + std::to_string(TickCount()), "released"}))
        << "no repeats while scanning";
    app.GetScanMgr()->SetActive(0);
}

TEST_F(FilmStripTest, ANonTrackingButtonCompletesOnThePress)
{
    LogDirector* a = Enter();
    ToggleLog button(a, kWindow, kThreeRowSpec, 5, 0, 0, -1);
    // The tracking flag is 0, so the click completes inside MouseDown, before Click has queued the
    // release.
    EXPECT_EQ(Click(button, CPoint16(105, 105)), 1);
    EXPECT_EQ(button.GetStateRow(), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"action 0"}));
    (void)a;
}

TEST_F(FilmStripTest, TheHitRectangleCoversBothLooksWhenTheirShapesDiffer)
{
    LogDirector* a = Enter();
    ToggleLog shaped(a, kWindow, kShapedSpec, 5, 1, 0, -1);
    EXPECT_TRUE(shaped.IsShaped());
    // The union of both opaque parts, relative to the cell: left is the smaller of 5 and 4, top of
    // 2 and 1, right the larger of 15 and 14, bottom of 8 and 9. Right and bottom are exclusive.
    EXPECT_EQ(shaped.GetHitRect(), CRect16(4, 1, 15, 9));
    ToggleLog plain(a, CPoint16(200, 100), kTwoRowSpec, 5, 1, 0, -1);
    EXPECT_FALSE(plain.IsShaped());
    // A single row has no pressed look to compare: nothing is read beyond
    // the picture.
    ToggleLog single(a, CPoint16(300, 100), kOneRowSpec, 5, 1, 0, -1);
    EXPECT_FALSE(single.IsShaped());
    // A grid of equal looks, compared in its own column.
    ToggleLog grid(a, CPoint16(400, 100), kGridSpec, 5, 1, 0, -1);
    // The cells differ in colour, 50 against 53, but both are opaque all over. Only the opaque
    // parts decide whether a button is shaped.
    EXPECT_FALSE(grid.IsShaped());

    // Inside the hit rectangle but on a transparent pixel of the normal look
    // counts as inside.
    queue.InjectMouseMove(104, 108);
    // Relative to the cell this is (4, 8), opaque only in the pressed look. The point used next is
    // at x 16, past the right edge of 15, although the cell is 20 wide.
    Draw();
    EXPECT_TRUE(shaped.IsPointerInside());
    queue.InjectMouseMove(116, 105);
    Draw();
    EXPECT_FALSE(shaped.IsPointerInside());
}

TEST_F(FilmStripTest, AnUpDownButtonStaysDownAndCountsDoubleClicksFromItsFirstClick)
{
    // The clock starts at 0 so that the first click comes on tick 5. A "last click" tick that
    // merely defaulted to 0 would lie within the double-click time and make that click a double.
    clock.Set(0);
    Enter();
    UpDownLog button(GetTopDirector(), kWindow, kThreeRowSpec, 5, 0, -1);
    // The very first click, a few ticks after the clock started, is a click.
    SetTick(5);
    EXPECT_EQ(Click(button, CPoint16(105, 105)), 1);
    EXPECT_TRUE(button.IsDown());
    EXPECT_EQ(Events(), (std::vector<std::string>{"action"}));

    struct Case
    {
        uint32_t gap;
        bool isDouble;
    };
    // The limit is 30 ticks inclusive. A gap of 0 checks that two clicks on the same tick still
    // make a pair.
    for (const Case c : {Case{30, true}, Case{31, false}, Case{0, true}}) {
        SCOPED_TRACE(c.gap);
        button.Release(1);
        Log().clear();
        // A hundred ticks separate the cases, so no click pairs with one from the case before.
        // SetTick rounds up to the first whole millisecond of a tick: tick 5 begins at 83.3 ms and
        // becomes 84, since 83 would still be tick 4.
        SetTick(TickCount() + 100);
        EXPECT_EQ(Click(button, CPoint16(105, 105)), 1);
        SetTick(TickCount() + c.gap);
        // The button is already down, so a second click that comes too late does nothing and
        // returns 0; a double click is reported and returns 1.
        EXPECT_EQ(Click(button, CPoint16(105, 105)), c.isDouble ? 1 : 0);
        std::vector<std::string> expected{"action"};
        if (c.isDouble)
            expected.push_back("double");
        EXPECT_EQ(Events(), expected);
        EXPECT_TRUE(button.IsDown());
    }

    // A double click starts no new pair; Press and Release report changes only.
    Log().clear();
    // The last case ended in a double click on this very tick. Had its second click opened a new
    // pair, this one would count as another double.
    EXPECT_EQ(Click(button, CPoint16(105, 105)), 0);
    button.Release(1);
    button.Release(1);
    button.Press(1);
    button.Press(1);
    // Four calls but two entries: releasing a raised button and pressing one that is down are both
    // silent.
    EXPECT_EQ(Events(), (std::vector<std::string>{"released", "action"}));
}

TEST_F(FilmStripTest, ARepeatButtonRepeatsAfterTheDelayAndEveryInterval)
{
    LogDirector* a = Enter();
    RepeatLog button(a, kWindow, kThreeRowSpec, 5, 10, 5);
    const uint32_t start = TickCount();
    // Held a little longer than the delay and two intervals.
    Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 0,
          [&] { return TickCount() >= start + 22; });
    const std::vector<std::string> expected{
        "action@" + std::to_string(start), "repeat@" + std::to_string(start + 10),
        "repeat@" + std::to_string(start + 15), "repeat@" + std::to_string(start + 20), "released"};
    EXPECT_EQ(Events(), expected);
    EXPECT_FALSE(button.IsDown());
    EXPECT_EQ(Work(105, 105), 50);
}

TEST_F(FilmStripTest, ARepeatButtonThatDisablesItselfStopsAtOnce)
{
    LogDirector* a = Enter();
    RepeatLog button(a, kWindow, kThreeRowSpec, 5, 2, 2);
    // Delay and interval are 2, so both repeats come long before the release planned for start +
    // 30.
    button.disableAfter = 2;
    const uint32_t start = TickCount();
    Press(a, button, CPoint16(105, 105), CPoint16(105, 105), 0,
          [&] { return TickCount() >= start + 30; });
    EXPECT_EQ(Events().size(), 4u) << "action, two repeats, released";
    EXPECT_EQ(Events().back(), "released");
    // Press still draws after the loop, which moves the clock a little, but far less than the 30
    // ticks the hold would have taken.
    EXPECT_LT(TickCount(), start + 30) << "the loop ended before the release";
    EXPECT_TRUE(button.IsDisabled());
    // Row 2 is the disabled look, which must not be overwritten by the row for a raised button
    // when the press ends.
    EXPECT_EQ(button.GetRow(), 2);
}

TEST_F(FilmStripTest, ARepeatButtonHeldOffItComesUpAndDoesNotRepeat)
{
    LogDirector* a = Enter();
    RepeatLog button(a, kWindow, kThreeRowSpec, 5, 4, 4);
    const uint32_t start = TickCount();
    bool upWhileOff = false;
    Press(a, button, CPoint16(105, 105), CPoint16(300, 300), 0, [&] {
        // The pointer leaves on the third idle turn, so only later ticks are looked at, while the
        // mouse is still held.
        if (TickCount() > start + 2 && !button.IsDown())
            upWhileOff = true;
        return TickCount() >= start + 20;
    });
    EXPECT_TRUE(upWhileOff);
    // Repeats would have been due every 4 ticks until start + 20; none may show up while the
    // pointer is away.
    EXPECT_EQ(Events().size(), 2u) << "the action on the press and the release";
}

} // namespace
