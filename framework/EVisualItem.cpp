/*
 * Holds the state of a screen item and passes its pointer events and commands to its owner
 * director, doing nothing when it has no owner. A process-wide set records each item from
 * construction to destruction, so a tag can be turned back into a pointer only while that item
 * lives. The constructor joins no module object: SetLayer does that, and from then on the module
 * keeps the hover state, which hiding or destroying the item clears there.
 */
#include "framework/EVisualItem.h"

#include "framework/ECursorManager.h"
#include "framework/EDirector.h"
#include "framework/EMouseOver.h"
#include "framework/EObjectCORE.h"
#include "framework/EVisualLayer.h"

#include <unordered_set>

namespace {

std::unordered_set<const EVisualItem*>& LiveItems()
{
    static std::unordered_set<const EVisualItem*> items;
    return items;
}

} // namespace

EVisualItem::EVisualItem(EDirector* owner, int16_t visible)
    : m_pOwner(owner), m_bVisible(visible ? 1 : 0)
{
    LiveItems().insert(this);
}

EVisualItem* EVisualItem::FromTag(intptr_t tag)
{
    auto* item = reinterpret_cast<EVisualItem*>(tag);
    // The tag is only compared as an address and never dereferenced, so a tag left over from a
    // destroyed item can be passed in.
    return item && LiveItems().count(item) ? item : nullptr;
}

EVisualItem::~EVisualItem()
{
    LiveItems().erase(this);
    if (m_pModule) {
        // In destruction only the handler hears of the leave; the owner gets no ItemMouseLeave,
        // unlike in EndHover.
        if (m_pModule->GetHoverItem() == this) {
            if (EMouseOverHandler* handler = m_pModule->GetMouseOverHandler())
                handler->MouseLeave(this);
            m_pModule->SetHoverItem(nullptr);
        }
        m_pModule->GetVisualLayers().RemoveItem(this);
        m_pModule = nullptr;
    }
}

void EVisualItem::MouseEnter(CPoint16 point)
{
    if (m_pOwner)
        m_pOwner->ItemMouseEnter(this, point);
}

void EVisualItem::MouseWithin(CPoint16 point)
{
    if (m_pOwner)
        m_pOwner->ItemMouseWithin(this, point);
}

void EVisualItem::MouseLeave()
{
    if (m_pOwner)
        m_pOwner->ItemMouseLeave(this);
}

void EVisualItem::Show(int16_t)
{
    m_bVisible = 1;
}

void EVisualItem::Hide(int16_t)
{
    m_bVisible = 0;
    EndHover();
}

void EVisualItem::EndHover()
{
    if (!m_pModule || m_pModule->GetHoverItem() != this)
        return;
    // MouseLeave is virtual and reaches the owner, which may move the item to another module, so
    // the module that held the hover is kept in a local.
    EObjectCORE* module = m_pModule;
    MouseLeave();
    if (EMouseOverHandler* handler = module->GetMouseOverHandler())
        handler->MouseLeave(this);
    module->SetHoverItem(nullptr);
}

void EVisualItem::Enable()
{
    m_bEnabled = 1;
}

void EVisualItem::Disable()
{
    m_bEnabled = 0;
}

int16_t EVisualItem::HitTestForLayer(CPoint16 point, int16_t tolerant)
{
    return HitTest(point, tolerant);
}

int16_t EVisualItem::MouseDown(CPoint16 point, int16_t modifiers)
{
    return m_pOwner ? m_pOwner->ItemClicked(point, this, modifiers) : 0;
}

void EVisualItem::Notify(int32_t value)
{
    if (m_pOwner)
        m_pOwner->ItemNotify(this, value);
}

void EVisualItem::Command(int16_t id, intptr_t parameter)
{
    if (m_pOwner)
        m_pOwner->Command(id, parameter);
}

void EVisualItem::SetLayer(int16_t layer)
{
    // An unchanged number is skipped only while the item is in a module. An item in none can call
    // again with the same number to join once a module is current.
    if (m_pModule && layer == m_nLayer)
        return;
    // Removal looks the list up by the item's present number, so it must come before m_nLayer
    // changes.
    if (m_pModule)
        m_pModule->GetVisualLayers().RemoveItem(this);
    m_pModule = nullptr;
    m_nLayer = layer;
    if (EObjectCORE* module = GetCurrentModule()) {
        m_pModule = module;
        module->GetVisualLayers().AddItem(this);
    }
}

void EVisualItem::SetBounds(const CRect16& bounds)
{
    if (bounds == m_Bounds)
        return;
    // Stored before the call so that BoundsChanged overrides read the new rectangle.
    m_Bounds = bounds;
    BoundsChanged();
}

void EVisualItem::SetHelpId(uint16_t id)
{
    m_nHelpId = id;
    if (!IsHoverItem())
        return;
    if (auto* help = dynamic_cast<EMouseOverHelpHandler*>(m_pModule->GetMouseOverHandler()))
        help->ItemHelpChanged();
}

int16_t EVisualItem::GetHelpId(uint16_t* out) const
{
    if (out)
        *out = m_nHelpId;
    return m_nHelpId != kNoHelp ? 1 : 0;
}

int16_t EVisualItem::IsHoverItem() const
{
    return m_pModule && m_pModule->GetHoverItem() == this ? 1 : 0;
}

int16_t EVisualItem::IsUnderCursor()
{
    return HitTest(GetCursorManager()->GetMousePosition(), 0);
}
