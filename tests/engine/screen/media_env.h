/*
 * Answers the two host interfaces from plain members, so that screen objects run without an
 * application. Constructing a MediaEnv makes it the surface and screen host, then builds the page
 * and the two object lists. A test writes resource items with Block, sets module to choose where
 * short ids lead, and reads the outcome from page, dirty and switches. Clicks, animation events
 * and module switches reach the std::function members that are set.
 */
#pragma once

// A stand-in for the application object under the screen objects: resource
// files by block, a sprite cache, a background page, the dirty rectangles and
// the module entries, each of which a test may replace.

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CResMgr.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"
#include "support/sprite_items.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace screentest {

using kvtest::SolidSprite;
using kvtest::SpriteItem;

// 6-byte 'HT#' records.
inline std::vector<uint8_t> HotSpots(const std::vector<std::array<int16_t, 3>>& records)
{
    // Each value goes out low byte first, so 300 becomes 2C 01 and -1 becomes FF FF.
    std::vector<uint8_t> item;
    for (const auto& r : records)
        for (int16_t v : r) {
            item.push_back(uint8_t(v & 0xFF));
            item.push_back(uint8_t((v >> 8) & 0xFF));
        }
    return item;
}

inline std::vector<uint8_t> Words(const std::vector<int>& words)
{
    // Only the low 16 bits of each int survive: {40, 30} gives 28 00 1E 00, and 65536 would give
    // two zero bytes.
    std::vector<uint8_t> item;
    for (int w : words) {
        item.push_back(uint8_t(w & 0xFF));
        item.push_back(uint8_t((w >> 8) & 0xFF));
    }
    return item;
}

class MediaEnv : public CSurfaceHost, public CScreenHost
{
public:
    // The media and sound entries in force are read before the new set is installed, so they carry
    // over unchanged.
    MediaEnv() : m_hosts(CMediaHosts{GetMediaHosts().media, this, GetMediaHosts().sound, this})
    {
        page.Create(width, height, nullptr);
        page.Fill(0);
        statics = std::make_unique<CCorStaticAry>();
        anims = std::make_unique<CAnimList>();
    }

    // Writes the items as the resource file of a block and opens it.
    void Block(int block, const reswriter::ResFileWriter& writer)
    {
        // The block number indexes managers unchecked and must be 0 to 9. A failed ASSERT leaves
        // this function only; the calling test runs on.
        const std::string path = dir.str() + "/block" + std::to_string(block) + ".res";
        ASSERT_TRUE(writer.Write(path));
        ASSERT_TRUE(managers[block].Open(path));
    }

    // --- CSurfaceHost ------------------------------------------------------
    void GetScreenSize(int& w, int& h) override
    {
        w = width;
        h = height;
    }
    CResMgr* GetResMgr(int id) override
    {
        // The thousands of an id, whatever its sign, name its block: 2004 gives 2, -3010 gives 3,
        // and 10000 has no manager.
        const int block = (id < 0 ? -id : id) / 1000;
        return block < 10 ? &managers[block] : nullptr;
    }
    CSpriteCache* GetSpriteCache() override { return &cache; }
    int16_t ResolveResourceId(int16_t id, uint32_t) override
    {
        // With module 1, id 5 becomes 1005, while 3000 counts as absolute and stays.
        return id >= 1000 ? id : int16_t(id + module * 1000);
    }
    int16_t GetLocalResourceIndex(int16_t id) override { return int16_t(id % 1000); }
    uint32_t TickCount() override { return ticks; }

    // --- CScreenHost -------------------------------------------------------
    void InvalidateRect(const DibRect* r) override
    {
        const DibRect whole{0, 0, width, height};
        dirty.AddRect(r ? r : &whole);
    }
    COffScreen* GetBackgroundPage() override { return &page; }
    CDirtyRectList* GetDirtyRects() override { return &dirty; }
    CCorStaticAry* GetStatics() override { return statics.get(); }
    CAnimList* GetAnimList() override { return anims.get(); }
    int16_t StaticClicked(CCorStatic* item, int16_t id) override
    {
        return staticClicked ? staticClicked(item, id) : 0;
    }
    int16_t AnimClicked(CCorAnim* anim, int16_t id) override
    {
        return animClicked ? animClicked(anim, id) : 0;
    }
    void AnimEvent(CCorAnim* anim, int32_t value) override
    {
        if (animEvent)
            animEvent(anim, value);
    }
    void SwitchToModule(int target) override
    {
        // The target is recorded before the hook runs, so the hook already finds it in switches.
        switches.push_back(target);
        if (onSwitch)
            onSwitch(target);
    }
    int FindColorIndex(int16_t, int, int) override { return highlightColour; }

    // The constructor sizes the page from these defaults; a later change reaches GetScreenSize and
    // whole-screen invalidation but not the page.
    int width = 64;
    int height = 48;
    int module = 1;
    uint32_t ticks = 0;
    int highlightColour = 9;
    kvtest::TempDir dir;
    CResMgr managers[10];
    CSpriteCache cache;
    CDirtyRectList dirty;
    COffScreen page;
    std::unique_ptr<CCorStaticAry> statics;
    std::unique_ptr<CAnimList> anims;
    std::function<int16_t(CCorStatic*, int16_t)> staticClicked;
    std::function<int16_t(CCorAnim*, int16_t)> animClicked;
    std::function<void(CCorAnim*, int32_t)> animEvent;
    std::function<void(int)> onSwitch;
    std::vector<int> switches;

private:
    // Declared last, so it is destroyed before the members that the hosts hand out.
    ScopedMediaHosts m_hosts;
};

} // namespace screentest
