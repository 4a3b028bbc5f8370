/*
 * Exercises single table elements, with no table around them, through showing, hit testing,
 * dragging and turning. The fixture installs a scripted pointer with SetObstaclePointer, and
 * DragMove and DragRotate read it in a loop until its list of positions has run out. A test that
 * drags therefore fills the list first, makes the call, and checks the state left behind. Elements
 * are placed in table coordinates, while pictures, handles and the pointer use screen coordinates.
 */
#include "optics_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/SourceObstacle.h"

#include <gtest/gtest.h>

namespace {

using namespace opticstest;

// Plays a list of pointer positions; the button is down until they run out.
class ScriptedPointer : public IObstaclePointer
{
public:
    CPoint16 GetClickPoint() override { return click; }
    int16_t GetMouseButton() override { return next < moves.size() ? 1 : 0; }
    CPoint16 GetMousePos() override
    {
        // Past the end the last position repeats, so a read after the button came up still gets a
        // point. The list must hold at least one position, because size() - 1 wraps on an empty
        // one.
        const CPoint16 p = moves[std::min(next, moves.size() - 1)];
        ++next;
        return p;
    }
    bool IsGhostActive() override { return ghost; }
    void RaiseCursorLayer(int16_t layer) override { raised = layer; }
    int16_t TrackRimSide(CObstacle*, CPoint16, int16_t* side) override
    {
        *side = rimSide;
        ++rimCalls;
        return rimCalls == 1 ? 1 : 0;
    }

    std::vector<CPoint16> moves;
    size_t next = 0;
    CPoint16 click = CPoint16(0, 0);
    bool ghost = false;
    int16_t raised = 0;
    int16_t rimSide = 0;
    int rimCalls = 0;
};

class LooksTest : public OpticsTest
{
protected:
    // Time moves a little at every reading, so that the engine's animation
    // steps, which wait for their frame time, come to an end.
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    LooksTest()
    {
        LoadWithPictures();
        SetObstaclePointer(&pointer);
    }
    // Runs before the pointer member is destroyed, so the global setting does not outlive the
    // object it names.
    ~LooksTest() override { SetObstaclePointer(nullptr); }

    ScriptedPointer pointer;
};

TEST_F(LooksTest, PicturesFollowTheElement)
{
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    EXPECT_TRUE(mirror.GetBounds().IsEmpty()) << "invisible until placed";
    mirror.ShowPlaced();
    // Table point (200, 200) is screen point (418, 220), the centre of a 72 by 72 picture: 418 -
    // 36 = 382 and 220 - 36 = 184.
    EXPECT_EQ(mirror.GetTopLeft(), CPoint16(382, 184));
    EXPECT_EQ(mirror.GetBounds(), CRect16(382, 184, 454, 256));
    EXPECT_EQ(mirror.GetMainSpriteId(), 500);
    // The picture number counts angle steps: 45 / 22.5 = 2, so 500 becomes 502.
    mirror.SetAngle(45.0f);
    EXPECT_EQ(mirror.GetMainSpriteId(), 502);
    mirror.ShowInBin();
    EXPECT_TRUE(mirror.GetBounds().IsEmpty());
    mirror.ShowPlaced();

    // The pre-test of the tracer: a segment wholly to one side misses.
    EXPECT_EQ(mirror.MayCross(CPoint16(300, 100), CPoint16(379, 300)), 0);
    EXPECT_EQ(mirror.MayCross(CPoint16(300, 100), CPoint16(380, 300)), 1) << "grown by 2";
    EXPECT_EQ(mirror.MayCross(CPoint16(300, 220), CPoint16(600, 220)), 1);

    EXPECT_EQ(mirror.HitTest(CPoint16(418, 220), 0), 1);
    EXPECT_EQ(mirror.HitTest(CPoint16(460, 220), 0), 0);
}

TEST_F(LooksTest, HandleWindows)
{
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 90.0f, 22.5f, 0);
    mirror.ShowPlaced();
    const CPoint16 below = mirror.GetHandle(0);
    EXPECT_EQ(below, CPoint16(418, 250));
    struct
    {
        int32_t mode;
        int16_t dx;
        int16_t hit;
    } cases[] = {{0, 7, 1}, {0, 8, 0}, {1, -8, 0}, {2, 14, 1}, {2, 15, 0}};
    // The reach of a handle changes with the mode: 7 pixels hit and 8 miss after mode 0, 14 hit
    // and 15 miss after mode 2.
    for (const auto& c : cases) {
        mirror.CycleMode(c.mode);
        EXPECT_EQ(mirror.HitHandle(CPoint16(int16_t(below.x + c.dx), below.y)), c.hit)
            << c.mode << " " << c.dx;
    }
}

