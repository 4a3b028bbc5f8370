// The lab's own optics content, as the builder wrote it into the data
// folder: every element kind builds from it and its geometry fits the
// pictures and the rules the tracer relies on; the items of the table's file,
// probe, example and print commands are there and fit.

#include "optics_fixture.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/GagPlayer.h"
#include "labs/rovar/challenge/ChallengeCoach.h"
#include "labs/rovar/challenge/ChallengeContent.h"
#include "labs/rovar/challenge/ChallengeItems.h"
#include "labs/rovar/challenge/ChallengeSeries.h"
#include "labs/rovar/files/FileTypes.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/QdraticObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace {

using namespace opticstest;

// Each test first asserts loaded, since everything after it reads the shipped content. Make and
// log are shared, while the elements themselves are local to a test and are built anew for each
// case.
class OpticsContentTest : public ShippedOpticsTest
{
protected:
    OpticsContentTest() : ShippedOpticsTest(KV_DATA_DIR) {}

    // An element of the type as the layout factory makes it.
    std::unique_ptr<CObstacle> Make(int32_t type, float angle)
    {
        // The tests depend on this centre. PlaneNormalsPointInward measures toward a literal 200,
        // 200, and ContentBehavesAsItsKindsPromise aims its rays through the same point, so moving
        // it means changing them too.
        const CPoint16 at(200, 200);
        if (type <= 7) {
            auto e = std::make_unique<CQdraticObstacle>();
            e->Init(type, at, angle, 22.5f, 0);
            return e;
        }
        if (type == 8) {
            auto e = std::make_unique<CMixerObstacle>();
            e->InitMixer(type, at, angle, 22.5f, 0, &log);
            return e;
        }
        if (type == 11 || type == 17) {
            auto e = std::make_unique<CFilterObstacle>();
            e->InitFilter(type, at, angle, 22.5f, 3, 0);
            return e;
        }
        if (type == 12) {
            // A target is built at angle 0 whatever angle the caller passes, which is why
            // SidesLieInsideTheirPictures tries a single frame for it.
            auto e = std::make_unique<CTargetObstacle>();
            e->InitTarget(type, at, 0.0f, 45.0f, 2, 0, 3);
            return e;
        }
        if (type == 21) {
            auto e = std::make_unique<CPtSourceObstacle>();
            e->InitSource(type, at, 0.0f, 90.0f, 7, 0, &log);
            return e;
        }
        if (type >= 13 && type <= 15) {
            auto e = std::make_unique<CSourceObstacle>();
            e->InitSource(type, at, angle, 90.0f, 7, 0, &log);
            return e;
        }
        // What is left falls through to a plain plane element: 9, 10, 16, 18, 19 and 22. Type 20
        // would land here too, but the tests build it themselves with a wall's own position and
        // angles.
        auto e = std::make_unique<CPlaneObstacle>();
        e->Init(type, at, angle, 22.5f, 0);
        return e;
    }

    // Mixers and sources are handed the address of this log, so it has to outlive them. As a
    // fixture member it does, because a test's elements are gone when its body returns.
    RayLog log;
};

// Types 0 to 22 without the light sources 13, 14, 15 and 21, which have no sides, and without 20,
// which the wall test covers.
constexpr int32_t kSidedTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 22};

TEST_F(OpticsContentTest, EveryElementKindBuildsFromTheContent)
{
    ASSERT_TRUE(loaded) << error;
    for (int32_t type = 0; type <= 22; ++type) {
        // Type 20 is checked in WallsAreThickAndCatchRaysToTheCorners, at its own position and
        // with a 90 degree step.
        if (type == 20)
            continue;
        auto e = Make(type, 0.0f);
        EXPECT_TRUE(e->HasShape()) << type << ": " << e->GetShapeError();
        EXPECT_GT(GetSpriteExtent(e->GetMainSpriteId()).x, 0) << type;
        EXPECT_GT(GetSpriteExtent(e->GetBaseSprite()).x, 0) << type;
        // Counts the filled slots out of four. The comparison is exact, so a side too many fails
        // as well as a missing one.
        int sides = 0;
        for (int slot = 0; slot < 4; ++slot)
            sides += e->GetSide(slot) != nullptr;
        const int expected = (type == 8 || type == 12)         ? 1
                             : optics::IsLightSourceType(type) ? 0
                                                               : 4;
        EXPECT_EQ(sides, expected) << type;
    }
    // The label pictures are 911 to 920, as the numbering starts at 1 on a base of 910.
    for (int16_t label = 1; label <= 10; ++label)
        EXPECT_GT(GetSpriteExtent(int16_t(910 + label)).x, 0) << label;
    for (int16_t lit = 291; lit <= 299; ++lit)
        EXPECT_GT(GetSpriteExtent(lit).x, 0) << lit;
}

