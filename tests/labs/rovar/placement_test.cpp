#include "screen_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <gtest/gtest.h>

namespace {

using namespace opticstest;
using namespace screentest;

using PlacementTest = TableScreenTest;

TEST_F(PlacementTest, GridSnapsToCellCentresAndClampsOff)
{
    table.mGridPlacement = 1;
    struct
    {
        CPoint16 in, out;
    } grid[] = {
        {{257, 52}, {247, 52}},   // 10 right of a centre: back to it
        {{258, 52}, {267, 52}},   // 11 right: the next centre
        {{237, 42}, {247, 52}},   // 10 left and above
        {{236, 52}, {247, 52}},   // left of the first cell
        {{700, 700}, {587, 392}}, // beyond the last cell: cell 17
        {{300, 100}, {307, 92}},
    };
    for (const auto& c : grid)
        EXPECT_EQ(table.SnapOrClamp(kEmptyRect, c.in), c.out) << c.in.x << "," << c.in.y;

    table.mGridPlacement = 0;
    // Sticking out on the left and the bottom: pushed just inside.
    EXPECT_EQ(table.SnapOrClamp(CRect16(200, 390, 272, 462), CPoint16(236, 426)),
              CPoint16(255, 384));
    EXPECT_EQ(table.SnapOrClamp(CRect16(600, 10, 672, 82), CPoint16(636, 46)), CPoint16(581, 60));
    EXPECT_EQ(table.SnapOrClamp(CRect16(300, 100, 372, 172), CPoint16(336, 136)),
              CPoint16(336, 136));
}

TEST_F(PlacementTest, DroppedOnAPartItLandsBesideItFromWhereItCame)
{
    CPlaneObstacle* first = Placed(CPoint16(400, 200));
    struct
    {
        CPoint16 drop, expected;
    } cases[] = {
        // Half the sum of the two sizes plus one pixel away: 36 + 1 + 36.
        {{420, 200}, {473, 200}}, // from the right
        {{380, 200}, {327, 200}}, // from the left
        {{400, 180}, {400, 127}}, // from above
        {{400, 230}, {400, 273}}, // from below
        {{420, 215}, {473, 273}}, // from below right: the diagonal
    };
    for (const auto& c : cases) {
        CPlaneObstacle* m = Mirror(c.drop);
        table.PlaceObject(m);
        ASSERT_EQ(table.GetObjects().back(), m);
        EXPECT_EQ(LabToScreen(m->GetPosition()), c.expected) << c.drop.x << "," << c.drop.y;
        table.RemoveObject(m);
    }
    EXPECT_EQ(LabToScreen(first->GetPosition()), CPoint16(400, 200));
}

TEST_F(PlacementTest, WithTheGridTheStepIsOneCell)
{
    table.mGridPlacement = 1;
    Placed(CPoint16(407, 212));
    // One cell to the right: pushed on cell by cell until the pictures no
    // longer meet, counted from the part it hit.
    CPlaneObstacle* m = Mirror(CPoint16(430, 212));
    table.PlaceObject(m);
    ASSERT_EQ(table.GetObjects().back(), m);
    EXPECT_EQ(LabToScreen(m->GetPosition()), CPoint16(487, 212));
    // Dropped on the very cell, it goes up and to the left.
    CPlaneObstacle* same = Mirror(CPoint16(410, 215));
    table.PlaceObject(same);
    ASSERT_EQ(table.GetObjects().back(), same);
    EXPECT_EQ(LabToScreen(same->GetPosition()), CPoint16(327, 132));
}

TEST_F(PlacementTest, NoFreePlaceSendsThePartBack)
{
    for (int16_t y = 60; y < 420; y += 60)
        for (int16_t x = 255; x < 617; x += 60)
            Placed(CPoint16(x, y));
    const size_t before = table.GetObjects().size();
    table.PlaceObject(Mirror(CPoint16(400, 200)));
    EXPECT_EQ(table.GetObjects().size(), before);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal)) << "the status is not left behind";
}

TEST_F(PlacementTest, AStaleFailedSearchDoesNotSendTheNextPartBack)
{
    Placed(CPoint16(400, 200));
    // A turn whose search found nothing left this behind.
    g_TraceStatus = int32_t(TraceStatus::PlacementFailed);
    CPlaneObstacle* m = Mirror(CPoint16(420, 200));
    table.PlaceObject(m);
    EXPECT_EQ(table.GetObjects().back(), m);
}

