// Scroll bars over a plain content model: the thumb's length and place for
// the scale, its limits, the arrows' directions, track clicks and their
// repeat, and drags that end in a new layout.

#include "FrameworkFixture.h"

#include "framework/EScrollbar.h"

#include <cmath>
#include <limits>

using namespace fwtest;
using kvtest::SpriteItem;

namespace {

using Button = platform::NullEventQueue::Button;

constexpr int16_t kArrow = 20; // 3 rows of 10 x 10
constexpr EFilmStripSpec kArrowSpec{kArrow, 3, 1, 10, 10};
constexpr uint8_t kTrackColour = 30;
constexpr uint8_t kEdge = 31;
constexpr uint8_t kFace = 32;
constexpr uint8_t kShadow = 33;

// A content of `length` pixels seen through a window of `window` pixels,
// moved by 10 a line and a window a page; the thumb maps linearly.
class ModelBar : public EScrollbar
{
public:
    ModelBar(EDirector* parent, int32_t orientation, CPoint16 position, int16_t width,
             int16_t height, CPoint16 first, CPoint16 second)
        : EScrollbar(parent, orientation, 5, position, width, height, kTrackColour, kEdge, kFace,
                     kShadow, first, kArrowSpec, second, kArrowSpec, 6, 3)
    {
    }

    void LineBack() override { MoveContent(-10, "line back"); }
    void LineForward() override { MoveContent(10, "line forward"); }
    void PageBack() override { MoveContent(-window, "page back"); }
    void PageForward() override { MoveContent(window, "page forward"); }
    // Turns a thumb offset back into a content position, the reverse of GetThumbTarget. With a
    // length of 400 and a track of 100, thumb 75 gives 75 * 400 / 100 = 300, which is also the
    // last position, length - window.
    void ScrollToThumb(int16_t thumb) override
    {
        Log().push_back("to thumb " + std::to_string(thumb));
        top = std::clamp(int32_t(std::lround(double(thumb) * length / GetTrackLength())), 0,
                         std::max(0, length - window));
        // Runs the layout again in the middle of the scroll, while the caller is still busy with
        // the thumb.
        if (relayoutOnScroll)
            Relayout();
    }
    // The product is formed in 64 bits because it can exceed 32, and an empty content gives 0 to
    // avoid dividing by zero. The result is not held to the track: top 1000 of 400 gives 250 on a
    // track of 100, and the bar has to limit it.
    int16_t GetThumbTarget() override
    {
        return length > 0 ? int16_t(int64_t(top) * GetTrackLength() / length) : 0;
    }
    // A scale set by the test wins, so that values the model itself would not yield, such as 0 or
    // NaN, can be tried. Otherwise content that fits the window gives 1.0, and 400 pixels seen
    // through 100 give 4.
    double GetScale() override
    {
        if (scale)
            return *scale;
        return length > window ? double(length) / window : 1.0;
    }

    void MoveContent(int32_t by, const char* what)
    {
        Log().push_back(what);
        // The inner max keeps the upper bound at 0 when the content is shorter than the window;
        // std::clamp needs a low bound that is not above the high one.
        top = std::clamp(top + by, 0, std::max(0, length - window));
    }

