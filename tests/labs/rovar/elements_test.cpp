/*
 * Checks how flat and curved optical elements answer single rays, and how they turn, snap, move
 * and write their layout records. A test loads shape content first, then initialises an element,
 * and sends it unit-length rays through Ask, which gathers the result code, outgoing rays, hit
 * point and side slot into one Answer. The codes are compared as plain numbers: 0 is no
 * interaction, 2 a reflection, 3 an absorption, 4 a ray going on inside glass, 5 a ray leaving it
 * and 6 a filter. Expected hit points follow from the element's position plus or minus its half
 * sizes.
 */
#include "optics_fixture.h"

#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/QdraticObstacle.h"
#include "labs/rovar/optics/Side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace opticstest;

// Scales the direction to unit length, so a test can write a slope such as (1, -1), which becomes
// about (0.7071, -0.7071). dx and dy must not both be 0, because the division would then give NaN.
CRay Ray(double ox, double oy, double dx, double dy, int32_t colour = 7)
{
    const double len = std::hypot(dx, dy);
    return MakeRay(CVector(ox, oy), CVector(dx / len, dy / len), colour);
}

// result and side start at -1, which no test expects as an answer, so a value that was never
// written shows up as a failed comparison.
struct Answer
{
    int32_t result = -1;
    CRay out1;
    CRay out2;
    CVector hit{0, 0};
    int16_t side = -1;
};

// An element of the type at (200, 200), turned k steps of 22.5 degrees.
std::unique_ptr<CObstacle> Turned(int32_t type, int k)
{
    // The class has to be chosen before Init, because Init fills an object that already exists and
    // cannot change its kind. At k = 5 the element stands at 112.5 degrees.
    std::unique_ptr<CObstacle> e;
    if (optics::IsLensType(type))
        e = std::make_unique<CQdraticObstacle>();
    else
        e = std::make_unique<CPlaneObstacle>();
    e->Init(type, CPoint16(200, 200), 22.5f * k, 22.5f, 0);
    return e;
}

// inside describes where the ray starts: 0 for a ray from outside, 1 for one already within the
// element. Passing the out1 of one answer back in with inside set to 1 follows a ray through
// glass.
Answer Ask(CObstacle& element, const CRay& ray, int16_t inside = 0)
{
    Answer a;
    a.result = element.InteractWithRay(&ray, &a.out1, &a.out2, &a.hit, &a.side, inside);
    return a;
}

// Adds nothing to the base and loads nothing by itself. Each test loads its own content, since E4,
// E5 and E6 need shapes or parameters that differ from the standard ones.
class ElementsTest : public OpticsTest
{
};

// Every stored normal points into the element at every rotation index, so
// that rays from outside meet the faces they cross first.
TEST_F(ElementsTest, NormalsPointInwardAtEveryAngle)
{
    LoadStandard();
    for (int32_t type : {9, 10, 11, 16, 17, 18, 19, 0, 1, 2, 3}) {
        for (int k = 0; k < 8; ++k) {
            const std::unique_ptr<CObstacle> e = Turned(type, k);
            for (int slot = 0; slot < 4; ++slot) {
                CSide* side = e->GetSide(slot);
                ASSERT_NE(side, nullptr);
                // A conic face takes rays either way; its gradient has no side.
                if (side->GetKind() != static_cast<int32_t>(SideKind::Plane))
                    continue;
                const CVector mid((side->StartOnTable().x + side->EndOnTable().x) / 2,
                                  (side->StartOnTable().y + side->EndOnTable().y) / 2);
                const CVector n = side->GetNormal(mid);
                // The dot product of the normal with the vector from the face's middle to the
                // centre is positive when the normal points inward. For type 16 at index 0 the top
                // face lies at y = 203, so that vector is (0, -3) and the normal needs a negative
                // y.
                const double towardCentre = n.x * (200 - mid.x) + n.y * (200 - mid.y);
                EXPECT_GT(towardCentre, 0.0)
                    << "type " << type << " index " << k << " side " << slot;
            }
        }
    }
}

