/*
 * Drives the lab's ray tracer on small hand-built tables and checks what comes out: the segments
 * and their order, their colours and end points, the trace status, the storage estimate and the
 * beam pixels on the table's surface. A test lays out sources and parts through the fixture's
 * helpers, calls TraceRays, then reads the table and the global g_TraceStatus. The table owns what
 * is added to it, so the raw pointers the helpers return last only as long as the part stays on
 * that table. Segments and pixels stay after a trace, so a test that traces again on the same
 * table calls ClearRays first.
 */
#include "optics_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/render/BeamRasterizer.h"
#include "labs/rovar/table/TableWizard.h"

#include <gtest/gtest.h>

namespace {

using namespace opticstest;

// Each test gets a fresh table made under a fake clock. Members are destroyed in reverse order, so
// the clock's scope ends before the clock it refers to.
class TracerTest : public OpticsTest
{
protected:
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    TracerTest()
    {
        LoadWithPictures();
        table = std::make_unique<CTableWizard>();
        table->Init(kLabTableFrame);
    }
    // The table is dropped by hand first, while the clock and the base fixture's loaded content
    // still exist.
    ~TracerTest() override { table.reset(); }

    // Builds a lamp, shows it and hands it to the table. The returned pointer is for looking only;
    // the table deletes the lamp.
    CSourceObstacle* Beam(int32_t type, CPoint16 at, float angle, uint8_t colour)
    {
        auto* s = new CSourceObstacle;
        s->InitSource(type, at, angle, 90.0f, colour, 0, table.get());
        s->ShowPlaced();
        table->AddObject(std::unique_ptr<CObstacle>(s));
        return s;
    }
    // Takes over a part made with new and already initialised: it is shown as placed, then
    // ownership passes to the table. The caller must not delete it.
    template <class T> T* Place(T* e)
    {
        e->ShowPlaced();
        table->AddObject(std::unique_ptr<CObstacle>(e));
        return e;
    }
    CPlaneObstacle* Plane(int32_t type, CPoint16 at, float angle)
    {
        auto* e = new CPlaneObstacle;
        e->Init(type, at, angle, 22.5f, 0);
        return Place(e);
    }
    // Reads one byte of the beam surface at a point in table coordinates. LabToScreen gives a
    // screen point, and taking off 209 and 14 turns it into the surface's own column and row. The
    // index is not checked, so the point must fall on the surface. The byte is copied out before
    // the lock is released.
    uint8_t Pixel(CPoint16 tablePoint)
    {
        const BeamSurface s = LockBeamSurfaceFor();
        const CPoint16 p = LabToScreen(tablePoint);
        const uint8_t v = s.bits[size_t(p.y - 14) * s.pitch + (p.x - 209)];
        ReleaseBeamSurface(table->GetSurfaceSprite());
        return v;
    }
    BeamSurface LockBeamSurfaceFor() { return LockBeamSurface(table->GetSurfaceSprite()); }
    // Copies the end points, so a result can be compared after ClearRays, or after the table
    // itself has been replaced.
    std::vector<std::pair<CPoint16, CPoint16>> Ends() const
    {
        std::vector<std::pair<CPoint16, CPoint16>> out;
        for (const auto& s : table->GetSegments())
            out.emplace_back(s->GetStart(), s->GetEnd());
        return out;
    }

    std::unique_ptr<CTableWizard> table;
};

TEST_F(TracerTest, AFreshTableHoldsItsWalls)
{
    ASSERT_EQ(table->GetWalls().size(), 4u);
    const float angles[] = {270, 180, 90, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table->GetWalls()[i]->GetAngle(), angles[i]);
    EXPECT_TRUE(table->GetObjects().empty());
    // Four walls at 284 bytes each make 1136, the base on which the later storage sums build.
    EXPECT_EQ(table->GetStorageBytes(), 4u * (136 + 148));
    EXPECT_GT(table->GetSurfaceSprite(), 0);
    EXPECT_EQ(GetSpriteExtent(table->GetSurfaceSprite()), CPoint16(418, 416));
}

TEST_F(TracerTest, NoSourceNothingTraced)
{
    Plane(10, CPoint16(200, 200), 45.0f);
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::NoSource));
    // A trace that finds no source is still counted.
    EXPECT_EQ(table->GetTraceCount(), 1);
    EXPECT_TRUE(table->GetSegments().empty());
}

