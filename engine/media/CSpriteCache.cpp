/*
 * Hands out sprites by resource id, creating each on first request and keeping it in the hash
 * table, which owns it. Get is the way in; LoadHotSpots uses it to set hot spots without loading
 * pixels. Removal ends in OnDelete, which spares sprites that are not purgeable unless m_purging
 * is set, so forced removals set that flag around the base call.
 */
#include "engine/media/CSpriteCache.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CResMgr.h"
#include "engine/media/CSprite.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"

#include <memory>
#include <new>

namespace {

constexpr int32_t kNoSprite = 2;
constexpr int32_t kSharedSprite = 1;
constexpr uint32_t kHotSpotRecordSize = 6;

} // namespace

CSpriteCache::CSpriteCache()
{
    Init(kBuckets);
}

CSpriteCache::~CSpriteCache()
{
    m_purging = true;
    // The base version is named because this class's RemoveAll would build new buckets afterwards.
    // It must run here: once this destructor ends, virtual calls no longer reach this class's
    // OnDelete.
    CPtrHash::RemoveAll();
}

int CSpriteCache::OnDelete(void* value)
{
    auto* sprite = static_cast<CSprite*>(value);
    if (!sprite || !(sprite->IsPurgeable() || m_purging))
        return 0;
    delete sprite;
    return 1;
}

CSprite* CSpriteCache::Get(int32_t id, bool load)
{
    GetSurfaceHost().ServiceSounds();
    // Id 3002 therefore gives null, and 3001 is looked up as sprite 1.
    if (id % 1000 == kNoSprite)
        return nullptr;
    if (id % 1000 == kSharedSprite)
        id = kSharedSprite;

    auto* sprite = static_cast<CSprite*>(Find(id));
    if (!sprite) {
        sprite = new (std::nothrow) CSprite(id);
        if (!sprite)
            return nullptr;
        if (!CPtrHash::Add(id, sprite)) {
            delete sprite;
            return nullptr;
        }
    }
    // A failed load returns null but leaves the object cached, so the next call with load set
    // tries again.
    if (load && !sprite->IsLoaded() && !sprite->EnsureLoaded())
        return nullptr;
    g_ChunkList.MoveToFront(sprite);
    return sprite;
}

bool CSpriteCache::Exists(int32_t id)
{
    if (id % 1000 == kNoSprite)
        return true;
    return Get(id, true) != nullptr;
}

void CSpriteCache::Add(int32_t id, CSprite* sprite)
{
    CPtrHash::Add(id, sprite);
}

void CSpriteCache::DeleteRange(int32_t first, int32_t last)
{
    m_purging = true;
    Delete(first, last);
    m_purging = false;
}

void CSpriteCache::PurgeAll()
{
    m_purging = true;
    CPtrHash::RemoveAll();
    m_purging = false;
    // The base leaves the table without buckets, which would make every
    // later Add fail and leak its sprite; the cache is used again after a
    // purge, so it gets fresh buckets at once.
    Init(kBuckets);
}

void CSpriteCache::LoadHotSpots(int32_t id)
{
    CSurfaceHost& host = GetSurfaceHost();
    CResMgr* manager = host.GetResMgr(id);
    if (!manager)
        return;
    CResDirEntry* entry = manager->FindItem(kResTypeHotSpots, uint32_t(id));
    if (!entry || entry->size == 0)
        return;
    std::unique_ptr<uint8_t[]> item(new (std::nothrow) uint8_t[entry->size]);
    if (!item || !manager->ReadItem(item.get(), entry))
        return;
    // Each record is three little-endian 16-bit values: sprite id, x and y. A partial record at
    // the end is ignored, so 20 bytes give 3 records.
    const uint32_t records = entry->size / kHotSpotRecordSize;
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* r = &item[size_t(i) * kHotSpotRecordSize];
        const auto spriteId = static_cast<int16_t>(platform::LoadU16LE(r));
        const auto x = static_cast<int16_t>(platform::LoadU16LE(r + 2));
        const auto y = static_cast<int16_t>(platform::LoadU16LE(r + 4));
        const int16_t absolute = host.ResolveResourceId(spriteId, kResTypeSprite);
        if (CSprite* sprite = Get(absolute, false))
            sprite->SetHotSpot({x, y});
    }
}
