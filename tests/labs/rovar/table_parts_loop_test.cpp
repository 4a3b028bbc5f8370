// Parts on the table as the child meets them on the shipped content, through
// the engine's own loop: the pointer over a part and its turn handles, and a
// table file with a clear pane opened onto the table and lit.

#include "lab_loop_fixture.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <gtest/gtest.h>

namespace {

using labtest::LabLoopTest;

class TablePartsLoopTest : public LabLoopTest
{
protected:
    void PointAt(CPoint16 p)
    {
        queue.InjectMouseMove(p.x, p.y);
        Turns(5);
    }

    // The mirrors' drawer opened and its first part dragged to `to`.
    CObstacle* PlaceAMirror(CPoint16 to)
    {
        int16_t h = 0, v = 0;
        GetAnimLocation(g_PartsBin->GetDrawerAnim(2), &h, &v);
        Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
        Turns(60);
        Drag(Centre(BinItem(0)->GetBounds()), to);
        const auto& parts = g_LabTableScreen->GetObjects();
        return parts.size() == 1 ? parts.front() : nullptr;
    }
};

// A fixed part can neither move nor turn: over its handles the pointer stays
// what it was, neither the turning pointer nor the normal one.
TEST_F(TablePartsLoopTest, TheHandlesOfAFixedPartLeaveThePointerAsItWas)
{
    ASSERT_TRUE(EnterLab());
    CObstacle* mirror = PlaceAMirror(CPoint16(400, 240));
    ASSERT_NE(mirror, nullptr);
    const CPoint16 middle = LabToScreen(mirror->GetPosition());
    const CPoint16 handle1 = mirror->GetHandle(0);
    const CPoint16 handle2 = mirror->GetHandle(1);
    const CPoint16 bare(300, 100);
    ASSERT_EQ(mirror->HitHandle(handle1), 1) << "the handle lies on the picture";
    ASSERT_EQ(mirror->HitHandle(handle2), 1);

    struct
    {
        int32_t mode;
        CPoint16 at;
        int16_t cursor;
        const char* why;
    } steps[] = {
        {kPartFixed, middle, kCursorFixed, "a fixed part"},
        {kPartFixed, handle1, kCursorFixed, "from the part onto its handle"},
        {kPartFixed, handle2, kCursorFixed, "to the other handle"},
        {kPartFixed, bare, kCursorNormal, "off the part"},
        {kPartFixed, handle1, kCursorNormal, "from the bare table onto the handle"},
        {kPartFree, handle1, kCursorTurn, "a free part's handle turns it"},
        {kPartTurnOnly, middle, kCursorFixed, "a part that only turns"},
        {kPartTurnOnly, handle2, kCursorTurn, "its handle turns it"},
        {kPartFixed, handle2, kCursorTurn, "fixed now: the pointer stays"},
        {kPartFree, middle, kCursorOpenHand, "a free part"},
    };
    for (const auto& s : steps) {
        mirror->CycleMode(s.mode);
        PointAt(s.at);
        EXPECT_EQ(g_LabCursorShape, s.cursor) << s.why;
    }

    // With the beams-only view the pointer over the table keeps its shape.
    ASSERT_EQ(g_LabCursorShape, kCursorOpenHand);
    g_LabTableScreen->SetOverlaySwitch(1);
    for (CPoint16 p : {handle1, bare, middle}) {
        PointAt(p);
        EXPECT_EQ(g_LabCursorShape, kCursorOpenHand) << p.x << "," << p.y;
    }
    g_LabTableScreen->SetOverlaySwitch(0);
    PointAt(bare);
    EXPECT_EQ(g_LabCursorShape, kCursorNormal);
}

} // namespace
