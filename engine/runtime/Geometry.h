#pragma once

// Value types for positions and extents shared by every layer: the 16-bit
// point and rectangle of the module API, the double vector and ray record of
// the optics model, rounding to 16 bits, and the shared layout constants.
// All arithmetic on CPoint16 and CRect16 is 16-bit and wraps on overflow.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

class CVector;

// Kept in the header: the tracer rounds every hit it considers.
inline int16_t RoundToInt16(double v)
{
    // The two-decimal rounding below works in 32 bits; outside the 16-bit range
    // the result is clamped instead of wrapping, and NaN gives 0.
    if (std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32768.0)
        return -32768;
    const int32_t t = static_cast<int32_t>(v * 100.0);
    const int32_t q = t / 100;
    const int32_t r = t % 100;
    const int32_t result = r < 50 ? q : q + 1;
    return static_cast<int16_t>(std::clamp<int32_t>(result, -32768, 32767));
}

struct CPoint16
{
    int16_t x;
    int16_t y;

    // Leaves both fields unset, like the plain struct it stands for.
    CPoint16() = default;
    constexpr CPoint16(int16_t px, int16_t py) : x(px), y(py) {}
    explicit CPoint16(const CVector& v);

    // The zeroing form.
    static constexpr CPoint16 Zero() { return CPoint16(0, 0); }

    const char* DebugString() const;

    // The selector picks x when true, y when false.
    int16_t& operator[](bool selector) { return selector ? x : y; }
    int16_t operator[](bool selector) const { return selector ? x : y; }

    CPoint16 operator+(CPoint16 o) const;
    CPoint16 operator-(CPoint16 o) const;
    CPoint16& operator+=(CPoint16 o);
    CPoint16& operator-=(CPoint16 o);
    bool operator==(CPoint16 o) const { return x == o.x && y == o.y; }
    bool operator!=(CPoint16 o) const { return !(*this == o); }
    // These compare both coordinates the same way: no total order.
    bool operator>(CPoint16 o) const { return x > o.x && y > o.y; }
    bool operator<(CPoint16 o) const { return x < o.x && y < o.y; }
    bool operator>=(CPoint16 o) const { return x >= o.x && y >= o.y; }
    bool operator<=(CPoint16 o) const { return x <= o.x && y <= o.y; }
};

// Right and bottom are exclusive. The fields lie in memory as two points,
// (left, top) then (right, bottom), so Corner can hand out either corner as a
// point that refers to the rectangle's own fields.
struct CRect16
{
    union {
        struct
        {
            int16_t left;
            int16_t top;
            int16_t right;
            int16_t bottom;
        };
        CPoint16 m_corner[2];
    };

    constexpr CRect16() : left(0), top(0), right(0), bottom(0) {}
    constexpr CRect16(int16_t l, int16_t t, int16_t r, int16_t b)
        : left(l), top(t), right(r), bottom(b)
    {
    }
    // Every edge 0, as a new rectangle has them.
    void ZeroAll()
    {
        left = 0;
        top = 0;
        right = 0;
        bottom = 0;
    }
    // The corners are copied as given, never reordered.
    constexpr CRect16(CPoint16 topLeft, CPoint16 bottomRight)
        : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
    {
    }
    constexpr CRect16(const CRect16& o) : left(o.left), top(o.top), right(o.right), bottom(o.bottom)
    {
    }
    constexpr CRect16& operator=(const CRect16& o)
    {
        left = o.left;
        top = o.top;
        right = o.right;
        bottom = o.bottom;
        return *this;
    }

    const char* DebugString() const;

    CRect16 operator+(const CRect16& o) const;
    CRect16 operator-(const CRect16& o) const;
    CRect16& operator+=(const CRect16& o);
    CRect16& operator-=(const CRect16& o);
    CRect16 OffsetBy(CPoint16 p) const;
    CRect16 OffsetByNegative(CPoint16 p) const;
    CRect16& Offset(CPoint16 p);
    CRect16& OffsetBack(CPoint16 p);
    CRect16& Inset(CPoint16 p);
    bool operator==(const CRect16& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const CRect16& o) const { return !(*this == o); }

    // A crossed result becomes (0, 0, 0, 0); a touching pair keeps its
    // zero-width or zero-height rectangle.
    CRect16 Intersect(const CRect16& o) const;
    // Empty rectangles are not special: they widen the result too.
    CRect16 Union(const CRect16& o) const;
    bool IsEmpty() const { return !(right > left && bottom > top); }
    bool IsNormal() const { return left <= right && top <= bottom; }
    void Normalize();
    // Width when the selector is true, height when false.
    int16_t Extent(bool selector) const;
    CPoint16 Size() const;
    // Bottom-right when the selector is true, top-left when false: the
    // reverse of CPoint16::operator[].
    CPoint16& Corner(bool selector) { return m_corner[selector ? 1 : 0]; }
    const CPoint16& Corner(bool selector) const { return m_corner[selector ? 1 : 0]; }
    bool Contains(CPoint16 p) const
    {
        return top <= p.y && p.y < bottom && left <= p.x && p.x < right;
    }
    bool ContainsRect(const CRect16& o) const
    {
        return o.top >= top && o.bottom <= bottom && o.left >= left && o.right <= right;
    }
    bool Overlaps(const CRect16& o) const
    {
        return o.top < bottom && o.bottom > top && o.left < right && o.right > left;
    }
    CRect16 Copy() const { return *this; }
};

