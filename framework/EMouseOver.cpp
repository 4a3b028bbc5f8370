/*
 * Polls the pointer and turns its movement between visual items into enter, within and leave
 * calls, told first to the item and then to the module's handler. The hovered item is kept in the
 * module object, so each step of TrackMouseOver compares with the one before. The help handler is
 * a small state machine driven by these calls: entering sets a deadline, staying past it shows the
 * help, and leaving hides it.
 */
#include "framework/EMouseOver.h"

#include "engine/runtime/CoreApi.h"
#include "framework/CString2.h"
#include "framework/ECursorManager.h"
#include "framework/EObjectCORE.h"
#include "framework/EVisualItem.h"
#include "framework/EVisualLayer.h"
#include "framework/SpriteGlue.h"

EMouseOverHandler::EMouseOverHandler() : m_pModule(GetCurrentModule())
{
    if (m_pModule)
        m_pModule->SetMouseOverHandler(this);
}

EMouseOverHandler::~EMouseOverHandler()
{
    // A newer handler may have taken over: only this one's registration goes.
    if (m_pModule && EObjectCORE::IsLive(m_pModule) && m_pModule->GetMouseOverHandler() == this)
        m_pModule->SetMouseOverHandler(nullptr);
}

EMouseOverHelpHandler::EMouseOverHelpHandler(int16_t stringListId, int16_t delayTicks)
    : m_nStringListId(stringListId), m_nDelay(delayTicks)
{
}

void EMouseOverHelpHandler::MouseEnter(EVisualItem* item, CPoint16)
{
    m_pHovered = item;
    StartWaiting();
}

void EMouseOverHelpHandler::MouseWithin(EVisualItem*, CPoint16 point)
{
    // Once the state is kShowing this no longer holds, so ShowHelp runs once for each wait.
    if (m_nState == kWaiting && TickCount() >= m_nDeadline) {
        ShowHelp(point);
        m_nState = kShowing;
    }
}

void EMouseOverHelpHandler::MouseLeave(EVisualItem*)
{
    if (m_nState == kShowing)
        HideHelp();
    m_nState = kIdle;
    m_pHovered = nullptr;
}

// Leaves the state untouched when there is no help to wait for, so callers set kIdle first. With a
// delay of 30, a wait begun at 100 shows the help at the first MouseWithin from 130 on.
void EMouseOverHelpHandler::StartWaiting()
{
    if (m_bEnabled && m_pHovered && m_pHovered->GetHelpId(&m_nHelpId)) {
        m_nState = kWaiting;
        m_nDeadline = TickCount() + static_cast<uint32_t>(m_nDelay);
    }
}

void EMouseOverHelpHandler::Reset()
{
    if (m_nState == kShowing)
        HideHelp();
    m_nState = kIdle;
    StartWaiting();
}

void EMouseOverHelpHandler::SetEnabled(int16_t enabled)
{
    // Brought to 0 or 1 so that two different nonzero values do not count as a change.
    enabled = enabled ? 1 : 0;
    if (enabled == m_bEnabled)
        return;
    m_bEnabled = enabled;
    if (!enabled) {
        if (m_nState == kShowing)
            HideHelp();
        m_nState = kIdle;
    } else {
        // m_pHovered is kept up to date while disabled, so the wait can start for an item the
        // pointer is already on.
        StartWaiting();
    }
}

// A shown help changes in place without a new wait, and a running wait keeps its deadline. Only an
// idle handler starts a new wait.
void EMouseOverHelpHandler::ItemHelpChanged()
{
    uint16_t id = 0xFFFF;
    const bool hasHelp = m_pHovered && m_pHovered->GetHelpId(&id);
    if (m_nState != kShowing) {
        if (!hasHelp) {
            if (m_nState == kWaiting)
                m_nState = kIdle;
        } else if (m_bEnabled && m_nState == kIdle) {
            StartWaiting();
        }
        return;
    }
    if (!hasHelp) {
        HideHelp();
        m_nState = kIdle;
    } else {
        m_nHelpId = id;
        UpdateHelp();
    }
}

void EMouseOverHelpHandler::GetHelpText(CString2& out) const
{
    char buffer[256] = {};
    // The hovered item is asked afresh, and the stored id serves when nothing is hovered.
    uint16_t id = m_nHelpId;
    if (m_pHovered)
        m_pHovered->GetHelpId(&id);
    GetIndexedString(buffer, sizeof buffer, m_nStringListId, static_cast<int16_t>(id));
    out = buffer;
}

void TrackMouseOver()
{
    EObjectCORE* module = GetCurrentModule();
    if (!module)
        return;
    ECursorManager* cursor = GetCursorManager();
    // A pure query: asking whether the button is held must not step a
    // controlled pointer move on.
    if (cursor->IsButtonHeld())
        return;
    const uint32_t now = TickCount();
    if (now < module->GetNextMouseOverCheck())
        return;
    const CPoint16 p = cursor->GetMousePosition();
    // A pointer outside the screen counts as being over no item, so the hovered one is left.
    EVisualItem* item = GetScreenRect().Contains(p) ? HitTestVisualItems(p) : nullptr;
    EMouseOverHandler* handler = module->GetMouseOverHandler();

    EVisualItem* hover = module->GetHoverItem();
    if (item && item != hover) {
        if (hover) {
            // Cleared before the calls, so code run from MouseLeave no longer finds the old item
            // as the hovered one.
            module->SetHoverItem(nullptr);
            hover->MouseLeave();
            // Fetched again after each call to an item, because that call may have replaced or
            // removed the handler.
            if ((handler = module->GetMouseOverHandler()))
                handler->MouseLeave(hover);
        }
        module->SetHoverItem(item);
        item->MouseEnter(p);
        if ((handler = module->GetMouseOverHandler()))
            handler->MouseEnter(item, p);
    }
    // Also runs in the step that entered the item, unless the enter calls have changed the hovered
    // item.
    if (item && item == module->GetHoverItem()) {
        item->MouseWithin(p);
        if ((handler = module->GetMouseOverHandler()))
            handler->MouseWithin(item, p);
    }
    if (!item && (hover = module->GetHoverItem())) {
        module->SetHoverItem(nullptr);
        hover->MouseLeave();
        if ((handler = module->GetMouseOverHandler()))
            handler->MouseLeave(hover);
    }
    if (EObjectCORE::IsLive(module))
        module->SetNextMouseOverCheck(now + static_cast<uint32_t>(module->GetMouseOverInterval()));
}
