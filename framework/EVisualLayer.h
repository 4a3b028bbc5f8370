#pragma once

// The numbered layers of a module object. A layer exists exactly while it
// holds an item; its items keep the order in which they joined.

#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class EVisualItem;

class EVisualLayer
{
public:
    explicit EVisualLayer(int16_t number) : m_nNumber(number) {}
    int16_t GetNumber() const { return m_nNumber; }
    const std::vector<EVisualItem*>& Items() const { return m_Items; }

private:
    friend class EVisualLayerList;
    int16_t m_nNumber;
    std::vector<EVisualItem*> m_Items;
};

class EVisualLayerList
{
public:
    EVisualLayer* FindOrCreate(int16_t number);
    EVisualLayer* Find(int16_t number) const;
    // Appends the item to the layer of its number and restacks it.
    void AddItem(EVisualItem* item);
    // No change when the item is not in its layer's list.
    void RemoveItem(EVisualItem* item);
    // Places the item directly behind its front neighbour: the next item of
    // its layer, else the first item of the next higher layer.
    void Restack(EVisualItem* item);
    // Exact pass, then tolerant pass; layers from the highest number down,
    // items from the newest back. The first enabled item hit wins.
    EVisualItem* HitTest(CPoint16 point) const;
    bool IsEmpty() const { return m_Layers.empty(); }
    size_t LayerCount() const { return m_Layers.size(); }
    // Every item, back to front.
    std::vector<EVisualItem*> AllItems() const;

private:
    std::map<int16_t, std::unique_ptr<EVisualLayer>> m_Layers;
};

// The hit test of the current module object's layers.
EVisualItem* HitTestVisualItems(CPoint16 point);
