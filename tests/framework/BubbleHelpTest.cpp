// Bubble help: the side and width of the bubble, the 101-tick rest, keeping
// and hiding the bubble as the pointer moves, and the cases with no help.

#include "FrameworkFixture.h"
#include "GlyphFont.h"
#include "TestItems.h"

#include "framework/BubbleLayout.h"
#include "framework/CBublHelpManager.h"
#include "framework/CCoreBtn.h"
#include "framework/CTextBox.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace fwtest;

namespace {

TEST(BubblePlacement, FlipsAwayFromTheRightAndBottomEdges)
{
    struct Case
    {
        int16_t x, y;
        int16_t side;
        CPoint16 offset;
    };
    // A bubble 100 x 40, which needs 125 x 65 of room.
    for (const Case& c :
         {Case{600, 100, 3, CPoint16(-100, 0)}, Case{100, 460, 0, CPoint16(0, -40)},
          Case{600, 460, 2, CPoint16(-100, -40)}, Case{100, 100, 1, CPoint16(0, 0)},
          Case{515, 415, 1, CPoint16(0, 0)}, Case{516, 416, 2, CPoint16(-100, -40)}}) {
        const BubblePlacement p = PlaceBubble(CPoint16(c.x, c.y), 100, 40);
        EXPECT_EQ(p.side, c.side) << c.x << "," << c.y;
        EXPECT_EQ(p.offset, c.offset) << c.x << "," << c.y;
    }
}

constexpr int16_t kTable = 360, kStrings = 800, kBase = 900, kFont = 40, kStrip = 10;
constexpr int16_t kX = 100, kY = 100;

class BubbleHelpTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        // 'A' is 30 wide: two fit in the narrow bubble's 71 pixels.
        const FontItems font = MakeFont({Solid('A', 30, 6, 1), Solid(' ', 4, 0, 0)});
        AddItem(3, "SPR", 3000 + kFont, font.sheet);
        AddItem(3, "IST", 3000 + kFont, font.order);
        AddItem(3, "IST", 3000 + kStrings, StringListItem({"A", "A A A A A", "A A"}));
        // picture 10 at rest: text 1; pressed: text 2; disabled: text 3.
        AddItem(3, "IN#", 3000 + kTable,
                kvtest::Words({9, kStrip, 0, 1, kStrip, 1, 2, kStrip, 2, 3}));
        for (int i = 0; i < 8; ++i) // wide 140 x 40, narrow 100 x 40
            AddItem(3, "SPR", 3000 + kBase + i, kvtest::SolidSprite(i % 2 ? 100 : 140, 40, 16));
        // A 20 x 10 button strip of three cells; the right half of each cell
        // is clear.
        AddItem(3, "SPR", 3000 + kStrip,
                kvtest::SpriteItem(20, 30, [](int x, int) { return uint8_t(x < 10 ? 5 : 0); }));
        Start();
        app.EnterModule(3, 1);
        button.Create(kStrip, kX, kY, 20, 10);
        button.Draw();
        RunTicks(2);
    }

    std::unique_ptr<CBublHelpManager> Manager(int16_t table = kTable)
    {
        auto m = std::make_unique<CBublHelpManager>(table, kStrings, kBase, kFont, 0, 52);
        m->AddSprite(button.GetAnim());
        m->Enable();
        return m;
    }
    void MoveTo(int x, int y) { queue.InjectMouseMove(x, y); }
    // Turns of the idle entry, one a tick.
    void Rest(CBublHelpManager& m, uint32_t ticks)
    {
        for (uint32_t i = 0; i < ticks; ++i) {
            const uint32_t t = TickCount();
            while (TickCount() == t)
                clock.Advance(1);
            m.Idle();
        }
    }

    CCoreBtn button;
};

TEST_F(BubbleHelpTest, ShowsAfterARestOf101TicksOnTheButton)
{
    auto m = Manager();
    MoveTo(kX + 3, kY + 3);
    m->Idle(); // the move starts the rest
    Rest(*m, 100);
    EXPECT_FALSE(m->IsShowing()) << "100 ticks";
    Rest(*m, 1);
    ASSERT_TRUE(m->IsShowing()) << "101 ticks";
    EXPECT_EQ(m->GetBubblePicture(), kBase + 2 * 1 + 1) << "below right, narrow";
    RunTicks(1);
    int16_t h = 0, v = 0;
    GetAnimLocation(m->GetBubbleAnim(), &h, &v);
    EXPECT_EQ(CPoint16(h, v), CPoint16(kX + 3, kY + 3));
    EXPECT_EQ(m->GetTextBox()->GetPosition(), CPoint16(kX + 3 + 26, kY + 3 + 8));
    EXPECT_EQ(m->GetTextBox()->GetBounds(), kBubbleNarrowRect);
}

