#pragma once

#include "framework/XSortedList.h"

// A front end for a sorted list of pointers that it creates and deletes. The
// list owns its nodes, not the objects the pointers point to.
template <class T> class XSortedByPtrList
{
public:
    using Position = typename XSortedList<T*>::Position;

    XSortedByPtrList() : m_list(new XSortedList<T*>) {}
    virtual ~XSortedByPtrList() { delete m_list; }
    XSortedByPtrList(const XSortedByPtrList&) = delete;
    XSortedByPtrList& operator=(const XSortedByPtrList&) = delete;

    Position Insert(T* value) { return m_list->Insert(value); }
    Position Find(T* value) const { return m_list->Find(value); }
    void Remove(T* value) { m_list->Remove(value); }
    T*& GetAt(Position pos) { return m_list->GetAt(pos); }
    T*& GetNext(Position& pos) { return m_list->GetNext(pos); }
    T*& GetPrev(Position& pos) { return m_list->GetPrev(pos); }
    Position GetTailPosition() const { return m_list->GetTailPosition(); }

protected:
    XSortedList<T*>* m_list;
};
