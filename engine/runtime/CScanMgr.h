#pragma once

// Switch-access scanning: a highlight steps from one scan target to the next
// on a timer, and a switch press (a key or a click) selects the highlighted
// target as if it had been clicked. Items are addressed by node index.

#include "engine/media/CIndexedList.h"
#include "engine/media/SurfaceTypes.h"
#include "engine/runtime/CoreTypes.h"

#include <cstdint>
#include <memory>

class CCoreApp;
class CCorPrefs;
class CDirtyRectList;
class COffScreen;
class CScanItem;
class CSprite;

class CScanMgr : public CIndexedList
{
public:
    static constexpr int32_t kCapacity = 100;
    static constexpr uint32_t kDefaultInterval = 15;
    // The first step after a restart waits this much longer, unless the
    // interval is already long.
    static constexpr uint32_t kRestartExtraMs = 3000;
    static constexpr uint32_t kLongIntervalMs = 2000;
    static constexpr uint32_t kSpeedUnitMs = 150;
    static constexpr uint32_t kSpeedZeroMs = 500;

    explicit CScanMgr(CCoreApp& app);
    ~CScanMgr();
    CScanMgr(const CScanMgr&) = delete;
    CScanMgr& operator=(const CScanMgr&) = delete;

    // index -1 appends; a listed index replaces (and deletes) that node's
    // item. -1 when the list is full or the index names no node: the item
    // goes then.
    int32_t AddItem(std::unique_ptr<CScanItem> item, int32_t index);
    // After the node, as the new tail when it is the tail; -1 when full.
    int32_t InsertAfter(int32_t index, std::unique_ptr<CScanItem> item);
    CScanItem* GetItem(int32_t index) const { return static_cast<CScanItem*>(GetAt(index)); }
    void DeleteItem(int32_t index);
    void ClearAll();
    // Every animation (or text) item of that object goes.
    void RemoveAnimItems(const void* anim);
    void RemoveTextItems(const void* text);
    int32_t CountItems() const;

    void SetActive(int32_t active);
    int32_t IsActive() const { return m_bActive; }
    // Some item can be highlighted now.
    bool HasTargets() const { return FirstScannable() >= 0; }
    // Scanning runs and has something to highlight (or is selecting): the
    // switch then stands in for the mouse. While nothing can be highlighted
    // the pointer shows and presses are clicks, so that a screen without
    // targets never locks its user out.
    bool IsEngaged() const { return m_bActive && (m_bLocked || HasTargets()); }
    // Hides the pointer while this, the application's scanner, is engaged
    // and shows it otherwise; called whenever the list or the state changes.
    void UpdatePointer();
    int32_t IsOn() const { return m_bOn; }
    void ApplySettings(const CCorPrefs& prefs);
    void Tick();
    void SelectCurrent();
    void Advance();
    void Restart();
    // The sprite by absolute id (0: none); it is looked up at each drawing.
    void SetHighlight(int32_t spriteId, int16_t xOffset, int16_t yOffset);
    int32_t GetHighlight() const { return m_nHighlightId; }
    void SetRemapTable(const uint8_t* table);
    const uint8_t* GetRemapTable() const { return m_pRemap.get(); }
    void SetWrapCallback(void (*callback)()) { m_pfnWrap = callback; }
    void InvalidateHighlight();
    void DrawHighlight(COffScreen& page, const CDirtyRectList& dirty);

    int32_t GetCurrent() const { return m_nCurrent; }
    uint32_t GetInterval() const { return m_nInterval; }
    void SetInterval(uint32_t ms) { m_nInterval = ms; }
    uint32_t GetLastStep() const { return m_nLastStep; }
    int32_t GetContinueAfterSelect() const { return m_bContinue; }
    // Where the current item's highlight goes; false without one.
    bool GetCurrentPosition(CPoint32& out) const;
    // The screen rectangle the current item's highlight covers; false when
    // none would be drawn. A target with a rectangle of its own gets the
    // picture fitted around it; a place gets the picture at its own size.
    // Either way the rectangle stays within the screen.
    bool GetHighlightRect(DibRect& out) const;

    // How far a fitted highlight lies outside its target.
    static constexpr int32_t kFrameMargin = 3;

private:
    // Unlinks the node's item and hands it over.
    std::unique_ptr<CScanItem> TakeItem(int32_t index);
    int32_t FirstScannable() const;
    void RemoveItemsOf(int kind, const void* target);
    CSprite* HighlightSprite() const;
    bool PlaceHighlight(DibRect& out, bool& fitted) const;
    CSprite* FittedHighlight(CSprite& picture, int32_t width, int32_t height);

    CCoreApp& m_App;
    int32_t m_bActive = 0;
    int32_t m_bLocked = 0;
    int32_t m_nCurrent = -1;
    uint32_t m_nInterval = kDefaultInterval;
    uint32_t m_nLastStep = 0;
    std::unique_ptr<uint8_t[]> m_pRemap;
    int32_t m_nHighlightId = 0;
    int16_t m_nHighlightX = 0;
    int16_t m_nHighlightY = 0;
    // The picture fitted to the last framed target, kept while its size and
    // picture stay.
    std::unique_ptr<CSprite> m_pFitted;
    int32_t m_nFittedId = 0;
    // Where the highlight was last drawn: it is cleared from there even when
    // its target moved meanwhile.
    DibRect m_Drawn;
    int32_t m_bContinue = 1;
    int32_t m_bOn = 0;
    bool m_bPointerHidden = false;
    void (*m_pfnWrap)() = nullptr;
};
