/*
 * Checks how single sides answer a ray, against worked numbers. Reflection and refraction are
 * static calls that need just a normal, a ray and a hit point. Plane, circle and quadric sides are
 * built from a shape record and an angle step, then placed, and after that asked for hit, facing,
 * normal and bounds; placing comes first because it chooses the rotation entry and moves the
 * geometry to its position. The tolerances follow from right angles that are slightly off in
 * single precision.
 */
#include "optics_fixture.h"

#include "labs/rovar/optics/Side.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using optics::ShapeRecord;

// kExact suits results that no rounded angle enters, kDir unit vectors and kPos positions. An
// angle error of 4.37e-8 over a length of 100 shifts a point by 4.4e-6, which kPos allows and
// kExact does not.
constexpr double kExact = 1e-9;
constexpr double kDir = 1e-6;
constexpr double kPos = 1e-5;

CRay Ray(double ox, double oy, double dx, double dy, int32_t colour = 7)
{
    return MakeRay(CVector(ox, oy), CVector(dx, dy), colour);
}

double Rad(double degrees)
{
    return degrees * M_PI / 180.0;
}

TEST(LabAnglesTest, SinglePrecisionConversion)
{
    // This pins the constant to one exact float. The true value is 57.29577951, so it is about
    // 3.1e-6 short, and a more precise constant would shift the golden numbers below.
    EXPECT_EQ(static_cast<double>(kRadToDeg), 57.2957763671875);
    // Right angles are a hair off, which the bounds widening absorbs.
    EXPECT_NE(std::cos(LabRadians(90.0f)), 0.0);
    // The float nearest to a right angle lies 4.37e-8 above pi / 2, which makes the cosine
    // slightly negative instead of zero.
    EXPECT_NEAR(std::cos(LabRadians(90.0f)), -4.37e-8, 1e-9);
}

// Reflection and refraction, rows S1-S9.
TEST(SideLawsTest, GoldenRows)
{
    const double s45 = std::sqrt(0.5);
    // S1 and S2 differ just in the sign of the normal and reflect alike. Refraction scales the
    // sine by the glass index, 1.472 in these rows: S3 gives 0.70710678 / 1.472 = 0.48037145 going
    // in, S6 gives 0.5 * 1.472 = 0.736 coming out. The S7 rows stand on both sides of the critical
    // angle: the scaled sine is 0.99825 at 42.7 degrees and 1.00014 at 42.8, where no refracted
    // ray exists and the ray is reflected.
    struct
    {
        const char* row;
        CVector normal;
        CVector in;
        int16_t leaving; // -1: reflect
        CVector out;
        int16_t total;
    } cases[] = {
        {"S1", {0, 1}, {s45, -s45}, -1, {s45, s45}, 0},
        {"S2", {0, -1}, {s45, -s45}, -1, {s45, s45}, 0},
        {"S3", {0, 1}, {s45, -s45}, 0, {0.48037145, -0.87706514}, 0},
        {"S4", {0, 1}, {0, -1}, 0, {0, -1}, 0},
        {"S5 30", {0, 1}, {0.5, -0.8660254}, 0, {0.33967391, -0.94054326}, 0},
        {"S5 80", {0, 1}, {std::sin(Rad(80)), -std::cos(Rad(80))}, 0, {0.66902701, -0.74323809}, 0},
        {"S6", {0, 1}, {0.5, -0.8660254}, 1, {0.736, -0.67698154}, 0},
        {"S7 42.7",
         {0, 1},
         {std::sin(Rad(42.7)), -std::cos(Rad(42.7))},
         1,
         {0.99825103, -0.05911745},
         0},
        {"S7 42.8",
         {0, 1},
         {std::sin(Rad(42.8)), -std::cos(Rad(42.8))},
         1,
         {0.67944130, 0.73372986},
         1},
        {"S8", {0, 1}, {0.8660254, -0.5}, 1, {0.8660254, 0.5}, 1},
    };
    for (const auto& c : cases) {
        // The incoming origin (3, 4) differs from the hit point (10, 20), so the checks can tell
        // whether the new ray starts at the hit.
        const CRay in = MakeRay(CVector(3, 4), c.in, 5);
        int16_t total = -1;
        const CRay out = c.leaving < 0
                             ? CSide::Reflect(c.normal, &in, CVector(10, 20))
                             : CSide::Refract(c.normal, &in, CVector(10, 20), c.leaving, &total);
        EXPECT_NEAR(out.direction.x, c.out.x, 1e-7) << c.row;
        EXPECT_NEAR(out.direction.y, c.out.y, 1e-7) << c.row;
        EXPECT_EQ(out.origin.x, 10) << c.row;
        EXPECT_EQ(out.origin.y, 20) << c.row;
        EXPECT_EQ(out.tag, 5) << c.row << ": the colour goes on";
        // 20 * 20 = 400; a product carried over from the incoming ray would be 16.
        EXPECT_EQ(out.originSquared.y, 400.0) << c.row << ": products are current";
        // Reflect does not take `total`, so it has nothing to compare in those rows.
        if (c.leaving >= 0) {
            EXPECT_EQ(total, c.total) << c.row;
        }
    }

    // S9: into a parallel slab and out through the same normal.
    const CRay in = Ray(0, 10, s45, -s45);
    // Going in divides the sine by the index and coming out multiplies it again, so the direction
    // is restored. The same normal serves for both faces because the ray crosses them in the same
    // sense.
    int16_t total = 0;
    const CRay inside = CSide::Refract(CVector(0, 1), &in, CVector(1, 9), 0, &total);
    const CRay out = CSide::Refract(CVector(0, 1), &inside, CVector(2, 0), 1, &total);
    EXPECT_NEAR(out.direction.x, s45, kExact);
    EXPECT_NEAR(out.direction.y, -s45, kExact);
}