TEST_F(OpticsContentTest, PlaneNormalsPointInward)
{
    ASSERT_TRUE(loaded) << error;
    for (int32_t type : kSidedTypes) {
        // These two have one side each, so the demand below for a side in all four slots would
        // fail on them.
        if (type == 8 || type == 12)
            continue;
        // Eight steps of 22.5 degrees run from 0 to 157.5, half a turn.
        for (int k = 0; k < 8; ++k) {
            auto e = Make(type, 22.5f * k);
            for (int slot = 0; slot < 4; ++slot) {
                CSide* side = e->GetSide(slot);
                ASSERT_NE(side, nullptr) << type;
                // Only flat sides are judged, because the midpoint between the two ends lies on a
                // flat side but in general not on a curved one.
                if (side->GetKind() != static_cast<int32_t>(SideKind::Plane))
                    continue;
                const CVector a = side->StartOnTable();
                const CVector b = side->EndOnTable();
                const CVector mid((a.x + b.x) / 2, (a.y + b.y) / 2);
                const CVector n = side->GetNormal(mid);
                // The dot product of the normal with the way from the side's middle to the
                // element's centre is positive when the normal points inward. With a middle of
                // 200, 210 a normal of 0, -1 gives -1 * (200 - 210) = 10, while 0, 1 gives -10 and
                // fails.
                EXPECT_GT(n.x * (200 - mid.x) + n.y * (200 - mid.y), 0.0)
                    << "type " << type << " index " << k << " side " << slot;
            }
        }
    }
}

// The tracer skips an element whose picture rectangle, grown by 2 pixels,
// does not meet a ray; every side must therefore lie inside it, at every
// rotation frame.
TEST_F(OpticsContentTest, SidesLieInsideTheirPictures)
{
    ASSERT_TRUE(loaded) << error;
    for (int32_t type : kSidedTypes) {
        // The mixer is tried over a full turn, 16 steps of 22.5 degrees, and the other kinds over
        // half a turn. A target ignores the angle, so one frame is enough.
        const int frames = type == 8 ? 16 : type == 12 ? 1 : 8;
        for (int k = 0; k < frames; ++k) {
            auto e = Make(type, 22.5f * k);
            // The element is placed before its bounds are read, and an empty rectangle stops the
            // test, since no side could be compared with it.
            e->ShowPlaced();
            CRect16 r = e->GetBounds();
            ASSERT_FALSE(r.IsEmpty()) << type;
            auto inside = [&](CVector p, const char* what, int slot) {
                // Sides are kept in table coordinates and the picture's rectangle in screen ones,
                // so the point is converted first. The 2 pixel margin is inclusive: with a left
                // edge of 180, a point at 178 passes and one at 177 fails.
                const CPoint16 s = LabToScreen(CPoint16(p));
                EXPECT_TRUE(s.x >= r.left - 2 && s.x <= r.right + 2 && s.y >= r.top - 2 &&
                            s.y <= r.bottom + 2)
                    << "type " << type << " frame " << k << " side " << slot << " " << what
                    << " at " << s.x << "," << s.y << " outside " << r.left << "," << r.top << "-"
                    << r.right << "," << r.bottom;
            };
            for (int slot = 0; slot < 4; ++slot) {
                CSide* side = e->GetSide(slot);
                if (!side)
                    continue;
                // The kind has to be checked before the cast, as static_cast does no check of its
                // own and GetRadius exists for circle sides.
                if (side->GetKind() == static_cast<int32_t>(SideKind::Circle)) {
                    auto* circle = static_cast<CCircleSide*>(side);
                    const CVector c = circle->GetPosition();
                    // Only the arc inside the side's bounds is met by rays.
                    for (int i = 0; i < 72; ++i) {
                        // Steps of pi / 36 are 5 degrees, so 72 of them go once round the circle.
                        const double a = i * M_PI / 36;
                        const CVector p(c.x + circle->GetRadius() * std::cos(a),
                                        c.y + circle->GetRadius() * std::sin(a));
                        if (circle->ContainsPoint(p))
                            inside(p, "arc", slot);
                    }
                } else {
                    inside(side->StartOnTable(), "start", slot);
                    inside(side->EndOnTable(), "end", slot);
                    // A curved side can bulge past the line between its ends, so its vertex is
                    // checked as well as the ends.
                    if (side->GetKind() == static_cast<int32_t>(SideKind::Quadric))
                        inside(side->GetPosition(), "vertex", slot);
                }
            }
        }
    }
}

