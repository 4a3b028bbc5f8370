/*
 * Draws beams into small surfaces in memory and compares the palette bytes with exact
 * expectations, with a second way of drawing, or with a log of the positions visited. Most tests
 * go through Surface, whose Draw() hands a view of its pixels to DrawBeam and whose At() reads the
 * result back. The expected bytes follow one scheme: 20 + 6 * mask + shade, so mask 1 starts at
 * 26, mask 2 at 32 and mask 3 at 38. The last test leaves drawing aside and checks how a beam
 * segment orders its two ends.
 */
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/render/BeamRasterizer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// A surface with a guard band around it that must stay untouched.
class Surface
{
public:
    Surface(int width, int height) : m_width(width), m_height(height)
    {
        // The guard value goes everywhere first, then the inside is cleared. A 40 by 20 surface
        // takes 56 * 36 = 2016 bytes, of which 800 become 0.
        m_bytes.assign(size_t(width + 2 * kGuard) * (height + 2 * kGuard), 0xEE);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = 0;
    }

    BeamSurface View()
    {
        BeamSurface s;
        // The view starts at pixel (0, 0), not at the start of the buffer, and its pitch spans
        // both side bands. A write a few pixels past an edge thus lands in the guard band, where
        // GuardIntact() can find it. The view borrows the bytes and must not outlive the surface.
        s.bits = &At(0, 0);
        s.pitch = m_width + 2 * kGuard;
        s.width = m_width;
        s.height = m_height;
        return s;
    }

    uint8_t& At(int x, int y)
    {
        // Coordinates from -8 up to 7 past the last pixel stay within the buffer. On a surface 40
        // wide, (0, 0) is byte 8 * 56 + 8 = 456.
        return m_bytes[size_t(y + kGuard) * (m_width + 2 * kGuard) + x + kGuard];
    }

    // Counts bytes instead of looking at positions: as many must hold 0xEE as the band has, 1216
    // for a 40 by 20 surface. This relies on no pixel inside holding 0xEE, which the colours drawn
    // here, all far lower, respect.
    bool GuardIntact() const
    {
        size_t inside = 0;
        for (uint8_t b : m_bytes)
            inside += b != 0xEE;
        return inside <= size_t(m_width) * m_height &&
               std::count(m_bytes.begin(), m_bytes.end(), 0xEE) ==
                   std::ptrdiff_t(m_bytes.size() - size_t(m_width) * m_height);
    }

    // Takes a colour mask, while DrawBeam takes an index one lower: mask 1 goes down as 0 and mask
    // 7 as 6. Returns the width that DrawBeam reports.
    int16_t Draw(CPoint16 from, CPoint16 to, int mask)
    {
        int16_t w = 0;
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), from, to, View(), mask - 1,
                 &w);
        return w;
    }

private:
    static constexpr int kGuard = 8;
    int m_width, m_height;
    std::vector<uint8_t> m_bytes;
};

TEST(BeamRasterizerTest, HorizontalBeamProfile)
{
    Surface s(40, 20);
    EXPECT_EQ(s.Draw(CPoint16(5, 10), CPoint16(14, 10), 1), 3);
    for (int x = 0; x < 40; ++x) {
        // Both ends belong to the beam, so x from 5 to 14 makes ten columns. The middle row has
        // shade 0 and its neighbours shade 1, hence 26 and 27.
        const bool on = x >= 5 && x <= 14;
        EXPECT_EQ(s.At(x, 9), on ? 27 : 0) << x;
        EXPECT_EQ(s.At(x, 10), on ? 26 : 0) << x;
        EXPECT_EQ(s.At(x, 11), on ? 27 : 0) << x;
        EXPECT_EQ(s.At(x, 8), 0) << x;
        EXPECT_EQ(s.At(x, 12), 0) << x;
    }
}