TEST_F(TracerTest, OneBeamAcrossAnEmptyTable)
{
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    ASSERT_EQ(table->GetSegments().size(), 1u);
    EXPECT_EQ(Ends()[0].first, CPoint16(0, 200));
    EXPECT_EQ(Ends()[0].second, CPoint16(398, 200));
    EXPECT_EQ(table->GetPendingRayCount(), 0u);
    // 1136 for the walls, 148 for the lamp and 448 for the one segment: 1732. Clearing the rays
    // must take off just the 448.
    EXPECT_EQ(table->GetStorageBytes(), 4u * 284 + 148 + 448);
    // The beam has one value on its centre row and another on the rows beside it; three rows off,
    // the surface is untouched.
    EXPECT_EQ(Pixel(CPoint16(100, 200)), 62) << "white at the centre";
    EXPECT_EQ(Pixel(CPoint16(100, 201)), 63);
    EXPECT_EQ(Pixel(CPoint16(100, 199)), 63);
    EXPECT_EQ(Pixel(CPoint16(100, 203)), 0);

    table->ClearRays();
    EXPECT_TRUE(table->GetSegments().empty());
    EXPECT_EQ(table->GetStorageBytes(), 4u * 284 + 148);
    EXPECT_EQ(Pixel(CPoint16(100, 200)), 0);
    EXPECT_EQ(Pixel(CPoint16(0, 200)), 62) << "the margin is not cleared";
}

TEST_F(TracerTest, ThreeRaysMeetAMirrorInQueueOrder)
{
    Beam(14, CPoint16(0, 200), 0.0f, 2);
    // A mirror at 45 degrees turns rays going right upwards.
    Plane(19, CPoint16(200, 200), 45.0f);
    table->TraceRays(0);
    // Three rays with two segments each. Segment 2i runs to the mirror and 2i+1 from it to the
    // wall, so a reflection is listed right after the ray that caused it, before the lamp's next
    // ray. The middle ray comes first, then those 7 below and 7 above.
    ASSERT_EQ(table->GetSegments().size(), 6u);
    const auto& segs = table->GetSegments();
    const int16_t ys[] = {200, 193, 207};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(segs[2 * i]->GetStart(), CPoint16(0, ys[i])) << i;
        EXPECT_EQ(segs[2 * i]->GetElement()->GetType(), 19) << i;
        EXPECT_EQ(segs[2 * i + 1]->GetElement()->GetType(), 20) << i;
        EXPECT_EQ(segs[2 * i + 1]->GetEnd().y, 398) << i << ": up to the top wall";
    }
}

TEST_F(TracerTest, FiltersPassTheirColoursAndSplittersReflectTheRest)
{
    // Both types get the same white beam (7) and filter colour 3. The bits in common pass, 7 & 3 =
    // 3; what is left, 4, is reflected by type 17 and dropped by type 11. The passed ray is listed
    // before the reflected one.
    for (int32_t type : {17, 11}) {
        table->Reset();
        table->ClearRays();
        Beam(13, CPoint16(0, 200), 0.0f, 7);
        auto* f = new CFilterObstacle;
        f->InitFilter(type, CPoint16(200, 200), 45.0f, 22.5f, 3, 0);
        Place(f);
        table->TraceRays(0);
        std::vector<int> colours;
        for (const auto& s : table->GetSegments())
            colours.push_back(s->GetColour());
        if (type == 17) {
            EXPECT_EQ(colours, (std::vector<int>{7, 3, 4})) << "white in, yellow on, blue up";
            EXPECT_EQ(table->GetSegments()[2]->GetEnd().y, 398);
        } else {
            EXPECT_EQ(colours, (std::vector<int>{7, 3})) << "type 11 sends nothing up";
        }
        EXPECT_EQ(table->GetSegments()[1]->GetEnd().x, 398);
    }
}

// A table traced again keeps what it worked out about its parts only while
// they stand still: a part moved or turned in between is met where it now is.
TEST_F(TracerTest, APartMovedOrTurnedBetweenTracesIsMetWhereItNowStands)
{
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    CPlaneObstacle* mirror = Plane(19, CPoint16(200, 100), 45.0f);
    table->TraceRays(0);
    ASSERT_EQ(Ends().size(), 1u) << "the mirror stands off the beam";
    EXPECT_EQ(Ends()[0].second, CPoint16(398, 200));

    const auto traceAgain = [&] {
        table->ClearRays();
        table->TraceRays(0);
        return Ends();
    };
    // The mirror goes from y 100, clear of the beam at y 200, to right across it. No part is added
    // or removed, so only the move itself can tell the tracer that its earlier findings are stale.
    mirror->MoveTo(CPoint16(200, 200));
    const auto moved = traceAgain();
    ASSERT_EQ(moved.size(), 2u) << "moved into the beam";
    EXPECT_NEAR(moved[0].second.x, 200, 5);
    EXPECT_EQ(moved[1].second.y, 398) << "up to the top wall";

    mirror->SetAngle(135.0f);
    const auto turned = traceAgain();
    ASSERT_EQ(turned.size(), 2u);
    // The wall end is in `first` here, but in `second` for the upward ray above: a segment's start
    // is not always the end its ray set out from.
    EXPECT_EQ(turned[1].first.y, 0) << "down to the bottom wall";
    EXPECT_EQ(traceAgain(), turned) << "standing still, the same again";

    // As a table laid out so from the start traces it.
    table = std::make_unique<CTableWizard>();
    // Replacing the table destroyed the old one and its parts, so `mirror` must not be used from
    // here on; `turned` holds copied points and stays good.
    table->Init(kLabTableFrame);
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    Plane(19, CPoint16(200, 200), 135.0f);
    table->TraceRays(0);
    EXPECT_EQ(Ends(), turned);
}

