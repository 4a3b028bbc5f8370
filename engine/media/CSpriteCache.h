#pragma once

#include "engine/media/CPtrHash.h"

#include <cstdint>

class CSprite;

// The application's sprites by absolute resource id. Objects are made on
// first use (also for ids whose item does not exist) and load their bits on
// demand. Within any block, id n*1000 + 2 names no sprite and n*1000 + 1
// the shared sprite 1 of block 0.
class CSpriteCache : public CPtrHash
{
public:
    static constexpr uint32_t kBuckets = 100;

    CSpriteCache();
    // Deletes every sprite still cached.
    ~CSpriteCache() override;

    // Null for the no-sprite id, and with load set for a sprite that does
    // not load (its empty object stays cached).
    CSprite* Get(int32_t id, bool load);
    bool Exists(int32_t id);
    void Add(int32_t id, CSprite* sprite);
    // Deletes the cached sprites of the range, locked or not.
    void DeleteRange(int32_t first, int32_t last);
    // Deletes every cached sprite; the cache stays ready for new ones.
    void PurgeAll();
    void RemoveAll() override { PurgeAll(); }
    int OnDelete(void* value) override;

    // Sets the hot spots listed by the 'HT#' item of that id.
    void LoadHotSpots(int32_t id);

private:
    bool m_purging = false;
};
