#pragma once

#include "platform/display.h"

#include <cstddef>
#include <cstdint>

// The pixel memory of a device-dependent bitmap, as SetBitmapBits fills it.
struct DeviceBitmap
{
    uint8_t* bits = nullptr;
    size_t size = 0;
};

// Copies count bytes into the bitmap (no more than it holds); the number
// copied.
long SetBitmapBits(DeviceBitmap& bitmap, size_t count, const uint8_t* bits);

// Turns count 8-bit pixels into the display depth's format (8, 16 as 5-6-5,
// 24 as blue-green-red, 32 as 0-blue-green-red) through the 768-byte RGB
// palette, using work (count x bytes per pixel) as the staging buffer, and
// stores them into the bitmap. Other depths store nothing and answer 0.
long SetBitmapBitsFrom8(int depth, const uint8_t* rgb, DeviceBitmap& bitmap, const uint8_t* source,
                        uint8_t* work, size_t count);

// Turns a run of true-colour pixels (bytes bytes of depth 8, 16, 24 or 32)
// into palette indexes by nearest colour. Only an 8-bit destination with a
// palette of 256 entries is served; otherwise nothing happens.
void ConvertBitsTo8(uint8_t sourceDepth, const uint8_t* source, size_t bytes, uint8_t destDepth,
                    uint8_t* dest, const platform::PaletteEntry* palette);