TEST_F(OpticsContentTest, WallsAreThickAndCatchRaysToTheCorners)
{
    ASSERT_TRUE(loaded) << error;
    const float angles[] = {270.0f, 180.0f, 90.0f, 0.0f};
    for (float angle : angles) {
        CPlaneObstacle wall;
        // All four walls get the same position argument, so the angle alone decides which edge of
        // the table a wall stands on.
        wall.Init(20, ScreenToTable(kNoPoint), angle, 90.0f, 0);
        ASSERT_TRUE(wall.HasShape());
        // Height is top minus bottom here because y grows upward on the table, unlike on the
        // screen. The smaller of width and height is the wall's thickness, whichever way the wall
        // runs.
        const CDoubleRect& b = wall.GetSide(0)->GetBounds();
        EXPECT_GE(std::min(b.right - b.left, b.top - b.bottom), 2.0) << angle;
        // The first and last values lie close to the two ends of a wall, where a wall that is too
        // short would let a ray slip by. The middle one is an ordinary hit.
        for (double along : {0.5, 100.0, 397.5}) {
            for (int dir = 0; dir < 4; ++dir) {
                const double dx[] = {0, 1, 0, -1};
                const double dy[] = {-1, 0, 1, 0};
                // The ray starts at 199 on the axis it travels along and at the tried offset on
                // the other. Direction 1 with offset 0.5 starts at 199, 0.5 and runs right, and
                // direction 0 starts at 0.5, 199 and runs down.
                const CRay ray = MakeRay(CVector(dx[dir] ? 199 : along, dy[dir] ? 199 : along),
                                         CVector(dx[dir], dy[dir]), 7);
                CRay out1, out2;
                CVector hit;
                int16_t side;
                const int32_t result = wall.InteractWithRay(&ray, &out1, &out2, &hit, &side, 0);
                // Each ray ends on exactly the wall it runs toward.
                const bool toward = (angle == 0.0f && dir == 0) || (angle == 90.0f && dir == 1) ||
                                    (angle == 180.0f && dir == 2) || (angle == 270.0f && dir == 3);
                // An answer of 3 means the ray ends on the wall, and 0 that the wall is not met.
                // The three other directions are tested too, so a wall that also catches rays
                // running elsewhere fails.
                EXPECT_EQ(result, toward ? 3 : 0) << angle << " dir " << dir << " at " << along;
            }
        }
    }
}