// Snell's law with the glass index, and total reflection past the critical
// angle, across the whole range of angles.
TEST(SideLawsTest, SnellAndTheCriticalAngle)
{
    const double critical = std::asin(1.0 / kGlassIndex) * 180.0 / M_PI;
    EXPECT_NEAR(critical, 42.7927, 1e-4);
    // The steps pass from 42.5 to 45 and so never land on the critical angle, where rounding could
    // decide either way.
    for (double angle = 0.0; angle < 90.0; angle += 2.5) {
        const double i = Rad(angle);
        const CRay in = Ray(0, 0, std::sin(i), -std::cos(i));
        for (int16_t leaving : {0, 1}) {
            int16_t total = -1;
            const CRay out = CSide::Refract(CVector(0, 1), &in, CVector(0, 0), leaving, &total);
            // The factor on the sine: above 1 when leaving the glass, below 1 when entering it.
            const double eta = leaving ? kGlassIndex : 1.0 / kGlassIndex;
            if (leaving && angle > critical) {
                EXPECT_EQ(total, 1) << angle;
                // Total reflection keeps the part along the surface and turns the part along the
                // normal from -cos to +cos.
                EXPECT_NEAR(out.direction.x, std::sin(i), kExact) << angle;
                EXPECT_NEAR(out.direction.y, std::cos(i), kExact) << angle;
            } else {
                EXPECT_EQ(total, 0) << angle << " leaving " << leaving;
                EXPECT_NEAR(out.direction.x, eta * std::sin(i), 1e-12) << angle;
                EXPECT_LT(out.direction.y, 0.0) << angle << ": the ray goes on through";
                EXPECT_NEAR(std::hypot(out.direction.x, out.direction.y), 1.0, 1e-12);
            }
        }
    }
}

// A long straight side through (100, 100) at an angle.
class PlaneSideTest : public ::testing::Test
{
protected:
    ShapeRecord record = optics::RotatedShapeRecord(10, 0, false, {0, 0}, {-50, 0}, {50, 0});

    CPlaneSide Placed(float angle)
    {
        // Eight rotation entries at a step of 22.5 cover the angles from 0 to 157.5.
        CPlaneSide side(&record, 22.5f);
        side.Place(CPoint16(100, 100), angle);
        return side;
    }
};

