/*
 * Maintains one stacking order for both drawing and clicking: a map sorted by layer number, with
 * each layer's items in joining order. Adding an item appends it and tells it its front neighbour,
 * while the hit test walks the same structure backwards. The lists hold plain pointers and do not
 * own the items.
 */
#include "framework/EVisualLayer.h"

#include "framework/EObjectCORE.h"
#include "framework/EVisualItem.h"

#include <algorithm>

EVisualLayer* EVisualLayerList::FindOrCreate(int16_t number)
{
    // Indexing inserts an empty slot for a new number, which is filled at once. The caller must
    // then add an item, because Restack takes front() of the next layer without checking for an
    // empty one.
    auto& slot = m_Layers[number];
    if (!slot)
        slot = std::make_unique<EVisualLayer>(number);
    return slot.get();
}

EVisualLayer* EVisualLayerList::Find(int16_t number) const
{
    auto it = m_Layers.find(number);
    return it == m_Layers.end() ? nullptr : it->second.get();
}

void EVisualLayerList::AddItem(EVisualItem* item)
{
    EVisualLayer* layer = FindOrCreate(item->GetLayer());
    layer->m_Items.push_back(item);
    Restack(item);
}

void EVisualLayerList::RemoveItem(EVisualItem* item)
{
    auto it = m_Layers.find(item->GetLayer());
    if (it == m_Layers.end())
        return;
    auto& items = it->second->m_Items;
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end())
        return;
    items.erase(found);
    if (items.empty())
        m_Layers.erase(it);
}

void EVisualLayerList::Restack(EVisualItem* item)
{
    auto it = m_Layers.find(item->GetLayer());
    if (it == m_Layers.end())
        return;
    const auto& items = it->second->m_Items;
    auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end())
        return;
    // With A and B in layer 1 and C in layer 4, A goes behind B, B behind C, and C gets null.
    EVisualItem* front = nullptr;
    if (found + 1 != items.end())
        front = *(found + 1);
    else if (auto next = std::next(it); next != m_Layers.end())
        front = next->second->m_Items.front();
    item->SetDrawOrder(front);
    item->Invalidate();
}

EVisualItem* EVisualLayerList::HitTest(CPoint16 point) const
{
    // The whole stack is tried exactly before tolerance applies, so an exact hit at the back beats
    // a near miss in front.
    for (int16_t tolerant = 0; tolerant <= 1; ++tolerant)
        for (auto layer = m_Layers.rbegin(); layer != m_Layers.rend(); ++layer) {
            const auto& items = layer->second->m_Items;
            for (auto item = items.rbegin(); item != items.rend(); ++item)
                if ((*item)->IsEnabled() && (*item)->HitTestForLayer(point, tolerant))
                    return *item;
        }
    return nullptr;
}

std::vector<EVisualItem*> EVisualLayerList::AllItems() const
{
    // The result is a separate list, so a caller may remove items while walking it.
    std::vector<EVisualItem*> all;
    for (const auto& [number, layer] : m_Layers)
        all.insert(all.end(), layer->m_Items.begin(), layer->m_Items.end());
    return all;
}

EVisualItem* HitTestVisualItems(CPoint16 point)
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->GetVisualLayers().HitTest(point) : nullptr;
}
