// Framework animations on the real engine: glides, show and hide effects,
// the iris, drags, shared run-time pictures and scripts; and the cursor
// manager's controlled pointer.

#include "FrameworkFixture.h"

#include "engine/media/CCorAnim.h"
#include "framework/ControlledCursor.h"
#include "framework/EAnimation.h"
#include "framework/ECursorManager.h"
#include "framework/SpriteGlue.h"

using namespace fwtest;
using kvtest::SolidSprite;
using kvtest::SpriteItem;

namespace {

// Picture ids are relative to the module: picture 10 is stored as item 2010 of module 2. Hot spots
// and scripts follow the same rule, so item 2020 is script 20.
constexpr int16_t kSolid = 10;   // 20 x 20 of colour 50
constexpr int16_t kFramed = 11;  // 20 x 20, opaque 10 x 10 at (5, 5) of colour 60
constexpr int16_t kCursorA = 12; // 4 x 4, hot spot (2, 3)
constexpr int16_t kCursorB = 13; // 4 x 4, no hot spot item

// Packs each row into six bytes, low byte first: a 16-bit code, then a 32-bit argument. The row
// {2, 5} becomes 02 00 05 00 00 00.
std::vector<uint8_t> ScriptRows(const std::vector<std::pair<uint16_t, uint32_t>>& rows)
{
    std::vector<uint8_t> out;
    for (auto [code, arg] : rows) {
        out.push_back(uint8_t(code));
        out.push_back(uint8_t(code >> 8));
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(arg >> (8 * i)));
    }
    return out;
}

// Logs each offset that passes through MoveBy and still performs the move, so a test can check the
// steps as well as the end point. The accept field sets the answer to a drop.
class LoggingAnim : public EAnimation
{
public:
    using EAnimation::EAnimation;
    void MoveBy(CPoint16 offset) override
    {
        moves.push_back(offset);
        EAnimation::MoveBy(offset);
    }
    int16_t AcceptDrop() override { return accept; }
    std::vector<CPoint16> moves;
    int16_t accept = 1;
};

class AnimationTest : public FrameworkTest
{
protected:
    LogDirector* Enter()
    {
        AddItem(2, "SPR", 2010, SolidSprite(20, 20, 50));
        // Colour 0 is transparent, which leaves a clear margin 5 pixels wide around the opaque
        // square.
        AddItem(2, "SPR", 2011, SpriteItem(20, 20, [](int x, int y) {
                    return uint8_t(x >= 5 && x < 15 && y >= 5 && y < 15 ? 60 : 0);
                }));
        AddItem(2, "SPR", 2012, SolidSprite(4, 4, 70));
        AddItem(2, "SPR", 2013, SolidSprite(4, 4, 71));
        AddItem(2, "CHT", 2012, kvtest::Words({2, 3}));
        // A move, then a wait as the last row, and no end row.
        AddItem(2, "ANI", 2020, ScriptRows({{2, 5}, {3, 10}}));
        Start();
        // Static, so that the lambda can assign it without a capture.
        static LogDirector* a;
        EnterFramework([] { return a = new LogDirector("A"); });
        // Drops the entries made while entering, so that a test sees only what it causes itself.
        Log().clear();
        return a;
    }
    // Composes the screen as the engine does after its turns.
    void Draw()
    {
        RunTicks(2);
        UpdateScreen(0);
    }
};

TEST_F(AnimationTest, AGlideMovesByTruncatedStepsThenTheRest)
{
    LogDirector* a = Enter();
    LoggingAnim item(a, CPoint16(100, 100), 5, kSolid, 0, 1);
    item.GlideBy(CPoint16(10, 3), 0, 4);
    // 10 / 4 is cut to 2 and 3 / 4 to 0, so four steps cover (8, 0) and a fifth move adds the
    // remaining (2, 3).
    EXPECT_EQ(item.moves, (std::vector<CPoint16>{{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 3}}));
    EXPECT_EQ(item.GetOrigin(), CPoint16(110, 103));
    item.moves.clear();
    item.GlideBy(CPoint16(4, 4), 0, 0); // no steps counts as one
    EXPECT_EQ(item.moves, std::vector<CPoint16>{CPoint16(4, 4)});
    Draw();
    // The second glide left the origin at (114, 107). The first point is just inside the picture;
    // the second was covered before that glide and must show the background again.
    EXPECT_EQ(Work(115, 108), 50);
    EXPECT_EQ(Work(112, 106), 20);
}