// Exact pixels of short beams of mask 1 (digits are shades, '.' is empty):
// flat, shallow, diagonal and steep.
TEST(BeamRasterizerTest, ShortBeamGoldens)
{
    // In the diagonal picture each span runs down a column as 2, 0, 0, 0. The span of column 1
    // begins one row above the surface, so its 2 is cut off and only three pixels remain.
    struct
    {
        CPoint16 from, to;
        const char* picture; // 10 rows of 12
    } cases[] = {
        {{1, 3},
         {7, 3},
         "............"
         "............"
         ".1111111...."
         ".0000000...."
         ".1111111...."
         "............"
         "............"
         "............"
         "............"
         "............"},
        {{1, 6},
         {7, 4},
         "............"
         "............"
         "............"
         "......11...."
         "...11000...."
         ".1000001...."
         ".00011......"
         ".11........."
         "............"
         "............"},
        {{1, 1},
         {7, 7},
         ".02........."
         ".002........"
         ".0002......."
         "..0002......"
         "...0002....."
         "....0002...."
         ".....000...."
         "......00...."
         ".......0...."
         "............"},
        {{3, 1},
         {5, 8},
         "............"
         "..101......."
         "..100......."
         "...002......"
         "...001......"
         "...100......"
         "...200......"
         "....001....."
         "....101....."
         "............"},
    };
    for (const auto& c : cases) {
        Surface s(12, 10);
        s.Draw(c.from, c.to, 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // The rows are joined into one string of 120 characters. For the shallow beam's
                // end (7, 4) the index is 4 * 12 + 7 = 55, which holds '0', so byte 26 is wanted.
                const char want = c.picture[y * 12 + x];
                EXPECT_EQ(s.At(x, y), want == '.' ? 0 : 26 + (want - '0'))
                    << c.from.x << "," << c.from.y << " at " << x << "," << y;
            }
    }
}

TEST(BeamRasterizerTest, WidthsBySlope)
{
    // The width depends on the smaller extent divided by the larger. 69 / 100 still gives 3 and 70
    // / 100 gives 4, so these two cases pin the change from both sides; the others cover flat,
    // vertical and falling beams.
    struct
    {
        CPoint16 from, to;
        int16_t width;
    } cases[] = {{{10, 10}, {40, 40}, 4},  {{10, 10}, {110, 79}, 3}, {{10, 10}, {110, 80}, 4},
                 {{20, 10}, {20, 90}, 3},  {{10, 50}, {110, 50}, 3}, {{10, 80}, {50, 40}, 4},
                 {{10, 10}, {110, 40}, 3}, {{30, 90}, {10, 10}, 3}};
    for (const auto& c : cases) {
        Surface s(140, 120);
        EXPECT_EQ(s.Draw(c.from, c.to, 2), c.width) << c.from.x << "," << c.from.y;
        EXPECT_TRUE(s.GuardIntact());
    }
    // A vertical beam's spans run along x: shades 1, 0, 1 across.
    Surface s(40, 40);
    s.Draw(CPoint16(20, 5), CPoint16(20, 30), 4);
    EXPECT_EQ(s.At(19, 15), 44 + 1);
    EXPECT_EQ(s.At(20, 15), 44);
    EXPECT_EQ(s.At(21, 15), 44 + 1);
    EXPECT_EQ(s.At(22, 15), 0);
}

TEST(BeamRasterizerTest, CrossingBeamsAddTheirMasks)
{
    Surface s(60, 60);
    s.Draw(CPoint16(5, 30), CPoint16(55, 30), 1);
    s.Draw(CPoint16(30, 5), CPoint16(30, 55), 2);
    EXPECT_EQ(s.At(30, 30), 38) << "mask 3 at shade 0";
    // Both beams have shade 1 here, yet the crossing comes out at shade 0: a pixel that already
    // has a beam's colour gets the combined mask at full strength.
    EXPECT_EQ(s.At(29, 29), 38);
    EXPECT_EQ(s.At(10, 30), 26) << "away from the crossing the beam is its own colour";
    EXPECT_EQ(s.At(30, 10), 32);

    // Masks combine as bits, not as a sum: 5 over 5 stays 5, at 20 + 6 * 5 = 50. The outer rows,
    // at shade 1 after the first beam, drop to shade 0 with the second.
    Surface twice(60, 20);
    twice.Draw(CPoint16(5, 10), CPoint16(50, 10), 5);
    twice.Draw(CPoint16(5, 10), CPoint16(50, 10), 5);
    for (int x = 5; x <= 50; ++x)
        for (int y = 9; y <= 11; ++y)
            EXPECT_EQ(twice.At(x, y), 50) << "the same colour, all at shade 0";
}

// The shade profile behind an address of its own, which the rasterizer
// cannot take for the usual one: it draws these beams the general way.
int g_generalCalls = 0;

void GeneralProfile(int16_t major, int16_t minor, int16_t ax, int16_t ay, int16_t A, int16_t B,
                    int32_t C, int32_t D, int16_t count, int16_t out[], int16_t steep)
{
    // The count lets the test show that the general way really ran. Without it, two runs of the
    // same quick way would agree and prove nothing.
    ++g_generalCalls;
    BeamShadeProfile(major, minor, ax, ay, A, B, C, D, count, out, steep);
}