    int32_t length = 0;
    int32_t window = 100;
    int32_t top = 0;
    bool relayoutOnScroll = false;
    std::optional<double> scale;
};

class ScrollbarTest : public FrameworkTest
{
protected:
    // The pointer is static so that the lambda can set it without a capture. The log is cleared
    // last, so a test starts without the entries made on the way in.
    LogDirector* Enter()
    {
        // Each of the three cells gets its own colour, 40, 41 or 42, so one pixel read back tells
        // which look of the arrow was drawn.
        AddItem(2, "SPR", 2000 + kArrow,
                SpriteItem(10, 30, [](int, int y) { return uint8_t(40 + y / 10); }));
        Start();
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        Log().clear();
        return a;
    }
    // A vertical bar at (300, 100), 10 x `height`, with its arrows above and
    // below.
    ModelBar* Vertical(LogDirector* a, int16_t height = 100)
    {
        return new ModelBar(a, EScrollbar::kVertical, CPoint16(300, 100), 10, height,
                            CPoint16(300, 90), CPoint16(300, int16_t(100 + height)));
    }
    void Draw()
    {
        RunTicks(2);
        UpdateScreen(0);
    }
    // Drops the entries that begin with the director's name, which leaves the moves logged by the
    // bar.
    std::vector<std::string> Moves()
    {
        std::vector<std::string> out;
        for (const std::string& s : Log())
            if (s.rfind("A ", 0) != 0)
                out.push_back(s);
        return out;
    }
};

TEST_F(ScrollbarTest, TheThumbLengthFollowsTheScaleWithinTenPixelsAndTheTrack)
{
    LogDirector* a = Enter();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        int16_t track;
        double scale;
        int16_t length;
        bool scrolls;
    };
    // The length is the track divided by the scale, at least 10 pixels but never more than the
    // track: 100 / 3 gives 33, and 100 / 20 gives 5, raised to 10. On a track of 8 the thumb fills
    // everything, so nothing scrolls whatever the scale. Scales of 0, below 0 and NaN count as
    // nothing to scroll.
    const Case cases[] = {
        {100, 1.0, 100, false},  {100, 4.0, 25, true},   {100, 3.0, 33, true},
        {100, 20.0, 10, true},   {8, 4.0, 8, false},     {100, 0.0, 100, false},
        {100, -3.0, 100, false}, {100, nan, 100, false}, {0, 2.0, 0, false},
        {100, 1e300, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.track << " " << c.scale);
        ModelBar* bar = Vertical(a, c.track);
        bar->length = 1000;
        bar->scale = c.scale;
        bar->Relayout();
        EXPECT_EQ(bar->GetThumbLength(), c.length);
        EXPECT_EQ(bar->GetThumbSize().x, 10) << "the bar's full width";
        // With nothing to scroll the thumb is hidden, the track is busy and both arrows are
        // disabled. Otherwise the first arrow alone is disabled, because the content is at its
        // start.
        EXPECT_EQ(bar->GetThumb()->IsVisible(), c.scrolls ? 1 : 0);
        EXPECT_EQ(bar->GetTrack()->IsBusy(), c.scrolls ? 0 : 1);
        EXPECT_EQ(bar->GetFirstArrow()->IsDisabled(), 1) << "at the start";
        EXPECT_EQ(bar->GetSecondArrow()->IsDisabled(), c.scrolls ? 0 : 1);
        delete bar;
    }
}

TEST_F(ScrollbarTest, TheThumbIsPlacedForTheContentAndDrawnWithItsEdges)
{
    LogDirector* a = Enter();
    ModelBar* bar = Vertical(a);
    bar->length = 400; // scale 4: a 25-pixel thumb
    bar->top = 120;    // the thumb at 30
    bar->Relayout();
    EXPECT_EQ(bar->GetThumbOffset(), 30);
    EXPECT_FALSE(bar->GetFirstArrow()->IsDisabled());
    Draw();
    // The thumb covers y 130 to 154 and x 300 to 309: edge colour at its top left, shadow along
    // its right and bottom, and plain track at y 120 above it.
    EXPECT_EQ(Work(300, 130), kEdge);
    EXPECT_EQ(Work(301, 131), kEdge);
    EXPECT_EQ(Work(303, 140), kFace);
    EXPECT_EQ(Work(309, 140), kShadow);
    EXPECT_EQ(Work(304, 154), kShadow);
    EXPECT_EQ(Work(304, 120), kTrackColour);
    EXPECT_EQ(Work(305, 95), 40) << "the first arrow in its normal look";

    // A target beyond the track: the thumb stops at the end, and the content
    // is moved to match it.
    Log().clear();
    bar->length = 400;
    bar->top = 1000;
    // The target is 1000 * 100 / 400 = 250, but a 25-pixel thumb in a track of 100 can go no
    // further than 75. Mapped back, that is 75 * 400 / 100 = 300.
    bar->Relayout();
    EXPECT_EQ(bar->GetThumbOffset(), 75);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"to thumb 75"}));
    EXPECT_EQ(bar->top, 300);
    EXPECT_TRUE(bar->GetSecondArrow()->IsDisabled());
    delete bar;
}