TEST_F(PlaneSideTest, GoldenRows)
{
    // Facing is 0 when the ray travels along the side's normal, which is (0, -1) at angle 0, and 1
    // when it travels against it. The S10 rows bracket the slack for a start just behind the line:
    // 0.05 still meets, 0.2 does not. S12 is 100 + 10 * tan(22.5) = 104.1421. S13 shows the
    // inexact right angle: 100 - 10 * 4.37e-8 = 99.99999956.
    struct
    {
        const char* row;
        float angle;
        CRay ray;
        int32_t met;
        CVector hit;
        int16_t facing;
        double tolerance;
    } cases[] = {
        {"S10 behind by 0.05", 0.0f, Ray(100, 100.05, 0, 1), 1, {100, 100}, 1, kExact},
        {"S10 behind by 0.2", 0.0f, Ray(100, 100.2, 0, 1), 0, {}, 1, 0},
        {"S11 parallel", 0.0f, Ray(0, 100, 1, 0), 0, {}, 0, 0},
        {"S12", 22.5f, Ray(110, 0, 0, 1), 1, {110, 104.14213575}, 1, kPos},
        {"S13", 90.0f, Ray(0, 110, 1, 0), 1, {99.99999956, 110}, 0, 1e-7},
        {"from the other side", 0.0f, Ray(120, 0, 0, 1), 1, {120, 100}, 1, kExact},
        {"along the normal", 0.0f, Ray(120, 200, 0, -1), 1, {120, 100}, 0, kExact},
        {"past the end", 0.0f, Ray(151, 200, 0, -1), 0, {}, 0, 0},
    };
    for (const auto& c : cases) {
        CPlaneSide side = Placed(c.angle);
        CVector hit(-1, -1);
        int16_t facing = -1;
        EXPECT_EQ(side.Intersect(&c.ray, &hit, &facing), c.met) << c.row;
        // After a miss neither the hit nor the facing is compared, so their values in those rows
        // carry no meaning.
        if (c.met) {
            EXPECT_NEAR(hit.x, c.hit.x, c.tolerance) << c.row;
            EXPECT_NEAR(hit.y, c.hit.y, c.tolerance) << c.row;
            EXPECT_EQ(facing, c.facing) << c.row;
        }
    }
}

TEST_F(PlaneSideTest, RightAnglesGetABoxWithWidth)
{
    // An upright or flat line has no extent in one direction, and a box without width would lose
    // hits to rounding. It is widened to 1; the slanted line, 70.71 wide by itself, is left as it
    // is.
    const CPlaneSide upright = Placed(90.0f);
    EXPECT_NEAR(upright.GetBounds().right - upright.GetBounds().left, 1.0, 1e-5);
    const CPlaneSide flat = Placed(0.0f);
    // `top` holds the larger y in these bounds, unlike in a screen rectangle.
    EXPECT_NEAR(flat.GetBounds().top - flat.GetBounds().bottom, 1.0, kExact);
    const CPlaneSide slanted = Placed(45.0f);
    EXPECT_NEAR(slanted.GetBounds().right - slanted.GetBounds().left, 100 * std::sqrt(0.5), kPos);
}

TEST_F(PlaneSideTest, ReversalFollowsTheRotationIndex)
{
    CPlaneSide side(&record, 22.5f);
    // The mark belongs to a rotation entry, not to the current angle. Entry 2 is 45 / 22.5, so the
    // normal turns round when the side reaches 45 degrees and not at 0.
    side.Reverse(2);
    side.Place(CPoint16(100, 100), 0.0f);
    EXPECT_NEAR(side.GetNormal(CVector()).y, -1.0, kExact) << "index 0 is not marked";
    side.SetAngle(45.0f);
    EXPECT_NEAR(side.GetNormal(CVector()).x, -std::sqrt(0.5), kDir) << "index 2 is marked";
    EXPECT_NEAR(side.GetNormal(CVector()).y, std::sqrt(0.5), kDir);
    // Angles past the last entry read the last one instead of past the record.
    side.SetAngle(179.0f);
    EXPECT_EQ(side.RotationIndex(), 7);
    // Valid entries are 0 to 7. Marks outside that range are ignored, and asking for one answers
    // false.
    side.Reverse(8);
    side.Reverse(-1);
    EXPECT_FALSE(side.IsReversed(8));
}