// The tracer files the parts by where they can be met; one far off the
// table must neither be met nor change how the parts on it are found.
TEST_F(TracerTest, APartFarOffTheTableChangesNothingOnIt)
{
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    Plane(19, CPoint16(200, 200), 45.0f);
    table->TraceRays(0);
    const auto before = Ends();
    ASSERT_EQ(before.size(), 2u);
    CPlaneObstacle* far = Plane(10, CPoint16(20000, 200), 0.0f);
    // These two checks make sure the part really has a side with bounds far outside the table;
    // without them the comparison below could pass without testing anything.
    ASSERT_NE(far->GetSide(0), nullptr);
    ASSERT_GT(far->GetSide(0)->GetBounds().left, 10000.0);
    table->ClearRays();
    table->TraceRays(0);
    EXPECT_EQ(Ends(), before);
}

TEST_F(TracerTest, MixersInAChainPassTheirColourOn)
{
    // The beam enters the first mixer at (100, 200), which sends its colour up to the second at
    // (100, 300), which sends it right to the target at (300, 300). The second mixer can only know
    // its colour after the first has collected one.
    Beam(13, CPoint16(0, 200), 0.0f, 1);
    auto* first = new CMixerObstacle;
    first->InitMixer(8, CPoint16(100, 200), 90.0f, 22.5f, 0, table.get());
    Place(first);
    auto* second = new CMixerObstacle;
    second->InitMixer(8, CPoint16(100, 300), 0.0f, 22.5f, 0, table.get());
    Place(second);
    auto* target = new CTargetObstacle;
    target->InitTarget(12, CPoint16(300, 300), 0.0f, 45.0f, 1, 0, 1);
    Place(target);
    EXPECT_EQ(table->GetMixerCount(), 2);
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    EXPECT_EQ(first->GetCollectedColour(), 1);
    EXPECT_EQ(second->GetCollectedColour(), 1);
    // The source's segment, then one drawn pass: first to second, second to
    // the target. The silent pass drew nothing and scored nothing.
    ASSERT_EQ(table->GetSegments().size(), 3u);
    EXPECT_EQ(table->GetSegments()[1]->GetElement(), second);
    EXPECT_EQ(table->GetSegments()[2]->GetElement(), target);
    // One hit, though the mixers take more than one pass: a silent pass that scored would make
    // this 2 or more.
    EXPECT_EQ(target->GetMatchingHits(), 1);
    EXPECT_EQ(target->IsLit(), 1) << "satisfied after the trace";
    EXPECT_EQ(table->GetPendingRayCount(), 0u);
}

TEST_F(TracerTest, PointSourceBetweenMirrorsStopsWhenItRepeats)
{
    auto* bulb = new CPtSourceObstacle;
    bulb->InitSource(21, CPoint16(200, 200), 0.0f, 90.0f, 5, 0, table.get());
    Place(bulb);
    Plane(19, CPoint16(200, 150), 0.0f);
    Plane(19, CPoint16(200, 250), 0.0f);
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    // The ray straight up bounces once each way, then meets a path it drew.
    int vertical = 0;
    // Only the paths straight up and down through the bulb have both ends at x 200; slanting rays
    // are left out of the count.
    for (const auto& s : table->GetSegments())
        if (s->GetStart().x == 200 && s->GetEnd().x == 200)
            ++vertical;
    EXPECT_EQ(vertical, 4) << "up, down, up from the lower mirror; down again repeats";
    // Together with the Normal status this shows that the repeat ended the trace, not the storage
    // limit, which takes over 400 segments to reach.
    EXPECT_LT(table->GetSegments().size(), 100u);
}

