#pragma once

#include "framework/ZRBNode.h"

#include <cstdint>

// A red-black tree whose nodes count the nodes of their subtrees, ordered by
// CompareNodes. Equal keys are allowed: a new node meeting an equal one goes
// left or right of it by RandomBit.
//
// One sentinel node stands for every missing child and for the root's parent.
// It is black, has size 0 and links to itself; an empty tree has root, leftmost
// and rightmost on it.
class XSortedListBase
{
public:
    XSortedListBase();
    virtual ~XSortedListBase();
    XSortedListBase(const XSortedListBase&) = delete;
    XSortedListBase& operator=(const XSortedListBase&) = delete;

    // Takes ownership of a node that is in no tree and returns it.
    ZRBNode* InsertNode(ZRBNode* node);
    // Unlinks a node of this tree and deletes it.
    void RemoveNode(ZRBNode* node);

    // The next larger or smaller node; the sentinel after the last one.
    ZRBNode* Successor(ZRBNode* node) const;
    ZRBNode* Predecessor(ZRBNode* node) const;
    // The smallest or largest node of a subtree (the sentinel for an empty one).
    ZRBNode* Minimum(ZRBNode* node) const;
    ZRBNode* Maximum(ZRBNode* node) const;

    int32_t GetCount() const { return m_count; }
    ZRBNode* GetRoot() const { return m_root; }
    ZRBNode* GetLeftmost() const { return m_leftmost; }
    ZRBNode* GetRightmost() const { return m_rightmost; }
    ZRBNode* GetSentinel() const { return m_nil; }

    // Negative, 0 or positive as a orders before, with or after b.
    virtual int32_t CompareNodes(const ZRBNode* a, const ZRBNode* b) const = 0;
    // A new node, in no tree, with the same value.
    virtual ZRBNode* CloneNode(const ZRBNode* node) const = 0;

protected:
    void RotateLeft(ZRBNode* x);
    void RotateRight(ZRBNode* x);

private:
    void Transplant(ZRBNode* u, ZRBNode* v);
    void InsertFixup(ZRBNode* z);
    void RemoveFixup(ZRBNode* x);
    void DeleteSubtree(ZRBNode* node);

    int32_t m_count = 0;
    ZRBNode* m_root;
    ZRBNode* m_leftmost;
    ZRBNode* m_rightmost;
    ZRBNode* m_nil;
};
