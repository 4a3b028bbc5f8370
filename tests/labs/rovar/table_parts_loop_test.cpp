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
#include "labs/rovar/optics/ShapeFormat.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/table/LayoutRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

CLayoutRecord Record(int16_t type, ClassCode kind, int16_t angle, CPoint16 at, uint16_t colour = 0,
                     uint16_t hits = 0)
{
    CLayoutRecord r;
    r.type = type;
    r.classKind = static_cast<int16_t>(kind);
    r.angle = angle;
    r.x = at.x;
    r.y = at.y;
    r.colour = colour;
    r.requiredHits = hits;
    return r;
}

// A child's table file with a clear pane standing across a white beam, a
// white target behind it: opened through the open dialog's file button, the
// pane lies on the table with its picture and name, and the light goes
// through it to the target.
TEST_F(TablePartsLoopTest, AClearPaneFromATableFileShowsAndLetsTheLightThrough)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    CLayout layout;
    layout.first = {Record(optics::kBeamSourceType, ClassCode::LightSource, 0, {0, 200}, 7)};
    layout.second = {
        Record(optics::kClearPaneType, ClassCode::Plane, 9000, {150, 200}),
        Record(optics::kTargetType, ClassCode::Target, 0, {300, 200}, 7, 1),
    };
    const std::string path = dir.str() + "/pane.ltb";
    {
        const std::vector<uint8_t> image = WriteSavedTable(layout);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    Turns(10);
    const CPoint16 paneAt = LabToScreen(CPoint16(150, 200));
    const uint8_t bareTable = app.GetWorkPage()->GetPixel(paneAt.x, paneAt.y);

    headless.fileDialog.Choose(path, 1);
    Click(ButtonCentre(table.GetButton(TableButton::Open)));
    ASSERT_NE(table.GetOpenDialog(), nullptr);
    Click(AnimCentre(table.GetOpenDialog()->GetFileAnim()));
    Turns(10);
    EXPECT_TRUE(headless.messageBox.Log().empty());
    ASSERT_EQ(table.GetSources().size(), 1u);
    ASSERT_EQ(table.GetObjects().size(), 2u) << "the pane is not left out";
    CObstacle* pane = table.GetObjects()[0];
    ASSERT_EQ(pane->GetType(), optics::kClearPaneType);
    EXPECT_TRUE(pane->HasShape()) << pane->GetShapeError();
    EXPECT_EQ(pane->GetClassCode(), static_cast<int32_t>(ClassCode::Plane));
    EXPECT_EQ(pane->GetAngle(), 90.0f);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_NE(pane->GetSide(slot), nullptr) << slot;
    EXPECT_NE(app.GetWorkPage()->GetPixel(paneAt.x, paneAt.y), bareTable) << "the pane shows";

    // Its name shows in the bin's label while the pointer is over it.
    queue.InjectMouseMove(paneAt.x, paneAt.y);
    Turns(5);
    EXPECT_EQ(g_LabCursorShape, kCursorOpenHand);
    const std::string label = g_PartsBin->GetLabelText();
    EXPECT_EQ(label.rfind("Clear pane", 0), 0u) << label;

    // Light on: the beam meets the pane, goes on straight and white, and
    // lights the target.
    Click(ButtonCentre(table.GetButton(TableButton::Beam)));
    ASSERT_TRUE(table.IsBeamSwitchDown());
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    const auto& segments = table.GetSegments();
    const auto atPane = std::find_if(segments.begin(), segments.end(),
                                     [&](const auto& s) { return s->GetElement() == pane; });
    ASSERT_NE(atPane, segments.end()) << "the beam meets the pane";
    const CRay& on = (*atPane)->GetRayContinuing();
    EXPECT_EQ(on.tag & 0xFF, 7) << "white light goes on";
    EXPECT_GT(on.direction.x, 0.99);
    auto* target = static_cast<CTargetObstacle*>(table.GetObjects()[1]);
    EXPECT_GT(target->GetMatchingHits(), 0);
    EXPECT_TRUE(target->IsLit());
}

} // namespace
