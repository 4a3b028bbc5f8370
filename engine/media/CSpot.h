#pragma once

// Hot spots: invisible clickable regions of the screen, a rectangle that a
// one-bit mask may narrow. A click takes the user to another module or calls
// a function of the module with the spot's id.

#include "engine/media/CResItem.h"
#include "engine/media/CResMgr.h"
#include "engine/media/SurfaceTypes.h"

#include <cstdint>
#include <list>
#include <vector>

class CDirtyRectList;
class COffScreen;

// Called with the spot's module-relative id.
using SpotClickAction = void (*)(int16_t spotId);

class CSpot : public CResItem
{
public:
    // Alignment of a shown static.
    static constexpr uint16_t kAlignLeft = 0x200;
    static constexpr uint16_t kAlignRight = 0x100;
    static constexpr uint16_t kAlignTop = 2;
    static constexpr uint16_t kAlignBottom = 1;

    explicit CSpot(int32_t resId);
    ~CSpot() override;

    void* GetData() override { return nullptr; }
    void SetData(void*) override {}
    void Purge() override {}
    uint32_t GetResType() override { return kResTypeSpot; }
    // Reads the 'SPT' item; 0 for a missing or unreadable item and for one
    // whose rectangle is inverted or whose mask is shorter than it says.
    int Load() override;
    // The same from the item's bytes.
    int LoadFromItem(const uint8_t* item, size_t size);

    bool HitTest(DibPoint p) const;
    // Switches module or runs the click action. After a module switch the
    // spot (and its list) may be gone, so callers touch neither again.
    bool Click(DibPoint p);
    void SetHighlighted(bool on);
    bool IsHighlighted() const { return m_highlighted; }
    // The scanning frame, two pixels wide, around the bounds.
    // Only the part inside clip, when given.
    void DrawHighlight(COffScreen& page, const DibRect* clip = nullptr);
    // The bounds with the frame around them.
    DibRect GetFrameRect() const;
    // Inverts the page's pixels where the mask is set (index ^ 0xFF, which
    // is what an exclusive-or of the mask's white gives on a palette
    // device). A spot without a mask leaves the page alone.
    void InvertMask(COffScreen& page) const;
    // Writes the spot's id in decimal, centred in the bounds, in the colour
    // of the engine colour code, over what the page shows.
    void DrawId(COffScreen& page, int16_t colourCode) const;

    void AttachStatic(int32_t spriteId);
    void RemoveStatic();

    void SetClickAction(SpotClickAction action) { m_action = action; }
    SpotClickAction GetClickAction() const { return m_action; }
    void SetGoToModule(int module) { m_module = module; }
    int GetGoToModule() const { return m_module; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    const DibRect& GetBounds() const { return m_bounds; }
    void SetBounds(const DibRect& bounds) { m_bounds = bounds; }
    void SetAlignment(uint16_t flags) { m_alignment = flags; }
    uint16_t GetAlignment() const { return m_alignment; }
    void SetSoundId(int16_t id) { m_soundId = id; }
    int16_t GetSoundId() const { return m_soundId; }
    int32_t GetStaticIndex() const { return m_static; }
    void SetResId(int32_t id) { m_resId = id; }
    bool HasMask() const { return !m_mask.empty(); }

private:
    DibRect m_bounds{};
    std::vector<uint8_t> m_mask; // rows top first, m_maskRowBytes each
    int m_maskRowBytes = 0;
    int m_maskWidth = 0;
    int m_maskHeight = 0;
    SpotClickAction m_action = nullptr;
    int m_module = 0;
    bool m_highlighted = false;
    bool m_enabled = true;
    uint16_t m_alignment = 0;
    int32_t m_static = -1;
    int16_t m_soundId = 0;
};

// The screen's spots; new ones go to the tail.
class CSpotList
{
public:
    CSpotList() = default;
    ~CSpotList();
    CSpotList(const CSpotList&) = delete;
    CSpotList& operator=(const CSpotList&) = delete;

    int LoadList(int32_t listId);
    int UnloadList(int32_t listId);
    int RemoveListStatics(int32_t listId);
    void DeleteAll();
    bool ClickAt(DibPoint p);
    int32_t FindAt(DibPoint p) const;
    CSpot* FindById(int32_t id) const;
    void DrawHighlights(COffScreen& page, const CDirtyRectList& dirty);
    // Shows where the spots are: mode 0 or 2 inverts each mask, mode 0 or 1
    // writes each spot's id in the colour of the engine colour code.
    void ShowAll(COffScreen& page, int16_t colourCode, int mode);

    void Add(CSpot* spot) { m_spots.push_back(spot); }
    // Takes the spot out of the list and deletes it.
    void Delete(CSpot* spot);
    size_t GetCount() const { return m_spots.size(); }
    const std::list<CSpot*>& Spots() const { return m_spots; }

private:
    // The spot ids an 'SP#' item lists; false when it cannot be read.
    static bool ReadList(int32_t listId, std::vector<int32_t>& ids);

    std::list<CSpot*> m_spots;
};
