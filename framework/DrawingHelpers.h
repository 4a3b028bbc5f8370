#pragma once

// Rectangle arithmetic and pixel work on engine sprites in the manner of a
// rectangle-and-bitmap toolbox: fills, frames, lines, mask hit tests and the
// outlines made from a picture's shape. Rectangles come by pointer; their
// right and bottom edges are exclusive unless a function says otherwise.

#include "engine/runtime/Geometry.h"

#include <cstdint>

// left <= x <= right and top <= y <= bottom: the far edges count.
bool PtInRectInclusive(int16_t x, int16_t y, const CRect16* rect);
// 8 left of it, 4 right, 2 below, 1 above, or-ed; 0 inside, edges included.
int16_t RectOutcode(int16_t x, int16_t y, const CRect16* rect);
void OffsetRect16(CRect16* rect, int16_t dx, int16_t dy);
void UnionRect16(const CRect16* a, const CRect16* b, CRect16* out);
// Widens every edge by n (a negative n shrinks).
void GrowRect16(CRect16* rect, int16_t n);
// Moves the rectangle to the middle of the 640 x 480 screen.
void CenterRectOnScreen(CRect16* rect);
// Negative edges become 0. False, and the far edges left as they are, when
// an edge lies beyond the sprite or nothing remains.
bool ClipRectToSprite(CRect16* rect, int16_t sprite);

int16_t GetSpriteWidth(int16_t sprite);
int16_t GetSpriteHeight(int16_t sprite);
// Fills each row from the 4-byte column at or left of `left` with
// (right - left) / 4 copies of the pattern (its low byte first), when the
// rectangle lies on the sprite: a fast fill that may start up to 3 pixels
// early and end up to 3 short.
void FillSpriteRect(int16_t sprite, const CRect16* rect, uint32_t pattern);
// A one-pixel frame just inside the rectangle.
void FrameSpriteRect(int16_t sprite, const CRect16* rect, uint8_t colour);
// A horizontal or vertical line from the smaller to the larger coordinate,
// its end left out; other lines draw nothing.
void DrawSpriteLine(int16_t sprite, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
// Clears the rectangle with both far edges included, kept off the sprite's
// first row and column and inside its last ones.
void ClearSpriteRect(const CRect16* rect, int16_t sprite);
// A new sprite of the picture stretched to width x height; 0 when none could
// be made.
int16_t MapSpriteToRect(int16_t sprite, int16_t width, int16_t height);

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