TEST_F(PlacementTest, CountLimitsRefuseTheNextPart)
{
    // 75 parts, light sources included.
    for (int i = 0; i < 74; ++i)
        table.AddObject(std::unique_ptr<CObstacle>(Mirror(CPoint16(300, 200))));
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 100), 0.0f, 90.0f, 7, 0, &table);
    table.AddObject(std::unique_ptr<CObstacle>(source));
    table.PlaceObject(Mirror(CPoint16(500, 300)));
    EXPECT_EQ(table.GetObjects().size(), 74u);
    table.Reset();

    for (int i = 0; i < kMaxTableTargets; ++i) {
        auto* t = new CTargetObstacle;
        t->InitTarget(12, CPoint16(int16_t(10 + 12 * i), 10), 0.0f, 22.5f, 1, 0, 1);
        table.AddObject(std::unique_ptr<CObstacle>(t));
    }
    auto* extra = new CTargetObstacle;
    extra->InitTarget(12, CPoint16(200, 300), 0.0f, 22.5f, 1, 0, 1);
    extra->ShowPlaced();
    table.PlaceObject(extra);
    EXPECT_EQ(table.GetTargetCount(), kMaxTableTargets);
    table.PlaceObject(Mirror(CPoint16(500, 100)));
    EXPECT_EQ(table.GetObjects().size(), size_t(kMaxTableTargets) + 1) << "other parts still go";
}

TEST_F(PlacementTest, ARimSourceSitsOnTheRimItWasDroppedOn)
{
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(100, 100), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    int16_t side = -1;
    EXPECT_EQ(table.TrackRimSide(source, CPoint16(615, 423), &side), 1);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(table.GetRimSide(), 2);
    EXPECT_EQ(table.TrackRimSide(source, CPoint16(400, 423), &side), 0) << "unchanged";
    source->SetDirection(side);
    source->MoveTo(ScreenToTable(CPoint16(615, 423)));
    table.DropFromBin(std::unique_ptr<CObstacle>(source));
    ASSERT_EQ(table.GetSources().size(), 1u);
    const CPoint16 s = LabToScreen(source->GetPosition());
    EXPECT_EQ(s.y, 419);
    EXPECT_GE(source->GetBounds().left, kLabTableFrame.left);
    EXPECT_LE(source->GetBounds().right, kLabTableFrame.right);
    EXPECT_EQ(table.GetRimSide(), 0) << "every drop ends the rim tracking";

    // Away from every rim the next source goes back.
    auto* lost = new CSourceObstacle;
    lost->InitSource(13, CPoint16(100, 100), 0.0f, 90.0f, 7, 0, &table);
    lost->ShowPlaced();
    EXPECT_EQ(table.TrackRimSide(lost, CPoint16(400, 200), &side), 0);
    EXPECT_EQ(side, 0) << "the print area reads as no rim";
    table.PlaceObject(lost);
    EXPECT_EQ(table.GetSources().size(), 1u);

    // A point source is not a rim source.
    CPtSourceObstacle point;
    point.InitSource(21, CPoint16(100, 100), 0.0f, 22.5f, 7, 0, &table);
    EXPECT_EQ(table.TrackRimSide(&point, CPoint16(400, 423), &side), 0);
    EXPECT_EQ(side, 0);
}