// The tracer asks FindHit of every element on a ray's way and AnswerHit of
// the nearest alone: the two halves answer what InteractWithRay answers,
// bit for bit, from outside and from inside, at every angle.
TEST_F(ElementsTest, FindHitAndAnswerHitAnswerAsInteractWithRay)
{
    LoadStandard();
    // Counts the rays that meet something. Without the check at the end, a setup in which no ray
    // hit would compare almost nothing and still pass.
    int met = 0;
    for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 16, 17, 18, 19}) {
        for (int k = 0; k < 8; ++k) {
            const std::unique_ptr<CObstacle> e = Turned(type, k);
            for (int16_t inside : {0, 1}) {
                for (int n = 0; n < 24; ++n) {
                    // From a ring round the element, or from near its middle
                    // outward, a little off the centre line.
                    const double a = n * 0.2618 + 0.05 * k;
                    const double r = inside ? 3.0 : 70.0;
                    const CVector from(200 + r * std::cos(a), 200 + r * std::sin(a));
                    const double sign = inside ? 1.0 : -1.0;
                    // The term 0.1 * (n % 5 - 2) runs from -0.2 to 0.2 radians and tilts the ray
                    // off the line through the centre. The sign aims rays on the ring inward and
                    // rays near the middle outward. Colours run from 1 to 7.
                    const CRay ray = Ray(from.x, from.y, sign * std::cos(a + 0.1 * (n % 5 - 2)),
                                         sign * std::sin(a + 0.1 * (n % 5 - 2)), 1 + n % 7);
                    const Answer whole = Ask(*e, ray, inside);
                    Answer halves;
                    // FindHit gives the slot of the side that was met, or a negative number for a
                    // miss, and fills in the hit point. AnswerHit needs both, so the order of the
                    // two calls is fixed.
                    const int slot = e->FindHit(&ray, &halves.hit, inside);
                    const std::string where = "type " + std::to_string(type) + " index " +
                                              std::to_string(k) + " inside " +
                                              std::to_string(inside) + " ray " + std::to_string(n);
                    // On a miss there is nothing to hand to AnswerHit, so the whole call only has
                    // to answer 0.
                    if (slot < 0) {
                        EXPECT_EQ(whole.result, 0) << where;
                        continue;
                    }
                    ++met;
                    halves.result =
                        e->AnswerHit(&ray, &halves.out1, &halves.out2, halves.hit, slot, inside);
                    // The comparisons are exact on purpose: a tolerance would hide the two paths
                    // computing the same point or direction in different ways.
                    EXPECT_EQ(halves.result, whole.result) << where;
                    EXPECT_EQ(slot, whole.side) << where;
                    EXPECT_EQ(halves.hit.x, whole.hit.x) << where;
                    EXPECT_EQ(halves.hit.y, whole.hit.y) << where;
                    EXPECT_TRUE(SameRay(halves.out1, whole.out1)) << where;
                    EXPECT_EQ(halves.out1.tag, whole.out1.tag) << where;
                    EXPECT_TRUE(SameRay(halves.out2, whole.out2)) << where;
                    EXPECT_EQ(halves.out2.tag, whole.out2.tag) << where;
                }
            }
        }
    }
    EXPECT_GT(met, 500) << "the rays meet the elements";
}

// Colours behave as bit masks. A filter of colour 3 passes 7 & 3 = 3 of white light and reflects
// the remaining 4; light of colour 4 shares no bit with it, so all of it is reflected.
TEST_F(ElementsTest, FilterRows)
{
    LoadStandard();
    CFilterObstacle filter;
    filter.InitFilter(17, CPoint16(200, 200), 0.0f, 22.5f, 3, 0);
    struct
    {
        const char* row;
        int32_t colour;
        uint8_t reflected;
    } cases[] = {{"E1 white", 7, 4}, {"E2 its own colour", 3, 0}, {"blue only", 4, 4}};
    for (const auto& c : cases) {
        const Answer a = Ask(filter, Ray(200, 300, 0, -1, c.colour));
        EXPECT_EQ(a.result, 6) << c.row;
        EXPECT_EQ(a.side, 0) << c.row;
        EXPECT_NEAR(a.hit.y, 203, 1e-9) << c.row;
        EXPECT_EQ(a.out1.origin.y, a.hit.y) << c.row;
        EXPECT_EQ(a.out1.direction.y, -1.0) << c.row;
        // out1 keeps the incoming colour even where the filter lets nothing through, as with
        // colour 4. Code that uses out1 has to apply Passes itself.
        EXPECT_EQ(a.out1.tag, c.colour) << c.row << ": the tracer narrows it";
        if (c.reflected) {
            EXPECT_EQ(a.out2.tag, c.reflected) << c.row;
            EXPECT_EQ(a.out2.direction.y, 1.0) << c.row;
        } else {
            EXPECT_TRUE(IsNoRay(a.out2)) << c.row;
        }
    }
    EXPECT_EQ(filter.Passes(7), 3);
    EXPECT_EQ(filter.Passes(4), 0);
}

