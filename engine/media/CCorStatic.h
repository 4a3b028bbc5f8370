#pragma once

// Statics: sprites painted into the background page instead of being drawn
// every frame. A static may keep a copy of the page under it so that
// removing it puts the page back without rebuilding the background.

#include "engine/media/CIndexedList.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CCorStaticAry;
class COffScreen;
class CSprite;

class CCorStatic
{
public:
    CCorStatic();
    ~CCorStatic();
    CCorStatic(const CCorStatic&) = delete;
    CCorStatic& operator=(const CCorStatic&) = delete;

    // The anchor moves up and left by the sprite's hot spot; the no-sprite
    // id (n * 1000 + 2) and a sprite that does not load give no sprite.
    void Init(DibPoint anchor, int32_t spriteId, bool saveBackground);
    // Keeps the anchor: the position moves by the change of hot spot.
    void SetSprite(int32_t spriteId);
    // A remap record (or null), then the whole screen is composed again.
    void SetColorRemap(const uint8_t* pairs);
    const uint8_t* GetRemapTable() const { return m_remap.get(); }

    void SaveBackground(COffScreen& page);
    void Draw(COffScreen& page, const DibRect& clip);
    // Puts the saved background back and repairs the statics above.
    void Erase(COffScreen& page);
    // The same with the list the static is filed in.
    void Erase(COffScreen& page, CCorStaticAry* statics);

    bool HitTest(int x, int y) const;
    bool HitTestRect(int left, int top, int right, int bottom) const;
    // Pixel-exact; then the module's StaticClicked decides.
    bool Click(int x, int y);
    // Pixel-exact test alone.
    bool PixelHit(int x, int y) const;
    void SetTransparent(bool transparent);

    CSprite* GetSprite() const { return m_sprite; }
    int32_t GetSpriteId() const { return m_spriteId; }
    DibPoint GetPosition() const { return {m_x, m_y}; }
    // The sprite's rectangle on the screen; empty without a sprite.
    DibRect GetExtent() const;
    bool SavesBackground() const { return m_saveBackground; }
    void SetScanId(int32_t index) { m_index = index; }
    int32_t GetScanId() const { return m_index; }

private:
    DibRect ClippedExtent(const COffScreen& page) const;

    int32_t m_x = 0;
    int32_t m_y = 0;
    CSprite* m_sprite = nullptr;
    bool m_saveBackground = false;
    std::unique_ptr<uint8_t[]> m_remap;
    std::unique_ptr<COffScreen> m_saved;
    int32_t m_index = -1;
    int32_t m_spriteId = 0;
};

// The screen's statics. The head is the newest (topmost) static; drawing
// runs from the tail to the head and hit tests from the head.
class CCorStaticAry : public CIndexedList
{
public:
    static constexpr int32_t kCapacity = 100;

    CCorStaticAry();
    ~CCorStaticAry();

    // The new static's index; -1 (and nothing drawn) when the list is full.
    int32_t Add(COffScreen* page, DibPoint anchor, int32_t spriteId, bool saveBackground,
                bool transparent);
    void Remove(int32_t index, COffScreen* page);
    void DeleteAll();
    void DrawAll(COffScreen& page, bool saveBackgrounds);
    bool HitTest(DibPoint p, bool tolerant);
    int32_t FindAt(DibPoint p);
    int32_t FindMostOverlapped(const DibRect& r) const;
    CCorStatic* GetAt(int32_t index) const
    {
        return static_cast<CCorStatic*>(CIndexedList::GetAt(index));
    }
    int32_t IndexOf(const CCorStatic* item) const { return item ? item->GetScanId() : -1; }
    int32_t AddItem(CCorStatic* item) { return AddHead(item); }
    int32_t Count() const;
};
