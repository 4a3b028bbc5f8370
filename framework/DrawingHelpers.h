#pragma once

// Pixel tests on engine sprites in the manner of a rectangle-and-bitmap
// toolbox.

#include <cstdint>

// Whether the sprite drawn with its top-left at (originX, originY) has an
// opaque pixel at (x, y); tolerant, or on the sprite's first row or column or
// outside it, any opaque pixel from 3 left or above to 2 right or below
// counts. Row 0 and column 0 never hit.
bool MaskHitTest(int16_t x, int16_t y, int16_t sprite, int16_t originX, int16_t originY,
                 bool tolerant);
