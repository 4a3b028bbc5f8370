#pragma once

#include "framework/XSortedList.h"

// A sorted list of pointers ordered by the objects they point to, through the
// objects' own operator< and operator==.
template <class T> class ZSortedPtrListHelper : public XSortedList<T*>
{
public:
    int32_t CompareValues(T* const* a, T* const* b) const override
    {
        if (**a < **b)
            return -1;
        return **a == **b ? 0 : 1;
    }
};