TEST_F(TracerTest, TooManyRaysOverflow)
{
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    // These rays wait in the queue beside whatever the lamp adds. Even a trace that overflows must
    // leave the queue empty, or the leftovers would turn up in the next trace.
    for (int i = 0; i < 2001; ++i)
        table->QueueRay(std::make_unique<CRay>(MakeRay(CVector(10, 10), CVector(1, 0), 7)));
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Overflow));
    EXPECT_EQ(table->GetPendingRayCount(), 0u);
}

// Point sources in the middle of an empty table: each ray one segment, and
// the storage estimate stops the trace once it passes the limit.
TEST_F(TracerTest, StorageLimitStopsTheTrace)
{
    // 27 bulbs give 432 segments, 16 a bulb, and an estimate of 1136 + 3996 + 193536 = 198668,
    // which still fits. 28 would need 448 segments but stop at 435, where the estimate is 1136 +
    // 4144 + 194880 = 200160; one segment fewer would be 199712, so the limit lies between those
    // two.
    for (int n : {27, 28}) {
        table->Reset();
        table->ClearRays();
        for (int i = 0; i < n; ++i) {
            auto* bulb = new CPtSourceObstacle;
            bulb->InitSource(21, CPoint16(200, 200), 0.0f, 90.0f, 7, 0, table.get());
            table->AddObject(std::unique_ptr<CObstacle>(bulb));
        }
        table->TraceRays(0);
        if (n == 27) {
            EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
            EXPECT_EQ(table->GetSegments().size(), 432u);
        } else {
            EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Overflow));
            EXPECT_EQ(table->GetSegments().size(), 435u);
        }
        EXPECT_EQ(table->GetStorageBytes(),
                  4u * 284 + n * 148u + 448u * uint32_t(table->GetSegments().size()));
        EXPECT_EQ(table->GetPendingRayCount(), 0u);
    }
}

TEST_F(TracerTest, FilingCountersAndQueries)
{
    auto* mixer = new CMixerObstacle;
    mixer->InitMixer(8, CPoint16(100, 100), 0.0f, 22.5f, 3, table.get());
    table->AddObject(std::unique_ptr<CObstacle>(mixer));
    // Two planes and a lamp share label 4, so the lookup has to choose: it returns the plane added
    // last, and the lamp, added later still, is passed over because it is filed with the sources.
    auto* a = Plane(10, CPoint16(50, 50), 0.0f);
    a->SetLabel(4);
    auto* b = Plane(10, CPoint16(80, 50), 0.0f);
    b->SetLabel(4);
    b->CycleMode(2);
    auto* lamp = Beam(13, CPoint16(0, 120), 0.0f, 1);
    lamp->SetLabel(4);
    EXPECT_EQ(table->GetSources().size(), 1u);
    EXPECT_EQ(table->GetMixerCount(), 1);
    EXPECT_EQ(table->FindObjectByLabel(4), b) << "the later one; sources are not searched";
    std::vector<CObstacle*> mode2;
    table->CollectMode2Objects(mode2);
    EXPECT_EQ(mode2, std::vector<CObstacle*>{b});
    // RemoveObject hands ownership back, and the temporary deletes the mixer at the end of this
    // statement; `mixer` is dangling afterwards.
    EXPECT_EQ(table->RemoveObject(mixer).get(), mixer);
    EXPECT_EQ(table->GetMixerCount(), 0);
    EXPECT_EQ(table->ClampPlacement(CPoint16(400, 200), lamp).x, 218);
    // This lamp is never added to the table, so the test owns it and deletes it below. Its
    // position comes back unchanged, while the placed lamp's x was held to 218.
    auto* tilted = new CSourceObstacle;
    tilted->InitSourceAt(13, CPoint16(300, 300), 90.0f, table.get());
    EXPECT_EQ(table->ClampPlacement(CPoint16(300, 300), tilted), CPoint16(300, 300))
        << "a bin lamp has no wall angle";
    delete tilted;

    // Reset keeps the walls in the estimate, so clearing the beams later
    // cannot take it below zero.
    Beam(13, CPoint16(0, 200), 0.0f, 7);
    table->TraceRays(0);
    table->Reset();
    table->ClearRays();
    EXPECT_EQ(table->GetStorageBytes(), 4u * 284);
    EXPECT_FALSE(table->IsFull());
}

// Both ways of saying "no ray", the kNoRay value and a null pointer, must be accepted and leave no
// segment.
TEST_F(TracerTest, TraceRayOfNoRayDrawsNothing)
{
    table->TraceRay(&kNoRay, 1, nullptr);
    table->TraceRay(nullptr, 1, nullptr);
    EXPECT_TRUE(table->GetSegments().empty());
}

} // namespace
