#pragma once

#include "engine/media/CPalId.h"
#include "engine/media/CResItem.h"
#include "engine/media/CResMgr.h"

#include <cstdint>
#include <string>

// A module palette read from a 'PAL' item: the brightness curve the
// application gives for its id is applied, the darkest entry is reported,
// and the screen fades to black and back by animating entries 10 to 245.
class CCorPalette : public CResItem
{
public:
    // Entries 10 to 245 belong to the module; the rest are static colours.
    static constexpr int kFirstModuleEntry = 10;
    static constexpr int kModuleEntryCount = 236;

    explicit CCorPalette(int32_t resId);
    ~CCorPalette() override;

    CPalId& GetPalId() { return m_palette; }
    const CPalId& GetPalId() const { return m_palette; }

    // A palette keeps no chunk data.
    void* GetData() override { return nullptr; }
    void SetData(void*) override {}
    void Purge() override {}
    uint32_t GetResType() override { return kResTypePalette; }
    // 1 on success; 0 (the palette as it was) for a missing or unreadable
    // item, or one whose count is negative, above 256 or past its end.
    int Load() override;

    // Points the palette at another item; false (the old id kept) when the
    // item is not there. The palette is not reloaded.
    bool SetResId(int32_t id);
    // A palette file: a u16 count of 256 and 256 RGB triples. 1 or 0.
    int LoadFromFile(const std::string& name);
    void SetFromPalette(const CCorPalette& other);
    // Copies the stored entries of the range that exists.
    void CopyEntries(int first, int count, platform::PaletteEntry* out) const;
    const platform::PaletteEntry* GetEntries() const { return m_entries; }

    // Blocks for the given ticks (1/60 s) while the module entries fade;
    // keep names one entry that keeps its colour (0 for none).
    void FadeOut(int ticks, int keep);
    // span -1 means ticks; passed ticks count as already faded in.
    void FadeIn(int ticks, int passed, int span, int keep);

private:
    void Rebuild(const platform::PaletteEntry* colours);
    void Fade(bool in, int ticks, int passed, int span, int keep);

    CPalId m_palette;
    platform::PaletteEntry m_entries[platform::kPaletteSize] = {};
};

// The palette index that stands in for black among entries 10 .. limit - 1:
// the first exact black, else the one with the smallest sum of squares; 0
// when the range is empty.
uint8_t FindDarkestIndex(const platform::PaletteEntry* entries, int limit);

// 255 * (c / 255) ^ (1 / brightness), truncated; c unchanged for 1.0.
uint8_t ApplyBrightness(uint8_t component, double brightness);
