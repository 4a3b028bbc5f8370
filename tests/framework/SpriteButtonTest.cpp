// Sprite buttons: the cell each state shows, hit tests on the strip, press
// tracking with the real mouse and with the lab's ghost cursor, toggles, and
// the highlight made from the current cell.

#include "FrameworkFixture.h"
#include "TestItems.h"

#include "framework/CCoreBtn.h"
#include "framework/CTwoStateBtn.h"
#include "framework/LabTableHook.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"

#include <deque>
#include <string>
#include <vector>

using namespace fwtest;
using Button = platform::NullEventQueue::Button;

namespace {

// A strip of four 6 x 4 cells, each a solid block of its own colour, with a
// different shape in the disabled cell.
const Picture kStrip = {
    "111111", "111111", "111111", "111111", // normal
    "222222", "222222", "222222", "222222", // pressed
    "......", ".3333.", ".3333.", "......", // disabled
    "444444", "444444", "444444", "444444", // selected
};
// Sprite 10 of block 3; the animation reports it without the block, as 3010 % 1000 = 10.
constexpr int16_t kStripId = 3010;
constexpr int16_t kX = 100, kY = 50, kW = 6, kH = 4;

// A button whose selected flag a test can set.
template <class Base> class Probe : public Base
{
public:
    void Select(bool on) { this->selected = on ? 1 : 0; }
};

// The lab's table screen as the buttons see it: a ghost switch and a script
// of (button, x, y) for the real mouse, one entry a poll.
class FakeTable : public LabTableHook
{
public:
    struct Sample
    {
        bool down;
        int16_t x, y;
    };
    bool ghost = false;
    std::deque<Sample> script;
    // Counts the reads of the button, so the ghost test can show that the real mouse was never
    // asked.
    int polls = 0;

    int16_t IsGhostActive() override { return ghost ? 1 : 0; }
    // Each call takes the next sample and keeps it in m_now, so a GetMousePos that follows reports
    // the position of that same poll. An empty script reads as button up and leaves m_now alone,
    // so the release happens at the last scripted position.
    int16_t GetMouseButton() override
    {
        ++polls;
        if (script.empty())
            return 0;
        m_now = script.front();
        script.pop_front();
        return m_now.down ? 1 : 0;
    }
    void GetMousePos(int16_t* x, int16_t* y) override
    {
        *x = m_now.x;
        *y = m_now.y;
    }

private:
    Sample m_now{false, 0, 0};
};

class SpriteButtonTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        // The item goes in before Start, and into block 3, the module entered below.
        AddItem(3, "SPR", kStripId, PictureItem(kStrip));
        Start();
        app.EnterModule(3, 1);
    }
    // The hook points at a table on a test's stack, so it must not outlive the test.
    void TearDown() override { g_LabTable = nullptr; }

    template <class B> void Make(B& button)
    {
        button.Create(kStripId, kX, kY, kW, kH);
        button.Draw();
        Settle();
    }
    // Runs the queued instructions.
    void Settle() { RunTicks(2); }
    // The cell the animation shows, from where it stands behind the clip.
    static int Cell(const CCoreBtn& b) { return (kY - GetAnimV(b.GetAnim())) / kH; }
    // Stands in for the mouse press that Track starts from; the move and the release come through
    // the event queue.
    void Click(int x, int y) { app.SetLastClickPos(int16_t(x), int16_t(y)); }
};

TEST_F(SpriteButtonTest, EachStateShowsItsCell)
{
    struct Case
    {
        bool enabled, selected, pressed;
        int cell;
    };
    // The rows fix the precedence: disabled beats both selected and pressed, and selected beats
    // pressed.
    for (const Case& c :
         {Case{true, false, false, 0}, Case{true, false, true, 1}, Case{false, true, false, 2},
          Case{true, true, true, 3}, Case{false, false, true, 2}}) {
        Probe<CCoreBtn> b;
        Make(b);
        b.Select(c.selected);
        // The press comes before Disable, so the last row checks a button that was already down
        // when it was disabled.
        if (c.pressed)
            b.Press();
        if (c.enabled)
            b.Enable();
        else
            b.Disable();
        Settle();
        // The strip is moved up behind a clip one cell high: cell 2 puts its top at 50 - 2 * 4 =
        // 42, and (50 - 42) / 4 gives 2 again.
        EXPECT_EQ(Cell(b), c.cell) << c.enabled << c.selected << c.pressed;
        EXPECT_EQ(GetAnimSprite(b.GetAnim()), kStripId % 1000);
    }
}

