/*
 * Keeps nodes in a balanced red-black tree with subtree sizes and cached ends. Insertion and
 * removal first link or unlink a node, adjusting sizes along the path to the root, then call a
 * fix-up that recolours and rotates until the colour rules hold again: no red node has a red
 * child, and every path down passes equally many black nodes. The shared sentinel lets this code
 * read the colour, size and links of a missing child without null tests. Removal borrows the
 * sentinel's parent link for a while and puts it back before it ends.
 */
#include "framework/XSortedListBase.h"

#include "framework/RandomBit.h"

XSortedListBase::XSortedListBase()
{
    m_nil = new ZRBNode;
    m_nil->parent = m_nil;
    m_nil->left = m_nil;
    m_nil->right = m_nil;
    m_nil->red = false;
    m_nil->size = 0;
    m_root = m_leftmost = m_rightmost = m_nil;
}

// The sentinel goes last, since DeleteSubtree compares against it to know where to stop.
XSortedListBase::~XSortedListBase()
{
    DeleteSubtree(m_root);
    delete m_nil;
}

void XSortedListBase::DeleteSubtree(ZRBNode* node)
{
    // Recursion depth is bounded by the tree height, about 2 log2(count).
    if (node == m_nil)
        return;
    DeleteSubtree(node->left);
    DeleteSubtree(node->right);
    delete node;
}

ZRBNode* XSortedListBase::InsertNode(ZRBNode* z)
{
    z->parent = z->left = z->right = m_nil;
    z->red = false;
    z->size = 1;

    // Find the place first and change nothing until every comparison is made, so
    // a comparison that throws leaves the tree as it was.
    ZRBNode* y = m_nil;
    for (ZRBNode* x = m_root; x != m_nil;) {
        y = x;
        const int32_t c = CompareNodes(z, x);
        if (c < 0)
            x = x->left;
        else if (c > 0)
            x = x->right;
        else
            x = RandomBit() ? x->left : x->right;
    }
    // An equal node goes left if that side is free, else right; either keeps the order. This
    // comparison may throw too, so it also comes before the first change to the tree.
    const bool asLeft = y != m_nil && CompareNodes(z, y) <= 0 && y->left == m_nil;

    // Each ancestor gains one node. The rotations in the fix-up rely on these sizes being right
    // already.
    for (ZRBNode* n = y; n != m_nil; n = n->parent)
        ++n->size;
    z->parent = y;
    if (y == m_nil) {
        m_root = m_leftmost = m_rightmost = z;
    } else if (asLeft) {
        y->left = z;
        if (y == m_leftmost)
            m_leftmost = z;
    } else {
        y->right = z;
        if (y == m_rightmost)
            m_rightmost = z;
    }

    z->red = true;
    InsertFixup(z);
    ++m_count;
    return z;
}

// Only z and its parent can both be red. A red parent is never the root, so the grandparent is a
// real node. A red uncle allows plain recolouring, which moves the problem two levels up; a black
// one is settled by one or two rotations, after which the parent is black and the loop ends.
void XSortedListBase::InsertFixup(ZRBNode* z)
{
    while (z->parent->red) {
        ZRBNode* grand = z->parent->parent;
        if (z->parent == grand->left) {
            ZRBNode* uncle = grand->right;
            if (uncle->red) {
                z->parent->red = false;
                uncle->red = false;
                grand->red = true;
                z = grand;
            } else {
                // An inner grandchild is first turned into an outer one, so that the single
                // rotation below is enough.
                if (z == z->parent->right) {
                    z = z->parent;
                    RotateLeft(z);
                }
                z->parent->red = false;
                z->parent->parent->red = true;
                RotateRight(z->parent->parent);
            }
        } else {
            ZRBNode* uncle = grand->left;
            if (uncle->red) {
                z->parent->red = false;
                uncle->red = false;
                grand->red = true;
                z = grand;
            } else {
                if (z == z->parent->left) {
                    z = z->parent;
                    RotateRight(z);
                }
                z->parent->red = false;
                z->parent->parent->red = true;
                RotateLeft(z->parent->parent);
            }
        }
    }
    // Recolouring may have turned the root red. Making it black adds one to every path alike.
    m_root->red = false;
}

// Lifts the right child y above x without changing the order; y must not be the sentinel.
void XSortedListBase::RotateLeft(ZRBNode* x)
{
    ZRBNode* y = x->right;
    x->right = y->left;
    // The sentinel's parent must stay untouched here, because RemoveFixup may be climbing from it.
    if (y->left != m_nil)
        y->left->parent = x;
    y->parent = x->parent;
    if (x->parent == m_nil)
        m_root = y;
    else if (x == x->parent->left)
        x->parent->left = y;
    else
        x->parent->right = y;
    y->left = x;
    x->parent = y;
    // y takes over the whole subtree, so it gets the old size of x before x is recounted. If x had
    // 5 nodes, 1 on its left and 1 in y's left subtree, y becomes 5 and x 1 + 1 + 1 = 3.
    y->size = x->size;
    x->size = x->left->size + x->right->size + 1;
}

void XSortedListBase::RotateRight(ZRBNode* x)
{
    ZRBNode* y = x->left;
    x->left = y->right;
    if (y->right != m_nil)
        y->right->parent = x;
    y->parent = x->parent;
    if (x->parent == m_nil)
        m_root = y;
    else if (x == x->parent->right)
        x->parent->right = y;
    else
        x->parent->left = y;
    y->right = x;
    x->parent = y;
    y->size = x->size;
    x->size = x->left->size + x->right->size + 1;
}