TEST_F(ElementsTest, E3AbsorberCatchesBothFacesButNotNearTheEnds)
{
    LoadStandard();
    CPlaneObstacle card; // type 16: 50 long, 6 thick, absorbing
    card.Init(16, CPoint16(200, 200), 0.0f, 22.5f, 0);
    struct
    {
        double x;
        int32_t result;
    } cases[] = {{225 - 0.5, 0}, {225 - 1.0, 0}, {225 - 1.5, 3}, {200, 3}, {175 + 0.9, 0}};
    for (const auto& c : cases) {
        // From inside the card up to its top face: against the stored normal.
        const Answer a = Ask(card, Ray(c.x, 200, 0, 1));
        EXPECT_EQ(a.result, c.result) << c.x;
        if (c.result == 3) {
            EXPECT_TRUE(IsNoRay(a.out1));
            EXPECT_NEAR(a.hit.y, 203, 1e-9);
        }
    }
    // From outside the near face wins as usual.
    EXPECT_EQ(Ask(card, Ray(224.5, 300, 0, -1)).result, 3);
}

TEST_F(ElementsTest, E4CloseHitsAreRankedBySidePositions)
{
    FixtureContent content = FixtureContent::Standard();
    // A mirror 0.3 thick whose top face is anchored at its far end.
    auto thin = optics::BoxShapeRecords(19, 40, 0.15);
    // Only the anchor is moved, to the end at x = -40; the face still runs from -40 to 40. Ranking
    // by side position uses that anchor, which makes the top face count as far away although the
    // ray crosses it first.
    thin[0] = optics::RotatedShapeRecord(19, 0, false, {-40, 0.15}, {-40, 0.15}, {40, 0.15});
    content.Add(thin);
    auto half = optics::BoxShapeRecords(10, 30, 0.25);
    half[0] = optics::RotatedShapeRecord(10, 0, false, {-30, 0.25}, {-30, 0.25}, {30, 0.25});
    content.Add(half);
    Load(content);

    CPlaneObstacle close;
    close.Init(19, CPoint16(200, 200), 0.0f, 22.5f, 0);
    // Inside flag 2 takes every face; the top face is met first but its
    // side lies farther off, so the bottom face wins.
    Answer a = Ask(close, Ray(200, 300, 0, -1), 2);
    EXPECT_EQ(a.result, 2);
    EXPECT_EQ(a.side, 1);
    // The faces are met at y = 200.15 and y = 199.85, only 0.3 apart, which is close enough for
    // the side positions to decide.
    EXPECT_NEAR(a.hit.y, 199.85, 1e-9);

    CPlaneObstacle apart;
    apart.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    // Here the top face is again anchored at its far end, but the hits lie at 200.25 and 199.75.
    // That gap of 0.5 is wide enough for the nearer hit to win, so the same kind of anchor has no
    // effect.
    a = Ask(apart, Ray(200, 300, 0, -1), 2);
    EXPECT_EQ(a.side, 0) << "hits 0.5 apart are ranked by distance";
}

