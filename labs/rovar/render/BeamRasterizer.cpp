#include "labs/rovar/render/BeamRasterizer.h"

#include "engine/runtime/ScreenApi.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// The symmetric double-step walk in (major, minor) terms from the end with
// the smaller major coordinate; dx >= dy >= 0. Every major position from
// one end to the other is plotted once; a walk of length 0 plots its point
// twice and the next one once.
template <class Plot>
void DoubleStepWalk(int x1, int y1, int x2, int y2, int dx, int dy, int step, Plot plot)
{
    plot(x1, y1);
    plot(x2, y2);
    const int steps = (dx - 1) / 4;
    const int left = (dx - 1) % 4;
    const int incr2 = 4 * dy - 2 * dx;
    if (incr2 < 0) {
        const int c = 2 * dy;
        const int incr1 = 4 * dy;
        int d = incr1 - dx;
        for (int i = 0; i < steps; ++i) {
            ++x1;
            --x2;
            if (d < 0) {
                plot(x1, y1);
                plot(++x1, y1);
                plot(x2, y2);
                plot(--x2, y2);
                d += incr1;
            } else {
                if (d < c) {
                    plot(x1, y1);
                    y1 += step;
                    plot(++x1, y1);
                    plot(x2, y2);
                    y2 -= step;
                    plot(--x2, y2);
                } else {
                    y1 += step;
                    plot(x1, y1);
                    plot(++x1, y1);
                    y2 -= step;
                    plot(x2, y2);
                    plot(--x2, y2);
                }
                d += incr2;
            }
        }
        if (left) {
            if (d < 0) {
                plot(++x1, y1);
                if (left > 1)
                    plot(++x1, y1);
                if (left > 2)
                    plot(--x2, y2);
            } else if (d < c) {
                plot(++x1, y1);
                if (left > 1) {
                    y1 += step;
                    plot(++x1, y1);
                }
                if (left > 2)
                    plot(--x2, y2);
            } else {
                y1 += step;
                plot(++x1, y1);
                if (left > 1)
                    plot(++x1, y1);
                if (left > 2) {
                    y2 -= step;
                    plot(--x2, y2);
                }
            }
        }
    } else {
        const int c = 2 * (dy - dx);
        const int incr1 = 4 * (dy - dx);
        int d = incr1 + dx;
        for (int i = 0; i < steps; ++i) {
            ++x1;
            --x2;
            if (d > 0) {
                y1 += step;
                plot(x1, y1);
                y1 += step;
                plot(++x1, y1);
                y2 -= step;
                plot(x2, y2);
                y2 -= step;
                plot(--x2, y2);
                d += incr1;
            } else {
                if (d < c) {
                    plot(x1, y1);
                    y1 += step;
                    plot(++x1, y1);
                    plot(x2, y2);
                    y2 -= step;
                    plot(--x2, y2);
                } else {
                    y1 += step;
                    plot(x1, y1);
                    plot(++x1, y1);
                    y2 -= step;
                    plot(x2, y2);
                    plot(--x2, y2);
                }
                d += incr2;
            }
        }
        if (left) {
            if (d > 0) {
                y1 += step;
                plot(++x1, y1);
                if (left > 1) {
                    y1 += step;
                    plot(++x1, y1);
                }
                if (left > 2) {
                    y2 -= step;
                    plot(--x2, y2);
                }
            } else if (d < c) {
                plot(++x1, y1);
                if (left > 1) {
                    y1 += step;
                    plot(++x1, y1);
                }
                if (left > 2)
                    plot(--x2, y2);
            } else {
                y1 += step;
                plot(++x1, y1);
                if (left > 1)
                    plot(++x1, y1);
                if (left > 2) {
                    if (d > c)
                        y2 -= step;
                    plot(--x2, y2);
                }
            }
        }
    }
}

// The set-up both routines share: surface coordinates, the major axis, the
// slope and the two ends of the walk in (major, minor) terms.
struct LineSetup
{
    int ax, ay, bx, by; // unshifted, unexchanged surface coordinates
    int dx, dy;
    int step;
    bool steep;
    float m;
};

LineSetup Prepare(CPoint16 surfaceOrigin, CPoint16 from, CPoint16 to)
{
    LineSetup s;
    s.ax = from.x - surfaceOrigin.x;
    s.ay = from.y - surfaceOrigin.y;
    s.bx = to.x - surfaceOrigin.x;
    s.by = to.y - surfaceOrigin.y;
    const int sx = s.bx - s.ax >= 0 ? 1 : -1;
    const int sy = s.by - s.ay >= 0 ? 1 : -1;
    s.dx = std::abs(s.bx - s.ax);
    s.dy = std::abs(s.by - s.ay);
    s.step = sx == sy ? 1 : -1;
    s.steep = s.dy > s.dx;
    if (s.steep)
        std::swap(s.dx, s.dy);
    s.m = s.dx == 0 ? 1000000.0f : static_cast<float>(s.dy) / static_cast<float>(s.dx);
    return s;
}

