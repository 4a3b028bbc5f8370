#pragma once

// The application palette as the drawing helpers hand it out: entries of the
// module palette, and the screen palette as red, green, blue triples.

#include "platform/display.h"

#include <cstdint>

// Copies entries first .. first + count - 1 of the module palette into
// entries[first ...]; indexes outside 0 .. 255 are left out, and without a
// palette nothing is copied.
void GetPaletteEntries8(int first, int count, platform::PaletteEntry* entries);

// The 256 colours as red, green, blue triples and count 256; null (out and
// count untouched) without an out buffer or a palette.
uint8_t* GetPaletteRGB(uint8_t rgb[768], uint16_t* count);
