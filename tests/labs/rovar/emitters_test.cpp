/*
 * Checks the elements that send light: beam sources, the point source and the mixer. They are
 * given a RayLog at initialisation and send their rays to it, so a test calls the emitting method
 * and then reads log.rays instead of tracing a table. The log keeps growing until it is cleared.
 * The tests also cover turning, snapping, handles, colour maps and what a copy keeps.
 */
#include "optics_fixture.h"

#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/SourceObstacle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace opticstest;

// The constructor loads the standard content before a test body runs, so elements can be
// initialised at once. log must outlive each emission, because the elements are handed its
// address.
class EmittersTest : public OpticsTest
{
protected:
    EmittersTest() { LoadStandard(); }
    RayLog log;
};

TEST_F(EmittersTest, BeamSourceRows)
{
    struct
    {
        const char* row;
        int32_t type;
        float angle;
        CPoint16 at;
        // The order matters, since the rays are compared by index: the middle ray first, then
        // pairs 7 and 14 to either side. The offsets lie across the direction, along y for a beam
        // to the right and along x for one pointing down.
        std::vector<CVector> origins;
        CVector direction;
    } cases[] = {
        {"R1", 13, 90.0f, {120, 40}, {{120, 0}}, {0, 1}},
        {"R2", 15, 0.0f, {0, 200}, {{0, 200}, {0, 193}, {0, 207}, {0, 186}, {0, 214}}, {1, 0}},
        {"R3", 14, 180.0f, {398, 100}, {{398, 100}, {398, 93}, {398, 107}}, {-1, 0}},
        {"down", 14, 270.0f, {50, 398}, {{50, 398}, {43, 398}, {57, 398}}, {0, -1}},
    };
    for (const auto& c : cases) {
        // All rows share one log, so the rays of the row before have to go or the count would be
        // wrong.
        log.rays.clear();
        CSourceObstacle source;
        source.InitSource(c.type, c.at, c.angle, 90.0f, 5, 0, &log);
        EXPECT_EQ(source.GetClassCode(), 1);
        source.EmitRays();
        ASSERT_EQ(log.rays.size(), c.origins.size()) << c.row;
        for (size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(log.rays[i].origin.x, c.origins[i].x) << c.row << " #" << i;
            EXPECT_EQ(log.rays[i].origin.y, c.origins[i].y) << c.row << " #" << i;
            // Exact comparison holds the four wall directions to true unit vectors; a cosine of 90
            // degrees computed in floating point would leave a tiny remainder.
            EXPECT_EQ(log.rays[i].direction.x, c.direction.x) << c.row;
            EXPECT_EQ(log.rays[i].direction.y, c.direction.y) << c.row;
            EXPECT_EQ(log.rays[i].tag, 5) << c.row;
            EXPECT_EQ(log.rays[i].originSquared.x, c.origins[i].x * c.origins[i].x) << c.row;
        }
    }
}

TEST_F(EmittersTest, BeamSourceTurnsToWalls)
{
    CSourceObstacle source;
    source.InitSource(13, CPoint16(0, 120), 0.0f, 90.0f, 1, 0, &log);
    const CRay before = source.GetTemplateRay();
    EXPECT_EQ(source.SetAngle(0.0f), 0);
    EXPECT_EQ(source.MoveTo(CPoint16(0, 120)), 0);
    EXPECT_TRUE(SameRay(before, source.GetTemplateRay()));
    struct
    {
        int16_t code;
        // Codes 1 to 4 stand for 0, 90, 180 and 270 degrees, and 0 also gives 0. Code 2 comes just
        // before code 0, so the final 0 has to be a real change and not a leftover.
        float angle;
    } codes[] = {{2, 90}, {3, 180}, {4, 270}, {1, 0}, {2, 90}, {0, 0}};
    for (const auto& c : codes) {
        source.SetDirection(c.code);
        EXPECT_EQ(source.GetAngle(), c.angle) << c.code;
    }
    // A crafted angle between the walls faces the nearest one.
    source.SetAngle(100.0f);
    EXPECT_EQ(source.GetAngle(), 90.0f);
    EXPECT_EQ(source.GetTemplateRay().direction.y, 1.0);
    // 330 is 30 away from a full turn and 60 away from 270, so it goes to 0, not to 360 or 270.
    source.SetAngle(330.0f);
    EXPECT_EQ(source.GetAngle(), 0.0f);
    EXPECT_EQ(source.AngleToIndex(270.0f), 6);
    // The indexes fit steps of 45 degrees, cut down: 270 / 45 is 6, and 350 / 45 is 7.78, which
    // gives 7.
    EXPECT_EQ(source.AngleToIndex(350.0f), 7);
    EXPECT_EQ(source.MoveTo(CPoint16(0, 150)), 1);
    EXPECT_EQ(source.GetTemplateRay().origin.y, 150.0);
    // Rays pass through sources.
    CRay out1, out2;
    CVector hit;
    int16_t side;
    // The ray runs up the line x = 0, straight through (0, 150), where the source now stands. Only
    // the result is read afterwards, so the output variables need no starting values.
    const CRay ray = MakeRay(CVector(0, 0), CVector(0, 1), 7);
    EXPECT_EQ(source.InteractWithRay(&ray, &out1, &out2, &hit, &side, 0), 0);
}

