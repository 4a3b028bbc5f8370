#pragma once

#include <cstdint>

// Points, sizes and rectangles of the surface code: signed 32-bit, with the
// right and bottom edges of a rectangle exclusive unless a caller says not.
struct DibPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct DibSize
{
    int32_t cx = 0;
    int32_t cy = 0;
};

struct DibRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

inline bool operator==(const DibPoint& a, const DibPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool operator==(const DibSize& a, const DibSize& b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

inline bool operator==(const DibRect& a, const DibRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
