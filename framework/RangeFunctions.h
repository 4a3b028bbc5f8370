#pragma once

#include "engine/runtime/Geometry.h" // Min16 and Max16

#include <cstdint>

inline int32_t Max32(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

inline int32_t Min32(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// The value limited to low .. high. With low above high the result is high.
inline int32_t Pin(int32_t low, int32_t value, int32_t high)
{
    return Min32(Max32(value, low), high);
}