TEST_F(OpticsContentTest, TargetsAndDots)
{
    ASSERT_TRUE(loaded) << error;
    auto target = Make(12, 0.0f);
    EXPECT_LT(target->GetParam4(), 30) << "a target's circle keeps its whole box below 30";
    EXPECT_GT(target->GetParam4(), 0);
    auto* t = static_cast<CTargetObstacle*>(target.get());
    for (int16_t n = 1; n <= 5; ++n) {
        // Going through 0 first means the picture for n is never reached straight from the one for
        // n - 1.
        t->SetRequiredHits(0);
        t->SetRequiredHits(n);
        EXPECT_GT(GetSpriteExtent(t->GetFullPatternSprite()).x, 0) << n;
    }
    for (uint8_t colour = 1; colour <= 8; ++colour) {
        CTargetObstacle coloured;
        coloured.InitTarget(12, CPoint16(100, 100), 0.0f, 45.0f, colour, 0, 1);
        EXPECT_GT(GetSpriteExtent(coloured.GetMainSpriteId()).x, 0) << int(colour);
    }
    // Two runs of 31 pictures, 6300 to 6330 and 6340 to 6370, are checked side by side.
    for (int16_t v = 0; v < 31; ++v) {
        EXPECT_GT(GetSpriteExtent(int16_t(6300 + v)).x, 0) << v;
        EXPECT_GT(GetSpriteExtent(int16_t(6340 + v)).x, 0) << v;
    }
}

TEST_F(OpticsContentTest, ContentBehavesAsItsKindsPromise)
{
    ASSERT_TRUE(loaded) << error;
    // Only the result code is compared, and the outgoing rays, hit point and side are dropped. The
    // codes expected below are 2 from mirrors, 3 from elements that end the ray, 4 from glass
    // blocks and lenses, 6 from filters, splitters and clear panes, and 0 from a source, as from a
    // wall the ray does not meet.
    auto answer = [](CObstacle& e, const CRay& ray) {
        CRay out1, out2;
        CVector hit;
        int16_t side;
        return e.InteractWithRay(&ray, &out1, &out2, &hit, &side, 0);
    };
    // Both rays start 100 units from the centre Make uses and run straight through it, one down
    // and one to the right.
    const CRay down = MakeRay(CVector(200, 300), CVector(0, -1), 7);
    const CRay across = MakeRay(CVector(100, 200), CVector(1, 0), 7);
    // The element is a temporary that lives until the end of the whole expression, so the
    // reference passed to answer stays valid throughout the call.
    EXPECT_EQ(answer(*Make(10, 45.0f), down), 2) << "mirror";
    EXPECT_EQ(answer(*Make(19, 45.0f), down), 2) << "long mirror";
    EXPECT_EQ(answer(*Make(11, 90.0f), across), 6) << "filter";
    EXPECT_EQ(answer(*Make(17, 45.0f), down), 6) << "splitter";
    EXPECT_EQ(answer(*Make(9, 0.0f), down), 3) << "dark block";
    EXPECT_EQ(answer(*Make(16, 0.0f), down), 3) << "card";
    EXPECT_EQ(answer(*Make(18, 0.0f), down), 4) << "glass block";
    EXPECT_EQ(answer(*Make(22, 0.0f), down), 6) << "clear pane";
    for (int32_t lens = 0; lens <= 7; ++lens)
        EXPECT_EQ(answer(*Make(lens, 90.0f), across), 4) << "lens " << lens;
    EXPECT_EQ(answer(*Make(8, 0.0f), across), 3) << "mixer";
    EXPECT_EQ(answer(*Make(12, 0.0f), across), 3) << "target";
    EXPECT_EQ(answer(*Make(13, 0.0f), across), 0) << "source";
}

