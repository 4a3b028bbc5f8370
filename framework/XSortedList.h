#pragma once

#include "framework/XSortedListBase.h"
#include "framework/ZRedBlackNode.h"

#include <functional>
#include <memory>

// A sorted list of values of T, kept in order by CompareValues. Positions are
// tree nodes; null stands for no position.
template <class T> class XSortedList : public XSortedListBase
{
public:
    using Node = ZRedBlackNode<T>;
    using Position = Node*;

    XSortedList() = default;
    ~XSortedList() override = default;

    Position Insert(const T& value)
    {
        auto node = std::make_unique<Node>(value);
        InsertNode(node.get());
        return node.release();
    }

    // A node holding an equal value (any one of several), or null.
    Position Find(const T& value) const
    {
        ZRBNode* x = GetRoot();
        while (x != GetSentinel()) {
            Node* node = static_cast<Node*>(x);
            const int32_t c = CompareValues(&value, &node->value);
            if (c < 0)
                x = x->left;
            else if (c > 0)
                x = x->right;
            else
                return node;
        }
        return nullptr;
    }

    void Remove(const T& value)
    {
        if (Position node = Find(value))
            RemoveNode(node);
    }

    T& GetAt(Position pos) { return pos->value; }

    // The value at the position; the position moves to the next larger or smaller
    // node, or to null past either end.
    T& GetNext(Position& pos)
    {
        T& value = pos->value;
        pos = AsPosition(Successor(pos));
        return value;
    }

    T& GetPrev(Position& pos)
    {
        T& value = pos->value;
        pos = AsPosition(Predecessor(pos));
        return value;
    }

    Position GetTailPosition() const { return AsPosition(GetRightmost()); }

    int32_t CompareNodes(const ZRBNode* a, const ZRBNode* b) const override
    {
        return CompareValues(&static_cast<const Node*>(a)->value,
                             &static_cast<const Node*>(b)->value);
    }

    ZRBNode* CloneNode(const ZRBNode* node) const override
    {
        return new Node(static_cast<const Node*>(node)->value);
    }

    // -1, 0 or 1 as a is less than, equal to or greater than b. Unsigned values
    // compare unsigned; pointers compare by address.
    virtual int32_t CompareValues(const T* a, const T* b) const
    {
        const std::less<T> less;
        if (less(*a, *b))
            return -1;
        return less(*b, *a) ? 1 : 0;
    }

private:
    Position AsPosition(ZRBNode* node) const
    {
        return node == GetSentinel() ? nullptr : static_cast<Node*>(node);
    }
};
