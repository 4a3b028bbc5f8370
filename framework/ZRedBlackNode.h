#pragma once

#include "framework/ZRBNode.h"

// A tree node carrying one value of the sorted list.
template <class T> class ZRedBlackNode : public ZRBNode
{
public:
    explicit ZRedBlackNode(const T& v) : value(v) {}

    T value;
};
