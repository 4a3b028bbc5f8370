#include "labs/rovar/render/BeamRasterizer.h"

#include "engine/runtime/ScreenApi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Ends up to this far from the surface's corner are drawn by DrawUsualBeam:
// every e it meets fits in 32 bits and a walk (at most 2 * 2000 + 1
// positions) fits on the stack.
constexpr int kNearBeamEnd = 2000;
constexpr int kMaxWalk = 2 * kNearBeamEnd + 1;
constexpr int kBeamColours = kBeamLastIndex - kBeamFirstIndex + 1;

// Runs from this long on go by sixteen pixels at once; below it the lanes
// cost more than they save where every pixel is a mix.
constexpr int kVectorRun = 7;
// Sixteen pixels, or eight 16-bit figures, at once (plain SSE2 on x86-64).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words8 = uint16_t __attribute__((vector_size(16)));
using Shorts8 = int16_t __attribute__((vector_size(16)));
using Halves2 = uint64_t __attribute__((vector_size(16)));

// A beam pixel (its index less kBeamFirstIndex) under a beam of another
// mask: the masks added, at shade 0.
constexpr uint8_t MixedBeamColour(int inBeams, int newMask)
{
    return static_cast<uint8_t>(kBeamFirstIndex +
                                kBeamShades * (((inBeams / kBeamShades + 1) | newMask) - 1));
}

// By mask and any pixel: what a beam pixel becomes under a beam of that
// mask, 0 (no beam colour) for any other pixel.
struct MixTables
{
    uint8_t colour[8][256];
};

constexpr MixTables MakeMixTables()
{
    MixTables t{};
    for (int mask = 1; mask <= 7; ++mask)
        for (int i = 0; i < kBeamColours; ++i)
            t.colour[mask][kBeamFirstIndex + i] = MixedBeamColour(i, mask);
    return t;
}

constexpr MixTables kMixTables = MakeMixTables();

// What the pixels of one beam become. The usual profile's shade is
// min(5, 6 e^2 / 5D) for e = A x + B y + C, the number of the thresholds
// t1..t5 that |e| reaches. The loops read it from a local that nothing
// points to, so it can stay in registers although the pixels they write
// could be any byte for all the compiler knows.
struct BeamPixels
{
    int32_t t1, t2, t3, t4, t5;
    uint8_t base;
    uint8_t newMask;
    const uint8_t* mixed; // by pixel; 0 for a pixel in no beam

    uint8_t Shaded(int32_t e) const
    {
        const int32_t a = e < 0 ? -e : e;
        return static_cast<uint8_t>(base + (a >= t1) + (a >= t2) + (a >= t3) + (a >= t4) +
                                    (a >= t5));
    }

    // A run along a row whose e grows by de from pixel to pixel.
    void Run(uint8_t* p, int count, int32_t e, int32_t de) const
    {
#pragma GCC unroll 4
        for (int i = 0; i < count; ++i) {
            const uint8_t mixedHere = mixed[p[i]];
            p[i] = mixedHere ? mixedHere : Shaded(e + i * de);
        }
    }
};

BeamPixels PixelsOf(int32_t D, int colourIndex)
{
    int32_t t[kBeamShades - 1];
    const double root = std::sqrt(double(D));
    for (int k = 1; k < kBeamShades; ++k) {
        // The least t with 6 t^2 >= 5 k D: the estimate is within one.
        const int64_t bound = 5 * int64_t(k) * D;
        auto v = static_cast<int64_t>(root * std::sqrt(5.0 * k / 6.0));
        while (6 * v * v < bound)
            ++v;
        while (v > 0 && 6 * (v - 1) * (v - 1) >= bound)
            --v;
        t[k - 1] = static_cast<int32_t>(v);
    }
    return BeamPixels{t[0],
                      t[1],
                      t[2],
                      t[3],
                      t[4],
                      static_cast<uint8_t>(kBeamFirstIndex + kBeamShades * colourIndex),
                      static_cast<uint8_t>(colourIndex + 1),
                      kMixTables.colour[colourIndex + 1]};
}