TEST_F(ElementsTest, E5FlatRimOfACircleLensWinsBeforeItsFaces)
{
    FixtureContent content = FixtureContent::Standard();
    // Puts a flat side in slot 3, standing upright at x = 240 from y = 160 to y = 240 once the
    // lens is placed at (200, 200).
    content.Add({optics::RotatedShapeRecord(4, 3, true, {40, 0}, {40, -40}, {40, 40})});
    Load(content);
    CQdraticObstacle lens;
    lens.Init(4, CPoint16(200, 200), 0.0f, 22.5f, 0);
    // From (150, 260) the ray falls one unit for each unit to the right. It needs 90 units to
    // reach x = 240 and is then at y = 170, within the rim's span.
    const Answer a = Ask(lens, Ray(150, 260, 1, -1));
    EXPECT_EQ(a.side, 3);
    EXPECT_NEAR(a.hit.x, 240, 1e-5);
    EXPECT_NEAR(a.hit.y, 170, 1e-5);
    EXPECT_EQ(a.result, 4);
}

TEST_F(ElementsTest, E6CircleLensWithoutGlassBehaviourAnswersNothing)
{
    for (int16_t behaviour : {3, 4}) {
        FixtureContent content = FixtureContent::Standard();
        content.params[6] = FixtureContent::Params(behaviour);
        Load(content);
        CQdraticObstacle lens;
        lens.Init(6, CPoint16(200, 200), 0.0f, 22.5f, 0);
        const Answer a = Ask(lens, Ray(200, 300, 0, -1));
        // A result of 0 does not by itself mean a miss. The side slot is filled in although the
        // behaviour gives no answer, so callers must look at the result before they use the side.
        EXPECT_EQ(a.result, 0) << behaviour;
        EXPECT_EQ(a.side, 0) << "the face was met all the same";
        // The next pass loads other content, so the shapes and resource file 4 are released first.
        // The lens is not asked again after this.
        FreeObstacleShapes();
        app.CloseResourceFile(4);
    }
}

TEST_F(ElementsTest, E7GlassBlockEntersThenLeaves)
{
    LoadStandard();
    CPlaneObstacle block; // type 18: 60 by 30
    block.Init(18, CPoint16(200, 200), 0.0f, 22.5f, 0);
    const CRay in = Ray(180, 240, 1, -1, 6);
    const Answer first = Ask(block, in);
    ASSERT_EQ(first.result, 4);
    EXPECT_EQ(first.side, 0);
    EXPECT_NEAR(first.hit.y, 215, 1e-9);
    // The sine of the entry angle is 0.70710678 and becomes 0.48037145 in the block, a ratio of
    // 1.472. The ray enters at x = 205 and drifts about 16.4 over the 30 units of depth, so it
    // reaches the bottom face near x = 221.4, short of the end face at x = 230.
    EXPECT_NEAR(first.out1.direction.x, 0.48037145, 1e-7);
    const Answer second = Ask(block, first.out1, 1);
    ASSERT_EQ(second.result, 5);
    EXPECT_EQ(second.side, 1);
    EXPECT_NEAR(second.hit.y, 185, 1e-9);
    // Top and bottom are parallel, so the bend on leaving undoes the bend on entering and the ray
    // goes on in its first direction.
    EXPECT_NEAR(second.out1.direction.x, in.direction.x, 1e-12);
    EXPECT_NEAR(second.out1.direction.y, in.direction.y, 1e-12);
    EXPECT_EQ(second.out1.tag, 6);

    // Steeply onto the end face from inside: reflected back inside.
    const CRay steep = Ray(220, 200, 1, 0.2);
    const Answer trapped = Ask(block, steep, 1);
    EXPECT_EQ(trapped.side, 2);
    EXPECT_EQ(trapped.result, 5) << "0.98 of the normal leaves";
    // With the ratio of 1.472 seen above, the slope of 0.2 gives a sine of 0.196 and 0.196 * 1.472
    // = 0.289, below 1, so that ray leaves. A slope of 1.2 gives 0.768 * 1.472 = 1.13, above 1, so
    // no refracted ray exists. It meets the end face at y = 212, still below the corner at 215.
    const Answer grazing = Ask(block, Ray(220, 200, 1, 1.2), 1);
    EXPECT_EQ(grazing.result, 4) << "past the critical angle it stays inside";
}