TEST_F(OpticsContentTest, TypeListsFramesAndProbePictures)
{
    ASSERT_TRUE(loaded) << error;
    const CFileTypeTable tables = CFileTypeTable::Load(kImportTypesId, 1);
    ASSERT_EQ(tables.types.size(), 2u);
    // The two signatures hold the same four bytes with the middle two swapped, so both their
    // content and their order in the table matter.
    EXPECT_EQ(tables.types[0].signature, (std::vector<uint8_t>{0x4C, 0x54, 0x49, 0x4C}));
    EXPECT_EQ(tables.types[1].signature, (std::vector<uint8_t>{0x4C, 0x49, 0x54, 0x4C}));
    const CFileTypeTable pictures = CFileTypeTable::Load(kExportTypesId, 0);
    ASSERT_EQ(pictures.types.size(), 2u);
    EXPECT_EQ(pictures.GetEntry(0), "bmp");
    EXPECT_EQ(pictures.GetEntry(1), "pcx");
    // The filter text has to split into as many parts as there are picture types.
    EXPECT_EQ(SplitFilterText(pictures.filterText).size(), 2u);

    auto Size = [](int16_t sprite) {
        int16_t w = 0, h = 0;
        GetSpriteSize(sprite, &w, &h);
        return CPoint16(w, h);
    };
    // The exported picture's frame holds a lamp on any rim whole: a rim
    // lamp's picture reaches its own size past the line it snaps to.
    const CPoint16 exportFrame = Size(kExportFramePicture);
    // Takes the largest width or height among the six lamp pictures, because a lamp may reach out
    // along either axis. The exact value is pinned below, so a change in the artwork shows up here
    // before the frame checks.
    int16_t reach = 0;
    for (int16_t lamp : {530, 531, 540, 541, 550, 551})
        reach = std::max({reach, Size(lamp).x, Size(lamp).y});
    EXPECT_EQ(reach, 40) << "the rim lamps' pictures";
    const CRect16 exported(kExportFramePos.x, kExportFramePos.y,
                           int16_t(kExportFramePos.x + exportFrame.x),
                           int16_t(kExportFramePos.y + exportFrame.y));
    // The frame has to pass the snap rectangle by the full reach on all four sides. With a reach
    // of 40, a snap line at x = 100 on the left needs the frame to start at 60 or before.
    EXPECT_LE(exported.left, kSourceSnapRect.left - reach);
    EXPECT_LE(exported.top, kSourceSnapRect.top - reach);
    EXPECT_GE(exported.right, kSourceSnapRect.right + reach);
    EXPECT_GE(exported.bottom, kSourceSnapRect.bottom + reach);
    // A print frame covers the print area, which holds the table's frame.
    const CPoint16 printArea(kLabPrintArea.right - kLabPrintArea.left,
                             kLabPrintArea.bottom - kLabPrintArea.top);
    // The sizes must be equal, not merely large enough, for both print frames.
    EXPECT_EQ(Size(kPrintFramePicture), printArea);
    EXPECT_EQ(Size(kPrintBeamsOnlyFramePicture), printArea);
    EXPECT_TRUE(kLabPrintArea.Contains(kTablePicturePos));
    // A hot spot has to fall inside its picture, so the picture must be larger than the spot's
    // offset on the axis compared.
    EXPECT_GT(Size(kProbeOffPicture).x, kProbeHotSpot.x);
    for (int16_t c = 0; c < 7; ++c) {
        EXPECT_GT(Size(int16_t(kProbeLeftPictures + c)).y, kProbeHotSpotLeftHalf.y) << c;
        EXPECT_GT(Size(int16_t(kProbeRightPictures + c)).x, kProbeHotSpotRightHalf.x) << c;
    }
}

TEST_F(OpticsContentTest, EveryExampleTableLoadsAndTraces)
{
    ASSERT_TRUE(loaded) << error;
    const int16_t n = CountExampleLayouts();
    EXPECT_GE(n, 5);
    CTableWizard table;
    table.Init(kLabTableFrame);
    for (int16_t i = 0; i < n; ++i) {
        std::string why;
        // One table serves all the examples, so it is emptied before each load to keep one
        // layout's elements out of the next.
        table.Reset();
        ASSERT_TRUE(table.LoadLayoutResource(int16_t(kFirstExampleLayout + i), 0, nullptr, 0, &why))
            << i << ": " << why;
        EXPECT_FALSE(table.GetSources().empty()) << i;
        // The order counts: elements are placed, old rays dropped, and only then is the table
        // traced. The status read afterwards is a global that tells of the latest trace.
        table.ShowAllPlaced();
        table.ClearRays();
        table.TraceRays(0);
        EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal)) << i;
        EXPECT_GT(table.GetSegments().size(), 1u) << i;
    }
}