TEST_F(SpriteButtonTest, HiddenButtonsKeepTheirStateUntilDrawn)
{
    CCoreBtn b;
    Make(b);
    b.Hide();
    Settle();
    EXPECT_FALSE(b.IsShown());
    // While hidden the animation holds sprite 2 in place of the strip's sprite 10, which is how
    // the test tells that nothing was drawn.
    EXPECT_EQ(GetAnimSprite(b.GetAnim()), 2);
    b.Press();
    Settle();
    EXPECT_TRUE(b.IsPressed());
    EXPECT_FALSE(b.IsShown()) << "pressing a hidden button draws nothing";
    EXPECT_EQ(GetAnimSprite(b.GetAnim()), 2);
    b.Draw();
    Settle();
    EXPECT_EQ(Cell(b), 1);

    CCoreBtn d;
    Make(d);
    d.Hide();
    d.Disable();
    Settle();
    EXPECT_TRUE(d.IsShown()) << "disabling shows the button";
    EXPECT_EQ(Cell(d), 2);
    // The point is the last pixel of the cell. It is empty in the disabled cell now shown and
    // solid in cell 0, so only a test against cell 0 can hit.
    EXPECT_TRUE(d.HitTest(CPoint16(kX + 5, kY + 3), false))
        << "the hit test samples cell 0, whichever cell is shown";
}

TEST_F(SpriteButtonTest, HitTestsTakeTheFarEdgesAndTheStripsPixels)
{
    CCoreBtn b;
    Make(b);
    EXPECT_TRUE(b.HitTest(CPoint16(kX + 3, kY + 2), false));
    // The cell's last pixel is at (105, 53); this point, (106, 54), is one past it both ways and
    // still hits, while x = 107 misses.
    EXPECT_TRUE(b.HitTest(CPoint16(kX + kW, kY + kH), false))
        << "the far edge line is inside, and pixels near it count";
    EXPECT_FALSE(b.HitTest(CPoint16(kX + kW + 1, kY + 2), true));
    EXPECT_FALSE(b.HitTest(CPoint16(kX - 1, kY + 2), true)) << "left of the rectangle";
    b.Hide();
    EXPECT_FALSE(b.HitTest(CPoint16(kX + 3, kY + 2), true));
}

TEST_F(SpriteButtonTest, TrackingFollowsTheRealMouse)
{
    CCoreBtn b;
    Make(b);
    // The move and the release are queued before Track is called, so its tracking finds them
    // waiting and can finish inside the call.
    Click(kX + 3, kY + 2);
    queue.InjectMouseMove(kX + 3, kY + 2);
    queue.InjectMouseUp(Button::Left, kX + 3, kY + 2);
    EXPECT_EQ(b.Track(), 1);
    EXPECT_TRUE(b.IsPressed());
    EXPECT_EQ(Cell(b), 1) << "left pressed until the owner releases it";
    EXPECT_EQ(b.Track(), 0) << "a pressed button takes no second press";
    b.Release();
    Settle();
    EXPECT_EQ(Cell(b), 0);

    Click(kX + 3, kY + 2);
    // The move ends 60 pixels from the left edge of a 6-pixel button, so the release does not
    // count as a press.
    queue.InjectMouseMove(kX + 60, kY + 2);
    queue.InjectMouseUp(Button::Left, kX + 60, kY + 2);
    EXPECT_EQ(b.Track(), 0) << "released away from it";
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(Cell(b), 0);

    b.Disable();
    Click(kX + 3, kY + 2);
    queue.InjectMouseUp(Button::Left, kX + 3, kY + 2);
    EXPECT_EQ(b.Track(), 0) << "disabled";
}