// Beams in every direction, cut by every edge, over each other and over
// pixels already there (beam colours and others), drawn with the usual
// profile and the general way: the same bytes after every beam.
TEST(BeamRasterizerTest, TheUsualProfileDrawsWhatTheGeneralWayDraws)
{
    // Besides ordinary beams these include a single point, a beam one pixel long, beams with one
    // or both ends outside, and two that miss the surface altogether.
    const struct
    {
        CPoint16 from, to;
    } cases[] = {
        {{5, 30}, {65, 30}},    {{35, 3}, {35, 57}},       {{3, 3}, {66, 56}},
        {{66, 3}, {3, 56}},     {{5, 50}, {60, 20}},       {{60, 10}, {10, 40}},
        {{20, 5}, {30, 55}},    {{40, 55}, {25, 2}},       {{30, 30}, {31, 30}},
        {{30, 30}, {30, 30}},   {{-20, 10}, {90, 15}},     {{10, -15}, {15, 80}},
        {{-10, -10}, {80, 75}}, {{69, 0}, {0, 59}},        {{35, 59}, {36, 200}},
        {{0, 1}, {69, 1}},      {{68, 0}, {68, 59}},       {{-50, -50}, {-10, -20}},
        {{100, 10}, {100, 50}}, {{-3000, 30}, {3000, 31}}, {{12, 44}, {57, 13}},
    };
    Surface usual(70, 60), general(70, 60);
    // Gives both surfaces the same start. A third of the pixels get values from 20 to 79, so beams
    // meet beam colours as well as others: (5, 4) gets 40, which is mask 3 at shade 2, and (1, 2)
    // gets 22, below the first band.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x)
            usual.At(x, y) = general.At(x, y) =
                (x * 7 + y * 13) % 3 == 0 ? uint8_t(20 + (x * y) % 60) : uint8_t(0);
    int colour = 0;
    for (const auto& c : cases) {
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), c.from, c.to, usual.View(),
                 colour, nullptr);
        DrawBeam(GeneralProfile, BeamWidthForSlope, CPoint16(0, 0), c.from, c.to, general.View(),
                 colour, nullptr);
        colour = (colour + 1) % 7;
        // Compares after each beam and stops at the first difference, since later beams mix with
        // what is already there and would only spread it.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 70; ++x)
                ASSERT_EQ(usual.At(x, y), general.At(x, y))
                    << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y << " at "
                    << x << "," << y;
    }
    EXPECT_TRUE(usual.GuardIntact());
    EXPECT_GT(g_generalCalls, 0);
}

