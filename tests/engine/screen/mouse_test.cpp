/*
 * Queues mouse events first and then calls the screen functions that consume them, so a whole
 * press and release plays out inside one call. Positions go into the queue in screen coordinates
 * and come back in module coordinates, which differ by the module origin (2, 3).
 */
#include "screen_app.h"

#include "engine/media/CCorAnim.h"
#include "engine/runtime/ScreenApi.h"

namespace {

using namespace screentest;
using Button = platform::NullEventQueue::Button;

TEST_F(MainRoadTest, PressedAnimationMovesUpByItsClipHeightWhileInside)
{
    app.EnterModule(2, 1);              // origin (2, 3)
    CCorAnim* anim = NewAnim(5, 20, 3); // screen (7, 23), 4 x 4
    CRect16 clip(0, 20, 40, 22);        // 2 high
    SetAnimClipRect(anim, &clip);
    app.SetLastClickPos(8, 24);
    // The script leaves the animation and returns before the release, so the pressed position must
    // be taken up again: 20 less the clip height of 2 is 18.
    queue.InjectMouseMove(50, 40); // outside: at rest
    queue.InjectMouseMove(8, 24);  // inside again: pressed
    queue.InjectMouseUp(Button::Left, 8, 24);
    EXPECT_EQ(TrackAnimPress(anim), 1);
    EXPECT_EQ(GetAnimV(anim), 18) << "released inside: left in the pressed position";
    EXPECT_EQ(GetAnimH(anim), 5);
    EXPECT_EQ(cursors.Capture(), platform::kAnyWindow) << "the capture is released";

    CCorAnim* other = NewAnim(30, 20, 3);
    SetAnimClipRect(other, &clip);
    // This animation covers screen (32, 23) to (36, 27), so the press hits it and the release at
    // (60, 40) does not.
    app.SetLastClickPos(33, 24);
    queue.InjectMouseUp(Button::Left, 60, 40);
    EXPECT_EQ(TrackAnimPress(other), 0);
    EXPECT_EQ(GetAnimV(other), 20) << "released outside: back at rest";

    app.SetLastClickPos(0, 0);
    EXPECT_EQ(TrackAnimPress(other), 0) << "a click elsewhere tracks nothing";
    EXPECT_EQ(TrackAnimPress(nullptr), 0);
}

TEST_F(MainRoadTest, ClickLocationAndWaitingClicksInModuleCoordinates)
{
    app.EnterModule(2, 1); // origin (2, 3)
    // Taking off the origin gives 32 - 2 = 30 and 13 - 3 = 10.
    app.HandleMouseDown(CPoint32{32, 13});
    int16_t h = 0, v = 0;
    GetClickLocation(&h, &v);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(v, 10);

    EXPECT_EQ(GetMouseClick(1), 0);
    queue.InjectMouseDown(Button::Left, 5, 5);
    // An argument of 0 looks at the waiting click and 1 takes it out, hence the third call finds
    // none.
    EXPECT_EQ(GetMouseClick(0), 1);
    EXPECT_EQ(GetMouseClick(1), 1) << "looking without removing leaves it";
    EXPECT_EQ(GetMouseClick(1), 0);
}

TEST_F(MainRoadTest, MousePositionInModuleCoordinatesAndTheButton)
{
    app.EnterModule(2, 1);
    queue.InjectMouseMove(20, 30);
    queue.InjectMouseDown(Button::Left, 20, 30);
    int16_t h = 0, v = 0;
    EXPECT_EQ(GetMouse(&h, &v), 1);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(v, 27);
    EXPECT_EQ(GetMouseH(), 18);
    EXPECT_EQ(GetMouseV(), 27);
    EXPECT_EQ(IsMouseButtonDown(), 1);
    queue.InjectMouseUp(Button::Left, 20, 30);
    EXPECT_EQ(GetMouse(&h, &v), 0);
}

} // namespace
