/*
 * Implements the 16-bit point and rectangle arithmetic, a picker of non-repeating random values
 * and the conversion from screen to optical table coordinates. The compound operators and in-place
 * offsets are built on their value-returning forms, so both wrap alike. CRandomPicker remembers
 * its latest picks, newest first, and draws again when a value is among them. SetTableGeometry
 * stores the table's place in the core globals, and ScreenToTable reads it back, so the geometry
 * has to be set before points are converted.
 */
#include "engine/runtime/Geometry.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The extern declaration in the header gives this const object external linkage, so every user
// shares one instance.
const CRay kNoRay;

const char* CPoint16::DebugString() const
{
    // The buffer is shared by all calls: the next one overwrites the text, so two results cannot
    // be used in one expression.
    static char buffer[40];
    std::snprintf(buffer, sizeof buffer, "CPoint(%d, %d)", x, y);
    return buffer;
}

CPoint16 CPoint16::operator+(CPoint16 o) const
{
    return CPoint16(static_cast<int16_t>(x + o.x), static_cast<int16_t>(y + o.y));
}

CPoint16 CPoint16::operator-(CPoint16 o) const
{
    return CPoint16(static_cast<int16_t>(x - o.x), static_cast<int16_t>(y - o.y));
}

CPoint16& CPoint16::operator+=(CPoint16 o)
{
    return *this = *this + o;
}

CPoint16& CPoint16::operator-=(CPoint16 o)
{
    return *this = *this - o;
}

namespace {

// The operands widen to int, so the sum itself is exact; only the cast back to 16 bits wraps,
// turning 32767 + 1 into -32768.
int16_t Add16(int a, int b)
{
    return static_cast<int16_t>(a + b);
}

int16_t Sub16(int a, int b)
{
    return static_cast<int16_t>(a - b);
}

} // namespace

const char* CRect16::DebugString() const
{
    static char buffer[64];
    std::snprintf(buffer, sizeof buffer, "CRect(%d, %d, %d, %d)", left, top, right, bottom);
    return buffer;
}

CRect16 CRect16::operator+(const CRect16& o) const
{
    return CRect16(Add16(left, o.left), Add16(top, o.top), Add16(right, o.right),
                   Add16(bottom, o.bottom));
}

CRect16 CRect16::operator-(const CRect16& o) const
{
    return CRect16(Sub16(left, o.left), Sub16(top, o.top), Sub16(right, o.right),
                   Sub16(bottom, o.bottom));
}

CRect16& CRect16::operator+=(const CRect16& o)
{
    return *this = *this + o;
}

CRect16& CRect16::operator-=(const CRect16& o)
{
    return *this = *this - o;
}

CRect16 CRect16::OffsetBy(CPoint16 p) const
{
    return CRect16(Add16(left, p.x), Add16(top, p.y), Add16(right, p.x), Add16(bottom, p.y));
}

CRect16 CRect16::OffsetByNegative(CPoint16 p) const
{
    return CRect16(Sub16(left, p.x), Sub16(top, p.y), Sub16(right, p.x), Sub16(bottom, p.y));
}

CRect16& CRect16::Offset(CPoint16 p)
{
    return *this = OffsetBy(p);
}

CRect16& CRect16::OffsetBack(CPoint16 p)
{
    return *this = OffsetByNegative(p);
}

// Moves all four edges inward by p, or outward for negative values. Nothing stops the edges from
// crossing: (0, 0, 10, 10) inset by (6, 6) becomes (6, 6, 4, 4), for which IsNormal is false.
CRect16& CRect16::Inset(CPoint16 p)
{
    left = Add16(left, p.x);
    top = Add16(top, p.y);
    right = Sub16(right, p.x);
    bottom = Sub16(bottom, p.y);
    return *this;
}

CRect16 CRect16::Intersect(const CRect16& o) const
{
    CRect16 r(Max16(left, o.left), Max16(top, o.top), Min16(right, o.right),
              Min16(bottom, o.bottom));
    // For (0, 0, 10, 10) and (20, 0, 30, 10) the left edge becomes 20 and the right 10; such a
    // crossed result is zeroed.
    if (!r.IsNormal())
        r.ZeroAll();
    return r;
}