// What BeamPixels holds, spread over the lanes for Run16, for a beam whose
// e grows by de along a row.
struct BeamLanes
{
    Shorts8 below[kBeamShades - 1]; // the thresholds less one
    Words8 evenSteps;               // e from a run's first pixel to its even ones, modulo 2^16
    uint16_t de;
    Bytes16 newMask;
    Bytes16 base;
};

BeamLanes LanesOf(const BeamPixels& pixels, int32_t de)
{
    BeamLanes lanes;
    const int32_t t[] = {pixels.t1, pixels.t2, pixels.t3, pixels.t4, pixels.t5};
    for (int k = 0; k < kBeamShades - 1; ++k)
        lanes.below[k] = Shorts8{} + static_cast<int16_t>(std::min<int32_t>(t[k] - 1, INT16_MAX));
    const Words8 evens = {0, 2, 4, 6, 8, 10, 12, 14};
    lanes.evenSteps = evens * static_cast<uint16_t>(de);
    lanes.de = static_cast<uint16_t>(de);
    lanes.newMask = Bytes16{} + pixels.newMask;
    lanes.base = Bytes16{} + pixels.base;
    return lanes;
}

// Sixteen bytes from 16 - count on: the first count lanes set.
alignas(16) constexpr uint8_t kRunMaskBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Of sixteen pixels: which hold a beam, and what each becomes under a beam
// of the mask in every lane (meaningful only where it holds one).
struct Mix16
{
    Bytes16 isBeam;
    Bytes16 mixed;
};

inline Mix16 MixOf(Bytes16 pixels, Bytes16 newMask)
{
    const Bytes16 inBeams = pixels - kBeamFirstIndex;
    const Bytes16 isBeam = inBeams < kBeamColours;
    // inBeams / 6 by halves: (inBeams * 43) >> 8 is that below 43.
    const Words8 pairs = reinterpret_cast<Words8>(inBeams);
    const Words8 sixths = (((pairs & 0xFF) * 43) >> 8) | (((pairs >> 8) * 43) & 0xFF00);
    const Bytes16 masks = (reinterpret_cast<Bytes16>(sixths) + 1) | newMask;
    return {isBeam, masks * kBeamShades + (kBeamFirstIndex - kBeamShades)};
}

// A level beam's row: every pixel at one shade or mixed. A short row goes
// pixel by pixel; a longer one sixteen at a time,
// the last sixteen taken from the row as it was before the others are
// written, so that the pixels they share with the block before come out
// the same.
void LevelRun(uint8_t* p, int count, uint8_t shaded, uint8_t mask)
{
    if (count < 16) {
        for (int i = 0; i < count; ++i) {
            const auto inBeams = static_cast<uint8_t>(p[i] - kBeamFirstIndex);
            // inBeams / 6 for inBeams below 43, which is all a beam pixel has.
            const auto oldMask = static_cast<uint8_t>(((inBeams * 43) >> 8) + 1);
            const auto mixedHere = static_cast<uint8_t>(kBeamFirstIndex - kBeamShades +
                                                        kBeamShades * (oldMask | mask));
            p[i] = inBeams < kBeamColours ? mixedHere : shaded;
        }
        return;
    }
    const Bytes16 masks = Bytes16{} + mask, shades = Bytes16{} + shaded;
    const auto drawn = [&](const uint8_t* at) {
        Bytes16 pixels;
        std::memcpy(&pixels, at, sizeof pixels);
        const Mix16 m = MixOf(pixels, masks);
        return Bytes16(m.isBeam ? m.mixed : shades);
    };
    const Bytes16 last = drawn(p + count - 16);
    for (int i = 0; i < count - 16; i += 16) {
        const Bytes16 block = drawn(p + i);
        std::memcpy(p + i, &block, sizeof block);
    }
    std::memcpy(p + count - 16, &last, sizeof last);
}

// The shades 0 to 5 of eight pixels from their e.
inline Words8 ShadesOf(const BeamLanes& lanes, Shorts8 e)
{
    const Shorts8 negated = -e;
    const Shorts8 a = e > negated ? e : negated;
    const Shorts8 reached = (a > lanes.below[0]) + (a > lanes.below[1]) + (a > lanes.below[2]) +
                            (a > lanes.below[3]) + (a > lanes.below[4]);
    return reinterpret_cast<Words8>(-reached);
}