// The table inside one of the lab's 'IN#' items, copied out.
std::vector<uint8_t> IntListTable(int16_t id)
{
    // Stays empty when the item does not exist or IntListBody refuses it. Callers that index into
    // the result must check its size first.
    std::vector<uint8_t> out;
    void* copy = LoadResourceCopy(kResTypeIntList, id);
    if (!copy)
        return out;
    const uint8_t* body = nullptr;
    size_t size = 0;
    if (IntListBody(static_cast<const uint8_t*>(copy), GetResourceSize(kResTypeIntList, id), &body,
                    &size))
        out.assign(body, body + size);
    FreeResourceCopy(copy);
    return out;
}

TEST_F(OpticsContentTest, TheChallengesReadTheirTablesLayoutsAndClips)
{
    ASSERT_TRUE(loaded) << error;
    const std::vector<uint8_t> stored = IntListTable(kChallengeTableId);
    CChallengeSeries series;
    ASSERT_TRUE(series.Load(stored.data(), stored.size()));
    ASSERT_FALSE(series.Records().empty());
    // The item is two bytes followed by whole records, so its size must match the record count
    // exactly.
    EXPECT_EQ(stored.size(), 2 + series.Records().size() * SChallengeRecord::kBytes)
        << "nothing left over past the records";

    const std::vector<uint8_t> topicBytes = IntListTable(kTopicTableId);
    CChallengeTopics topics;
    ASSERT_TRUE(topics.Load(topicBytes.data(), topicBytes.size()));

    CTableWizard table;
    table.Init(kLabTableFrame);
    // Null for the first record, which has nothing before it to be compared with.
    const SChallengeRecord* previous = nullptr;
    for (const SChallengeRecord& r : series.Records()) {
        SCOPED_TRACE(r.id);
        // Hint items sit at 4000 + 10 id + n, which keeps ids below 100.
        EXPECT_GT(r.id, 0);
        EXPECT_LT(r.id, 100);
        EXPECT_TRUE(topics.Has(r.topic));
        EXPECT_GE(r.level, 1);
        EXPECT_GE(r.transformKind, 0);
        EXPECT_LE(r.transformKind, 3);
        if (previous) {
            // Equal levels within a topic are allowed. Topic 1 level 2 followed by topic 2 level 1
            // passes, but topic 1 level 2 followed by topic 1 level 1 fails.
            EXPECT_TRUE(previous->topic < r.topic ||
                        (previous->topic == r.topic && previous->level <= r.level))
                << "sorted by topic, then level";
        }
        previous = &r;
        std::string why;
        table.Reset();
        // A challenge's id is also the resource id of its layout.
        EXPECT_TRUE(table.LoadLayoutResource(r.id, 0, nullptr, 0, &why)) << why;
    }
    for (int16_t topic = 1; topics.Has(topic); ++topic)
        EXPECT_TRUE(ResourceExists(MakeResType("SND"), topics.Clip(topic))) << topic;

    // A series starts at the first topic and level.
    EXPECT_NE(series.Navigate(1, 1, 1, -1), 0);
    ASSERT_NE(series.Current(), nullptr);
    EXPECT_EQ(series.Current()->topic, 1);

    // What the controller's start, intro and stop speak.
    for (int16_t clip : {4051, 4052, 4053, 4055})
        EXPECT_TRUE(ResourceExists(MakeResType("SND"), clip)) << clip;

    // Every phrase the narrator can pick is a clip of the block.
    const std::vector<uint8_t> phrases = IntListTable(kPhraseTableId);
    // Reads the word with index i, low byte first: the bytes 0xD3, 0x0F give 0x0FD3, which is
    // 4051. It checks no bounds, so the size is asserted before each use.
    const auto word = [&](size_t i) {
        return static_cast<int16_t>(phrases[2 * i] | (phrases[2 * i + 1] << 8));
    };
    ASSERT_GE(phrases.size(), 2u);
    const size_t pairs = static_cast<size_t>(word(0));
    // A count word is followed by pairs of a key and a clip, 4 bytes each. Two pairs make 10
    // bytes, with the clips in words 2 and 4. This must hold before the loop, which trusts the
    // count.
    ASSERT_EQ(phrases.size(), 2 + 4 * pairs);
    for (size_t i = 0; i < pairs; ++i)
        EXPECT_TRUE(ResourceExists(MakeResType("SND"), word(2 + 2 * i)))
            << "key " << word(1 + 2 * i);
}

