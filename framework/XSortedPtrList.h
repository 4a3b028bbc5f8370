#pragma once

#include "framework/XSortedByPtrList.h"
#include "framework/ZSortedPtrListHelper.h"

// A sorted list of pointers ordered by the objects they point to.
template <class T> class XSortedPtrList : public XSortedByPtrList<T>
{
public:
    XSortedPtrList()
    {
        XSortedList<T*>* ordered = new ZSortedPtrListHelper<T>;
        delete this->m_list;
        this->m_list = ordered;
    }
};
