// The page text's scroll bar and the scroll keys on the real engine.

#include "BookFixture.h"

#include "book/FBNotesFrame.h"
#include "book/FBTextScrollbar.h"
#include "framework/EGraphicText.h"

namespace {

using booktest::BookScreenTest;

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
    }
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

} // namespace