TEST_F(PlacementTest, PushAsideStartsFromWhereThePartCame)
{
    struct
    {
        CPoint16 part, hit;
        int direction;
    } cases[] = {
        {{20, 0}, {0, 0}, 0},   {{20, 10}, {0, 0}, 1},  {{0, 20}, {0, 0}, 2},
        {{-20, 10}, {0, 0}, 3}, {{-20, 0}, {0, 0}, 4},  {{-20, -10}, {0, 0}, 5},
        {{0, -20}, {0, 0}, 6},  {{20, -10}, {0, 0}, 7}, {{0, 0}, {0, 0}, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.StartDirection(4, c.part, c.hit), c.direction)
            << c.part.x << "," << c.part.y;
    table.SetRimSide(2);
    EXPECT_EQ(table.StartDirection(1, CPoint16(10, 0), CPoint16(0, 0)), 0);
    EXPECT_EQ(table.StartDirection(1, CPoint16(-10, 0), CPoint16(0, 0)), 4);
    EXPECT_TRUE(table.IsRimDirection(4));
    EXPECT_FALSE(table.IsRimDirection(2));
    table.SetRimSide(1);
    EXPECT_EQ(table.StartDirection(1, CPoint16(0, 10), CPoint16(0, 0)), 2);
    EXPECT_TRUE(table.IsRimDirection(6));
    table.SetRimSide(0);
}

TEST_F(PlacementTest, OverlapReadsEachPictureOnlyWhereItHasPixels)
{
    CPlaneObstacle* other = Placed(CPoint16(500, 300));
    CPlaneObstacle* m = Mirror(CPoint16(300, 200));
    CRect16 hitRect;
    CPoint16 hitPos;
    // A test rectangle far larger than the picture: the other part lies in it
    // but beyond the moving picture's own pixels.
    EXPECT_EQ(table.OverlapsOthers(m, CRect16(264, 164, 600, 400), &hitRect, &hitPos), 0);
    EXPECT_EQ(table.OverlapsOthers(m, CRect16(430, 230, 502, 302), &hitRect, &hitPos), 1);
    EXPECT_EQ(hitRect, other->GetBounds());
    EXPECT_EQ(hitPos, CPoint16(500, 300));
    delete m;
}

TEST_F(PlacementTest, HoverShapesAndIds)
{
    CPlaneObstacle* m = Placed(CPoint16(400, 200));
    m->PlaceHandles();
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 100), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(source));
    table.SetGhost(true); // the pointer is where the test says
    auto hover = [&](CPoint16 p, int16_t* shape, int16_t* id) {
        table.StartGhostMove(p, p, 1.0, 0);
        *shape = 0;
        *id = 0;
        return table.HoverQuery(0, shape, id);
    };
    int16_t shape = 0, id = 0;
    struct
    {
        int32_t mode;
        CPoint16 at;
        int16_t result, shape, id;
    } cases[] = {
        {0, {400, 200}, 1, kCursorOpenHand, 10},
        {1, {400, 200}, 1, kCursorFixed, 10},
        {2, {400, 200}, 1, kCursorFixed, 10},
        {0, m->GetHandle(0), 1, kCursorTurn, 10},
        {1, m->GetHandle(0), 1, 0, 10}, // a fixed part's handle changes nothing
        {0, {300, 350}, 0, 0, -1},
    };
    for (const auto& c : cases) {
        m->CycleMode(c.mode);
        EXPECT_EQ(hover(c.at, &shape, &id), c.result) << c.mode;
        EXPECT_EQ(shape, c.shape) << c.mode << " " << c.at.x;
        EXPECT_EQ(id, c.id) << c.mode;
    }
    m->CycleMode(0);
    const CPoint16 s = LabToScreen(source->GetPosition());
    EXPECT_EQ(hover(s, &shape, &id), 1);
    EXPECT_EQ(shape, kCursorOpenHand);
    EXPECT_EQ(id, 13 + 30 * 7);
    table.SetGhost(false);
}

TEST_F(PlacementTest, GhostGlidesAndReleasesItsButton)
{
    table.SetGhost(true);
    // Shorter than half a step: nothing to glide, the button comes up at once.
    table.SetGhostButton(1);
    table.StartGhostMove(CPoint16(100, 100), CPoint16(103, 100), 17.0, 0);
    EXPECT_EQ(table.GetGlideLeft(), 0);
    table.AdvanceGlide();
    EXPECT_EQ(table.GetGhostButton(), 0);

    // A simulated drag: the glide advances while the button is polled.
    table.SetGhostButton(1);
    table.StartGhostMove(CPoint16(0, 0), CPoint16(100, 50), 17.0, 0);
    EXPECT_EQ(table.GetGlideLeft(), 7);
    std::vector<CPoint16> seen;
    while (table.GetMouseButton()) {
        if (seen.empty() || seen.back() != table.GetMousePos())
            seen.push_back(table.GetMousePos());
        Delay(0);
    }
    EXPECT_EQ(table.GetMousePos(), CPoint16(100, 50));
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[1], CPoint16(14, 7));

    // Pointer shapes move the picture so that its hot spot stays put.
    table.SetCursorShape(kCursorOpenHand, 0);
    EXPECT_EQ(table.HotSpot(), CPoint16(8, 9));
    table.SetCursorShape(kCursorFixed, 0);
    EXPECT_EQ(table.HotSpot(), CPoint16(8, 9)) << "kept";
    table.SetCursorShape(kCursorNormal, 0);
    EXPECT_EQ(table.HotSpot(), CPoint16(0, 0));
    table.SetGhost(false);
}

} // namespace
