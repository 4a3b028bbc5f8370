#pragma once

#include "framework/NArray.h"

// An array of pointers that owns the objects they point to.
template <class T> class NPtrArray : public NArray<T*>
{
public:
    NPtrArray(int32_t initialCount, int16_t growBy) : NArray<T*>(initialCount, growBy) {}
    ~NPtrArray() override { NPtrArray::RemoveAll(); }

    // Deletes the element's object (when not null), then removes the element. The
    // index is checked before anything is deleted.
    void RemoveAt(int32_t index, int16_t shrink) override
    {
        T*& element = this->GetAt(index);
        delete element;
        element = nullptr;
        NArray<T*>::RemoveAt(index, shrink);
    }

    void RemoveAll() override
    {
        for (int32_t i = 0; i < this->GetCount(); ++i) {
            T*& element = this->GetAt(i);
            delete element;
            element = nullptr;
        }
        NArray<T*>::RemoveAll();
    }
};