TEST_F(ElementsTest, E8WallsHaveNoAbsorberRule)
{
    LoadStandard();
    CPlaneObstacle bottom;
    bottom.Init(20, ScreenToTable(kNoPoint), 0.0f, 90.0f, 0);
    EXPECT_EQ(bottom.GetType(), 20);
    EXPECT_EQ(bottom.GetAngle(), 0.0f);
    EXPECT_EQ(Ask(bottom, Ray(200, 200, 0, -1)).result, 3);
    // The wall answers only rays that run along its stored normal. The card below also takes a ray
    // running against it, provided the hit is not near an end.
    EXPECT_EQ(Ask(bottom, Ray(200, -1, 0, 1)).result, 0) << "from behind the wall";
    CPlaneObstacle card;
    card.Init(16, CPoint16(200, 200), 0.0f, 22.5f, 0);
    EXPECT_EQ(Ask(card, Ray(200, 201, 0, 1)).result, 3) << "an absorber takes it from behind";

    // Walls stay where they are: all three calls answer 0, the value that stands for no change.
    EXPECT_EQ(bottom.MoveTo(CPoint16(5, 5)), 0);
    EXPECT_EQ(bottom.SetAngle(90.0f), 0);
    EXPECT_EQ(bottom.MoveAndSetAngle(CPoint16(5, 5), 90.0f), 0);
}

TEST_F(ElementsTest, MirrorReflectsAtAnyAngle)
{
    LoadStandard();
    for (int k = 0; k < 8; ++k) {
        CPlaneObstacle mirror;
        const float angle = 22.5f * k;
        mirror.Init(10, CPoint16(200, 200), angle, 22.5f, 0);
        // Straight down onto the centre of the mirror's face.
        const Answer a = Ask(mirror, Ray(200, 350, 0, -1, 2));
        ASSERT_EQ(a.result, 2) << angle;
        // At 90 degrees the mirror is parallel to the ray. The formula below would give (0, -1), a
        // ray gliding past, but the mirror is 6 thick and its end face sends the ray straight back
        // up.
        if (k == 4) {
            EXPECT_EQ(a.side, 2) << "edge on, the ray meets the end face";
            EXPECT_NEAR(a.out1.direction.y, 1.0, 1e-6);
            continue;
        }
        const double t = LabRadians(angle);
        // Reflecting (0, -1) in a line at angle t gives (-sin 2t, cos 2t). At 45 degrees that is
        // (-1, 0), so light from above leaves to the left.
        EXPECT_NEAR(a.out1.direction.x, -std::sin(2 * t), 1e-6) << angle;
        EXPECT_NEAR(a.out1.direction.y, std::cos(2 * t), 1e-6) << angle;
        EXPECT_EQ(a.out1.tag, 2);
    }
}

TEST_F(ElementsTest, LensesBringParallelRaysTogether)
{
    LoadStandard();
    for (int32_t type : {0, 4, 5}) {
        CQdraticObstacle lens;
        lens.Init(type, CPoint16(200, 200), 90.0f, 22.5f, 0); // upright, light along x
        double crossing[2];
        int i = 0;
        for (double y : {190.0, 210.0}) {
            CRay ray = Ray(100, y, 1, 0);
            Answer in = Ask(lens, ray);
            ASSERT_EQ(in.result, 4) << type << " y " << y;
            Answer out = Ask(lens, in.out1, 1);
            ASSERT_EQ(out.result, 5) << type << " y " << y;
            // Where the ray meets the axis y = 200.
            crossing[i++] =
                out.hit.x + (200 - out.hit.y) / out.out1.direction.y * out.out1.direction.x;
        }
        EXPECT_GT(crossing[0], 200) << type;
        EXPECT_NEAR(crossing[0], crossing[1], 1e-6) << type << ": symmetric";
    }
    CQdraticObstacle concave;
    concave.Init(1, CPoint16(200, 200), 90.0f, 22.5f, 0);
    Answer in = Ask(concave, Ray(100, 210, 1, 0));
    ASSERT_EQ(in.result, 4);
    Answer out = Ask(concave, in.out1, 1);
    ASSERT_EQ(out.result, 5);
    // The ray came in above the axis at y = 210, so a positive y direction means that it moves
    // further away from the axis.
    EXPECT_GT(out.out1.direction.y, 0.0) << "a concave lens spreads the light";
}