// Up to 16 pixels of a row from p, e at the first and growing by de, with
// the 16 bytes from p on the row: the pixels past count are read and
// written back as they were. Every e on the way within 16 bits.
inline void Run16(const BeamLanes& lanes, uint8_t* p, int count, int32_t e)
{
    Bytes16 pixels;
    std::memcpy(&pixels, p, sizeof pixels);
    const Mix16 mix = MixOf(pixels, lanes.newMask);
    const Bytes16 isBeam = mix.isBeam;
    const Bytes16 mixedHere = mix.mixed;
    Bytes16 inRun;
    std::memcpy(&inRun, kRunMaskBytes + 16 - count, sizeof inRun);
    // Over beams drawn before (every pixel a mix) the shades are not needed.
    const Halves2 allMixed = reinterpret_cast<Halves2>(isBeam | ~inRun);
    if ((allMixed[0] & allMixed[1]) == ~uint64_t(0)) {
        pixels = (mixedHere & inRun) | (pixels & ~inRun);
        std::memcpy(p, &pixels, sizeof pixels);
        return;
    }
    // The shades of the even pixels in the low bytes, the odd ones in the
    // high bytes. The sums are taken modulo 2^16: each e is within 16 bits.
    const Words8 evenSums = static_cast<uint16_t>(e) + lanes.evenSteps;
    const Shorts8 even = reinterpret_cast<Shorts8>(evenSums);
    const Shorts8 odd = reinterpret_cast<Shorts8>(evenSums + lanes.de);
    const Words8 shades = ShadesOf(lanes, even) | (ShadesOf(lanes, odd) << 8);
    const Bytes16 shaded = reinterpret_cast<Bytes16>(shades) + lanes.base;
    const Bytes16 drawn = isBeam ? mixedHere : shaded;
    pixels = (drawn & inRun) | (pixels & ~inRun);
    std::memcpy(p, &pixels, sizeof pixels);
}

