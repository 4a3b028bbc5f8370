// The 'SPR' item reader on any bytes, plain and compressed; a sprite that
// loads is drawn onto a page so the blit reads all of its rows.
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/SurfaceErrors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static COffScreen* page = [] {
        auto* p = new COffScreen;
        p->Create(64, 48, nullptr);
        return p;
    }();
    CSprite sprite(4000);
    try {
        if (!sprite.LoadFromItem(data, size))
            return 0;
    } catch (const CMemoryException&) {
        return 0;
    }
    sprite.SetHotSpot({sprite.GetWidth() / 2, sprite.GetHeight() / 2});
    page->BltSprite(sprite, {32, 24}, true);
    sprite.SetTransparent(false);
    page->BltSprite(sprite, {0, 0}, DibRect{0, 0, 64, 48}, false);
    return 0;
}