TEST_F(ElementsTest, FoldingAndIndexGuards)
{
    LoadStandard();
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 180.0f, 22.5f, 0);
    EXPECT_EQ(mirror.GetAngle(), 0.0f);
    mirror.SetAngle(200.0f);
    // Angles fold into a half turn, so 200 becomes 20 and 180 becomes 0.
    EXPECT_EQ(mirror.GetAngle(), 20.0f);
    // A half turn is the same line; it folds rather than reading a ninth frame.
    mirror.SetAngle(180.0f);
    EXPECT_EQ(mirror.GetAngle(), 0.0f);
    // The index is cut, not rounded: 170 / 22.5 is 7.56 and gives 7. A negative angle gives index
    // 0 instead of an index before the first frame.
    EXPECT_EQ(mirror.AngleToIndex(170.0f), 7);
    EXPECT_EQ(mirror.AngleToIndex(-30.0f), 0);
    EXPECT_EQ(mirror.GetSide(0)->RotationIndex(), 0);

    CQdraticObstacle lens;
    lens.Init(2, CPoint16(200, 200), 180.0f, 22.5f, 0);
    EXPECT_EQ(lens.GetAngle(), 0.0f);
    lens.MoveAndSetAngle(CPoint16(210, 200), 190.0f);
    EXPECT_EQ(lens.GetAngle(), 10.0f);

    CPlaneObstacle noStep;
    // With a step of 0 the index cannot be found by division, so it is 0 whatever the angle.
    noStep.Init(10, CPoint16(200, 200), 45.0f, 0.0f, 0);
    EXPECT_EQ(noStep.AngleToIndex(45.0f), 0);
    EXPECT_EQ(noStep.GetSide(0)->RotationIndex(), 0);
}

TEST_F(ElementsTest, SnapAngleAndHandles)
{
    LoadStandard();
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    struct
    {
        // The pairs fit 90 - bearing, rounded to the step of 22.5 and folded into a half turn. A
        // bearing of 10 gives 80, which rounds to 90; -135 gives 225, which folds to 45.
        float bearing, angle;
    } snaps[] = {{0, 90}, {90, 0}, {-90, 0}, {135, 135}, {-135, 45}, {10, 90}, {180, 90}};
    for (const auto& s : snaps)
        EXPECT_EQ(mirror.SnapAngle(s.bearing), s.angle) << s.bearing;

    mirror.SetAngle(90.0f);
    mirror.PlaceHandles();
    EXPECT_EQ(mirror.GetHandle(0), LabToScreen(CPoint16(200, 170)));
    EXPECT_EQ(mirror.GetHandle(1), LabToScreen(CPoint16(200, 230)));
    mirror.SetAngle(45.0f);
    mirror.PlaceHandles();
    // The handles sit 30 from the centre along the mirror. At 45 degrees 30 * 0.7071 is 21.2,
    // which ends up as 21 in whole table points.
    EXPECT_EQ(mirror.GetHandle(1), LabToScreen(CPoint16(221, 221)));
}