TEST(WallSideTest, WallsFaceOutwardAndHaveThickness)
{
    // The four walls come from one record, turned in steps of 90 degrees, and bound a square from
    // 0 to 398.
    const ShapeRecord record = optics::WallShapeRecord(398, 2, 10);
    struct
    {
        float angle;
        CVector normal;
        CRay ray;
        CVector hit;
    } cases[] = {
        {0.0f, {0, -1}, Ray(200, 200, 0, -1), {200, 0}},
        {90.0f, {1, 0}, Ray(200, 200, 1, 0), {398, 200}},
        {180.0f, {0, 1}, Ray(200, 200, 0, 1), {200, 398}},
        {270.0f, {-1, 0}, Ray(200, 200, -1, 0), {0, 200}},
    };
    for (const auto& c : cases) {
        CPlaneSide wall(&record, 90.0f);
        // With entries 1 to 7 marked and entry 0 left alone, the normals of all four walls point
        // out of the square. A ray from inside then meets them with facing 0.
        for (int16_t k = 1; k < 8; ++k)
            wall.Reverse(k);
        wall.PlaceWall(c.angle);
        EXPECT_NEAR(wall.GetNormal(CVector()).x, c.normal.x, kDir) << c.angle;
        EXPECT_NEAR(wall.GetNormal(CVector()).y, c.normal.y, kDir) << c.angle;
        CVector hit;
        int16_t facing = -1;
        ASSERT_EQ(wall.Intersect(&c.ray, &hit, &facing), 1) << c.angle;
        EXPECT_EQ(facing, 0) << c.angle;
        // The wall lines are tilted by the single-precision right angles.
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3) << c.angle;
        EXPECT_NEAR(hit.y, c.hit.y, 1e-3) << c.angle;
        // Into the corners as well.
        const CRay corner = MakeRay(CVector(1, 1), c.ray.direction, 7);
        // A start at (1, 1) runs close along a neighbouring wall, so the wall must reach nearly to
        // its ends for the ray not to slip out.
        EXPECT_EQ(wall.Intersect(&corner, &hit, &facing), 1) << c.angle;
    }
}

TEST(CircleSideTest, GoldenRows)
{
    // The centre is (50, 0) plus the record's anchor. S14 and S15 cross at 50 - 10 and 50 + 10,
    // with facing 1 from inside. In S16 the anchor 9.9999 leaves 100 - 99.998 = 0.002 under the
    // root and still meets, while 9.99996 leaves 0.0008 and counts as a miss. S19 crosses at 10
    // and 90; the arc's box spans 80 to 95, so the near crossing is passed over for the far one.
    struct
    {
        const char* row;
        ShapeRecord record;
        int16_t radius;
        CRay ray;
        int32_t met;
        CVector hit;
        int16_t facing;
    } cases[] = {
        {"S14", optics::CircleShapeRecord(12, 10, 45), 10, Ray(0, 0, 1, 0), 1, {40, 0}, 0},
        {"S15 from inside",
         optics::CircleShapeRecord(12, 10, 45),
         10,
         Ray(50, 0, 1, 0),
         1,
         {60, 0},
         1},
        {"S16 disc 0.002",
         optics::RotatedShapeRecord(12, 0, false, {0, 9.9999}, {0, 0}, {0, 0}, 45),
         10,
         Ray(0, 0, 1, 0),
         1,
         {50 - std::sqrt(0.002), 0},
         0},
        {"S16 disc 0.0008",
         optics::RotatedShapeRecord(12, 0, false, {0, 9.99996}, {0, 0}, {0, 0}, 45),
         10,
         Ray(0, 0, 1, 0),
         0,
         {},
         0},
        {"behind", optics::CircleShapeRecord(12, 10, 45), 10, Ray(100, 0, 1, 0), 0, {}, 0},
        // S19: the near crossing lies outside the arc's box, the far one inside.
        {"S19",
         optics::RotatedShapeRecord(4, 0, false, {0, 0}, {30, -5}, {45, 5}),
         40,
         Ray(0, 0, 1, 0),
         1,
         {90, 0},
         1},
    };
    for (const auto& c : cases) {
        CCircleSide side(&c.record, nullptr, 45.0f, c.radius);
        side.Place(CPoint16(50, 0), 0.0f);
        CVector hit;
        int16_t facing = -1;
        EXPECT_EQ(side.Intersect(&c.ray, &hit, &facing), c.met) << c.row;
        if (c.met) {
            EXPECT_NEAR(hit.x, c.hit.x, 1e-4) << c.row;
            EXPECT_NEAR(hit.y, c.hit.y, kExact) << c.row;
            EXPECT_EQ(facing, c.facing) << c.row;
        }
    }
}