TEST_F(AnimationTest, DissolvesEndWithThePictureShownOrGone)
{
    LogDirector* a = Enter();
    // The last argument 0 creates the item hidden, so the background colour 20 shows at its place
    // until Show.
    EAnimation item(a, CPoint16(100, 100), 5, kSolid, 0, 0);
    Draw();
    EXPECT_EQ(Work(105, 105), 20);
    item.Show(kEffectDissolve);
    EXPECT_TRUE(item.IsVisible());
    Draw();
    EXPECT_EQ(Work(105, 105), 50);
    // Once the effect is over, the animation must hold picture 10 itself.
    EXPECT_EQ(GetAnimSprite(item.GetSprite()), kSolid);
    item.Hide(kEffectDissolve);
    EXPECT_FALSE(item.IsVisible());
    Draw();
    EXPECT_EQ(Work(105, 105), 20);

    // A picture of no size has nothing to dissolve: it is shown plainly.
    EAnimation empty(a, CPoint16(10, 10), 5, kNoPicture, 0, 0);
    empty.Show(kEffectDissolve);
    EXPECT_TRUE(empty.IsVisible());
    empty.Hide(kEffectDissolve);
    EXPECT_FALSE(empty.IsVisible());
}

TEST_F(AnimationTest, TheIrisClosesToHiddenAndOpensToTheWholePicture)
{
    LogDirector* a = Enter();
    EAnimation item(a, CPoint16(100, 100), 5, kSolid, 0, 1);
    item.Hide(kEffectIris);
    // Unlike the dissolve, which is complete when Hide returns, the iris runs as scheduled work.
    // After 20 ticks its effect rectangle is still open; by 80 it has hidden the item, dropped the
    // rectangle and left the schedule.
    EXPECT_TRUE(item.GetIris().IsScheduled());
    RunTicks(20);
    EXPECT_TRUE(item.HasEffectRect()) << "part way";
    EXPECT_FALSE(item.GetEffectRect().IsEmpty());
    RunTicks(60);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_FALSE(item.HasEffectRect());
    EXPECT_FALSE(item.GetIris().IsScheduled());

    item.Show(kEffectIris);
    EXPECT_TRUE(item.IsVisible());
    RunTicks(80);
    EXPECT_FALSE(item.HasEffectRect());
    Draw();
    // Points near two opposite corners of the 20 x 20 picture, to show that no part is still cut
    // off.
    EXPECT_EQ(Work(101, 101), 50);
    EXPECT_EQ(Work(118, 118), 50);
}

TEST_F(AnimationTest, ADragThatDoesNotFitIsClampedByTheOpaquePixels)
{
    LogDirector* a = Enter();
    LoggingAnim item(a, CPoint16(40, 40), 5, kFramed, 0, 1);
    static int turn;
    // A static keeps its value if the test is repeated in one process, so the count is reset here.
    turn = 0;
    // Drag returns only when the drag is over, so the pointer has to be driven from the idle hook
    // that runs during it: a move on turn 2, the release on turn 8.
    a->onIdle = [this] {
        ++turn;
        if (turn == 2)
            queue.InjectMouseMove(-20, -20);
        if (turn == 8)
            queue.InjectMouseUp(platform::NullEventQueue::Button::Left, -20, -20);
    };
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 45, 45);
    app.SetLastClickPos(45, 45);
    EDragIdler drag(&item, 0);
    EXPECT_EQ(EDragIdler::Current(), &drag);
    // The pointer travels 65 pixels up and left, which would carry the origin from 40 to -25. The
    // bounds stop it at -5, where the opaque part begins at exactly (0, 0).
    EXPECT_EQ(drag.Drag(kNoPoint, CRect16(0, 0, 100, 100)), 1);
    // The opaque part (5, 5) .. (15, 15) stops at the bounds' corner; the
    // transparent margin lies outside them.
    EXPECT_EQ(item.GetOrigin(), CPoint16(-5, -5));
    // The hook captures the fixture, so it is removed before the fixture goes.
    a->onIdle = nullptr;
}

