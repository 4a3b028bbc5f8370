/*
 * Copies colours out of the application's palette into buffers the caller owns, looking the
 * palette up anew on every call.
 */
#include "framework/PaletteHelpers.h"

#include "engine/media/CCorPalette.h"
#include "engine/runtime/CoreApp.h"

namespace {

const CCorPalette* AppPalette()
{
    return g_CoreApp ? g_CoreApp->GetPalette() : nullptr;
}

} // namespace

void GetPaletteEntries8(int first, int count, platform::PaletteEntry* entries)
{
    const CCorPalette* palette = AppPalette();
    if (!palette || !entries || first < 0)
        return;
    // The buffer is indexed like the palette: first 10 and count 5 need room for 15 entries,
    // though only the last five are written.
    palette->CopyEntries(first, count, entries + first);
}

uint8_t* GetPaletteRGB(uint8_t rgb[768], uint16_t* count)
{
    const CCorPalette* palette = AppPalette();
    if (!rgb || !palette)
        return nullptr;
    const platform::PaletteEntry* e = palette->GetEntries();
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        rgb[3 * i] = e[i].red;
        rgb[3 * i + 1] = e[i].green;
        rgb[3 * i + 2] = e[i].blue;
    }
    if (count)
        *count = platform::kPaletteSize;
    return rgb;
}