TEST_F(EmittersTest, SourceColourMaps)
{
    CSourceObstacle source;
    source.InitSource(14, CPoint16(0, 100), 0.0f, 90.0f, 1, 0, &log);
    CColourMap map;
    source.GetColourMap(map);
    ASSERT_EQ(map.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(map.pairs[i][0], 16 + i);
        EXPECT_EQ(map.pairs[i][1], 16 + i);
    }
    source.SetColour(7);
    source.GetColourMap(map);
    // Colour 1 maps 16 to 20 onto themselves, while white moves each entry by 36, from 16 to 52
    // and from 20 to 56.
    EXPECT_EQ(map.pairs[0][1], 52);
    EXPECT_EQ(map.pairs[4][1], 56);
    EXPECT_EQ(source.GetTemplateRay().tag, 7);
    // 9 is not cut down to its low three bits, which would give 1; it is replaced by white as a
    // whole.
    source.SetColour(9);
    EXPECT_EQ(source.GetColour(), 7) << "a colour outside the mask is white";

    CSourceObstacle bin;
    bin.InitSourceAt(13, CPoint16(120, 200), 90.0f, &log);
    EXPECT_EQ(bin.GetColour(), 1);
    CSourceObstacle copy(bin);
    EXPECT_EQ(copy.GetColour(), 1);
}

TEST_F(EmittersTest, R4PointSourceSendsSixteenRays)
{
    CPtSourceObstacle bulb;
    bulb.InitSource(21, CPoint16(150, 250), 0.0f, 90.0f, 6, 0, &log);
    bulb.EmitRays();
    ASSERT_EQ(log.rays.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(log.rays[i].origin.x, 150);
        EXPECT_EQ(log.rays[i].origin.y, 250);
        EXPECT_EQ(log.rays[i].tag, 6);
        // Sixteen steps of 22.5 degrees make one full turn, counted from the positive x direction,
        // so ray 4 points up and ray 8 points left.
        const double theta = i * 22.5 * M_PI / 180.0;
        EXPECT_NEAR(log.rays[i].direction.x, std::cos(theta), 1e-6) << i;
        EXPECT_NEAR(log.rays[i].direction.y, std::sin(theta), 1e-6) << i;
    }
    EXPECT_NEAR(log.rays[4].direction.y, 1.0, 1e-6);
    EXPECT_NEAR(log.rays[8].direction.x, -1.0, 1e-6);
    EXPECT_EQ(bulb.MoveTo(CPoint16(10, 20)), 1);
    EXPECT_EQ(bulb.GetTemplateRay().origin.x, 10.0);
    // The bulb has no sides at all, so code that walks the sides of an element must expect null
    // here.
    EXPECT_EQ(bulb.GetSide(0), nullptr);
}