TEST_F(AnimationTest, ARefusedDropGlidesHomeInTenSteps)
{
    LogDirector* a = Enter();
    LoggingAnim item(a, CPoint16(40, 40), 5, kSolid, 0, 1);
    item.accept = 0;
    static int turn;
    turn = 0;
    a->onIdle = [this] {
        ++turn;
        if (turn == 2)
            queue.InjectMouseMove(75, 65);
        if (turn == 6)
            queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 75, 65);
    };
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 45, 45);
    app.SetLastClickPos(45, 45);
    {
        // The braces end the drag object's life before the check that Current() is null again.
        EDragIdler drag(&item, 0);
        EXPECT_EQ(drag.Drag(CPoint16(2, 2), CRect16(0, 0, 640, 480)), 0);
    }
    EXPECT_EQ(EDragIdler::Current(), nullptr);
    // The pointer went 30 right and 20 down, so ten steps of (-3, -2) lead home with no remainder
    // to add an eleventh move. Following the pointer during the drag must not add entries either.
    EXPECT_EQ(item.moves.size(), 10u);
    EXPECT_EQ(item.GetOrigin(), CPoint16(40, 40));
    a->onIdle = nullptr;
}

TEST_F(AnimationTest, AClosingWindowEndsADragAndPutsTheItemBack)
{
    LogDirector* a = Enter();
    LoggingAnim item(a, CPoint16(40, 40), 5, kSolid, 0, 1);
    static int turn;
    turn = 0;
    a->onIdle = [this] {
        ++turn;
        if (turn == 2)
            queue.InjectMouseMove(80, 80);
        if (turn == 5)
            queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
    };
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 45, 45);
    app.SetLastClickPos(45, 45);
    EDragIdler drag(&item, 0);
    // No button release is ever injected, so only the close message can end this drag. It counts
    // as no drop, hence 0 and the old origin.
    EXPECT_EQ(drag.Drag(kNoPoint, CRect16(0, 0, 640, 480)), 0);
    EXPECT_EQ(item.GetOrigin(), CPoint16(40, 40));
    platform::Message m;
    EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                           platform::PM_NOREMOVE))
        << "the close stays queued";
    a->onIdle = nullptr;
    // Takes the close message out of the queue, so that it does not linger into the teardown.
    queue.Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
               platform::PM_REMOVE);
}

TEST_F(AnimationTest, ItemsShareRunTimePicturesWithTheSamePixels)
{
    LogDirector* a = Enter();
    const int16_t first = CreateBlankSprite(8, 8, 1);
    const int16_t second = CreateBlankSprite(8, 8, 1);
    FillSprite(first, 5, false);
    FillSprite(second, 5, false);
    // The first item brings in its picture; the second finds equal pixels and uses that one
    // instead of its own. Both items are on the heap because the order of their deletion is under
    // test.
    auto* one = new EAnimation(a, CPoint16(0, 0), 5, first, 1, 1);
    auto* two = new EAnimation(a, CPoint16(20, 0), 5, second, 1, 1);
    EXPECT_EQ(two->GetPictureId(), first);
    EXPECT_FALSE(IsMemorySprite(second)) << "the duplicate is disposed of at once";
    delete one;
    // The shared picture lives as long as one item still uses it, and goes with the last.
    EXPECT_TRUE(IsMemorySprite(first));
    delete two;
    EXPECT_FALSE(IsMemorySprite(first));
}

TEST_F(AnimationTest, ANewPictureWhileHiddenShowsWithTheNextShow)
{
    LogDirector* a = Enter();
    EAnimation item(a, CPoint16(100, 100), 5, kSolid, 0, 0);
    item.SetPicture(kFramed, 0);
    Draw();
    // SetPicture on a hidden item only remembers the picture: the animation keeps showing none
    // until Show.
    EXPECT_EQ(GetAnimSprite(item.GetSprite()), kNoPicture);
    item.Show(0);
    Draw();
    EXPECT_EQ(GetAnimSprite(item.GetSprite()), kFramed);
    EXPECT_EQ(Work(110, 110), 60);
}

TEST_F(AnimationTest, AScriptEndingInAWaitGetsAnEndAndIsReadWithinItsItem)
{
    LogDirector* a = Enter();
    EAnimation item(a, CPoint16(100, 100), 5, kSolid, 0, 1);
    Draw();
    item.RunScript(20);
    // The origin already counts the script's move when RunScript returns, before any tick has run.
    // The argument 5 shifts x alone, from 100 to 105.
    EXPECT_EQ(item.GetOrigin(), CPoint16(105, 100));
    const auto& script = item.GetSprite()->GetScript();
    ASSERT_GE(script.size(), 2u);
    // The item's data ends with the wait, opcode 3, so the end row, opcode 0, must have been added
    // on loading.
    EXPECT_EQ(script.back().opcode, 0);
    EXPECT_EQ(script[script.size() - 2].opcode, 3);
    item.RunScript(21); // missing: nothing
    item.RunScript(-1);
}

