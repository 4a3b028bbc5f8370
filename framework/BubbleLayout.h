#pragma once

// Where a help bubble's text goes: the text areas of the two bubble widths,
// the text's place inside the picture for each of the four sides, and a spot
// off the screen for text that is only measured.

#include "engine/runtime/Geometry.h"

// Sides: 0 above and right of the pointer, 1 below and right, 2 above and
// left, 3 below and left.
inline constexpr CRect16 kBubbleWideRect(0, 0, 109, 26);
inline constexpr CRect16 kBubbleNarrowRect(0, 0, 71, 26);
inline constexpr CPoint16 kBubbleTextOffset[4] = {CPoint16(26, 8), CPoint16(26, 8), CPoint16(10, 8),
                                                  CPoint16(10, 8)};
inline constexpr CPoint16 kBubbleParkPoint(-200, -200);

// Room a bubble keeps to the screen's right and bottom edges.
inline constexpr int16_t kBubbleEdgeRoom = 25;

// The side of a bubble of size (w, h) for the pointer, and the offset of the
// bubble's top-left from it: it flips up near the bottom of the 640 x 480
// screen and left near its right edge.
struct BubblePlacement
{
    int16_t side;
    CPoint16 offset;
};
inline BubblePlacement PlaceBubble(CPoint16 pointer, int16_t w, int16_t h)
{
    const bool up = 480 - pointer.y < h + kBubbleEdgeRoom;
    const bool left = 640 - pointer.x < w + kBubbleEdgeRoom;
    if (up && left)
        return {2, CPoint16(int16_t(-w), int16_t(-h))};
    if (up)
        return {0, CPoint16(0, int16_t(-h))};
    if (left)
        return {3, CPoint16(int16_t(-w), 0)};
    return {1, CPoint16(0, 0)};
}
