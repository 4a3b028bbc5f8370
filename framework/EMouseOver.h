#pragma once

// Mouse-over tracking: while the button is up, the item under the pointer,
// its director chain and the module's one mouse-over handler are told when
// the pointer enters an item, stays within it and leaves it. The help handler
// shows an item's help once the pointer has rested on it for a delay.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class CString2;
class EObjectCORE;
class EVisualItem;

class EMouseOverHandler
{
public:
    // Becomes the current module object's handler.
    EMouseOverHandler();
    virtual ~EMouseOverHandler();
    EMouseOverHandler(const EMouseOverHandler&) = delete;
    EMouseOverHandler& operator=(const EMouseOverHandler&) = delete;

    virtual void MouseEnter(EVisualItem* /*item*/, CPoint16 /*point*/) {}
    virtual void MouseWithin(EVisualItem* /*item*/, CPoint16 /*point*/) {}
    virtual void MouseLeave(EVisualItem* /*item*/) {}

private:
    EObjectCORE* m_pModule = nullptr;
};

class EMouseOverHelpHandler : public EMouseOverHandler
{
public:
    enum State : int32_t { kIdle = 0, kWaiting = 1, kShowing = 2 };

    EMouseOverHelpHandler(int16_t stringListId, int16_t delayTicks);

    void MouseEnter(EVisualItem* item, CPoint16 point) override;
    void MouseWithin(EVisualItem* item, CPoint16 point) override;
    void MouseLeave(EVisualItem* item) override;

    void StartWaiting();
    // A click: a shown help goes and the wait starts again.
    void Reset();
    void SetEnabled(int16_t enabled);
    // The hovered item's help id changed.
    void ItemHelpChanged();
    // The hovered item's text from the handler's string list; empty when the
    // list or the entry is missing.
    void GetHelpText(CString2& out) const;

    State GetState() const { return m_nState; }
    int16_t IsEnabled() const { return m_bEnabled; }
    EVisualItem* GetHoveredItem() const { return m_pHovered; }
    uint32_t GetDeadline() const { return m_nDeadline; }

protected:
    virtual void ShowHelp(CPoint16 pointer) = 0;
    virtual void UpdateHelp() = 0;
    virtual void HideHelp() = 0;

private:
    int16_t m_bEnabled = 1;
    State m_nState = kIdle;
    int16_t m_nStringListId;
    uint16_t m_nHelpId = 0xFFFF;
    int16_t m_nDelay;
    EVisualItem* m_pHovered = nullptr;
    uint32_t m_nDeadline = 0;
};

// One tracking step; the top director's idle turn calls it.
void TrackMouseOver();
