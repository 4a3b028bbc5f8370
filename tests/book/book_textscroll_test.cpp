// The page text's scroll bar and the scroll keys on the real engine.

#include "BookFixture.h"

#include "book/FBNotesFrame.h"
#include "book/FBTextScrollbar.h"
#include "framework/EGraphicText.h"
#include "framework/EIdler.h"

#include <deque>
#include <functional>
#include <vector>

namespace {

using booktest::BookScreenTest;
using Button = platform::NullEventQueue::Button;

std::string Lines(int n, bool link)
{
    std::string text = "??Long>";
    for (int i = 0; i < n; ++i)
        text += (i == 0 ? "A" : "\nA") + std::string(i == 1 && link ? " <#5301,4>" : "");
    return text;
}

class TextScrollTest : public BookScreenTest
{
protected:
    TextScrollTest()
    {
        texts[7] = Lines(18, false);
        texts[8] = Lines(19, false);
        texts[9] = Lines(40, true);
        for (const auto& [page, lines] : kLongPages)
            texts[page] = Lines(lines, false);
    }
    // Pages longer than the window, from one line more to nearly the most
    // the text item holds.
    static constexpr std::pair<int16_t, int> kLongPages[] = {{10, 19}, {11, 30}, {12, 35},
                                                             {13, 41}, {14, 60}, {15, 100}};
    FBTextScrollbar* Bar() { return Screen()->GetNotesFrame()->GetScrollbar(); }
    void Show(int16_t page)
    {
        g_BookPage = page;
        ASSERT_TRUE(Screen()->GoToPage(page));
    }
};

TEST_F(TextScrollTest, TheBarWakesForMoreThanEighteenLines)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    ASSERT_NE(Bar(), nullptr);
    Show(7);
    EXPECT_EQ(Screen()->GetNotesFrame()->GetTextItem()->GetLineCount(), 18);
    EXPECT_FALSE(Bar()->GetTrack()->IsEnabled());
    Show(8);
    EXPECT_TRUE(Bar()->GetTrack()->IsEnabled());

    // After a long page read to its end, the page that fits gets a bar of
    // its own, which no key moves.
    Show(9);
    Screen()->KeyDown(35, 0); // End
    ASSERT_GT(Bar()->GetTopLine(), 0);
    Show(7);
    EXPECT_EQ(Bar()->GetThumbLength(), Bar()->GetTrackLength());
    EXPECT_EQ(Bar()->GetThumbOffset(), 0);
    for (int16_t key : {35, 40, 34}) { // End, Down, Page Down
        Screen()->KeyDown(key, 0);
        EXPECT_EQ(Bar()->GetTopLine(), 0) << key;
        EXPECT_EQ(Screen()->GetNotesFrame()->GetTextItem()->GetTextBox().GetPosition().y, 85)
            << key;
        EXPECT_TRUE(Bar()->GetSecondArrow()->IsDisabled()) << key;
    }
}

TEST_F(TextScrollTest, KeysPageAndMoveTheTextWithItsLinks)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Show(9);
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    ASSERT_EQ(notes->GetLinkCount(), 1);
    const int16_t linkY = notes->GetLink(0).textPoint.y;
    EXPECT_EQ(linkY, 85 + 14);

    Screen()->KeyDown(34, 0); // Page Down
    EXPECT_EQ(Bar()->GetTopLine(), 18);
    EXPECT_EQ(notes->GetTextItem()->GetTextBox().GetPosition().y, 85 - 18 * 14);
    EXPECT_EQ(notes->GetLink(0).active, 0) << "its line is above the window";
    Screen()->KeyDown(34, 0);
    EXPECT_EQ(Bar()->GetTopLine(), 22) << "40 lines: the last window";
    Screen()->KeyDown(34, 0);
    EXPECT_EQ(Bar()->GetTopLine(), 22);
    Screen()->KeyDown(38, 0); // Up
    EXPECT_EQ(Bar()->GetTopLine(), 21);
    Screen()->KeyDown(33, 0); // Page Up
    EXPECT_EQ(Bar()->GetTopLine(), 3);
    Screen()->KeyDown(36, 0); // Home
    EXPECT_EQ(Bar()->GetTopLine(), 0);
    EXPECT_EQ(notes->GetLink(0).textPoint.y, linkY);
    EXPECT_EQ(notes->GetLink(0).active, 1);

    // A new page starts at its top.
    Screen()->KeyDown(34, 0);
    Show(9);
    EXPECT_EQ(Bar()->GetTopLine(), 0);
    EXPECT_EQ(notes->GetTextItem()->GetTextBox().GetPosition().y, 85);
}

