/*
 * Threads two chains through one array of nodes by index: the listed items from head to tail, and
 * the free nodes from m_freeHead. Init puts every node on the free chain, adding moves one node
 * across to either end of the list, and RemoveAt moves it back. A node's item tells which chain it
 * is on: null means free. The items themselves are not freed here.
 */
#include "engine/media/CIndexedList.h"

#include <cstdlib>

CIndexedList::~CIndexedList()
{
    Free();
}

void CIndexedList::Free()
{
    std::free(m_nodes);
    m_nodes = nullptr;
    // With capacity 0, IsListed refuses every index, so no call reaches the null array.
    m_capacity = 0;
    m_head = m_tail = m_freeHead = kNone;
}

int CIndexedList::Init(int32_t capacity)
{
    Free();
    if (capacity < 1)
        return 0;
    m_nodes = static_cast<Node*>(std::malloc(sizeof(Node) * static_cast<size_t>(capacity)));
    if (!m_nodes)
        return 0;
    m_capacity = capacity;
    // malloc leaves the nodes unset, so each field is written. Capacity 3 gives next 1, 2, -1 and
    // prev -1, 0, 1.
    for (int32_t i = 0; i < capacity; ++i) {
        m_nodes[i].item = nullptr;
        m_nodes[i].prev = i - 1;
        m_nodes[i].next = i + 1 < capacity ? i + 1 : kNone;
    }
    m_freeHead = 0;
    return 1;
}

int32_t CIndexedList::TakeFreeNode(void* item)
{
    if (!item || m_freeHead == kNone)
        return kNone;
    const int32_t index = m_freeHead;
    Node& node = m_nodes[index];
    m_freeHead = node.next;
    if (m_freeHead != kNone)
        m_nodes[m_freeHead].prev = kNone;
    node.item = item;
    node.next = node.prev = kNone;
    return index;
}

int32_t CIndexedList::AddHead(void* item)
{
    const int32_t index = TakeFreeNode(item);
    if (index == kNone)
        return kNone;
    Node& node = m_nodes[index];
    node.next = m_head;
    // In an empty list the new node is the tail as well.
    if (m_head != kNone)
        m_nodes[m_head].prev = index;
    else
        m_tail = index;
    m_head = index;
    return index;
}

int32_t CIndexedList::Add(void* item)
{
    const int32_t index = TakeFreeNode(item);
    if (index == kNone)
        return kNone;
    Node& node = m_nodes[index];
    node.prev = m_tail;
    if (m_tail != kNone)
        m_nodes[m_tail].next = index;
    else
        m_head = index;
    m_tail = index;
    return index;
}

void CIndexedList::RemoveAt(int32_t index)
{
    if (!IsListed(index))
        return;
    Node& node = m_nodes[index];
    if (node.prev != kNone)
        m_nodes[node.prev].next = node.next;
    else
        m_head = node.next;
    if (node.next != kNone)
        m_nodes[node.next].prev = node.prev;
    else
        m_tail = node.prev;

    node.prev = kNone;
    node.next = m_freeHead;
    if (m_freeHead != kNone)
        m_nodes[m_freeHead].prev = index;
    m_freeHead = index;
    node.item = nullptr;
}

void* CIndexedList::GetAt(int32_t index) const
{
    return IsListed(index) ? m_nodes[index].item : nullptr;
}

void CIndexedList::SetItemAt(int32_t index, void* item)
{
    if (item && IsListed(index))
        m_nodes[index].item = item;
}

// A removed node gives kNone, so a loop that removes as it goes must fetch the next index first.
int32_t CIndexedList::GetNextIndex(int32_t index) const
{
    return IsListed(index) ? m_nodes[index].next : kNone;
}

int32_t CIndexedList::GetPrevIndex(int32_t index) const
{
    return IsListed(index) ? m_nodes[index].prev : kNone;
}