TEST_F(ElementsTest, LayoutRecordsAndStorage)
{
    LoadStandard();
    CFilterObstacle filter;
    filter.InitFilter(11, CPoint16(120, 80), 22.5f, 22.5f, 6, 4);
    filter.CycleMode(-1);
    uint16_t record[9];
    filter.WriteRecord(record);
    // The angle is stored in hundredths of a degree, so 22.5 becomes 2250. The 1 after the
    // position is the mode reached by the single step above, and the 4 is the label.
    const uint16_t expected[9] = {11, 6, 2250, 120, 80, 1, 6, 4, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(record[i], expected[i]) << i;
    filter.SetLabel(kNoLabel);
    filter.WriteRecord(record);
    // The record has no value for a missing label: it is written as 0, the same as label 0.
    EXPECT_EQ(record[7], 0);
    EXPECT_EQ(filter.GetStorageSize(), 4u * 136);

    CQdraticObstacle lens;
    lens.Init(0, CPoint16(100, 100), 0.0f, 22.5f, 0);
    // The totals are fixed numbers: a flat side counts 136, a curved face 160 for type 0 and 104
    // for type 5. They do not follow the size of the classes in memory.
    EXPECT_EQ(lens.GetStorageSize(), 2u * 160 + 2 * 136);
    CQdraticObstacle round;
    round.Init(5, CPoint16(100, 100), 0.0f, 22.5f, 0);
    EXPECT_EQ(round.GetStorageSize(), 2u * 104 + 2 * 136);

    filter.CycleLabel();
    // Labels run from 0 to 10 and the next one is (label + 1) % 11. Starting at 5000 this is 5001
    // % 11 = 7, since 11 * 454 is 4994.
    EXPECT_EQ(filter.GetLabel(), 7) << "no label counts on from 5000";
    filter.SetLabel(10);
    filter.CycleLabel();
    EXPECT_EQ(filter.GetLabel(), 0);
    for (int i = 0; i < 10; ++i)
        filter.CycleLabel();
    EXPECT_EQ(filter.GetLabel(), 10);
    filter.CycleLabel();
    EXPECT_EQ(filter.GetLabel(), 0);
    filter.CycleMode(2);
    EXPECT_EQ(filter.GetMode(), 2);
    // A step of -1 wraps round from mode 2, the last one, to mode 0.
    filter.CycleMode(-1);
    EXPECT_EQ(filter.GetMode(), 0);
}

TEST_F(ElementsTest, FilterColoursAndRemaps)
{
    LoadStandard();
    CFilterObstacle bin;
    bin.InitAt(11, CPoint16(120, 200), 22.5f);
    EXPECT_EQ(bin.GetColour(), 3);
    EXPECT_EQ(bin.GetClassCode(), 6);
    CColourMap map;
    bin.GetColourMap(map);
    EXPECT_EQ(map.count, 1);
    EXPECT_EQ(map.pairs[0][0], 17);
    EXPECT_EQ(map.pairs[0][1], 28);
    const auto record = map.Record();
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[2], 17);
    EXPECT_EQ(record[3], 28);
    bin.SetColour(0);
    EXPECT_EQ(bin.GetColour(), 7) << "no colour is taken as white";
    // 200 lies outside the colours 1 to 7 and becomes white, like 0. As white passes every colour,
    // nothing of colour 5 is rejected afterwards.
    bin.SetColour(200);
    EXPECT_EQ(bin.GetColour(), 7);
    EXPECT_EQ(bin.RejectedColours(5), 0);
}

TEST_F(ElementsTest, MovingKeepsTheSidesWithTheElement)
{
    LoadStandard();
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    // MoveTo answers 1 only when the position changes; a move to the place where the mirror
    // already stands answers 0.
    EXPECT_EQ(mirror.MoveTo(CPoint16(200, 200)), 0);
    EXPECT_EQ(mirror.MoveTo(CPoint16(100, 50)), 1);
    EXPECT_EQ(mirror.GetPosition(), CPoint16(100, 50));
    const Answer a = Ask(mirror, Ray(100, 300, 0, -1));
    EXPECT_EQ(a.result, 2);
    // The face is met at 50 + 3, half the thickness above the new position, which shows that the
    // sides moved along with the element.
    EXPECT_NEAR(a.hit.y, 53, 1e-9);
    EXPECT_EQ(mirror.SetAngle(0.0f), 0);
    EXPECT_EQ(mirror.MoveAndSetAngle(CPoint16(100, 50), 0.0f), 0);
    EXPECT_EQ(mirror.MoveAndSetAngle(CPoint16(100, 50), 45.0f), 1);
    EXPECT_EQ(Ask(mirror, Ray(100, 300, 0, -1)).result, 2);
    // An element placed at the table origin still gets its sides placed.
    CPlaneObstacle corner;
    // A check for an unchanged position must not skip the first placement just because the
    // position is (0, 0). The top side lies 3 above the centre, so its y must be 3.
    corner.Init(10, CPoint16(0, 0), 0.0f, 22.5f, 0);
    EXPECT_NEAR(corner.GetSide(0)->GetPosition().y, 3, 1e-9);
}

} // namespace
