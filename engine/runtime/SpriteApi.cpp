/*
 * Lets modules load, measure, build and discard sprites by module-relative id, and paint them into
 * the background page. Sprites live in the application's sprite cache: a new one gets a free id,
 * is registered there without pixels, and then receives them through Create, by copying or from a
 * picture file. When a creation fails midway, its cache entry is disposed of again and the caller
 * gets -1. Code that works on raw pixels takes them with GetSpriteBits and gives them back with
 * ReleaseSpriteBits, since the sprite must not be purged in between.
 */
#include "engine/runtime/FlatApiShared.h"
#include "engine/runtime/ScreenApi.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace flatapi;

// --- sprites -----------------------------------------------------------------------

BOOL PreLoadSprite(int16_t id)
{
    // The lookup is the whole work; the answer tells whether it produced a sprite.
    return Sprite(id) ? 1 : 0;
}

void LockSprite(int16_t id)
{
    if (CSprite* sprite = Sprite(id))
        sprite->SetPurgeable(0);
}

void UnlockSprite(int16_t id)
{
    if (CSprite* sprite = Sprite(id))
        sprite->SetPurgeable(1);
}

uint8_t* GetSpriteBits(int16_t id)
{
    CSprite* sprite = Sprite(id);
    if (!sprite)
        return nullptr;
    // The sprite is made unpurgeable before its pointer is handed out, so the pixels stay in place
    // while the caller uses them. ReleaseSpriteBits ends this.
    sprite->SetPurgeable(0);
    return sprite->GetBits();
}

void ReleaseSpriteBits(int16_t id)
{
    CSprite* sprite = Sprite(id);
    // A memory sprite stays unpurgeable even after its bits are released.
    if (sprite && !sprite->IsMemorySprite())
        sprite->SetPurgeable(1);
}

int16_t GetSpriteRowBytes(int16_t id)
{
    CSprite* sprite = Sprite(id);
    // A missing sprite gives -1 here, where the size and hot spot queries give 0.
    return sprite ? static_cast<int16_t>(sprite->GetRowBytes()) : -1;
}

void GetSpriteSize(int16_t id, int16_t* width, int16_t* height)
{
    CSprite* sprite = Sprite(id);
    if (width)
        *width = sprite ? static_cast<int16_t>(sprite->GetWidth()) : 0;
    if (height)
        *height = sprite ? static_cast<int16_t>(sprite->GetHeight()) : 0;
}

void GetSpriteHotSpot(int16_t id, int16_t* h, int16_t* v)
{
    CSprite* sprite = Sprite(id);
    if (h)
        *h = sprite ? static_cast<int16_t>(sprite->GetHotSpot().x) : 0;
    if (v)
        *v = sprite ? static_cast<int16_t>(sprite->GetHotSpot().y) : 0;
}

// The offset is added to the present hot spot, so repeated calls accumulate: (3, 4) moved by (2,
// -1) becomes (5, 3).
void OffsetSpriteHotSpot(int16_t id, int16_t dx, int16_t dy)
{
    if (CSprite* sprite = Sprite(id)) {
        const DibPoint hot = sprite->GetHotSpot();
        sprite->SetHotSpot({hot.x + dx, hot.y + dy});
    }
}

int16_t HalfWidth(int16_t id)
{
    CSprite* sprite = Sprite(id);
    // Odd widths round down, so 15 gives 7.
    return sprite ? static_cast<int16_t>(sprite->GetWidth() / 2) : 0;
}

int16_t HalfHeight(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite ? static_cast<int16_t>(sprite->GetHeight() / 2) : 0;
}

BOOL IsMemorySprite(int16_t id)
{
    CSprite* sprite = Sprite(id);
    return sprite && sprite->IsMemorySprite() ? 1 : 0;
}

namespace {

// The first free module-relative id below the shared threshold.
int16_t FreeSpriteId()
{
    CCoreApp* app = App();
    // The search starts just below the threshold, or at 989 when the threshold is higher, and goes
    // down; a threshold of 500 starts it at 499. An id counts as free when the lookup finds no
    // sprite for it.
    int16_t id = static_cast<int16_t>(std::min(app->GetSharedResourceThreshold(), 990) - 1);
    for (; id > 0; --id)
        if (!Sprite(id))
            break;
    return id;
}

// Registers a sprite that has no pixels yet; the caller has to create them or dispose of the
// entry.
CSprite* MakeSprite(int16_t id, bool transparent)
{
    CCoreApp* app = App();
    const int16_t absolute = app->ResolveResourceId(id, kResTypeSprite);
    CSpriteCache* cache = app->GetSpriteCache();
    // Whatever the cache still holds under this id is dropped first, so the new sprite is the only
    // one to answer to it.
    cache->DeleteRange(absolute, absolute);
    auto* sprite = new CSprite(absolute);
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    sprite->SetTransparent(transparent);
    cache->Add(absolute, sprite);
    return sprite;
}

} // namespace