// A splitter lets its own colours through and reflects the others, so one
// in the colours of white light, or in none of them, is only a clear pane or
// a plain mirror. White light into each splitting part the drawers offer
// must leave it as two beams, which together are white again.
TEST_F(OpticsContentTest, EverySplitterOfTheBinSplitsWhiteLight)
{
    ASSERT_TRUE(loaded) << error;
    constexpr int16_t kFirstDrawerList = 4010;
    constexpr int32_t kSplitterType = 17;
    // Counted so that the test cannot pass merely because no list held a splitter.
    int splitters = 0;
    for (int16_t list = kFirstDrawerList; list < kFirstDrawerList + 6; ++list) {
        const std::vector<uint8_t> words = IntListTable(list);
        // Comparing at + 1 with the size keeps both bytes of a word in range and makes an empty
        // list run no steps.
        for (size_t at = 0; at + 1 < words.size(); at += 2) {
            const int code = words[at] | words[at + 1] << 8;
            if (code % 30 != kSplitterType)
                continue;
            ++splitters;
            // An item code packs the type as the remainder by 30 and the colour as the next
            // factor, below 30. Code 107 is 3 * 30 + 17, a splitter of colour 3, and 1007 gives
            // the same, since whole 900s drop out of both.
            const auto colour = static_cast<uint8_t>(code % 900 / 30);
            SCOPED_TRACE("drawer list " + std::to_string(list) + ", item " + std::to_string(code));
            // A new table for each splitter keeps the beams of earlier ones out of the search
            // below.
            CTableWizard table;
            table.Init(kLabTableFrame);
            auto* source = new CSourceObstacle;
            source->InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 7, 0, &table);
            source->ShowPlaced();
            // The table takes ownership here. The raw pointers are kept for use while the table
            // lives, and the splitter's is needed later to recognise the beam that ends on it.
            table.AddObject(std::unique_ptr<CObstacle>(source));
            auto* splitter = new CFilterObstacle;
            splitter->InitFilter(kSplitterType, CPoint16(200, 200), 45.0f, 22.5f, colour, 0);
            splitter->ShowPlaced();
            table.AddObject(std::unique_ptr<CObstacle>(splitter));
            table.TraceRays(0);
            ASSERT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));

            // The beams that leave the splitter start where the white one
            // ends on it.
            const CBeamSegment* in = nullptr;
            for (const auto& s : table.GetSegments())
                if (s->GetElement() == splitter && s->GetColour() == 7)
                    in = s.get();
            ASSERT_NE(in, nullptr) << "the white beam reaches the splitter";
            std::vector<int> out;
            for (const auto& s : table.GetSegments())
                if (s.get() != in && std::abs(s->GetStart().x - in->GetEnd().x) <= 1 &&
                    std::abs(s->GetStart().y - in->GetEnd().y) <= 1)
                    out.push_back(s->GetColour());
            ASSERT_EQ(out.size(), 2u) << "two beams leave it";
            EXPECT_NE(out[0], 0);
            EXPECT_NE(out[1], 0);
            // Colours are sets of bits with 7 as white, so the two beams must share no bit and
            // together hold all three. A splitter of colour 3 should give 3 and 4: 3 & 4 is 0 and
            // 3 | 4 is 7.
            EXPECT_EQ(out[0] & out[1], 0);
            EXPECT_EQ(out[0] | out[1], 7);
        }
    }
    EXPECT_GT(splitters, 0) << "the drawers offer a splitter";
}

