#pragma once

// The lab's fixed numbers that the optics model and the table share.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/LabAngles.h"

inline constexpr CRect16 kLabTableFrame(218, 22, 616, 420);
inline constexpr CPoint16 kLabTableOrigin(218, 22);
inline constexpr CPoint16 kLabTableSize(398, 398);
inline constexpr CPoint16 kTableToSurface(10, 10);
// The screen position of the table surface's top-left pixel: the table's
// inner rectangle moved out by its 10-pixel margin.
inline constexpr CPoint16 kTableSurfaceOrigin(209, 14);
inline constexpr CRect16 kBinWindowRect(91, 141, 157, 310);

// A table point (y upwards) on the screen (y downwards).
inline CPoint16 LabToScreen(CPoint16 p)
{
    return CPoint16(static_cast<int16_t>(p.x + kLabTableOrigin.x),
                    static_cast<int16_t>(kLabTableOrigin.y + kLabTableSize.y - p.y));
}
