#pragma once

// One scene or controller of a framework module. The module object gives
// every engine event to its top director; visual items report to their owner
// director. A director handles an event or passes it to its parent with
// itself as the new source; a director without a parent ends the chain.
// Input handlers return nonzero when they handled the event.

#include "engine/runtime/Geometry.h"
#include "framework/EEventSource.h"

#include <cstdint>

class EIdler;
class EVisualItem;

class EDirector : public EEventSource
{
public:
    explicit EDirector(EDirector* parent);
    ~EDirector() override = default;
    EDirector(const EDirector&) = delete;
    EDirector& operator=(const EDirector&) = delete;

    // Moved from the pending list onto the stack.
    virtual void Enter() {}
    // The top director when the module starts.
    virtual void Start() {}
    // The top director again after the ones above it were popped.
    virtual void Resume();
    virtual void Idle();
    // Popped; 1 when the module object is being destroyed.
    virtual void Exit(int16_t /*destroying*/) {}
    // After a handled key or click, at the end of Resume, and when scanning
    // is switched on or resumed.
    virtual void Changed() {}
    // The work of an idler that has none of its own; nonzero = finished.
    virtual int16_t HandleIdler(EIdler* idler);
    virtual void ItemMouseEnter(EEventSource* source, CPoint16 point);
    virtual void ItemMouseWithin(EEventSource* source, CPoint16 point);
    virtual void ItemMouseLeave(EEventSource* source);
    virtual int16_t KeyDown(int16_t key, int16_t modifiers);
    virtual int16_t MouseDown(CPoint16 point);
    virtual int16_t ClickItem(CPoint16 point, EVisualItem* item, int16_t modifiers);
    virtual int16_t ItemClicked(CPoint16 point, EEventSource* source, int16_t modifiers);
    virtual void ItemNotify(EEventSource* source, int32_t value);
    // The parameter is pointer-sized: items pass themselves in it.
    virtual void Command(int16_t id, intptr_t parameter);

    EDirector* GetParent() const { return m_pParent; }
    bool CanIdle() const { return m_nBusyCount < 1; }
    bool CanTrackMouseOver() const { return m_nSuspendCount < 1; }
    // The turn every framework modal loop gives the top director.
    void IdleIfAllowed();
    void ChangeBusyCount(int16_t delta)
    {
        m_nBusyCount = static_cast<int16_t>(m_nBusyCount + delta);
    }
    void ChangeSuspendCount(int16_t delta)
    {
        m_nSuspendCount = static_cast<int16_t>(m_nSuspendCount + delta);
    }
    int16_t GetBusyCount() const { return m_nBusyCount; }
    int16_t GetSuspendCount() const { return m_nSuspendCount; }

private:
    EDirector* m_pParent = nullptr;
    int16_t m_nBusyCount = 0;
    int16_t m_nSuspendCount = 0;
};

// The current module object's top director; null when it has none.
EDirector* GetTopDirector();
// Queues the director: it is pushed and entered after the current event.
void PushDirector(EDirector* director);
