#pragma once

// Free functions through which framework items work on engine sprites by id:
// blank sprites, fills, rectangle copies, the opaque part of a picture,
// comparisons and the in-place dissolves. Every area is clipped to the sprite
// it addresses, so no call reads or writes outside a sprite's pixels.

#include "engine/runtime/Geometry.h"
#include "framework/NArray.h"

#include <cstddef>
#include <cstdint>

// Colour numbers leave the first 10 palette entries to the system: n other
// than 0 stands for palette index (n & 255) + 10.
int16_t ColorNumberToPaletteIndex(int16_t colourNumber);

// The engine's new sprite; -1 when none can be made.
int16_t CreateBlankSprite(int16_t width, int16_t height, int16_t transparent);
void GetSpriteDimensions(int16_t sprite, int16_t* width, int16_t* height);
// (0, 0, width, height).
CRect16 GetSpriteRect(int16_t sprite);
// The smallest rectangle inside the area (kNoRect: the whole sprite) that
// holds every non-zero pixel of it; empty (top == bottom) when there is none.
CRect16 GetOpaqueBounds(int16_t sprite, const CRect16& area);
// The screen in module coordinates.
CRect16 GetScreenRect();
// Asks for a repaint of a rectangle given in module coordinates.
void InvalidateModuleRect(const CRect16& rect);

// Every pixel byte of the sprite, the row padding included.
void FillSprite(int16_t sprite, int16_t colour, bool colourNumber);
// Rows top .. bottom - 1 and columns left .. right - 1, cut to the sprite.
void PaintSpriteRect(int16_t sprite, const CRect16& rect, int16_t colour, bool colourNumber);
// A one-pixel frame on the rectangle's inside edges, cut to the sprite.
void OutlineSpriteRect(int16_t sprite, const CRect16& rect, int16_t colour, bool colourNumber);
// Mode 0 copies every pixel, mode 1 skips pixels whose source index is 0;
// either goes through the map when one is given. Other modes copy nothing.
void CopySpriteRect(int16_t source, const CRect16& sourceArea, int16_t destination,
                    CPoint16 destinationTopLeft, int16_t mode, const uint8_t* colourMap);
// Same size and identical pixel bytes.
bool SpritesEqual(int16_t a, int16_t b);
// Whether every pixel of the area and the pixel `offset` away from it are
// both clear or both opaque; pixels outside the sprite count as clear.
bool SameShape(int16_t sprite, const CRect16& area, CPoint16 offset);

// Clears the sprite in `steps` random interleaved passes, `delay` ticks
// before each, invalidating its screen rectangle at `position` every pass.
void DissolveOut(int16_t sprite, CPoint16 position, int16_t steps, int16_t delay);
// The same passes, copying the source's bytes into the destination, which has
// the source's size.
void DissolveCopy(int16_t source, int16_t destination, CPoint16 position, int16_t steps,
                  int16_t delay);
// Shuffles elements first .. last (-2: the last element) in place; a range
// reaching outside the array is cut to it.
void ShuffleRange(NArray<int16_t>& values, int32_t first, int32_t last);

// Waits that run the engine's idle task, so the screen keeps moving. Each
// gives true when a mouse press waits (it stays queued) or the program is
// being closed, and false when what it waits for is over or after
// kWaitLimitMs at most.
bool WaitAnimationsOrClick();
bool WaitAnimationsAndSoundsOrClick();
bool WaitSoundsOrClick();
class CCorAnim;
// The same for one animation; null gives true at once. A press ends it
// only when clickAborts.
bool WaitAnimationDone(CCorAnim* anim, bool clickAborts);

// A table of 16-bit words: a count, then that many (key, value) pairs, in a
// block of `words` words. The value of the first pair with the key; -1 when
// there is none or the table is cut short.
int16_t LookupShortPair(const int16_t* table, size_t words, int16_t key);

// Gives animation i the 'ANI' script first + i. Without an array the
// function uses count blank animations of its own, waits for them and
// disposes of them. The result is true when a click cut the wait short (only
// with waitForClick).
bool ShowPictureSequence(int16_t first, int16_t count, bool wait, bool waitForClick,
                         CCorAnim** anims);
