/*
 * Converts pixels between 8-bit palette indexes and the display depths, in both directions. Going
 * out, each index is looked up in an RGB table, the result is staged in the work buffer and
 * SetBitmapBits copies it into the bitmap. Coming back, each pixel is unpacked to red, green and
 * blue and matched against all 256 palette entries. Both directions use the same byte orders.
 */
#include "engine/media/DepthConvert.h"

#include "platform/byteorder.h"

#include <algorithm>
#include <cstring>

long SetBitmapBits(DeviceBitmap& bitmap, size_t count, const uint8_t* bits)
{
    if (!bitmap.bits || !bits)
        return 0;
    const size_t n = std::min(count, bitmap.size);
    std::memcpy(bitmap.bits, bits, n);
    return long(n);
}

// Here count is in pixels, but SetBitmapBits takes and returns bytes. The whole run is converted
// before the copy is cut to the bitmap's size, so work must hold count pixels even when the bitmap
// is smaller. Depth 8 needs no work buffer.
long SetBitmapBitsFrom8(int depth, const uint8_t* rgb, DeviceBitmap& bitmap, const uint8_t* source,
                        uint8_t* work, size_t count)
{
    switch (depth) {
    case 8:
        return SetBitmapBits(bitmap, count, source);
    case 16: {
        uint16_t table[256];
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = rgb + 3 * i;
            // Keeps the top 5, 6 and 5 bits: red 255, green 128, blue 0 gives 0xF800 | 0x0400 | 0
            // = 0xFC00, stored as bytes 00 FC.
            table[i] =
                static_cast<uint16_t>(((c[0] & 0xF8) << 8) | ((c[1] & 0xFC) << 3) | (c[2] >> 3));
        }
        for (size_t i = 0; i < count; ++i)
            platform::StoreU16LE(work + 2 * i, table[source[i]]);
        return SetBitmapBits(bitmap, 2 * count, work);
    }
    case 24:
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* c = rgb + 3 * source[i];
            work[3 * i] = c[2];
            work[3 * i + 1] = c[1];
            work[3 * i + 2] = c[0];
        }
        return SetBitmapBits(bitmap, 3 * count, work);
    case 32:
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* c = rgb + 3 * source[i];
            work[4 * i] = 0;
            work[4 * i + 1] = c[2];
            work[4 * i + 2] = c[1];
            work[4 * i + 3] = c[0];
        }
        return SetBitmapBits(bitmap, 4 * count, work);
    default:
        return 0;
    }
}

namespace {

uint8_t Nearest(const platform::PaletteEntry* palette, int red, int green, int blue)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = palette[i].red - red;
        const long dg = palette[i].green - green;
        const long db = palette[i].blue - blue;
        const long d = dr * dr + dg * dg + db * db;
        // The negative start value makes entry 0 the first candidate; the strict comparison lets
        // the lowest index win a tie.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

} // namespace

void ConvertBitsTo8(uint8_t sourceDepth, const uint8_t* source, size_t bytes, uint8_t destDepth,
                    uint8_t* dest, const platform::PaletteEntry* palette)
{
    if (destDepth != 8 || !palette || !source || !dest)
        return;
    switch (sourceDepth) {
    case 8:
        std::memcpy(dest, source, bytes);
        break;
    case 16:
        for (size_t i = 0; i < bytes / 2; ++i) {
            const uint16_t w = platform::LoadU16LE(source + 2 * i);
            // The bits dropped by 5-6-5 come back as zeros, so 0xFC00 reads as 248, 128, 0 and
            // white as 248, 252, 248. An exact palette match is therefore not guaranteed.
            dest[i] = Nearest(palette, (w >> 11) << 3, ((w >> 5) & 0x3F) << 2, (w & 0x1F) << 3);
        }
        break;
    case 24:
        // The division drops an incomplete last pixel: 7 bytes give 2 pixels.
        for (size_t i = 0; i < bytes / 3; ++i) {
            const uint8_t* p = source + 3 * i;
            dest[i] = Nearest(palette, p[2], p[1], p[0]);
        }
        break;
    case 32:
        for (size_t i = 0; i < bytes / 4; ++i) {
            const uint8_t* p = source + 4 * i;
            dest[i] = Nearest(palette, p[3], p[2], p[1]);
        }
        break;
    default:
        break;
    }
}