// The usual profile, D > 0 and every end within kNearBeamEnd. The walk is
// taken first, then the spans go as runs along the rows; a pixel lies in
// one span of a beam only, so the order does not matter.
void DrawUsualBeam(const LineSetup& ls, int w, int A, int B, int32_t C, int32_t D, int colourIndex,
                   const BeamSurface& surface)
{
    // The ends in (major, minor) terms, the one with the smaller major
    // first, the minor at the first pixel of the span as the walk has it.
    int lo = ls.steep ? ls.ay : ls.ax, loMinor = ls.steep ? ls.ax : ls.ay;
    int hi = ls.steep ? ls.by : ls.bx, hiMinor = ls.steep ? ls.bx : ls.by;
    if (hi < lo) {
        std::swap(lo, hi);
        std::swap(loMinor, hiMinor);
    }
    loMinor -= w / 2;
    if (hi - lo + 1 > kMaxWalk)
        return;
    uint8_t* const bits = surface.bits;
    const ptrdiff_t pitch = surface.pitch;
    const int width = surface.width, height = surface.height;
    if (ls.dy == 0 && !ls.steep) {
        // Level: one run a row, each at one shade, the profile's own
        // min(5, 6 e^2 / 5D) (the thresholds count just that).
        const int x0 = std::max(lo, 0), x1 = std::min(hi + 1, width);
        if (x0 >= x1)
            return;
        const auto base = static_cast<uint8_t>(kBeamFirstIndex + kBeamShades * colourIndex);
        const auto mask = static_cast<uint8_t>(colourIndex + 1);
        for (int y = std::max(loMinor, 0); y < std::min(loMinor + w, height); ++y) {
            const int64_t e = int64_t(B) * y + C;
            const int64_t shade = std::min<int64_t>(kBeamShades - 1, e * e * 6 / (5 * int64_t(D)));
            LevelRun(bits + y * pitch + x0, x1 - x0, static_cast<uint8_t>(base + shade), mask);
        }
        return;
    }
    const BeamPixels pixels = PixelsOf(D, colourIndex);
    if (ls.steep) {
        // Each span is a run along its row.
        const int first = std::max(lo, 0), last = std::min(hi, height - 1);
        if (first > last)
            return;
        int16_t minors[kMaxWalk];
        if (ls.dy == 0)
            std::fill_n(minors, hi - lo + 1, static_cast<int16_t>(loMinor));
        else
            Walk(ls, w, [&](int major, int minor) { minors[major - lo] = int16_t(minor); });
        uint8_t* row = bits + first * pitch;
        int32_t e = B * first + C;
        for (int y = first; y <= last; ++y, row += pitch, e += B) {
            const int minor = minors[y - lo];
            const int x0 = std::max(minor, 0), x1 = std::min(minor + w, width);
            if (x0 < x1)
                pixels.Run(row + x0, x1 - x0, e + A * x0, A);
        }
        return;
    }
    // The spans run down the columns. The walk's minor moves one way only,
    // by dy in all, so with key = minor (or -minor where the beam rises)
    // each key's columns are consecutive, and the columns whose spans reach
    // a row are those with row - w < key <= row.
    const int sign = ls.step;
    const int firstKey = sign * loMinor;
    const BeamLanes lanes = LanesOf(pixels, A);
    // The first column of each key by key - firstKey, after w entries for
    // the keys before the first (its first column) and before w entries for
    // those after the last (the column after the beam), all clipped to the
    // surface: the columns of row key are [column[key + 1], column[key + w + 1]).
    int16_t column[kMaxWalk + 2 * kMaxSpan];
    const int keys = ls.dy + 1;
    int16_t* const firstColumn = column + w;
    std::fill_n(column, w, static_cast<int16_t>(lo));
    std::fill_n(firstColumn, keys, static_cast<int16_t>(hi));
    std::fill_n(firstColumn + keys, w, static_cast<int16_t>(hi + 1));
    Walk(ls, w, [&](int major, int minor) {
        int16_t& c = firstColumn[sign * minor - firstKey];
        c = std::min(c, static_cast<int16_t>(major));
    });
    for (int i = 0; i < keys + 2 * w; ++i)
        column[i] = static_cast<int16_t>(std::clamp<int>(column[i], 0, width));
    // Row y = firstKey + key where the beam falls, w - 1 - firstKey - key
    // where it rises; only the rows on the surface.
    int first = 0, last = ls.dy + w - 1;
    if (sign > 0) {
        first = std::max(first, -firstKey);
        last = std::min(last, height - 1 - firstKey);
    } else {
        first = std::max(first, w - firstKey - height);
        last = std::min(last, w - 1 - firstKey);
    }
    if (first > last)
        return;
    int y = sign > 0 ? firstKey + first : w - 1 - firstKey - first;
    uint8_t* row = bits + y * pitch;
    int32_t e = B * y + C;
    const ptrdiff_t rowStep = sign * pitch;
    const int32_t eStep = sign * B;
    for (int key = first; key <= last; ++key, row += rowStep, e += eStep) {
        int x = column[key + 1];
        const int x1 = column[key + w + 1];
        int32_t eHere = e + A * x;
        // Runs of a few pixels go one by one; longer ones by sixteen where
        // sixteen bytes fit on the row and e in 16 bits.
        while (x1 - x >= kVectorRun && x + 16 <= width && std::abs(eHere) <= INT16_MAX &&
               std::abs(eHere + 15 * A) <= INT16_MAX) {
            Run16(lanes, row + x, std::min(x1 - x, 16), eHere);
            x += 16;
            eHere += 16 * A;
        }
        if (x < x1)
            pixels.Run(row + x, x1 - x, eHere, A);
    }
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
    // The usual profile on a surface of ordinary size goes row by row (see
    // DrawUsualBeam); far-off ends go the general way.
    if (profile == &BeamShadeProfile && D > 0 && std::abs(s.ax) <= kNearBeamEnd &&
        std::abs(s.ay) <= kNearBeamEnd && std::abs(s.bx) <= kNearBeamEnd &&
        std::abs(s.by) <= kNearBeamEnd) {
        DrawUsualBeam(s, w, A, B, C, D, colourIndex, surface);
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