TEST_F(ScrollbarTest, TheThumbStaysInTheTrackAndTheContentFollowsIt)
{
    LogDirector* a = Enter();
    ModelBar* bar = Vertical(a);
    bar->length = 400;
    bar->Relayout();
    EThumb* thumb = bar->GetThumb();
    // The track starts at y 100 and the thumb is 25 long, so its top stays between 100 and 175 for
    // absolute and relative moves alike.
    thumb->SetPosition(CPoint16(300, 500));
    EXPECT_EQ(thumb->GetPosition(), CPoint16(300, 175));
    thumb->MoveBy(CPoint16(0, -500));
    EXPECT_EQ(thumb->GetPosition(), CPoint16(300, 100));
    thumb->MoveBy(CPoint16(0, 7));
    EXPECT_EQ(thumb->GetPosition(), CPoint16(300, 107));

    // Moves made through the bar scroll the content too, as the values of top show: the end,
    // offset 75, gives 300, and offset 50 gives 200.
    bar->ThumbToEnd();
    EXPECT_EQ(bar->top, 300);
    bar->MoveThumbTo(-40);
    EXPECT_EQ(bar->GetThumbOffset(), 0);
    EXPECT_EQ(bar->top, 0);
    bar->MoveThumbTo(50);
    EXPECT_EQ(bar->top, 200);
    EXPECT_EQ(bar->GetThumbOffset(), 50);
    bar->UpdateThumb();
    EXPECT_EQ(bar->top, 0);
    delete bar;
}

TEST_F(ScrollbarTest, TheArrowsStepBackAndForwardByTheBarsOrientation)
{
    LogDirector* a = Enter();
    ModelBar* vertical = Vertical(a);
    vertical->length = 400;
    vertical->Relayout();
    ModelBar* horizontal = new ModelBar(a, EScrollbar::kHorizontal, CPoint16(100, 300), 100, 10,
                                        CPoint16(90, 300), CPoint16(200, 300));
    horizontal->length = 400;
    // Starts away from both ends, so that neither arrow of this bar is disabled.
    horizontal->top = 100;
    horizontal->Relayout();
    Log().clear();
    // The second arrow is clicked first because the vertical bar is at its start, where the first
    // arrow is disabled. The orientations give the arrows opposite directions: the second goes
    // forward on the vertical bar and back on the horizontal one.
    vertical->ClickSecondArrow();
    vertical->ClickFirstArrow();
    horizontal->ClickFirstArrow();
    horizontal->ClickSecondArrow();
    EXPECT_EQ(Moves(),
              (std::vector<std::string>{"line forward", "line back", "line forward", "line back"}));
    EXPECT_FALSE(horizontal->GetFirstArrow()->IsDown()) << "pressed and up again";

    // An arrow disabled at the start does nothing.
    Log().clear();
    EXPECT_TRUE(vertical->GetFirstArrow()->IsDisabled());
    vertical->ClickFirstArrow();
    vertical->PageBackCommand();
    EXPECT_TRUE(Moves().empty());
    vertical->PageForwardCommand();
    EXPECT_EQ(Moves(), (std::vector<std::string>{"page forward"}));
    // A page is the window of 100 pixels, and 100 * 100 / 400 puts the thumb at 25.
    EXPECT_EQ(vertical->GetThumbOffset(), 25);
    delete vertical;
    delete horizontal;
}

