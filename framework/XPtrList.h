#pragma once

#include "framework/XList.h"

// A list of pointers to T. The list owns its nodes; the objects pointed to stay
// the caller's unless DeleteAll is called.
template <class T> class XPtrList : public XList<T*>
{
public:
    using typename XList<T*>::Position;

    XPtrList() = default;

    Position AddTail(T* item) { return this->InsertAfter(nullptr, item); }

    // The last pointer; refuses an empty list with std::out_of_range.
    T*& GetTail()
    {
        Position pos = this->GetTailPosition();
        if (pos == nullptr)
            throw std::out_of_range("GetTail on an empty list");
        return this->GetAt(pos);
    }

    // Removes the pointers from the tail on and deletes each object that is not
    // null. An object's destructor may itself remove entries of this list; the
    // loop only ever looks at the current tail, so that is safe.
    void DeleteAll()
    {
        while (!this->IsEmpty()) {
            T* item = this->RemoveTail();
            delete item;
        }
    }
};