// The hosts' shows: every picture sequence the gags play has its scripts, and
// no two sequences claim the same script; the lines and the characters'
// pictures are there, and every scene of the scene table speaks lines that
// exist.
TEST_F(OpticsContentTest, TheGagsFindTheirSequencesLinesAndScenes)
{
    ASSERT_TRUE(loaded) << error;
    const uint32_t kScript = MakeResType("ANI");
    const uint32_t kSound = MakeResType("SND");
    const std::vector<uint8_t> bankBytes = IntListTable(kNarratorClipBankId);
    ASSERT_GE(bankBytes.size(), 2u);
    std::vector<int16_t> bank;
    for (size_t at = 0; at + 1 < bankBytes.size(); at += 2)
        bank.push_back(static_cast<int16_t>(bankBytes[at] | bankBytes[at + 1] << 8));

    const CGagPlayer::ContentNeeds needs = CGagPlayer::Needs();
    std::map<int16_t, int16_t> claimedBy;
    for (int16_t sequence : needs.sequences) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        // The bank is searched as 16 bit words, so the length passed is the number of words and
        // not of bytes. The value found for a sequence is how many scripts it has.
        const int16_t n = LookupShortPair(bank.data(), bank.size(), sequence);
        ASSERT_GE(n, 1) << "the clip bank gives it its scripts";
        EXPECT_LE(n, CGagPlayer::kTempAnims);
        for (int16_t k = 0; k < n; ++k) {
            // Scripts are numbered on from 4000 plus the sequence. Sequence 120 with three scripts
            // takes 4120 to 4122, so a sequence 122 would clash with it on 4122.
            const auto script = static_cast<int16_t>(4000 + sequence + k);
            EXPECT_TRUE(ResourceExists(kScript, script)) << script;
            // emplace leaves an existing entry alone and returns it, so on a clash the message can
            // name the sequence that claimed the script first.
            const auto claimed = claimedBy.emplace(script, sequence);
            EXPECT_TRUE(claimed.second)
                << "script " << script << " also belongs to " << claimed.first->second;
        }
    }
    for (int16_t clip : needs.clips)
        EXPECT_TRUE(ResourceExists(kSound, clip)) << clip;
    for (int16_t picture : needs.pictures)
        EXPECT_GT(GetSpriteExtent(picture).x, 0) << picture;

    const std::vector<uint8_t> scenes = IntListTable(kGagSceneTableId);
    ASSERT_GE(scenes.size(), 2u);
    const auto word = [&](size_t at) {
        // Takes a byte offset, unlike the reader of the phrase table above, which takes a word
        // index.
        return static_cast<int16_t>(scenes[at] | scenes[at + 1] << 8);
    };
    const size_t entries = static_cast<size_t>(word(0));
    ASSERT_EQ(scenes.size(), 2 + 24 * entries) << "a count, then entries of 24 bytes";
    EXPECT_GE(entries, size_t(CGagPlayer::kSceneEntries));
    std::set<int16_t> types;
    for (size_t e = 0; e < entries; ++e) {
        // Entries follow the two byte count, so they start at 2, 26, 50 and so on.
        const size_t at = 2 + 24 * e;
        SCOPED_TRACE("scene " + std::to_string(e));
        const int16_t type = word(at);
        EXPECT_GE(type, 1);
        EXPECT_LE(type, 7);
        types.insert(type);
        int lines = 0;
        for (size_t k = 0; k < 5; ++k) {
            // Each of the five slots holds a speaker and then a clip. Slot 1 has its speaker at
            // offset 6 of the entry and its clip at 8, and the last slot ends at 22, inside the
            // entry's 24 bytes.
            const int16_t speaker = word(at + 2 + 4 * k);
            // A speaker of -1 marks an empty slot. It is skipped and does not end the list, so a
            // line in a later slot is still checked.
            if (speaker == -1)
                continue;
            EXPECT_TRUE(speaker == 1 || speaker == 2) << speaker;
            EXPECT_TRUE(ResourceExists(kSound, word(at + 4 + 4 * k))) << word(at + 4 + 4 * k);
            ++lines;
        }
        EXPECT_GT(lines, 0);
    }
    // With the types held to 1 to 7 above, seven different values mean that each type occurs at
    // least once.
    EXPECT_EQ(types.size(), 7u) << "every kind of scene has lines";
}

} // namespace
