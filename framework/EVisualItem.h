#pragma once

// Everything a framework module shows and that can be clicked. Each item
// reports its events to its owner director and sits in one numbered layer of
// the module object that was current when it joined: higher layers are in
// front, and within a layer the item that joined last. Drawing is the
// engine's: an item only tells the engine what to show, where and in which
// order.

#include "engine/runtime/Geometry.h"
#include "framework/EEventSource.h"

#include <cstdint>

class EDirector;
class EObjectCORE;

class EVisualItem : public EEventSource
{
public:
    static constexpr int16_t kNoLayer = -3;
    static constexpr uint16_t kNoHelp = 0xFFFF;

    EVisualItem(EDirector* owner, int16_t visible);
    ~EVisualItem() override;
    EVisualItem(const EVisualItem&) = delete;
    EVisualItem& operator=(const EVisualItem&) = delete;

    virtual void BoundsChanged() = 0;
    virtual void MouseEnter(CPoint16 point);
    virtual void MouseWithin(CPoint16 point);
    virtual void MouseLeave();
    // Directly behind the given item on the screen; null: in front of all.
    virtual void SetDrawOrder(EVisualItem* front) = 0;
    virtual void Show(int16_t effect);
    virtual void Hide(int16_t effect);
    // The on-screen top-left.
    virtual CPoint16 GetPosition() = 0;
    virtual void Invalidate() = 0;
    // Waits until the item's pending motion is drawn.
    virtual int16_t Update() = 0;
    virtual void Enable();
    virtual void Disable();
    virtual int16_t HitTest(CPoint16 point, int16_t tolerant) = 0;
    // What the layer hit test asks; an item that must never take the pointer
    // answers 0 here.
    virtual int16_t HitTestForLayer(CPoint16 point, int16_t tolerant);
    // Registers the item with switch-access scanning; -1 when it cannot be.
    virtual int16_t AddScanItem(CPoint16 highlightOffset, int16_t index) = 0;
    virtual int16_t MouseDown(CPoint16 point, int16_t modifiers);
    virtual void Notify(int32_t value);
    virtual void Command(int16_t id, intptr_t parameter);

    EDirector* GetOwner() const { return m_pOwner; }
    int16_t GetLayer() const { return m_nLayer; }
    void SetLayer(int16_t layer);
    const CRect16& GetBounds() const { return m_Bounds; }
    void SetBounds(const CRect16& bounds);
    bool HasBounds() const { return m_Bounds != kScreenRect; }
    void SetHelpId(uint16_t id);
    // Copies the help id out; nonzero when the item has help.
    int16_t GetHelpId(uint16_t* out) const;
    int16_t IsHoverItem() const;
    int16_t IsUnderCursor();
    int16_t IsVisible() const { return m_bVisible; }
    // The item an engine animation's tag names; null for a tag that names
    // no live item (animations no framework item owns have tag 0).
    static EVisualItem* FromTag(intptr_t tag);
    int16_t IsEnabled() const { return m_bEnabled; }

protected:
    // Ends a hover on this item at once: the item and the handler are told.
    void EndHover();
    void SetVisibleFlag(int16_t visible) { m_bVisible = visible; }

private:
    friend class EObjectCORE;
    friend class EVisualLayerList;

    EDirector* m_pOwner = nullptr;
    int16_t m_nLayer = kNoLayer;
    uint16_t m_nHelpId = kNoHelp;
    int16_t m_bVisible = 0;
    int16_t m_bEnabled = 1;
    CRect16 m_Bounds = kScreenRect;
    // The module object whose layers hold the item; null while in none.
    EObjectCORE* m_pModule = nullptr;
};