TEST_F(BubbleHelpTest, KeepsTheBubbleOverThePictureAndHidesItOffIt)
{
    auto m = Manager();
    MoveTo(kX + 3, kY + 3);
    m->Idle();
    Rest(*m, 101);
    ASSERT_TRUE(m->IsShowing());
    MoveTo(kX + 8, kY + 5);
    Rest(*m, 1);
    EXPECT_TRUE(m->IsShowing()) << "moved inside the button";
    MoveTo(kX + 11, kY + 5);
    Rest(*m, 1);
    EXPECT_TRUE(m->IsShowing()) << "a clear pixel within the tolerance";
    MoveTo(kX + 16, kY + 5);
    Rest(*m, 1);
    EXPECT_FALSE(m->IsShowing()) << "a clear pixel beyond the tolerance";
    EXPECT_EQ(m->GetBubblePicture(), 2);
    MoveTo(kX + 4, kY + 4);
    m->Idle();
    Rest(*m, 100);
    EXPECT_FALSE(m->IsShowing()) << "the next move starts a new rest";
    Rest(*m, 1);
    EXPECT_TRUE(m->IsShowing());
    m->Disable();
    EXPECT_FALSE(m->IsShowing());
    Rest(*m, 200);
    EXPECT_FALSE(m->IsShowing()) << "not tracking";
}

TEST_F(BubbleHelpTest, ThreeLinesTakeTheWideBubbleAndEachStateItsText)
{
    auto m = Manager();
    button.Press(); // cell 1: text 2, three lines
    RunTicks(2);
    MoveTo(kX + 3, kY + 3);
    m->Idle();
    Rest(*m, 101);
    ASSERT_TRUE(m->IsShowing());
    EXPECT_EQ(m->GetBubblePicture(), kBase + 2 * 1 + 0) << "wide";
    EXPECT_EQ(m->GetTextBox()->GetBounds(), kBubbleWideRect);

    EXPECT_EQ(CBublHelpManager::GetSpriteState(kStrip, CRect16(kX, kY, kX + 20, kY + 10),
                                               CPoint16(kX, kY - 20)),
              2);
    EXPECT_EQ(CBublHelpManager::GetSpriteState(kStrip, CRect16(kX, kY, kX + 20, kY + 10),
                                               CPoint16(kX, kY - 30)),
              -1)
        << "a fourth cell has no help";
}

TEST_F(BubbleHelpTest, NearTheCornerTheBubbleGoesUpAndLeft)
{
    auto m = Manager();
    EXPECT_TRUE(m->Show(kStrip, 2, CPoint16(630, 470)));
    EXPECT_EQ(m->GetBubblePicture(), kBase + 2 * 2 + 1);
    EXPECT_EQ(m->GetTextBox()->GetPosition(), CPoint16(630 - 100 + 10, 470 - 40 + 8));
    EXPECT_FALSE(m->Show(kStrip, 3, CPoint16(100, 100))) << "a pair without a row";
}

TEST_F(BubbleHelpTest, NoHelpTableMeansNoHelp)
{
    auto m = Manager(361);
    MoveTo(kX + 3, kY + 3);
    m->Idle();
    Rest(*m, 150);
    EXPECT_FALSE(m->IsShowing());
    EXPECT_FALSE(m->Show(kStrip, 0, CPoint16(kX, kY)));
}

TEST_F(BubbleHelpTest, ADeletedButtonLeavesTheList)
{
    auto m = Manager();
    auto doomed = std::make_unique<CCoreBtn>();
    doomed->Create(kStrip, 300, 300, 20, 10);
    doomed->Draw();
    m->AddSprite(doomed->GetAnim());
    RunTicks(2);
    MoveTo(303, 303);
    m->Idle();
    Rest(*m, 101);
    ASSERT_TRUE(m->IsShowing());
    doomed.reset();
    EXPECT_FALSE(m->IsShowing()) << "its bubble goes with it";
    // A new animation may take the freed one's place; it is not registered.
    CCoreBtn other;
    other.Create(kStrip, 300, 300, 20, 10);
    other.Draw();
    RunTicks(2);
    MoveTo(304, 304);
    m->Idle();
    Rest(*m, 150);
    EXPECT_FALSE(m->IsShowing());
}

// A manager still held when the program ends (the lab's, when the program
// ends inside the lab) goes with the statics, after any made later than its
// holder; with every other manager gone by then it must take itself off the
// list cleanly (the sanitizer build sees a stale list).
TEST_F(BubbleHelpTest, AManagerHeldUntilTheProgramEndsGoesCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::unique_ptr<CBublHelpManager> held;
            auto other = Manager();
            held = Manager();
            other.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