static_assert(sizeof(CRect16) == 8, "a rectangle is four 16-bit fields");

// The smaller or larger of two values; a when they are equal.
inline int16_t Min16(int16_t a, int16_t b)
{
    return b < a ? b : a;
}

inline int16_t Max16(int16_t a, int16_t b)
{
    return b > a ? b : a;
}

class CVector
{
public:
    double x;
    double y;

    // Leaves the components unset.
    CVector() {}
    CVector(double px, double py) : x(px), y(py) {}
    CVector(const CVector& o) = default;
    explicit CVector(CPoint16 p) : x(p.x), y(p.y) {}
    // No virtual destructor: nothing derives from a vector, and a plain
    // value copies as bytes (a ray holds five).

    CVector& operator=(const CVector& o) = default;
    // The component-wise product.
    CVector operator*(const CVector& o) const { return CVector(x * o.x, y * o.y); }
    void SquareComponents()
    {
        x = x * x;
        y = y * y;
    }
    double CrossXY(CVector o) const { return x * o.y; }
};

// A ray of the light tracer. The five derived members are the coefficients
// the conic intersection reads: made with the ray, and made again by
// UpdateProducts after its origin or direction changes.
class CRay
{
public:
    CVector origin;
    CVector direction;
    CVector originSquared;
    CVector directionSquared;
    CVector originTimesDirection;
    double originXY;
    double directionXY;
    double crossXY;
    int32_t tag;

    CRay(); // equal to kNoRay
    CRay(CVector o, CVector d, int32_t t);
    CRay(const CRay& o) = default;
    CRay& operator=(const CRay& o) = default;

    void UpdateProducts();
};

static_assert(std::is_trivially_copyable_v<CVector> && std::is_trivially_copyable_v<CRay>,
              "vectors and rays copy as bytes");

inline CRay::CRay(CVector o, CVector d, int32_t t) : origin(o), direction(d), tag(t)
{
    UpdateProducts();
}

inline void CRay::UpdateProducts()
{
    originSquared = origin;
    originSquared.SquareComponents();
    directionSquared = direction;
    directionSquared.SquareComponents();
    originTimesDirection = origin * direction;
    originXY = origin.x * origin.y;
    directionXY = direction.x * direction.y;
    crossXY = origin.x * direction.y + direction.x * origin.y;
}

inline CPoint16::CPoint16(const CVector& v) : x(RoundToInt16(v.x)), y(RoundToInt16(v.y))
{
}

// Model coordinates, where y grows upward: a normal box has top >= bottom.
struct CDoubleRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Picks values 0 .. range-1 so that none of the last `depth` picks repeats.
class CRandomPicker
{
public:
    static constexpr int kHistory = 15;
    static constexpr uint16_t kEmpty = 0xFFFF;

    CRandomPicker();
    void Reset();
    void SetRange(int16_t low, int16_t high, int16_t depth);
    int16_t Pick();

    uint16_t history[kHistory];
    int16_t low;
    int16_t high;
    int16_t depth;
    int16_t range;
    int16_t isSet;
};

int32_t AbsInt(int32_t v);
double Sine(double radians);
double Cosine(double radians);
double ArcTangent2(double y, double x);

// The optical table's size and screen top-left, set by the light lab.
void SetTableGeometry(CPoint16 size, CPoint16 origin);
// Table y grows upward from the table's bottom edge.
CPoint16 ScreenToTable(CPoint16 screen);

// --- shared layout constants ---------------------------------------------
inline constexpr CPoint16 kNoPoint(-1, -1);
inline constexpr CPoint16 kOriginPoint(0, 0);
inline constexpr CRect16 kEmptyRect(0, 0, 0, 0);
inline constexpr CRect16 kInvertedRect(500, 500, 0, 0);

inline constexpr CPoint16 kNoVectorPoint(-1, -1);
inline const CVector kNoVector(-10000.0, -10000.0);
extern const CRay kNoRay;

inline constexpr CRect16 kScreenRect(0, 0, 640, 480);
inline constexpr CRect16 kScreenBounds(0, 0, 640, 480);
inline constexpr CPoint16 kFarPoint(-10000, -10000);
inline constexpr CRect16 kNoRect(-1, -1, -1, -1);
inline constexpr CRect16 kNoBounds(-1, -1, -1, -1);
