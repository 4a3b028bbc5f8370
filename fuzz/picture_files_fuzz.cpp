// Any bytes as a palette file and as a sprite file read from disk: a
// palette reads whole or not at all, and a sprite that reads is drawn onto a
// page so that the blit reads all of its rows.
#include "engine/media/CCorPalette.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/SurfaceErrors.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static const std::string path = fuzzing::ScratchFile("picture.bin");
    static COffScreen* page = [] {
        auto* p = new COffScreen;
        p->Create(64, 48, nullptr);
        return p;
    }();
    fuzzing::WriteScratch(path, data, size);

    CCorPalette palette(0);
    platform::PaletteEntry before[platform::kPaletteSize];
    std::memcpy(before, palette.GetEntries(), sizeof before);
    if (!palette.LoadFromFile(path) &&
        std::memcmp(before, palette.GetEntries(), sizeof before) != 0)
        std::abort(); // a refused file changes nothing

    CSprite sprite(4000);
    try {
        if (!sprite.LoadFromFile(path))
            return 0;
    } catch (const CMemoryException&) {
        return 0;
    }
    page->BltSprite(sprite, {32, 24}, true);
    page->BltSprite(sprite, {-5, -5}, DibRect{0, 0, 64, 48}, false);
    return 0;
}