template <class Plot> void Walk(const LineSetup& s, int w, Plot plot)
{
    int a1 = s.steep ? s.ay : s.ax, a2 = s.steep ? s.ax : s.ay; // (major, minor) of a
    int b1 = s.steep ? s.by : s.bx, b2 = s.steep ? s.bx : s.by;
    a2 -= w / 2;
    b2 -= w / 2;
    if (b1 < a1) {
        std::swap(a1, b1);
        std::swap(a2, b2);
    }
    DoubleStepWalk(a1, a2, b1, b2, s.dx, s.dy, s.step, plot);
}

} // namespace

int16_t AbsDiffSign(int16_t a, int16_t b, int16_t* sign)
{
    const int d = a - b;
    *sign = d >= 0 ? 1 : -1;
    return static_cast<int16_t>(std::abs(d));
}

void SwapShorts(int16_t* a, int16_t* b)
{
    std::swap(*a, *b);
}

int16_t BeamWidthForSlope(int16_t, float m)
{
    return m < 0.7f ? 3 : 4;
}

void BeamShadeProfile(int16_t major, int16_t minor, int16_t ax, int16_t ay, int16_t A, int16_t B,
                      int32_t C, int32_t D, int16_t count, int16_t out[], int16_t steep)
{
    int64_t x = steep ? minor : major;
    int64_t y = steep ? major : minor;
    for (int i = 0; i < count; ++i) {
        int64_t shade;
        if (D > 0) {
            const int64_t e = A * x + B * y + C;
            shade = e * e * 6 / (5 * int64_t(D));
        } else {
            shade = ((x - ax) * (x - ax) + (y - ay) * (y - ay)) * 6 / 5;
        }
        out[i] = static_cast<int16_t>(std::min<int64_t>(shade, 32767));
        if (steep)
            ++x;
        else
            ++y;
    }
}

void MixBeamSpan(const BeamSurface& surface, int x, int y, int dx, int dy, int16_t count,
                 const int16_t shades[], int16_t colourBase)
{
    const int newMask = (colourBase - kBeamFirstIndex) / kBeamShades + 1;
    for (int i = 0; i < count; ++i, x += dx, y += dy) {
        if (x < 0 || y < 0 || x >= surface.width || y >= surface.height)
            continue;
        uint8_t& p = surface.bits[size_t(y) * surface.pitch + x];
        if (p >= kBeamFirstIndex && p <= kBeamLastIndex) {
            const int oldMask = (p - kBeamFirstIndex) / kBeamShades + 1;
            p = static_cast<uint8_t>(kBeamFirstIndex + kBeamShades * ((oldMask | newMask) - 1));
        } else {
            // Past the last shade a pixel would take the next colour's band.
            p = static_cast<uint8_t>(colourBase + std::clamp<int>(shades[i], 0, kBeamShades - 1));
        }
    }
}

void FillSquareSpan(const BeamSurface& surface, int, int, int x, int y, int16_t count,
                    const int16_t table[], int16_t, int16_t, int16_t, int16_t, const CRect16*,
                    int16_t)
{
    for (int j = 0; j < count; ++j)
        for (int i = 0; i < count; ++i) {
            const int px = x + i, py = y + j;
            if (px >= 0 && py >= 0 && px < surface.width && py < surface.height)
                surface.bits[size_t(py) * surface.pitch + px] = static_cast<uint8_t>(table[0]);
        }
}

void FillEdgeTable(int16_t w, int16_t table[], int16_t colour)
{
    for (int i = 0; i < w; ++i)
        table[i] = (i < 3 || i >= w - 3) ? colour : 0;
}

void FillBandTable(int16_t w, int16_t table[])
{
    for (int i = 0; i < w; ++i)
        table[i] = (i < 2 || i >= w - 2) ? 25 : 10;
}