TEST_F(EmittersTest, MixerRows)
{
    CMixerObstacle mixer;
    mixer.InitMixer(8, CPoint16(100, 100), 90.0f, 22.5f, 0, &log);
    EXPECT_EQ(mixer.GetClassCode(), 3);
    EXPECT_EQ(mixer.GetColour(), 0);
    CColourMap map;
    mixer.GetColourMap(map);
    EXPECT_EQ(map.count, 2);
    EXPECT_EQ(map.pairs[0][0], 17);
    EXPECT_EQ(map.pairs[0][1], 55);
    EXPECT_EQ(map.pairs[1][0], 21);
    EXPECT_EQ(map.pairs[1][1], 57);
    mixer.EmitMixedRay();
    EXPECT_TRUE(log.rays.empty()) << "R6: nothing collected, nothing sent";

    mixer.AddColour(1);
    mixer.AddColour(2);
    mixer.AddColour(2);
    // Collected colours are combined as bits, so adding 2 twice changes nothing: 1 | 2 | 2 is 3,
    // where a sum would give 5.
    EXPECT_EQ(mixer.GetCollectedColour(), 3);
    mixer.GetColourMap(map);
    // With colour 3 both entries are moved by 12: 17 becomes 29 and 21 becomes 33. With nothing
    // collected they had the separate values 55 and 57.
    EXPECT_EQ(map.pairs[0][1], 29);
    EXPECT_EQ(map.pairs[1][1], 33);
    mixer.EmitMixedRay();
    ASSERT_EQ(log.rays.size(), 1u);
    EXPECT_NEAR(log.rays[0].origin.x, 100, 1e-5);
    // The ray starts on the rim, 17 from the centre in the direction the mixer faces, not at the
    // centre itself.
    EXPECT_NEAR(log.rays[0].origin.y, 117, 1e-5);
    EXPECT_NEAR(log.rays[0].direction.x, 0, 1e-6);
    EXPECT_NEAR(log.rays[0].direction.y, 1, 1e-6);
    EXPECT_EQ(log.rays[0].tag, 3);
    mixer.EmitMixedRay();
    EXPECT_EQ(log.rays.size(), 2u) << "the colour is kept until reset";

    CMixerObstacle copy(mixer);
    // A copy starts without the collected light and without a ray to send, although the original
    // still holds colour 3.
    EXPECT_EQ(copy.GetCollectedColour(), 0);
    EXPECT_TRUE(IsNoRay(copy.GetEmittedRay()));
    mixer.ResetColour();
    EXPECT_EQ(mixer.GetCollectedColour(), 0);

    // Rays end on the mixer's circle.
    const CRay ray = MakeRay(CVector(0, 100), CVector(1, 0), 4);
    CRay out1, out2;
    CVector hit;
    int16_t side = -1;
    EXPECT_EQ(mixer.InteractWithRay(&ray, &out1, &out2, &hit, &side, 0), 3);
    // The ray from the left ends at 100 - 17, on the same radius from which mixed rays start.
    EXPECT_NEAR(hit.x, 83, 1e-9);
}

TEST_F(EmittersTest, AMixerInTheBinStandsOnItsPointWithoutAHandle)
{
    CMixerObstacle mixer;
    mixer.InitMixerAt(8, CPoint16(120, 200), 22.5f, &log);
    const CPoint16 size = GetSpriteExtent(mixer.GetMainSpriteId());
    EXPECT_EQ(mixer.GetClassCode(), 3);
    EXPECT_TRUE(mixer.IsCreatedInBin());
    EXPECT_EQ(mixer.GetAngle(), -1.0f);
    EXPECT_EQ(mixer.GetAngleStep(), 22.5f);
    // The given point is the middle of the sprite's bottom edge: half the width goes off x and the
    // full height off y. The angle of -1 above belongs to an element that stands in the bin.
    EXPECT_EQ(mixer.GetTopLeft(), CPoint16(int16_t(120 - size.x / 2), int16_t(200 - size.y)));
    EXPECT_NE(mixer.GetSide(0), nullptr);
    EXPECT_EQ(mixer.GetHandle(0), kNoPoint) << "its handle waits for the table";
    EXPECT_EQ(mixer.GetCollectedColour(), 0);
    mixer.AddColour(4);
    mixer.EmitMixedRay();
    EXPECT_EQ(log.rays.size(), 1u) << "it sends to the table it was given";
}

TEST_F(EmittersTest, MixerTurnsAllRound)
{
    CMixerObstacle mixer;
    mixer.InitMixer(8, CPoint16(100, 100), 0.0f, 22.5f, 0, &log);
    mixer.PlaceHandles();
    EXPECT_EQ(mixer.GetHandle(0), LabToScreen(CPoint16(124, 100)));
    EXPECT_EQ(mixer.GetHandle(1), kNoPoint);
    mixer.SetAngle(90.0f);
    mixer.PlaceHandles();
    EXPECT_EQ(mixer.GetHandle(0), LabToScreen(CPoint16(100, 124)));
    struct
    {
        // The pairs fit 90 - bearing, rounded to 22.5 degrees and kept within a full turn, unlike
        // a mirror's half turn. A bearing of 100 gives -10, or 350, which rounds to 360 and
        // becomes 0; 180 gives 270, where a mirror gives 90.
        float bearing, angle;
    } snaps[] = {{0, 90}, {90, 0}, {-10, 90}, {100, 0}, {180, 270}, {-90, 180}, {135, 315}};
    for (const auto& s : snaps)
        EXPECT_EQ(mixer.SnapAngle(s.bearing), s.angle) << s.bearing;
    EXPECT_EQ(mixer.AngleToIndex(337.5f), 15);
    mixer.SetAngle(337.5f);
    EXPECT_EQ(mixer.GetSpriteForAngle(337.5f), 715);
    uint16_t record[9];
    mixer.WriteRecord(record);
    EXPECT_EQ(int16_t(record[2]), -22500);
}

} // namespace