TEST_F(SpriteButtonTest, TheGhostCursorPressesAtOnceAndNoTableMeansTheRealMouse)
{
    FakeTable table;
    table.ghost = true;
    g_LabTable = &table;
    CCoreBtn b;
    Make(b);
    EXPECT_EQ(b.Track(), 1) << "no click is needed while the ghost drives";
    Settle();
    EXPECT_EQ(Cell(b), 1);

    CTwoStateBtn t;
    Make(t);
    EXPECT_EQ(t.Track(), 1);
    EXPECT_TRUE(t.IsPressed());
    // Under the ghost cursor each Track flips the toggle and returns 1, down the first time and up
    // the second.
    EXPECT_EQ(t.Track(), 1) << "and brings a down toggle up";
    EXPECT_FALSE(t.IsPressed());
    EXPECT_EQ(table.polls, 0);

    g_LabTable = nullptr;
    CCoreBtn real;
    Make(real);
    Click(0, 0);
    EXPECT_EQ(real.Track(), 0) << "with no table screen a click elsewhere does nothing";
}

TEST_F(SpriteButtonTest, AToggleStaysDownUntilReleasedOverIt)
{
    FakeTable table;
    g_LabTable = &table;
    CTwoStateBtn t;
    Make(t);
    Click(kX + 3, kY + 2);
    queue.InjectMouseUp(Button::Left, kX + 3, kY + 2);
    EXPECT_EQ(t.Track(), 1);
    EXPECT_TRUE(t.IsPressed());

    // Down: over it shows up, away shows down, and where the button is let
    // go decides.
    table.script = {{true, kX + 2, kY + 2}, {true, kX + 40, kY + 2}};
    // The script goes from over the button, x = 102, to away from it, x = 140. Then it runs dry,
    // which reads as the button let go at 140.
    EXPECT_EQ(t.Track(), 0) << "let go away from it: it stays down";
    EXPECT_TRUE(t.IsPressed());
    Settle();
    EXPECT_EQ(Cell(t), 1);

    table.script = {{true, kX + 40, kY}, {true, kX + kW, kY + kH}};
    // The reverse path: it starts away and is let go at (106, 54), the corner one past the last
    // pixel, which still counts as over the toggle.
    EXPECT_EQ(t.Track(), 1) << "let go over it (far edges included): it comes up";
    EXPECT_FALSE(t.IsPressed());
    Settle();
    EXPECT_EQ(Cell(t), 0);

    t.Disable();
    EXPECT_EQ(t.Track(), 0);
}

TEST_F(SpriteButtonTest, TheHighlightOutlinesTheCellOfTheState)
{
    // The brush is a single pixel of value 9, so each outlined pixel reads back as '9'.
    const int16_t brush = CreateBlankSprite(1, 1, 1);
    {
        SpritePixels px(brush);
        px.At(0, 0) = 9;
    }
    CCoreBtn b;
    Make(b);
    b.Disable();
    CPoint16 at(0, 0);
    // The picture is 8 x 6, two more than the cell each way, and its position is two up and left
    // of the button. The 4 x 2 block of the disabled cell comes back in columns 1 to 4 of rows 1
    // and 2.
    const int16_t outline = b.CreateImageSprite(brush, &at);
    EXPECT_EQ(at, CPoint16(kX - 2, kY - 2));
    EXPECT_EQ(ReadPicture(outline), (Picture{
                                        "........",
                                        ".9999...",
                                        ".9999...",
                                        "........",
                                        "........",
                                        "........",
                                    }))
        << "the disabled cell's shape";
    b.Enable();
    b.Press();
    EXPECT_EQ(ReadPicture(b.CreateImageSprite(brush, &at))[0], "999999..") << "the pressed cell";
}

} // namespace