TEST_F(LooksTest, DraggedPicturesStayOnTheScreen)
{
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    mirror.ShowPlaced();
    pointer.click = CPoint16(418, 220);
    // The click is at the picture's centre, so the last position asks for a right edge of 700 + 36
    // = 736 and a bottom of 636. Both lie outside 640 by 480 and are held back.
    pointer.moves = {CPoint16(500, 220), CPoint16(700, 220), CPoint16(700, 600)};
    mirror.DragMove();
    EXPECT_FALSE(mirror.IsDragging());
    // At the last turn the picture's right and bottom edges lie on the screen's.
    EXPECT_EQ(mirror.GetBounds().right, 640);
    EXPECT_EQ(mirror.GetBounds().bottom, 480);
    // After the release the element point is where the picture shows it.
    EXPECT_EQ(LabToScreen(mirror.GetPosition()) - CPoint16(36, 36), mirror.GetTopLeft());
    int16_t h = 0, v = 0;
    GetAnimLocation(mirror.GetMainAnim(), &h, &v);
    EXPECT_EQ(CPoint16(h, v), mirror.GetTopLeft());
}

TEST_F(LooksTest, TurnLoopSnapsToThePointer)
{
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    mirror.ShowPlaced();
    // Straight up on the table, then to the right, then held still.
    pointer.moves = {CPoint16(418, 120), CPoint16(518, 220), CPoint16(518, 220), CPoint16(518, 220),
                     CPoint16(418, 120)};
    mirror.DragRotate();
    EXPECT_EQ(mirror.GetAngle(), 90.0f);
    EXPECT_EQ(mirror.GetHandle(1), LabToScreen(CPoint16(200, 230))) << "handles follow";
    // Rewinds the script; otherwise the button would already read as up and the second turn would
    // see no movement.
    pointer.next = 0;
    pointer.moves = {CPoint16(518, 220)};
    mirror.DragRotate();
    EXPECT_EQ(mirror.GetAngle(), 0.0f);
}

TEST_F(LooksTest, BeamSourceTurnsTowardTheRimItIsDraggedTo)
{
    RayLog log;
    CSourceObstacle lamp;
    lamp.InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 1, 0, &log);
    lamp.ShowPlaced();
    pointer.click = LabToScreen(CPoint16(0, 200));
    pointer.rimSide = 2;
    // Two equal positions: the second keeps the button down for another turn without moving the
    // pointer.
    pointer.moves = {LabToScreen(CPoint16(120, 0)), LabToScreen(CPoint16(120, 0))};
    lamp.DragMove();
    EXPECT_EQ(pointer.rimCalls, 1) << "asked again only when the pointer moves";
    EXPECT_EQ(lamp.GetAngle(), 90.0f);
    EXPECT_EQ(lamp.GetTemplateRay().direction.y, 1.0);
    EXPECT_FALSE(lamp.IsDragging());
}

TEST_F(LooksTest, NoPointerNoLoop)
{
    // Takes away the pointer the fixture installed. Both calls below must then return without
    // waiting for a button release and leave the element where it was.
    SetObstaclePointer(nullptr);
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    mirror.DragMove();
    mirror.DragRotate();
    EXPECT_EQ(mirror.GetPosition(), CPoint16(200, 200));
}

} // namespace
