// The book's help bubbles: the side, the width by the text's lines, where
// the picture and the text go, and bubbles that never take the pointer.

#include "FrameworkFixture.h"
#include "GlyphFont.h"
#include "TestItems.h"

#include "framework/BubbleLayout.h"
#include "framework/EVisualLayer.h"
#include "framework/FontRegistry.h"
#include "framework/PeMouseOverHelp.h"

#include <string>
#include <vector>

using namespace fwtest;

namespace {

constexpr int16_t kStrings = 50, kFont = 40, kBase = 80, kLayer = 300;

class BookBubbleTest : public FrameworkTest
{
protected:
    LogDirector* Enter()
    {
        const FontItems font = MakeFont({Solid('A', 30, 6, 1), Solid(' ', 4, 0, 0)});
        AddItem(2, "SPR", 2000 + kFont, font.sheet);
        AddItem(2, "IST", 2000 + kFont, font.order);
        // Text 1 fills one line. Text 2 breaks into three, two letters to a line and one left
        // over, which is what calls for the wide bubble.
        AddItem(2, "IST", 2000 + kStrings, StringListItem({"A", "A A A A A"}));
        for (int i = 0; i < 8; ++i) // wide 140 x 40, narrow 100 x 30
            AddItem(2, "SPR", 2000 + kBase + i,
                    kvtest::SolidSprite(i % 2 ? 100 : 140, i % 2 ? 30 : 40, 16));
        Start();
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        RegisterFont(kFont, 0, 1);
        return a;
    }
    // Makes one tracking turn: the pointer is placed, time moves on, and only then is the
    // mouse-over code run.
    void TrackAt(int x, int y)
    {
        queue.InjectMouseMove(x, y);
        clock.Advance(17);
        TrackMouseOver();
    }
    // Rests the pointer on the point until the bubble shows.
    void RestAt(PeMouseOverHelp& help, int x, int y)
    {
        TrackAt(x, y);
        // The limit of 200 turns makes a bubble that never shows end in a failed check, not an
        // endless loop; callers therefore have to check the state afterwards.
        for (int i = 0; i < 200 && help.GetState() != EMouseOverHelpHandler::kShowing; ++i)
            TrackAt(x, y);
    }
};

TEST_F(BookBubbleTest, TheSideKeepsTheBubbleOnTheScreen)
{
    LogDirector* a = Enter();
    RectItem page("page", a, CRect16(0, 0, 640, 480), 1);
    page.SetHelpId(1);
    PeMouseOverHelp help(kStrings, kFont, kBase, kLayer);
    struct Case
    {
        int16_t x, y, side;
        CPoint16 topLeft;
    };
    // Sides by the wide picture (140 x 40); the narrow one (100 x 30) is
    // placed by its own size.
    for (const Case& c :
         {Case{630, 470, 2, CPoint16(530, 440)}, Case{100, 470, 0, CPoint16(100, 440)},
          Case{630, 100, 3, CPoint16(530, 100)}, Case{100, 100, 1, CPoint16(100, 100)}}) {
        // The bubble from the case before is still up, so each call must also replace it.
        help.ShowBubble(CPoint16(c.x, c.y));
        ASSERT_NE(help.GetBackground(), nullptr);
        // Pictures come in pairs by side, the wide one first. Side 2 gives 80 + 4 + 1 = 85 for the
        // narrow picture.
        EXPECT_EQ(help.GetBackground()->GetPictureId(), kBase + 2 * c.side + 1)
            << c.x << "," << c.y;
        // For (630, 470) the bubble goes up and left by its own size: 630 - 100 = 530 and 470 - 30
        // = 440.
        EXPECT_EQ(help.GetBackground()->GetOrigin(), c.topLeft) << c.x << "," << c.y;
        EXPECT_EQ(help.GetText()->GetTextBox().GetPosition(),
                  c.topLeft + kBubbleTextOffset[c.side]);
        EXPECT_EQ(help.GetText()->GetTextRect(), kBubbleNarrowRect);
    }
    help.HideBubble();
    EXPECT_EQ(help.GetBackground(), nullptr);
    EXPECT_EQ(help.GetText(), nullptr);
}

TEST_F(BookBubbleTest, ThreeLinesTakeTheWideBubbleAndTheBubbleNeverTakesThePointer)
{
    LogDirector* a = Enter();
    RectItem page("page", a, CRect16(0, 0, 640, 480), 1);
    page.SetHelpId(2);
    PeMouseOverHelp help(kStrings, kFont, kBase, kLayer);
    RestAt(help, 200, 200);
    ASSERT_EQ(help.GetState(), EMouseOverHelpHandler::kShowing);
    ASSERT_NE(help.GetBackground(), nullptr);
    EXPECT_EQ(help.GetBackground()->GetPictureId(), kBase + 2 * 1 + 0) << "wide, below right";
    EXPECT_EQ(help.GetText()->GetTextRect(), kBubbleWideRect);

    // The wide bubble covers x from 200 to 339 and y from 200 to 239, so this point lies on it,
    // yet the page below must be found.
    EXPECT_EQ(HitTestVisualItems(CPoint16(250, 220)), &page)
        << "the bubble lets the pointer through";
    TrackAt(250, 220);
    EXPECT_NE(help.GetBackground(), nullptr) << "moving over the bubble keeps it";
    // No tracking turn follows the change, so setting the id must itself rebuild the bubble.
    page.SetHelpId(1);
    EXPECT_EQ(help.GetBackground()->GetPictureId(), kBase + 2 * 1 + 1)
        << "a new help id while shown: the bubble is made again, narrow now";
}

} // namespace
