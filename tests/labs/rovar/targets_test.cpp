/*
 * Checks how a target counts the light spots that fall on it, how it chooses its dots and sprites,
 * and how long it holds a result. Most tests build hits by hand and give them to the target as
 * matching or wrong, with no trace run. The target keeps a record for each spot and direction,
 * merges the colours that land there and moves the spot between its two counts. Those counts and
 * the required number decide whether it is satisfied. The required number also sets the dot
 * places, whose bit mask picks the pattern sprite through a shared table.
 */
#include "optics_fixture.h"

#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/TargetObstacle.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace opticstest;

// The direction is part of what makes a spot, so hits that should merge need the same one; by
// default it points to the right.
CTargetHit Hit(uint8_t colour, int16_t x, int16_t y, double dx = 1.0, double dy = 0.0)
{
    CTargetHit h;
    h.colour = colour;
    h.point = CPoint16(x, y);
    h.direction = CVector(dx, dy);
    return h;
}

class TargetsTest : public OpticsTest
{
protected:
    TargetsTest() { LoadStandard(); }

    std::unique_ptr<CTargetObstacle> Target(uint8_t colour, int16_t required)
    {
        auto t = std::make_unique<CTargetObstacle>();
        t->InitTarget(12, CPoint16(200, 200), 0.0f, 45.0f, colour, 0, required);
        return t;
    }
};

TEST_F(TargetsTest, SpotsMergeAndChangeSides)
{
    auto t = Target(3, 2);
    EXPECT_EQ(t->GetClassCode(), 2);
    EXPECT_EQ(t->GetColour(), 3);
    t->AddMatchingHit(Hit(3, 190, 200));
    // The points differ by one pixel each way, so spots are compared with some tolerance.
    t->AddMatchingHit(Hit(3, 191, 199)); // the same spot
    EXPECT_EQ(t->GetMatchingHits(), 1);
    EXPECT_EQ(t->GetHitRecordCount(), 1u);
    EXPECT_EQ(t->IsChanged(), 1);
    EXPECT_EQ(t->IsSatisfied(), 0);

    // Another colour on that spot turns it wrong.
    t->AddWrongHit(Hit(4, 190, 200));
    // Colours merge as bits: 3 | 4 = 7, which is not the target's 3, so the one record moves from
    // matching to wrong.
    EXPECT_EQ(t->GetMatchingHits(), 0);
    EXPECT_EQ(t->GetWrongHits(), 1);
    EXPECT_EQ(t->GetReceivedColours(), 7);

    // A spot that only reaches the colour by merging turns matching.
    t->AddWrongHit(Hit(1, 200, 210, 0, -1));
    t->AddWrongHit(Hit(2, 200, 210, 0, -1));
    // The two wrong hits merge to 1 | 2 = 3, the target's colour, so this spot leaves the wrong
    // count. The one that remains is the spot at (190, 200).
    EXPECT_EQ(t->GetWrongHits(), 1);
    EXPECT_EQ(t->GetMatchingHits(), 1);
    // A different direction is a different spot.
    t->AddMatchingHit(Hit(3, 190, 200, 0.5, 0.5));
    EXPECT_EQ(t->GetMatchingHits(), 2);
    EXPECT_EQ(t->GetHitRecordCount(), 3u);

    t->ResetHits();
    EXPECT_EQ(t->GetMatchingHits(), 0);
    EXPECT_EQ(t->GetWrongHits(), 0);
    EXPECT_EQ(t->GetReceivedColours(), 0);
    EXPECT_EQ(t->IsChanged(), 0);
    t->AddMatchingHit(Hit(3, 190, 200));
    t->AddMatchingHit(Hit(3, 150, 200));
    EXPECT_EQ(t->IsSatisfied(), 1);
    t->AddWrongHit(Hit(1, 120, 200));
    // Two matching spots still meet the required two, but a single wrong spot is enough to spoil
    // the result.
    EXPECT_EQ(t->IsSatisfied(), 0);
}

TEST_F(TargetsTest, AnyColourTargetCountsEverySpot)
{
    auto t = Target(kAnyColour, 2);
    t->AddMatchingHit(Hit(1, 190, 200));
    t->AddMatchingHit(Hit(4, 190, 200));
    EXPECT_EQ(t->GetMatchingHits(), 1) << "merging never moves its counts";
    EXPECT_EQ(t->GetWrongHits(), 0);
    t->AddMatchingHit(Hit(2, 150, 200));
    EXPECT_EQ(t->IsSatisfied(), 1);
    // The first spot merged to 1 | 4 = 5, and the second adds 2, which makes 7.
    EXPECT_EQ(t->GetReceivedColours(), 7);
}