CRect16 CRect16::Union(const CRect16& o) const
{
    return CRect16(Min16(left, o.left), Min16(top, o.top), Max16(right, o.right),
                   Max16(bottom, o.bottom));
}

void CRect16::Normalize()
{
    if (top > bottom)
        std::swap(top, bottom);
    if (left > right)
        std::swap(left, right);
}

int16_t CRect16::Extent(bool selector) const
{
    return selector ? Sub16(right, left) : Sub16(bottom, top);
}

CPoint16 CRect16::Size() const
{
    return CPoint16(Sub16(right, left), Sub16(bottom, top));
}

// Goes through the three-argument constructor so that the derived products are filled in too.
CRay::CRay() : CRay(CVector(-10000.0, -10000.0), CVector(-10000.0, -10000.0), 0)
{
}

CRandomPicker::CRandomPicker() : low(0), high(0), depth(0), range(0), isSet(0)
{
    std::fill(std::begin(history), std::end(history), kEmpty);
}

// Forgets the remembered picks but leaves the range and depth as they were.
void CRandomPicker::Reset()
{
    std::fill(std::begin(history), std::end(history), kEmpty);
    isSet = 0;
}

void CRandomPicker::SetRange(int16_t lowValue, int16_t highValue, int16_t depthValue)
{
    isSet = 1;
    low = lowValue;
    high = highValue;
    depth = depthValue;
    // Pick works from this difference alone and does not add low: 5 and 12 give a range of 7.
    range = static_cast<int16_t>(highValue - lowValue);
}

int16_t CRandomPicker::Pick()
{
    // Only as many recent picks can be kept out as there are values to pick
    // from and slots of history to remember them in; a greater depth would
    // read past the history or never find a value.
    int limit = std::min<int>(kHistory, std::max<int>(range, 0));
    int d = std::clamp<int>(depth, 0, limit);

    int16_t result = 0;
    bool found = false;
    // With depth equal to range, every value is barred once range picks are remembered, so the
    // oldest is used again. For range 3 and history 2, 0, 1 the next picks are 1, 0, 2, and that
    // cycle repeats.
    if (range > 0 && range == d) {
        int filled = 0;
        for (int i = 0; i < range; ++i)
            if (history[i] != kEmpty)
                ++filled;
        if (filled == range) {
            result = static_cast<int16_t>(history[range - 1]);
            found = true;
        }
    }
    if (!found) {
        auto recent = [&](int16_t v) {
            for (int i = 0; i < d; ++i)
                if (history[i] == static_cast<uint16_t>(v))
                    return true;
            return false;
        };
        // The free values are at least one; a bounded number of draws keeps
        // a poor generator from holding the caller up, after which the
        // lowest free value is taken.
        int tries = 0;
        do {
            result = RandomRange(range);
        } while (recent(result) && ++tries < 10000);
        if (recent(result)) {
            for (int16_t v = 0; v < range; ++v)
                if (!recent(v)) {
                    result = v;
                    break;
                }
        }
    }
    // Shifts from the far end so that no entry is overwritten before it has moved; slot 0 is then
    // free for the newest pick.
    for (int i = kHistory - 1; i > 0; --i)
        history[i] = history[i - 1];
    history[0] = static_cast<uint16_t>(result);
    return result;
}

int32_t AbsInt(int32_t v)
{
    // -INT32_MIN does not exist; the largest value stands for it.
    if (v == INT32_MIN)
        return INT32_MAX;
    return v < 0 ? -v : v;
}

double Sine(double radians)
{
    return std::sin(radians);
}

double Cosine(double radians)
{
    return std::cos(radians);
}

double ArcTangent2(double y, double x)
{
    return std::atan2(y, x);
}

void SetTableGeometry(CPoint16 size, CPoint16 origin)
{
    CoreGlobals& g = GetCoreGlobals();
    g.tableSize = size;
    g.tableOrigin = origin;
}

CPoint16 ScreenToTable(CPoint16 screen)
{
    const CoreGlobals& g = GetCoreGlobals();
    // Origin y plus height is the table's bottom edge on the screen: with origin y 100 and height
    // 200, screen y 250 becomes table y 50.
    return CPoint16(static_cast<int16_t>(screen.x - g.tableOrigin.x),
                    static_cast<int16_t>(g.tableOrigin.y + g.tableSize.y - screen.y));
}
