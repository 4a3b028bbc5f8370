// The rasterizer's quick way for the usual shade profile against the general
// way (the walk, the profile called per span, the span mixed pixel by pixel),
// which it takes for any other profile: both must leave the same bytes, on
// the surface and around it, for lines of every kind.
#include "labs/rovar/render/BeamRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The usual profile behind an address of its own, so DrawBeam cannot take
// it for the usual one and draws the general way.
void ReferenceProfile(int16_t major, int16_t minor, int16_t ax, int16_t ay, int16_t A, int16_t B,
                      int32_t C, int32_t D, int16_t count, int16_t out[], int16_t steep)
{
    BeamShadeProfile(major, minor, ax, ay, A, B, C, D, count, out, steep);
}

// A surface inside a guard band, pre-filled with other beams' colours (every
// mask and shade) and with colours that are no beam's.
class Page
{
public:
    Page(int width, int height) : m_width(width), m_height(height), m_pitch(width + 2 * kGuard)
    {
        m_bytes.assign(size_t(m_pitch) * (height + 2 * kGuard), 0xEE);
        uint32_t r = 12345u + uint32_t(width) * 7919u + uint32_t(height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                r = r * 1103515245u + 12345u;
                const uint32_t v = r >> 16;
                uint8_t pixel;
                switch (v % 5) {
                case 0:
                    pixel = 0;
                    break;
                case 1:
                case 2:
                    pixel =
                        uint8_t(kBeamFirstIndex + (v / 5) % (kBeamLastIndex - kBeamFirstIndex + 1));
                    break;
                default:
                    pixel = uint8_t((v / 5) % 256); // now and then a beam's colour too
                    break;
                }
                m_bytes[Offset(x, y)] = pixel;
            }
        // Pixels just outside the beams' colours on either side.
        if (width > 3 && height > 1) {
            m_bytes[Offset(1, 0)] = kBeamFirstIndex - 1;
            m_bytes[Offset(2, 0)] = kBeamLastIndex + 1;
            m_bytes[Offset(3, 0)] = 255;
        }
    }

    BeamSurface View()
    {
        return BeamSurface{m_bytes.data() + Offset(0, 0), m_pitch, m_width, m_height};
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Where the two pages first differ, as "x,y: a vs b"; empty when they
    // are the same.
    std::string FirstDifference(const Page& other) const
    {
        if (m_bytes == other.m_bytes)
            return {};
        for (size_t i = 0; i < m_bytes.size(); ++i)
            if (m_bytes[i] != other.m_bytes[i]) {
                const int x = int(i % size_t(m_pitch)) - kGuard;
                const int y = int(i / size_t(m_pitch)) - kGuard;
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(m_bytes[i]) + " vs " + std::to_string(other.m_bytes[i]);
            }
        return "sizes differ";
    }

private:
    static constexpr int kGuard = 8;

    size_t Offset(int x, int y) const { return size_t(y + kGuard) * m_pitch + size_t(x + kGuard); }

    int m_width, m_height, m_pitch;
    std::vector<uint8_t> m_bytes;
};

struct Line
{
    CPoint16 from, to;
};

std::string Describe(const Line& line, CPoint16 origin, int colour)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d) to (%d,%d), origin (%d,%d), colour %d", line.from.x,
                  line.from.y, line.to.x, line.to.y, origin.x, origin.y, colour);
    return text;
}

// Lines in all eight octants, of lengths 0 to 3 and longer, at slopes on
// either side of the change of width, from inside the page, from its edges
// and corners and from outside it.
std::vector<Line> LinesFor(int width, int height)
{
    const int w = width, h = height;
    const CPoint16 starts[] = {
        {int16_t(w / 2), int16_t(h / 2)},
        {0, 0},
        {int16_t(w - 1), int16_t(h - 1)},
        {1, int16_t(h - 2)},
        {int16_t(w / 2), 0},
        {0, int16_t(h / 2)},
        {int16_t(w - 1), int16_t(h / 2)},
        {int16_t(w / 2), int16_t(h - 1)},
        {-3, int16_t(h / 2)},
        {int16_t(w + 2), int16_t(h / 2)},
        {int16_t(w / 2), -2},
        {int16_t(w / 2), int16_t(h + 1)},
        {-40, -30},
    };
    struct Extent
    {
        int major, minor;
    };
    std::vector<Extent> extents;
    for (int length = 0; length <= 3; ++length)
        for (int minor = 0; minor <= length; ++minor)
            extents.push_back({length, minor});
    for (int length : {5, 17, 64, 150})
        for (double m : {0.0, 0.05, 0.3, 0.5, 0.69, 0.695, 0.7, 0.75, 0.9, 1.0})
            extents.push_back({length, int(std::lround(m * length))});
    std::vector<Line> lines;
    for (const CPoint16& start : starts)
        for (const Extent& extent : extents)
            for (int sx : {1, -1})
                for (int sy : {1, -1})
                    for (bool steep : {false, true}) {
                        const int ex = (steep ? extent.minor : extent.major) * sx;
                        const int ey = (steep ? extent.major : extent.minor) * sy;
                        lines.push_back(
                            {start, CPoint16(int16_t(start.x + ex), int16_t(start.y + ey))});
                    }
    return lines;
}