void DrawBeam(BeamShadeFn profile, BeamWidthFn width, CPoint16 surfaceOrigin, CPoint16 from,
              CPoint16 to, const BeamSurface& surface, int colourIndex, int16_t* usedWidth)
{
    if (!surface.bits || colourIndex < 0 || colourIndex > 6)
        return;
    const LineSetup s = Prepare(surfaceOrigin, from, to);
    const int16_t w = std::clamp<int16_t>(width(4, s.m), 1, kMaxSpan);
    if (usedWidth)
        *usedWidth = w;
    const int A = s.by - s.ay;
    const int B = -(s.bx - s.ax);
    const int32_t C = (s.bx - s.ax) * s.ay - (s.by - s.ay) * s.ax;
    const int32_t D = A * A + B * B;
    const int16_t base = static_cast<int16_t>(kBeamFirstIndex + kBeamShades * colourIndex);
    // The usual profile on a surface of ordinary size: the shades step along
    // the span, each span is clipped once, and the thresholds of the shades
    // stand in for the division. Far-off ends go the general way.
    constexpr int kNear = 2000;
    if (profile == &BeamShadeProfile && D > 0 && std::abs(s.ax) <= kNear &&
        std::abs(s.ay) <= kNear && std::abs(s.bx) <= kNear && std::abs(s.by) <= kNear) {
        const int newMask = colourIndex + 1;
        const int64_t unit = 5 * int64_t(D);
        const int64_t step = s.steep ? A : B;
        const ptrdiff_t next = s.steep ? 1 : surface.pitch;
        const int across = s.steep ? surface.width : surface.height;
        const int along = s.steep ? surface.height : surface.width;
        Walk(s, w, [&](int major, int minor) {
            if (major < 0 || major >= along)
                return;
            const int first = std::max(0, -minor);
            const int last = std::min<int>(w, across - minor);
            if (first >= last)
                return;
            const int x = s.steep ? minor + first : major;
            const int y = s.steep ? major : minor + first;
            int64_t e = int64_t(A) * x + int64_t(B) * y + C;
            uint8_t* p = surface.bits + size_t(y) * surface.pitch + x;
            for (int i = first; i < last; ++i, p += next, e += step) {
                const unsigned inBeams = unsigned(*p) - kBeamFirstIndex;
                if (inBeams < unsigned(kBeamLastIndex - kBeamFirstIndex + 1)) {
                    const int oldMask = int(inBeams) / kBeamShades + 1;
                    *p = static_cast<uint8_t>(kBeamFirstIndex +
                                              kBeamShades * ((oldMask | newMask) - 1));
                } else {
                    const int64_t v = e * e * 6;
                    const int shade = (v >= unit) + (v >= 2 * unit) + (v >= 3 * unit) +
                                      (v >= 4 * unit) + (v >= 5 * unit);
                    *p = static_cast<uint8_t>(base + shade);
                }
            }
        });
        return;
    }
    int16_t shades[kMaxSpan];
    Walk(s, w, [&](int major, int minor) {
        profile(static_cast<int16_t>(major), static_cast<int16_t>(minor), int16_t(s.ax),
                int16_t(s.ay), int16_t(A), int16_t(B), C, D, w, shades, s.steep);
        const int x = s.steep ? minor : major;
        const int y = s.steep ? major : minor;
        MixBeamSpan(surface, x, y, s.steep ? 1 : 0, s.steep ? 0 : 1, w, shades, base);
    });
}

void DrawBeam(BeamShadeFn profile, BeamWidthFn width, CPoint16 surfaceOrigin, CPoint16 from,
              CPoint16 to, int16_t sprite, int colourIndex, int16_t* usedWidth)
{
    const BeamSurface surface = LockBeamSurface(sprite);
    DrawBeam(profile, width, surfaceOrigin, from, to, surface, colourIndex, usedWidth);
    ReleaseBeamSurface(sprite);
}

void DrawSideBeam(SideSpanFn span, CPoint16 from, CPoint16 to, CPoint16 surfaceOrigin,
                  const BeamSurface& surface, int16_t colour, int16_t width, int16_t lineType,
                  const CRect16* rect)
{
    if (!surface.bits)
        return;
    const LineSetup s = Prepare(surfaceOrigin, from, to);
    int16_t table[kMaxSpan] = {};
    int16_t w = width;
    int16_t l = 0, l2 = 0;
    switch (lineType) {
    case 3:
    case 6:
        w = BeamWidthForSlope(lineType, s.m);
        std::fill(std::begin(table), std::end(table), colour);
        break;
    case 5:
        w = BeamWidthForSlope(5, s.m);
        FillEdgeTable(w, table, colour);
        break;
    case 7:
        w = BeamWidthForSlope(7, s.m);
        FillBandTable(w, table);
        break;
    case 2:
        l = static_cast<int16_t>(15.0 / std::sqrt(1.0 + double(s.m) * s.m));
        l2 = static_cast<int16_t>(0.4 * l);
        table[0] = colour;
        break;
    default:
        table[0] = colour;
        break;
    }
    w = std::clamp<int16_t>(w, 1, kMaxSpan);
    const int minorStep = s.steep ? 1 : surface.pitch;
    const int majorStep = s.steep ? surface.pitch : 1;
    Walk(s, w, [&](int major, int minor) {
        const int x = s.steep ? minor : major;
        const int y = s.steep ? major : minor;
        span(surface, minorStep, majorStep, x, y, w, table, int16_t(major), int16_t(minor), l2, l,
             rect, s.steep);
    });
}

BeamSurface LockBeamSurface(int16_t sprite)
{
    BeamSurface s;
    LockSprite(sprite);
    s.bits = GetSpriteBits(sprite);
    s.pitch = GetSpriteRowBytes(sprite);
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    s.width = w;
    s.height = h;
    if (s.pitch <= 0 || s.pitch < s.width)
        s.bits = nullptr;
    return s;
}

void ReleaseBeamSurface(int16_t sprite)
{
    ReleaseSpriteBits(sprite);
    UnlockSprite(sprite);
}
