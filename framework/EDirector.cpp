/*
 * Supplies the default behaviour of a director. Idle turns track the mouse and run the idlers, a
 * click goes from hit test to item, and reports from items climb the parent chain until an
 * override deals with them. Nonzero answers from keys and clicks travel back down the calls, and
 * Changed runs on the way.
 */
#include "framework/EDirector.h"

#include "engine/runtime/CoreApi.h"
#include "framework/EIdler.h"
#include "framework/EMouseOver.h"
#include "framework/EObjectCORE.h"
#include "framework/EVisualItem.h"
#include "framework/EVisualLayer.h"

EDirector::EDirector(EDirector* parent) : m_pParent(parent)
{
}

void EDirector::Resume()
{
    UpdateScreen(0);
    Changed();
}

void EDirector::Idle()
{
    // The suspend count holds back mouse tracking only; idlers keep running.
    if (CanTrackMouseOver())
        TrackMouseOver();
    RunIdlers();
}

int16_t EDirector::HandleIdler(EIdler*)
{
    // Nonzero means finished, so an idler without a handler does not ask for further turns.
    return 1;
}

void EDirector::ItemMouseEnter(EEventSource*, CPoint16 point)
{
    if (m_pParent)
        m_pParent->ItemMouseEnter(this, point);
}

void EDirector::ItemMouseWithin(EEventSource*, CPoint16 point)
{
    if (m_pParent)
        m_pParent->ItemMouseWithin(this, point);
}

void EDirector::ItemMouseLeave(EEventSource*)
{
    if (m_pParent)
        m_pParent->ItemMouseLeave(this);
}

int16_t EDirector::KeyDown(int16_t key, int16_t modifiers)
{
    const int16_t handled = m_pParent ? m_pParent->KeyDown(key, modifiers) : 0;
    if (handled)
        Changed();
    return handled;
}

int16_t EDirector::MouseDown(CPoint16 point)
{
    EVisualItem* item = HitTestVisualItems(point);
    if (!item)
        return 0;
    // This comes before ClickItem, so the help is reset even when the item is disabled and refuses
    // the click. A click that hits no item leaves it alone.
    if (EObjectCORE* module = GetCurrentModule())
        if (auto* help = dynamic_cast<EMouseOverHelpHandler*>(module->GetMouseOverHandler()))
            help->Reset();
    return ClickItem(point, item, GetModifierState());
}

int16_t EDirector::ClickItem(CPoint16 point, EVisualItem* item, int16_t modifiers)
{
    if (!item || !item->IsEnabled())
        return 0;
    const int16_t handled = item->MouseDown(point, modifiers);
    if (handled)
        Changed();
    return handled;
}

int16_t EDirector::ItemClicked(CPoint16 point, EEventSource*, int16_t modifiers)
{
    return m_pParent ? m_pParent->ItemClicked(point, this, modifiers) : 0;
}

void EDirector::ItemNotify(EEventSource*, int32_t value)
{
    if (m_pParent)
        m_pParent->ItemNotify(this, value);
}

void EDirector::Command(int16_t id, intptr_t parameter)
{
    if (m_pParent)
        m_pParent->Command(id, parameter);
}

void EDirector::IdleIfAllowed()
{
    if (CanIdle())
        Idle();
}
