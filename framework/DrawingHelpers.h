#pragma once

// Pixel work on engine sprites in the manner of a rectangle-and-bitmap
// toolbox: mask hit tests and the outlines made from a picture's shape.

#include <cstdint>

// Whether the sprite drawn with its top-left at (originX, originY) has an
// opaque pixel at (x, y); tolerant, or on the sprite's first row or column or
// outside it, any opaque pixel from 3 left or above to 2 right or below
// counts. Row 0 and column 0 never hit.
bool MaskHitTest(int16_t x, int16_t y, int16_t sprite, int16_t originX, int16_t originY,
                 bool tolerant);

// A new transparent sprite 8 pixels wider and higher than the source, its
// (4, 4) over the source's (0, 0): a ring of `colour` up to 2 pixels wide
// around the shape (every clear pixel with an opaque source pixel in the 5 x 5
// square around it, the square's corners left out). The blank picture 2, or a
// sprite that cannot be made, gives 2.
int16_t GrowMask(int16_t sprite, uint8_t colour);

// A new transparent sprite (w + 2 * brush width, h + 2 * brush height) with
// the brush's opaque pixels stamped, centred, at the first and last opaque
// pixel of every row and column of the source: an outline along the
// silhouette. The result's (b, b), b = brush width / 2, lies over the
// source's (0, 0). The brush stays the caller's. 2 when either sprite has no
// pixels or the result cannot be made.
int16_t CompositeMask(int16_t sprite, int16_t brush);
