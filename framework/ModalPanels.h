#pragma once

// Bevelled panels shown modally over a dithered backdrop, and the module
// palette access the panels and the lab's picture export use.

#include "engine/runtime/Geometry.h"
#include "platform/display.h"

#include <cstdint>

class CCorAnim;

// Bevel colours come in fives: light edge, dark edge, middle frame, outer
// frame, fill.

// The module palette's nearest indexes to the greys 0x88, 0x66, 0xBB, 0x00
// and 0xAA (0xE9 when light).
void GetBevelColors(uint8_t out[5], bool light);
// The entry among 1 .. 255 with the smallest r + g + b; 25 when none is
// darker than white.
uint8_t GetDarkestPaletteIndex();

// The panel picture as a sprite (see MakeSunkenPanel) shown at the
// rectangle's top-left over a new backdrop level in the outer-frame colour,
// with clicks kept to it; null when the picture cannot be made.
CCorAnim* MakeRaisedPanel(CRect16* rect, const uint8_t* colours);
// A bevelled panel picture of the rectangle, widened to a multiple of 4
// pixels (the caller's rectangle widens with it); the colours are the five
// above, or null for 5, 1, 7, the darkest entry and 7. The panel colours 1,
// 5, 7 and 255 are set in the palette until the last modal level closes.
// 0 when no sprite can be made.
int16_t MakeSunkenPanel(CRect16* rect, const uint8_t* colours);
// Blanks the panel, waits for it, disposes of it and its picture, lifts the
// modal area and ends one backdrop level; the palette comes back with the
// last level.
void CloseModalSprite(CCorAnim* anim);
// Clicks outside the animation's picture only beep, and the adult-section
// and quit keys are off; null lifts both.
void SetModalArea(CCorAnim* anim);
// Nested: the first level covers the screen with a checkerboard in the
// colour, later ones only count.
void BeginModalBackdrop(uint8_t colour);
void EndModalBackdrop();
int16_t GetModalBackdropLevel();

// Module palette entries first .. first + count - 1, at entries[first].
void GetPaletteEntries8(int first, int count, platform::PaletteEntry* entries);
// Sets them from entries[first]; the pages and the screen follow. False for
// a range outside 0 .. 255 or no palette.
bool SetPaletteEntries8(int first, int count, const platform::PaletteEntry* entries);
// The 256 colours as red, green, blue; count 256. Null when out is null.
uint8_t* GetPaletteRGB(uint8_t* out, uint16_t* count);