TEST_F(TargetsTest, RequiredHitsAndDots)
{
    auto none = Target(1, 0);
    EXPECT_EQ(none->GetFullPatternSprite(), kNoSprite);
    none->AddMatchingHit(Hit(1, 190, 200));
    EXPECT_EQ(none->IsSatisfied(), 0) << "one hit is not none";

    for (int16_t n = 1; n <= 5; ++n) {
        auto t = Target(2, n);
        std::set<int16_t> places;
        int mask = 0;
        for (int i = 0; i < 5; ++i) {
            // The first n entries hold places from 0 to 4 and the rest hold -1. The test asks for
            // distinct places, not for particular ones.
            const int16_t slot = t->GetDotSlot(i);
            if (i < n) {
                ASSERT_GE(slot, 0);
                ASSERT_LT(slot, 5);
                places.insert(slot);
                mask |= 1 << slot;
            } else {
                EXPECT_EQ(slot, -1);
            }
        }
        EXPECT_EQ(places.size(), size_t(n)) << "distinct places";
        // The fixture's dot table maps a mask to mask - 1.
        EXPECT_EQ(t->GetFullPatternSprite(), kDotSpritesOnTable + mask - 1);
        t->SetRemainingDots(1);
        // One remaining dot uses the first place alone; for place 3 that is a mask of 8 and a
        // sprite at the base + 7.
        EXPECT_EQ(t->GetRemainingPatternSprite(), kDotSpritesOnTable + (1 << t->GetDotSlot(0)) - 1);
    }

    auto t = Target(2, 3);
    const int16_t before = t->GetFullPatternSprite();
    t->SetRequiredHits(3);
    EXPECT_EQ(t->GetFullPatternSprite(), before) << "the same count keeps the dots";
    // More hits than the pattern has places are held at five.
    t->SetRequiredHits(9);
    EXPECT_EQ(t->GetRequiredHits(), 5);
    t->SetRequiredHits(-3);
    EXPECT_EQ(t->GetRequiredHits(), 0);
}

TEST_F(TargetsTest, BinTargetsUseTheBinPatterns)
{
    CTargetObstacle t;
    t.InitTargetAt(12, CPoint16(120, 200), 45.0f, 4);
    EXPECT_EQ(t.GetColour(), 4);
    EXPECT_EQ(t.GetRequiredHits(), 0);
    // The colour counts from 1, so colour 4 takes the fourth sprite from 520.
    EXPECT_EQ(t.GetMainSpriteId(), 520 + 3);
    t.SetRequiredHits(1);
    EXPECT_EQ(t.GetFullPatternSprite(), kDotSpritesInBin + (1 << t.GetDotSlot(0)) - 1);
    CTargetObstacle copy(t);
    // The copy keeps the required count and the same dot place, and starts without hit records.
    EXPECT_EQ(copy.GetRequiredHits(), 1);
    EXPECT_EQ(copy.GetDotSlot(0), t.GetDotSlot(0));
    EXPECT_EQ(copy.GetHitRecordCount(), 0u);
}

TEST_F(TargetsTest, CircleSideAndHold)
{
    auto t = Target(5, 1);
    EXPECT_EQ(t->GetMainSpriteId(), 520 + 4) << "rotation sprites come in colour order";
    EXPECT_EQ(t->GetHandle(0), kNoPoint);
    CRay out1, out2;
    CVector hit;
    int16_t side = -1;
    const CRay ray = MakeRay(CVector(0, 200), CVector(1, 0), 5);
    EXPECT_EQ(t->InteractWithRay(&ray, &out1, &out2, &hit, &side, 0), 3);
    // The ray runs along y = 200 towards the centre at x = 200, so it meets the circle at 200 - 12
    // = 188.
    EXPECT_NEAR(hit.x, 188, 1e-9) << "the radius is the handle word, 12";

    t->AddMatchingHit(Hit(5, 188, 200));
    t->StampHoldStart();
    EXPECT_EQ(t->IsHoldOver(), 0);
    // This is 1650 ms, or 99 ticks of a sixtieth of a second, and the hold still lasts. The next
    // step brings it to 2650 ms, past its end.
    clock.Advance(99 * 1000 / 60);
    EXPECT_EQ(t->IsHoldOver(), 0);
    clock.Advance(1000);
    EXPECT_EQ(t->IsHoldOver(), 1);
}

TEST_F(TargetsTest, ColoursOutsideTheRangeAreAnyColour)
{
    auto t = Target(0, 1);
    EXPECT_EQ(t->GetColour(), kAnyColour);
    t->SetColour(12);
    EXPECT_EQ(t->GetColour(), kAnyColour);
    t->SetColour(6);
    EXPECT_EQ(t->GetColour(), 6);
}

TEST_F(TargetsTest, DotTableIsBounded)
{
    // Freed before the target is made, so its pattern is looked up with no table loaded. The
    // lookup then gives -1, which puts the sprite one below the base.
    FreeTargetDotTable();
    EXPECT_FALSE(IsTargetDotTableLoaded());
    auto t = Target(1, 2);
    EXPECT_EQ(t->GetFullPatternSprite(), kDotSpritesOnTable - 1) << "no table: no key";
}

} // namespace