// A hand on the mouse during a drag: each turn of the drag loop runs the
// next step, as a hand moving the mouse would deliver it.
class Hand final : public EIdler
{
public:
    explicit Hand(EDirector* owner) : EIdler(owner) {}
    int16_t Idle() override
    {
        if (steps.empty())
            return 1;
        auto step = std::move(steps.front());
        steps.pop_front();
        if (step)
            step();
        return steps.empty() ? 1 : 0;
    }
    std::deque<std::function<void()>> steps;
};

// End, the thumb dragged to the bottom of its track and the Down arrow all
// bring the page's last line to the bottom of the window, and no further.
TEST_F(TextScrollTest, EveryWayDownEndsWithTheLastLineAtTheWindowsBottom)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    FBNotesFrame* notes = Screen()->GetNotesFrame();
    for (const auto& [page, lines] : kLongPages) {
        SCOPED_TRACE(lines);
        Show(page);
        ASSERT_EQ(notes->GetTextItem()->GetLineCount(), lines);
        const int16_t last = int16_t(lines - 18);
        auto textTop = [notes] { return notes->GetTextItem()->GetTextBox().GetPosition().y; };
        auto expectAtTheEnd = [&](const char* how) {
            EXPECT_EQ(Bar()->GetTopLine(), last) << how;
            // The last line's foot is the window's: 18 lines below its top.
            EXPECT_EQ(textTop() + 14 * lines, 85 + 14 * 18) << how;
            EXPECT_TRUE(Bar()->IsAtEnd()) << how;
            EXPECT_TRUE(Bar()->GetSecondArrow()->IsDisabled()) << how;
        };

        Screen()->KeyDown(35, 0); // End
        expectAtTheEnd("End");
        Screen()->KeyDown(38, 0); // Up
        EXPECT_EQ(Bar()->GetTopLine(), last - 1);
        EXPECT_FALSE(Bar()->GetSecondArrow()->IsDisabled());
        Screen()->KeyDown(36, 0); // Home
        EXPECT_EQ(Bar()->GetTopLine(), 0);
        EXPECT_EQ(textTop(), 85);

        // Down a line at a time: the arrow stays usable until the last line
        // is in the window.
        for (int step = 0; step < last; ++step) {
            ASSERT_FALSE(Bar()->GetSecondArrow()->IsDisabled()) << "at line " << step;
            Screen()->KeyDown(40, 0); // Down
            ASSERT_EQ(Bar()->GetTopLine(), step + 1);
        }
        expectAtTheEnd("Down");
        Screen()->KeyDown(40, 0);
        expectAtTheEnd("Down once more");
        Screen()->KeyDown(36, 0);

        // The thumb pressed, carried past the foot of its track, let go.
        Hand hand(Screen());
        const int16_t x = 259;
        const int16_t y = int16_t(100 + Bar()->GetThumbOffset() + Bar()->GetThumbLength() / 2);
        hand.steps.push_back([this, x] { queue.InjectMouseMove(x, 420); });
        hand.steps.resize(20);
        hand.steps.push_back([this, x] { queue.InjectMouseUp(Button::Left, x, 420); });
        hand.Start(0, TickCount());
        queue.InjectMouseDown(Button::Left, x, y);
        app.SetLastClickPos(x, y);
        app.HandleMouseDown(CPoint32{x, y});
        EXPECT_TRUE(hand.steps.empty()) << "the drag took all the hand's moves";
        EXPECT_EQ(Bar()->GetThumbOffset() + Bar()->GetThumbLength(), Bar()->GetTrackLength());
        expectAtTheEnd("the thumb");
        queue.ReleaseAll();
    }
}

// The text window holds 18 whole lines: a scrolled page shows no part of
// the line below them above the rule.
TEST_F(TextScrollTest, TheWindowShowsWholeLinesOnly)
{
    EnterFromLab();
    ASSERT_NE(Screen(), nullptr);
    Show(9); // 40 lines
    constexpr int kFoot = 85 + 18 * 14;
    // The rows from the window's top to the rule that show some of a line:
    // the text's letters stand at its left edge, the page's paper to their right.
    auto inkRows = [this] {
        std::vector<int> rows;
        for (int y = 85; y < 352; ++y)
            for (int x = 60; x < 80; ++x)
                if (Work(x, y) != Work(200, y)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    for (int16_t key : {0, 40, 40, 34, 35}) { // as loaded, Down, Down, Page Down, End
        SCOPED_TRACE(key);
        if (key)
            Screen()->KeyDown(key, 0);
        RunTicks(5);
        const std::vector<int> rows = inkRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_LT(rows.back(), kFoot) << "a line below the window shows";
        EXPECT_GE(rows.back(), kFoot - 14) << "the window's last line is missing";
    }
}

} // namespace
