#pragma once

#include <cstdint>

// A node of the sorted list's red-black tree. The tree sets the links; a node
// that is not in a tree has no meaningful links.
//
// The colour and the subtree size are separate fields, so a subtree may hold any
// number of nodes and a colour change can never disturb a size.
class ZRBNode
{
public:
    ZRBNode() = default;
    virtual ~ZRBNode() = default;
    ZRBNode(const ZRBNode&) = delete;
    ZRBNode& operator=(const ZRBNode&) = delete;

    ZRBNode* parent = nullptr;
    ZRBNode* left = nullptr;
    ZRBNode* right = nullptr;
    bool red = false;
    // Nodes in the subtree rooted here, this one included; 0 for the sentinel.
    int32_t size = 1;
};
