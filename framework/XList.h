#pragma once

#include <cstdint>
#include <stdexcept>

// A circular doubly-linked list of small items addressed by positions (node
// pointers). The ring has no end markers: the head's previous node is the tail
// and the tail's next node is the head, so every walk is bounded by the count or
// by the head and tail, never by a null link.
//
// The list owns its nodes, not what a pointer item points to. Inserts give the
// strong guarantee: when a node cannot be allocated the list is left as it was
// and std::bad_alloc reaches the caller.
template <class T> class XList
{
public:
    struct Node
    {
        Node* next;
        Node* prev;
        T item;
    };
    using Position = Node*;

    XList() = default;
    ~XList() { RemoveAll(); }
    XList(const XList&) = delete;
    XList& operator=(const XList&) = delete;

    // Frees every node and leaves an empty list that can be used again.
    void RemoveAll()
    {
        Node* node = m_head;
        for (int32_t i = 0; i < m_count; ++i) {
            Node* next = node->next;
            FreeNode(node);
            node = next;
        }
        m_head = nullptr;
        m_count = 0;
    }

    bool IsEmpty() const { return m_count == 0; }
    int32_t GetCount() const { return m_count; }

    Position GetHeadPosition() const { return FindIndex(0); }
    Position GetTailPosition() const { return FindIndex(m_count - 1); }

    // The node at an index, walked to from whichever end is nearer; null for an
    // index outside the list.
    Position FindIndex(int32_t index) const
    {
        if (index < 0 || index >= m_count)
            return nullptr;
        if (index <= (m_count - 1) / 2)
            return StepNodes(m_head, 0, index);
        return StepNodes(m_head->prev, m_count - 1, index);
    }

    static Position StepNodes(Position node, int32_t from, int32_t to)
    {
        for (int32_t i = from; i < to; ++i)
            node = node->next;
        for (int32_t i = from; i > to; --i)
            node = node->prev;
        return node;
    }

    T& GetAt(Position pos) { return pos->item; }
    const T& GetAt(Position pos) const { return pos->item; }

    // The item at the position; the position moves on, to null after the tail.
    T& GetNext(Position& pos) { return Step(pos)->item; }
    const T& GetNext(Position& pos) const { return Step(pos)->item; }

    // The item at the position; the position moves back, to null before the head.
    T& GetPrev(Position& pos) { return StepBack(pos)->item; }
    const T& GetPrev(Position& pos) const { return StepBack(pos)->item; }

    // Null on a non-empty list means before the head. A node put before the head
    // becomes the head.
    Position InsertBefore(Position pos, const T& item)
    {
        Node* node = NewNode(item);
        if (m_head == nullptr) {
            LinkAlone(node);
        } else {
            Node* next = pos == nullptr ? m_head : pos;
            LinkBetween(node, next->prev, next);
            if (next == m_head)
                m_head = node;
        }
        ++m_count;
        return node;
    }

    // Null on a non-empty list means after the tail; the head never changes.
    Position InsertAfter(Position pos, const T& item)
    {
        Node* node = NewNode(item);
        if (m_head == nullptr) {
            LinkAlone(node);
        } else {
            Node* prev = pos == nullptr ? m_head->prev : pos;
            LinkBetween(node, prev, prev->next);
        }
        ++m_count;
        return node;
    }

    Position AddTail(const T& item) { return InsertAfter(nullptr, item); }

    // Unlinks and frees the node; the position becomes null. No position, no
    // change.
    void RemoveAt(Position& pos)
    {
        Node* node = pos;
        if (node == nullptr)
            return;
        if (node->next == node) {
            m_head = nullptr;
        } else {
            node->prev->next = node->next;
            node->next->prev = node->prev;
            if (node == m_head)
                m_head = node->next;
        }
        FreeNode(node);
        --m_count;
        pos = nullptr;
    }

    // Both refuse an empty list with std::out_of_range: there is no item to give.
    T RemoveHead()
    {
        if (m_head == nullptr)
            throw std::out_of_range("RemoveHead on an empty list");
        Position pos = m_head;
        T item = pos->item;
        RemoveAt(pos);
        return item;
    }

    T RemoveTail()
    {
        if (m_head == nullptr)
            throw std::out_of_range("RemoveTail on an empty list");
        Position pos = m_head->prev;
        T item = pos->item;
        RemoveAt(pos);
        return item;
    }

    // The first node after the start position (from the head when null) holding
    // the value. The search ends at the tail; it never wraps round to the head,
    // so the start position itself is never the answer.
    Position Find(const T& value, Position start = nullptr) const
    {
        if (m_head == nullptr)
            return nullptr;
        Node* node;
        if (start == nullptr) {
            node = m_head;
        } else {
            if (start->next == m_head)
                return nullptr;
            node = start->next;
        }
        for (;;) {
            if (node->item == value)
                return node;
            node = node->next;
            if (node == m_head)
                return nullptr;
        }
    }

protected:
    static Node* NewNode(const T& item) { return new Node{nullptr, nullptr, item}; }
    static void FreeNode(Node* node) { delete node; }

private:
    Node* Step(Position& pos) const
    {
        Node* node = pos;
        pos = node->next == m_head ? nullptr : node->next;
        return node;
    }

    Node* StepBack(Position& pos) const
    {
        Node* node = pos;
        pos = node == m_head ? nullptr : node->prev;
        return node;
    }

    void LinkAlone(Node* node)
    {
        node->next = node;
        node->prev = node;
        m_head = node;
    }

    static void LinkBetween(Node* node, Node* prev, Node* next)
    {
        node->prev = prev;
        node->next = next;
        prev->next = node;
        next->prev = node;
    }

    int32_t m_count = 0;
    Node* m_head = nullptr;
};