TEST_F(ScrollbarTest, HoldingOnTheTrackPagesUntilTheThumbPassesThePointer)
{
    LogDirector* a = Enter();
    ModelBar* bar = Vertical(a);
    bar->length = 1000; // a 10-pixel thumb, 10 pixels a page
    bar->Relayout();
    Draw();
    Log().clear();
    static int turn;
    turn = 0;
    const uint32_t start = TickCount();
    // The press is followed inside HandleMouseDown while the button is held, so the release has to
    // come from the idle callback. Waiting 60 ticks leaves time to see that the paging stops while
    // the button is still down.
    a->onIdle = [&, this] {
        ++turn;
        if (TickCount() >= start + 60 && IsMouseButtonDown())
            queue.InjectMouseUp(Button::Left, 305, 145);
    };
    queue.InjectMouseDown(Button::Left, 305, 145);
    app.HandleMouseDown(CPoint32{305, 145});
    // The callback refers to locals of this test, so it is taken off before they go out of scope.
    a->onIdle = nullptr;
    // 45 pixels down with 10 a page: the thumb pages from 0 to 40, where it
    // lies under the pointer, and pages no further.
    EXPECT_EQ(Moves().size(), 4u);
    EXPECT_EQ(bar->GetThumbOffset(), 40);
    EXPECT_GE(TickCount(), start + 60) << "the press ends with the release";

    // A page that reaches the end stops at once.
    Log().clear();
    // The thumb then covers y 188 to 197, just short of the press at 199. A full page would lead
    // to 980, but the content stops at 900, so a single page reaches the end.
    bar->top = 880;
    bar->SyncThumb(); // the thumb at 88, the press just past it
    queue.InjectMouseDown(Button::Left, 305, 199);
    app.HandleMouseDown(CPoint32{305, 199});
    // The button comes up only after the call has returned, so it was reaching the end, not the
    // release, that finished the press.
    queue.InjectMouseUp(Button::Left, 305, 199);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"page forward"}));
    EXPECT_TRUE(bar->IsAtEnd());
    delete bar;
}

TEST_F(ScrollbarTest, ADraggedThumbStopsAtTheEndAndTheContentFollowsOnRelease)
{
    LogDirector* a = Enter();
    ModelBar* bar = Vertical(a);
    bar->length = 400;
    bar->Relayout();
    // The content lays the bar out again when it moves, from within the drop.
    bar->relayoutOnScroll = true;
    EThumb* thumb = bar->GetThumb();
    Draw();
    Log().clear();
    static int turn;
    turn = 0;
    // The drag runs inside HandleMouseDown as well. The pointer jumps far below the track on the
    // third idle turn and is let go on the eighth, with turns in between for the thumb to follow.
    a->onIdle = [this] {
        ++turn;
        if (turn == 3)
            queue.InjectMouseMove(305, 400);
        if (turn == 8)
            queue.InjectMouseUp(Button::Left, 305, 400);
    };
    // y 105 lies on the thumb, which covers 100 to 124, so the press starts a drag and not a page.
    queue.InjectMouseDown(Button::Left, 305, 105);
    app.SetLastClickPos(305, 105);
    app.HandleMouseDown(CPoint32{305, 105});
    a->onIdle = nullptr;
    // A layout that put a new thumb in place would take the old one away while its drag is still
    // being finished.
    EXPECT_EQ(bar->GetThumb(), thumb) << "the thumb that ran the drag is kept";
    EXPECT_EQ(bar->GetThumbOffset(), 75);
    EXPECT_EQ(bar->top, 300);
    EXPECT_EQ(Moves().front(), "to thumb 75");
    Draw();
    EXPECT_EQ(Work(303, 190), kFace);
    delete bar;
}

TEST_F(ScrollbarTest, ClampShortLetsTheHighBoundWin)
{
    struct Case
    {
        int32_t low, value, high;
        int16_t result;
    };
    // Crossed bounds of 10 and 8 give 8. In the last case 100000 is limited to 70000, which does
    // not fit 16 bits either, so the result is INT16_MAX.
    for (const Case c : {Case{10, 5, 100, 10}, Case{10, 500, 100, 100}, Case{10, 50, 100, 50},
                         Case{10, 2, 8, 8}, Case{0, 100000, 70000, INT16_MAX}})
        EXPECT_EQ(ClampShort(c.low, c.value, c.high), c.result);
}

} // namespace