TEST_F(AnimationTest, NotificationsWaitForTheMotionBeforeThem)
{
    LogDirector* a = Enter();
    EAnimation item(a, CPoint16(100, 100), 5, kSolid, 0, 1);
    Draw();
    // The wait is queued ahead of the notification, so the log stays empty at first; 15 ticks are
    // enough for the wait of 10 to pass.
    item.AddInstruction(kAnimWait, 10);
    item.PostNotify(77);
    EXPECT_TRUE(Log().empty());
    RunTicks(15);
    EXPECT_EQ(Log(), std::vector<std::string>{"A notify ? 77"});
}

TEST_F(AnimationTest, TheHitTestLooksAtOpaquePixels)
{
    LogDirector* a = Enter();
    EAnimation item(a, CPoint16(100, 100), 5, kFramed, 0, 1);
    // Inside the picture this is (1, 1), in the clear margin. With 0 as the second argument only
    // an opaque pixel counts; with 1, (3, 3) also hits, as the opaque square starts at (5, 5).
    EXPECT_EQ(item.HitTest(CPoint16(101, 101), 0), 0);
    EXPECT_EQ(item.HitTest(CPoint16(106, 106), 0), 1);
    EXPECT_EQ(item.HitTest(CPoint16(103, 103), 1), 1) << "within 3 pixels";
    EXPECT_EQ(HitTestVisualItems(CPoint16(106, 106)), &item);
    item.Hide(0);
    EXPECT_EQ(item.HitTest(CPoint16(106, 106), 0), 0);
}

// --- the cursor manager --------------------------------------------------------

TEST_F(AnimationTest, TheControlledPointerKeepsItsPointAcrossHotSpots)
{
    Enter();
    EXPECT_EQ(ControlledCursor::GetHotSpot(kCursorB), CPoint16(0, 0));
    EXPECT_EQ(ControlledCursor::GetHotSpot(kCursorA), CPoint16(2, 3));
    ControlledCursor cursor(CPoint16(50, 50), kCursorA);
    // The origin is the point less the hot spot: (50 - 2, 50 - 3).
    EXPECT_EQ(cursor.GetOrigin(), CPoint16(48, 47));
    EXPECT_EQ(cursor.GetPosition(), CPoint16(50, 50));
    // The new picture's hot spot is (0, 0), so the origin has to shift to keep the point at (50,
    // 50).
    cursor.SetPicture(kCursorB, 0);
    EXPECT_EQ(cursor.GetPosition(), CPoint16(50, 50));
    EXPECT_EQ(HitTestVisualItems(CPoint16(50, 50)), nullptr) << "the pointer is never hit";
    // Code that knows it only as an animation places it by its point too.
    cursor.SetPicture(kCursorA, 0);
    EAnimation& animation = cursor;
    animation.SetPosition(CPoint16(60, 70));
    EXPECT_EQ(cursor.GetOrigin(), CPoint16(58, 67));
    EXPECT_EQ(static_cast<EVisualItem&>(cursor).GetPosition(), CPoint16(60, 70));
    animation.MoveBy(CPoint16(5, -5));
    // MoveBy shifts the origin itself: (58 + 5, 67 - 5).
    EXPECT_EQ(cursor.GetOrigin(), CPoint16(63, 62));
}

TEST_F(AnimationTest, AControlledMoveHoldsTheButtonUntilOneCallAfterArriving)
{
    Enter();
    const int shown = cursors.ShowCount();
    queue.InjectMouseMove(50, 50);
    ECursorManager* manager = GetCursorManager();
    manager->SetControlled(1);
    EXPECT_EQ(cursors.ShowCount(), shown - 1) << "the system pointer is hidden";
    EXPECT_EQ(manager->StillDown(), 0) << "no move under way";
    // The way is 10 pixels at 5 a step, so two steps reach the target.
    manager->StartControlledMove(CPoint16(60, 50), CPoint16(5, 0), 2, 1);
    std::vector<int> answers;
    for (int i = 0; i < 8; ++i) {
        // The clock is advanced by hand before each call, so the answers do not depend on the
        // machine's speed.
        clock.Advance(17);
        answers.push_back(manager->StillDown());
    }
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(manager->GetMousePosition(), CPoint16(60, 50));
    DeleteCursorManager();
    // Control lowered the show count by one, so deleting the manager must give back exactly one.
    EXPECT_EQ(cursors.ShowCount(), shown) << "shown again";
}

} // namespace