int16_t NewSprite(int16_t width, int16_t height, int16_t transparent)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache() || width <= 0 || height <= 0)
        return -1;
    const int16_t id = FreeSpriteId();
    CSprite* sprite = MakeSprite(id, transparent != 0);
    // Create can fail by its answer or by an exception. Both ways remove the registered entry, so
    // the id becomes free again and no sprite without pixels is left behind.
    try {
        if (!sprite->Create(width, height)) {
            DisposeSprite(id);
            return -1;
        }
    } catch (...) {
        DisposeSprite(id);
        return -1;
    }
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    return id;
}

// No pixels are created here; CreateClippedSprite, for one, adds them to the sprite afterwards.
int16_t NewBlankSprite(int16_t transparent)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return -1;
    const int16_t id = FreeSpriteId();
    MakeSprite(id, transparent != 0);
    return id;
}

void AddToSprite(int16_t destId, int16_t sourceId, int16_t h, int16_t v)
{
    CSprite* source = Sprite(sourceId);
    CSprite* dest = Sprite(destId, false);
    if (!source || !dest)
        return;
    dest->AddSprite(*source, h, v);
    dest->SetFlagA(true);
    dest->SetFlagB(true);
}

int16_t CreateClippedSprite(int16_t sourceId, const CRect16* rect)
{
    CSprite* source = Sprite(sourceId);
    if (!source || !rect || !source->GetBits())
        return -1;
    // Right and bottom belong to the part: left 10 and right 19 make a width of 10.
    const int width = rect->right - rect->left + 1;
    const int height = rect->bottom - rect->top + 1;
    // The part must lie within the source: it is copied row by row from it.
    if (rect->left < 0 || rect->top < 0 || width <= 0 || height <= 0 ||
        rect->left + width > source->GetWidth() || rect->top + height > source->GetHeight())
        return -1;
    const int16_t id = NewBlankSprite(1);
    CSprite* sprite = Sprite(id, false);
    if (!sprite)
        return -1;
    try {
        if (!sprite->Create(width, height)) {
            DisposeSprite(id);
            return -1;
        }
    } catch (...) {
        DisposeSprite(id);
        return -1;
    }
    // Source and copy can have different row lengths, so each row is located with its own sprite's
    // row bytes. A pixel is one byte, which lets left serve as a byte offset. With top 5, row 2 of
    // the copy comes from row 7 of the source.
    for (int y = 0; y < height; ++y)
        std::memcpy(sprite->GetBits() + size_t(y) * sprite->GetRowBytes(),
                    source->GetBits() + size_t(rect->top + y) * source->GetRowBytes() + rect->left,
                    size_t(width));
    sprite->SetHotSpot({0, 0});
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    sprite->SetTransparent(true);
    return App()->GetLocalResourceIndex(App()->ResolveResourceId(id, kResTypeSprite));
}

// The picture becomes part of the background page; no object remains that could be moved or
// deleted later.
void StampSprite(int16_t id, int16_t h, int16_t v)
{
    CCoreApp* app = App();
    CSprite* sprite = Sprite(id);
    if (!sprite || !app->GetBackgroundPage())
        return;
    const DibPoint at{app->ToScreenH(h), app->ToScreenV(v)};
    app->GetBackgroundPage()->BltSprite(*sprite, at, true);
    const DibPoint hot = sprite->GetHotSpot();
    // The hot spot lands on the given point, so the changed area starts that much further left and
    // up. A 40 by 20 sprite with hot spot (10, 5) stamped at (100, 80) dirties 90, 75 to 130, 95.
    const DibRect r{at.x - hot.x, at.y - hot.y, at.x - hot.x + sprite->GetWidth(),
                    at.y - hot.y + sprite->GetHeight()};
    app->InvalidateRect(&r);
}