class BeamIdentityTest : public ::testing::Test
{
protected:
    // Draws the line both ways on fresh copies of the page; false (with
    // the reason) when the bytes or the widths differ.
    ::testing::AssertionResult SameBothWays(const Page& page, const Line& line, CPoint16 origin,
                                            int colour)
    {
        Page quick = page, reference = page;
        int16_t quickWidth = -1, referenceWidth = -1;
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, origin, line.from, line.to, quick.View(),
                 colour, &quickWidth);
        DrawBeam(ReferenceProfile, BeamWidthForSlope, origin, line.from, line.to, reference.View(),
                 colour, &referenceWidth);
        ++widths[quickWidth == 4 ? 1 : 0];
        const std::string difference = quick.FirstDifference(reference);
        if (difference.empty() && quickWidth == referenceWidth)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << Describe(line, origin, colour) << " on " << page.Width() << "x" << page.Height()
               << ": at " << difference << ", widths " << quickWidth << " vs " << referenceWidth;
    }

    int widths[2] = {}; // beams of width 3, of width 4
};

TEST_F(BeamIdentityTest, EveryOctantLengthAndEdge)
{
    const struct
    {
        int width, height;
    } sizes[] = {{48, 40}, {1, 1}, {3, 50}, {50, 2}};
    int colour = 0;
    for (const auto& size : sizes) {
        const Page page(size.width, size.height);
        for (const Line& line : LinesFor(size.width, size.height)) {
            ASSERT_TRUE(SameBothWays(page, line, CPoint16(0, 0), colour));
            colour = (colour + 1) % 7;
        }
    }
    // The surface somewhere else on the screen.
    const Page page(48, 40);
    for (const Line& line : LinesFor(48, 40)) {
        const Line moved{CPoint16(int16_t(line.from.x + 37), int16_t(line.from.y - 21)),
                         CPoint16(int16_t(line.to.x + 37), int16_t(line.to.y - 21))};
        ASSERT_TRUE(SameBothWays(page, moved, CPoint16(37, -21), colour));
        colour = (colour + 1) % 7;
    }
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[1], 0);
}

// Every end point within 40 pixels of one start: every slope a short beam
// can have, cut by the page's edges where it is long enough.
TEST_F(BeamIdentityTest, EveryShortDirection)
{
    const Page page(60, 50);
    int colour = 0;
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            const Line line{CPoint16(30, 25), CPoint16(int16_t(30 + dx), int16_t(25 + dy))};
            ASSERT_TRUE(SameBothWays(page, line, CPoint16(0, 0), colour));
            colour = (colour + 1) % 7;
        }
}

// Ends far off the surface, on either side of the distance up to which the
// quick way takes a beam, and beams that miss the surface.
TEST_F(BeamIdentityTest, FarOffEnds)
{
    const Line lines[] = {
        {{-1999, 20}, {2000, 25}},      {{-2000, 20}, {2000, 19}},
        {{-2001, 20}, {30, 22}},        {{24, -1500}, {26, 1800}},
        {{24, -2001}, {20, 30}},        {{-1800, -1700}, {1900, 1600}},
        {{2000, 2000}, {-2000, -2000}}, {{-2000, 2000}, {2000, -2000}},
        {{-5000, 10}, {5000, 12}},      {{2001, 5}, {2001, 30}},
        {{60, 5}, {1000, 7}},           {{-30, -30}, {-10, -5}},
        {{10, 1999}, {12, -1999}},      {{-1000, 39}, {1000, 39}},
        {{47, -1000}, {47, 1000}},      {{-1000, 0}, {1000, 0}},
        {{0, -1000}, {0, 1000}},        {{-1000, -990}, {1000, 1010}},
    };
    const Page page(48, 40);
    int colour = 0;
    for (const Line& line : lines)
        for (const Line& way : {line, Line{line.to, line.from}}) {
            ASSERT_TRUE(SameBothWays(page, way, CPoint16(0, 0), colour));
            colour = (colour + 1) % 7;
        }
}

// Beams drawn one over another, so each meets pixels that the ones before
// it wrote.
TEST_F(BeamIdentityTest, BeamsOverBeams)
{
    Page quick(64, 48), reference(64, 48);
    const std::vector<Line> lines = LinesFor(64, 48);
    int colour = 0;
    for (size_t i = 0; i < lines.size(); i += 7) {
        if (i % 70 == 0)
            quick = reference = Page(64, 48);
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), lines[i].from, lines[i].to,
                 quick.View(), colour, nullptr);
        DrawBeam(ReferenceProfile, BeamWidthForSlope, CPoint16(0, 0), lines[i].from, lines[i].to,
                 reference.View(), colour, nullptr);
        ASSERT_EQ(quick.FirstDifference(reference), "")
            << Describe(lines[i], CPoint16(0, 0), colour);
        colour = (colour + 1) % 7;
    }
}

} // namespace
