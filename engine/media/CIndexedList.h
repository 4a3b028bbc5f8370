#pragma once

#include <cstdint>

// A doubly-linked list of item pointers kept in one fixed array of nodes, so
// that every element has a small index that stays the same while it is
// listed; callers keep that index as a handle. Free nodes form a free list,
// and a freed index is the next one handed out. Null items cannot be stored:
// a node holding null is a free node.
//
// Indices that are out of range or name a free node are refused by every
// operation (a neutral result, nothing changed), so a stale handle cannot
// corrupt the links.
class CIndexedList
{
public:
    static constexpr int32_t kNone = -1;

    CIndexedList() = default;
    ~CIndexedList();
    CIndexedList(const CIndexedList&) = delete;
    CIndexedList& operator=(const CIndexedList&) = delete;

    // Makes an empty list of that many nodes (an earlier array is freed);
    // 0 when out of memory or for a capacity below 1.
    int Init(int32_t capacity);
    void Free();

    // The new node's index; -1 when no node is free or the item is null.
    int32_t AddHead(void* item);
    int32_t Add(void* item);
    void RemoveAt(int32_t index);

    void* GetAt(int32_t index) const;
    // Replaces the item of a listed node; null is refused (it would turn a
    // listed node into a free one).
    void SetItemAt(int32_t index, void* item);

    int32_t GetHeadIndex() const { return m_head; }
    int32_t GetTailIndex() const { return m_tail; }
    int32_t GetNextIndex(int32_t index) const;
    int32_t GetPrevIndex(int32_t index) const;

    int32_t GetCapacity() const { return m_capacity; }

protected:
    struct Node
    {
        void* item;
        int32_t next; // toward the tail
        int32_t prev; // toward the head
    };

    bool IsListed(int32_t index) const
    {
        return index >= 0 && index < m_capacity && m_nodes[index].item != nullptr;
    }
    // Takes the first free node for an item; -1 when none is free.
    int32_t TakeFreeNode(void* item);

    Node* m_nodes = nullptr;
    int32_t m_capacity = 0;
    int32_t m_head = kNone;
    int32_t m_tail = kNone;
    int32_t m_freeHead = kNone;
};