// Hangs v where u was. The children of u and all sizes are left to the caller.
void XSortedListBase::Transplant(ZRBNode* u, ZRBNode* v)
{
    if (u->parent == m_nil)
        m_root = v;
    else if (u == u->parent->left)
        u->parent->left = v;
    else
        u->parent->right = v;
    // Also on the sentinel: the fix-up climbs from x through its parent.
    v->parent = u->parent;
}

void XSortedListBase::RemoveNode(ZRBNode* z)
{
    if (z == nullptr || z == m_nil)
        return;

    // Only the nodes above z are counted down here; sizes below z are handled in the two-child
    // case.
    for (ZRBNode* n = z->parent; n != m_nil; n = n->parent)
        --n->size;

    // y is the node whose place is vacated and x the one that moves into it. The colour lost at
    // that place decides whether a fix-up is needed.
    ZRBNode* y = z;
    bool removedRed = y->red;
    ZRBNode* x;
    if (z->left == m_nil || z->right == m_nil) {
        x = z->left == m_nil ? z->right : z->left;
        // The leftmost node has no left child, so the next one is in its right subtree or is its
        // parent. For the only node that parent is the sentinel, as an empty tree needs. A node
        // with two children is never at either end.
        if (z == m_leftmost)
            m_leftmost = z->right != m_nil ? Minimum(z->right) : z->parent;
        if (z == m_rightmost)
            m_rightmost = z->left != m_nil ? Maximum(z->left) : z->parent;
        Transplant(z, x);
    } else {
        // The successor has no left child, so it can be lifted out and put in z's place. Relinking
        // it rather than copying its value keeps pointers to the other nodes valid.
        y = Minimum(z->right);
        removedRed = y->red;
        x = y->right;
        if (y->parent == z) {
            // x may be the sentinel, whose parent must be set for the fix-up to climb from.
            x->parent = y;
        } else {
            // The nodes from the successor's old parent up to z's right child each lose one node.
            for (ZRBNode* n = y->parent;; n = n->parent) {
                --n->size;
                if (n == z->right)
                    break;
            }
            Transplant(y, x);
            y->right = z->right;
            y->right->parent = y;
        }
        Transplant(z, y);
        y->left = z->left;
        y->left->parent = y;
        // With z's colour taken over, the only colour missing is the one at the successor's old
        // place.
        y->red = z->red;
        y->size = y->left->size + y->right->size + 1;
    }

    // Losing a red node changes no black count.
    if (!removedRed)
        RemoveFixup(x);
    m_nil->parent = m_nil;
    m_nil->red = false;

    delete z;
    --m_count;
}

// The paths through x are one black node short. Each pass either moves that shortage up to the
// parent or ends it with rotations. The sibling w is a real node, since its side has the extra
// black.
void XSortedListBase::RemoveFixup(ZRBNode* x)
{
    while (x != m_root && !x->red) {
        if (x == x->parent->left) {
            ZRBNode* w = x->parent->right;
            // A red sibling is rotated up, which gives x a black sibling for the cases below.
            if (w->red) {
                w->red = false;
                x->parent->red = true;
                RotateLeft(x->parent);
                w = x->parent->right;
            }
            // Reddening w makes both sides equally short, so the parent now carries the shortage.
            if (!w->left->red && !w->right->red) {
                w->red = true;
                x = x->parent;
            } else {
                // Only the near child is red: turn it into the far one, which the last rotation
                // needs.
                if (!w->right->red) {
                    w->left->red = false;
                    w->red = true;
                    RotateRight(w);
                    w = x->parent->right;
                }
                w->red = x->parent->red;
                x->parent->red = false;
                w->right->red = false;
                RotateLeft(x->parent);
                // The shortage is made good; going to the root ends the loop.
                x = m_root;
            }
        } else {
            ZRBNode* w = x->parent->left;
            if (w->red) {
                w->red = false;
                x->parent->red = true;
                RotateRight(x->parent);
                w = x->parent->left;
            }
            if (!w->right->red && !w->left->red) {
                w->red = true;
                x = x->parent;
            } else {
                if (!w->left->red) {
                    w->right->red = false;
                    w->red = true;
                    RotateLeft(w);
                    w = x->parent->left;
                }
                w->red = x->parent->red;
                x->parent->red = false;
                w->left->red = false;
                RotateRight(x->parent);
                x = m_root;
            }
        }
    }
    // A red x turned black supplies the missing black node.
    x->red = false;
}

ZRBNode* XSortedListBase::Minimum(ZRBNode* node) const
{
    if (node == m_nil)
        return m_nil;
    while (node->left != m_nil)
        node = node->left;
    return node;
}

ZRBNode* XSortedListBase::Maximum(ZRBNode* node) const
{
    if (node == m_nil)
        return m_nil;
    while (node->right != m_nil)
        node = node->right;
    return node;
}

// Without a right subtree, the answer is the first ancestor reached from its left side. Climbing
// from the largest node ends on the sentinel.
ZRBNode* XSortedListBase::Successor(ZRBNode* node) const
{
    if (node == m_nil)
        return m_nil;
    if (node->right != m_nil)
        return Minimum(node->right);
    ZRBNode* up = node->parent;
    while (up != m_nil && node == up->right) {
        node = up;
        up = up->parent;
    }
    return up;
}

ZRBNode* XSortedListBase::Predecessor(ZRBNode* node) const
{
    if (node == m_nil)
        return m_nil;
    if (node->left != m_nil)
        return Maximum(node->left);
    ZRBNode* up = node->parent;
    while (up != m_nil && node == up->left) {
        node = up;
        up = up->parent;
    }
    return up;
}