TEST(CircleSideTest, MixerCircleIgnoresTheAnchor)
{
    ShapeRecord record = optics::RotatedShapeRecord(8, 0, false, {5, 5}, {0, 0}, {0, 0}, 45);
    CCircleSide side(&record, nullptr, 45.0f, 17);
    side.Place(CPoint16(100, 100), 337.5f);
    EXPECT_EQ(side.GetPosition().x, 100);
    EXPECT_EQ(side.GetPosition().y, 100);
    // The box reaches 2 beyond the radius on each side: 100 - 17 - 2 = 81 and 100 + 17 + 2 = 119.
    EXPECT_EQ(side.GetBounds().left, 81);
    EXPECT_EQ(side.GetBounds().top, 119);
    // 337.5 / 45 = 7.5 goes down to 7; rounding up would give 8, past the last entry.
    EXPECT_EQ(side.RotationIndex(), 7) << "337.5 at a step of 45 stays in the record";
    const CVector n = side.GetNormal(CVector(100, 100));
    EXPECT_EQ(n.x, 1.0) << "no direction at the centre: a fixed one, not NaN";
}

TEST(QuadricSideTest, GoldenRows)
{
    // The six coefficients stand for x squared, y squared, xy, x, y and the constant, so this row
    // reads x^2 - 40y = 0.
    const optics::ConicRow row = {1, 0, 0, 0, -40, 0};
    // y = x^2 / 40 from the vertex; the chord at x = +-20.
    const ShapeRecord record = optics::RotatedShapeRecord(0, 0, false, {0, 0}, {-20, 10}, {20, 10});
    // S17 moves the curve to (100, 100): (x - 100)^2 - 40(y - 100) gives -200 for x, -40 for y and
    // 10000 + 4000 = 14000. At x = 110 the height is 100 + 100 / 40 = 102.5, and the gradient (20,
    // -40) scaled to length 1 is the normal. S18 is the same curve turned by 90 degrees; its small
    // xy term comes from the inexact right angle.
    struct
    {
        const char* row;
        float angle;
        CRay ray;
        double coefficients[6];
        double coefficientTolerance;
        CVector hit;
        CVector normal;
    } cases[] = {
        {"S17",
         0.0f,
         Ray(110, 200, 0, -1),
         {1, 0, 0, -200, -40, 14000},
         kExact,
         {110, 102.5},
         {0.4472136, -0.8944272}},
        {"S18",
         90.0f,
         Ray(0, 110, 1, 0),
         {0, 1, -8.7e-8, 40.0000087, -199.9999895, 5999.99895},
         2e-5,
         {97.4999995, 110},
         {0.8944272, 0.4472136}},
    };
    for (const auto& c : cases) {
        CQdraticSide side(&record, &row, 22.5f);
        side.Place(CPoint16(100, 100), c.angle);
        double k[6];
        side.GetConic(k);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(k[i], c.coefficients[i], c.coefficientTolerance) << c.row << " #" << i;
        CVector hit;
        int16_t facing = -1;
        ASSERT_EQ(side.Intersect(&c.ray, &hit, &facing), 1) << c.row;
        EXPECT_EQ(facing, 0) << c.row;
        EXPECT_NEAR(hit.x, c.hit.x, kPos) << c.row;
        EXPECT_NEAR(hit.y, c.hit.y, kPos) << c.row;
        const CVector n = side.GetNormal(hit);
        EXPECT_NEAR(n.x, c.normal.x, kDir) << c.row;
        EXPECT_NEAR(n.y, c.normal.y, kDir) << c.row;
    }
}

TEST(QuadricSideTest, BoundsReachTheVertexAndCutTheCurve)
{
    const optics::ConicRow row = {1, 0, 0, 0, -40, 0};
    const ShapeRecord record = optics::RotatedShapeRecord(0, 0, false, {0, 0}, {-20, 10}, {20, 10});
    CQdraticSide side(&record, &row, 22.5f);
    side.Place(CPoint16(100, 100), 0.0f);
    // The vertex is at y = 100 and the margin below it is 2. The chord side, 100 + 10 = 110, gets
    // no margin.
    EXPECT_EQ(side.GetBounds().bottom, 98.0) << "the vertex below the chord, with the margin";
    EXPECT_EQ(side.GetBounds().top, 110.0);
    CVector hit;
    int16_t facing;
    // At x = 130 the parabola is at 100 + 900 / 40 = 122.5, so the ray does cross the curve, but
    // beyond the arc's end at x = 120.
    const CRay outside = Ray(130, 200, 0, -1);
    EXPECT_EQ(side.Intersect(&outside, &hit, &facing), 0) << "the curve goes on past the arc";
    // With a zero direction there is no distance along the ray to solve for, and the side has to
    // answer with a miss.
    const CRay degenerate = Ray(110, 200, 0, 0);
    EXPECT_EQ(side.Intersect(&degenerate, &hit, &facing), 0) << "a ray without direction";
}

} // namespace