void SetBackground(int16_t pictureId)
{
    CCoreApp* app = App();
    if (!app)
        return;
    app->SetBackground(app->ResolveResourceId(pictureId, kResTypeSprite));
    // Statics are drawn into the background page itself, so they have to be drawn again over the
    // new picture.
    if (app->GetStatics() && app->GetBackgroundPage())
        app->GetStatics()->DrawAll(*app->GetBackgroundPage(), true);
}

// Two answers mean no picture: 0 when the spot or its static is missing, and kNoSpriteId when the
// static's slot is empty or has no sprite.
int16_t GetSpotSprite(int16_t spotId)
{
    CSpot* spot = SpotById(spotId);
    if (!spot || spot->GetStaticIndex() < 0 || !App()->GetStatics())
        return 0;
    CCorStatic* item = App()->GetStatics()->GetAt(spot->GetStaticIndex());
    if (!item || !item->GetSprite())
        return kNoSpriteId;
    return App()->GetLocalResourceIndex(static_cast<int16_t>(item->GetSpriteId()));
}

void DisposeSprite(int16_t id)
{
    CCoreApp* app = App();
    if (!app || !app->GetSpriteCache())
        return;
    const int16_t absolute = app->ResolveResourceId(id, kResTypeSprite);
    app->GetSpriteCache()->DeleteRange(absolute, absolute);
}

int16_t PurgeMemory()
{
    // The list's full count is passed as the number to purge, so every chunk is a candidate.
    g_ChunkList.PurgeOldest(g_ChunkList.GetCount());
    return 1;
}

void PurgeSpriteRange(int32_t first, int32_t last)
{
    // The bounds are passed on as given, without the resolving that single sprite ids get.
    g_ChunkList.PurgeRange(first, last);
}

// --- a sprite from a picture file ---------------------------------------------------

int16_t CreateSpriteFromPCX(const char* name)
{
    CCoreApp* app = App();
    if (!app || !name || !app->GetPalette())
        return -1;
    std::string path = app->GetProgramDir();
    // A separator is added only when the folder does not already end in one.
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    path += name;
    CPcxFile pcx;
    if (!pcx.Read(path) || !pcx.GetPalette())
        return -1;
    const int width = pcx.GetWidth(), height = pcx.GetHeight();
    // Sprite sizes are passed on as 16-bit values, so a larger picture is refused before the casts
    // could cut its size.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return -1;
    const int16_t id = NewSprite(static_cast<int16_t>(width), static_cast<int16_t>(height), 1);
    if (id < 0)
        return -1;
    uint8_t* bits = GetSpriteBits(id);
    CSprite* sprite = Sprite(id, false);
    if (!bits || !sprite) {
        DisposeSprite(id);
        return -1;
    }

    // Brightness b raises each colour part, scaled to 0..1, to the power 1/b. With b 2, a value of
    // 64 becomes 128. At 1 the colours stay as they are, and zero or a negative value is ignored,
    // which also avoids the division by zero.
    const double b = app->GetPaletteBrightness(app->GetPaletteId());
    const uint8_t* rgb = pcx.GetPalette();
    const CPalId& palette = app->GetPalette()->GetPalId();
    uint8_t table[256];
    // All 256 colours are matched once beforehand, so each pixel needs only a table lookup.
    for (int i = 0; i < 256; ++i) {
        uint8_t c[3] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        if (b != 1.0 && b > 0)
            for (uint8_t& v : c)
                v = static_cast<uint8_t>(std::pow(v / 255.0, 1.0 / b) * 255.0 + 0.5);
        const int index = palette.GetNearestPaletteIndex(c[0], c[1], c[2]);
        // No pixel of the picture may become the see-through colour.
        table[i] = index <= 0 ? app->GetBlackIndex() : static_cast<uint8_t>(index);
    }
    // The first call, without a buffer, only answers the size needed; the second one fills the
    // buffer.
    std::vector<uint8_t> decoded(pcx.DecodeTo8Bit(nullptr, false));
    pcx.DecodeTo8Bit(decoded.data(), false);
    const int stride = pcx.GetStride();
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = decoded.data() + size_t(y) * stride;
        uint8_t* to = bits + size_t(y) * sprite->GetRowBytes();
        // The decoded row may be shorter than the picture is wide, so the loop stops at whichever
        // ends first.
        for (int x = 0; x < width && x < stride; ++x)
            to[x] = table[from[x]];
    }
    ReleaseSpriteBits(id);
    return id;
}