// Every major position from one end to the other is plotted exactly once,
// in all eight directions and for lengths not divisible by four.
TEST(BeamRasterizerTest, TheWalkPlotsEachPositionOnce)
{
    struct Log
    {
        std::map<int, int> majors;
        std::set<std::pair<int, int>> cells;
    };
    // The recorder must do without captures to convert to a plain function pointer, but it may
    // still use a static local. The pointer has to be set to a live log before each beam is drawn.
    static Log* log = nullptr;
    auto record = [](const BeamSurface&, int, int, int x, int y, int16_t, const int16_t[],
                     int16_t major, int16_t, int16_t, int16_t, const CRect16*, int16_t) {
        ++log->majors[major];
        log->cells.insert({x, y});
    };
    uint8_t pixel = 0;
    // The recorder ignores the surface, so a single byte will do, although the beams start at
    // (100, 100).
    BeamSurface dummy{&pixel, 1, 1, 1};
    for (int length = 1; length <= 64; ++length) {
        // The step is 1 up to length 13 and grows to 9 at length 64. Without the lower bound of 1
        // the loop would never end for lengths below 7.
        for (int minor = 0; minor <= length; minor += std::max(1, length / 7)) {
            const int dirs[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            // Four pairs of signs, each with the longer extent along x and then along y, make the
            // eight octants.
            for (int d = 0; d < 4; ++d) {
                for (bool steep : {false, true}) {
                    Log current;
                    log = &current;
                    const int ex = (steep ? minor : length) * dirs[d][0];
                    const int ey = (steep ? length : minor) * dirs[d][1];
                    const CPoint16 from(100, 100);
                    const CPoint16 to(int16_t(100 + ex), int16_t(100 + ey));
                    DrawSideBeam(record, from, to, CPoint16(0, 0), dummy, 24, 1, 1, nullptr);
                    // Equal extents count as x-major, so the steep flag alone does not tell the
                    // axis. For length 5, minor 2, steep and going up, ey is -5, lo is 95 and the
                    // positions are 95 to 100.
                    const bool yMajor = std::abs(ey) > std::abs(ex);
                    const int lo = yMajor ? std::min(100, 100 + ey) : std::min(100, 100 + ex);
                    // Both ends are plotted, hence the extra one. Together with the range and the
                    // counts checked below, this many different positions leave no gap and no
                    // repeat.
                    ASSERT_EQ(int(current.majors.size()), length + 1)
                        << length << " " << minor << " dir " << d << " steep " << steep;
                    for (const auto& [major, count] : current.majors) {
                        EXPECT_EQ(count, 1) << length << " " << minor << " major " << major;
                        EXPECT_GE(major, lo);
                        EXPECT_LE(major, lo + length);
                    }
                    EXPECT_TRUE(current.cells.count({100, 100})) << "the start is drawn";
                    EXPECT_TRUE(current.cells.count({to.x, to.y})) << "the end is drawn";
                }
            }
        }
    }
}

TEST(BeamRasterizerTest, SideLinesAndShortBeams)
{
    Surface s(30, 30);
    // The larger extent is 17 along x, so with both ends the line covers 18 columns, each with one
    // pixel of the plain colour 24.
    DrawSideBeam(FillSquareSpan, CPoint16(3, 3), CPoint16(20, 12), CPoint16(0, 0), s.View(), 24, 1,
                 1, nullptr);
    int drawn = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (s.At(x, y)) {
                EXPECT_EQ(s.At(x, y), 24);
                ++drawn;
            }
    EXPECT_EQ(drawn, 18) << "one pixel per column";

    // A zero-length beam stays in its colour's band.
    Surface dot(20, 20);
    dot.Draw(CPoint16(10, 10), CPoint16(10, 10), 1);
    int pixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (dot.At(x, y)) {
                // Mask 1 owns the six values from 26 to 31; a shade beyond them would show as mask
                // 2, which begins at 32.
                EXPECT_GE(dot.At(x, y), 26);
                EXPECT_LE(dot.At(x, y), 31);
                ++pixels;
            }
    EXPECT_EQ(pixels, 8) << "two positions of four pixels: no slope counts as steep";
    EXPECT_EQ(dot.At(10, 10), 26);
}

TEST(BeamRasterizerTest, BeamsAreClippedToTheSurface)
{
    Surface s(50, 50);
    s.Draw(CPoint16(-30, 25), CPoint16(80, 25), 3);
    s.Draw(CPoint16(-5, -5), CPoint16(60, 70), 6);
    s.Draw(CPoint16(25, 49), CPoint16(25, 200), 7);
    EXPECT_TRUE(s.GuardIntact());
    // Both ends of the mask 3 beam lie outside, so it must reach both edges. The mask 6 beam
    // crosses row 25 near x 21 and the mask 7 beam starts in the last row, so neither changes
    // these two pixels.
    EXPECT_EQ(s.At(0, 25), 38);
    EXPECT_EQ(s.At(49, 25), 38);
    // No colour at all, or a mask past white, draws nothing.
    Surface none(20, 20);
    // Draw() passes these on as colours -1 and 7, just outside the range 0 to 6 on either side.
    none.Draw(CPoint16(2, 10), CPoint16(18, 10), 0);
    none.Draw(CPoint16(2, 10), CPoint16(18, 10), 8);
    EXPECT_EQ(none.At(10, 10), 0);
}

TEST(BeamSegmentTest, EndsAreOrdered)
{
    const CRay ray = MakeRay(CVector(50, 20), CVector(-1, 0), 3);
    // Given from right to left, the segment swaps its ends so that the smaller x comes first,
    // while the hit point keeps the end as given. The length is 40, squared 1600, whatever the
    // order. The last two arguments come back as the side code and the element flag.
    CBeamSegment leftward(ray, kNoRay, kNoRay, CPoint16(50, 20), CPoint16(10, 20), nullptr, 1, 0);
    EXPECT_EQ(leftward.GetStart(), CPoint16(10, 20));
    EXPECT_EQ(leftward.GetEnd(), CPoint16(50, 20));
    EXPECT_EQ(leftward.GetHitPoint(), CPoint16(10, 20)) << "the end as given";
    EXPECT_EQ(leftward.GetLengthSquared(), 1600.0);
    EXPECT_EQ(leftward.GetColour(), 3);
    EXPECT_EQ(leftward.GetSideCode(), 1);

    // With equal x the ends are ordered by y, so the point at y 20 becomes the start.
    CBeamSegment down(ray, kNoRay, kNoRay, CPoint16(10, 50), CPoint16(10, 20), nullptr, 0, 1);
    EXPECT_EQ(down.GetStart(), CPoint16(10, 20));
    EXPECT_EQ(down.GetEnd(), CPoint16(10, 50));
    EXPECT_EQ(down.EntersElement(), 1);

    // Equal ends are accepted and give a length of zero.
    CBeamSegment none(ray, kNoRay, kNoRay, CPoint16(7, 7), CPoint16(7, 7), nullptr, 0, 0);
    EXPECT_EQ(none.GetLengthSquared(), 0.0);
}

} // namespace
