#pragma once

// The module object's list of private copies of resource items. Every copy
// handed out is remembered, so that copies never given back are freed when
// the module object goes.

#include "framework/XList.h"

#include <cstdint>

class EResources
{
public:
    EResources() = default;
    virtual ~EResources();
    EResources(const EResources&) = delete;
    EResources& operator=(const EResources&) = delete;

    // A copy of the item, or null when it is missing; the result is listed
    // either way.
    void* Load(uint32_t type, int16_t id);
    // Forgets the first entry equal to the copy and frees it. A copy that is
    // not listed (already given back, or never taken here) is left alone, so
    // giving one back twice frees it once.
    void Release(void* copy);
    int32_t GetCount() const { return m_copies.GetCount(); }

private:
    XList<void*> m_copies;
};

// The current module object's list.
EResources* GetModuleResources();

// A copy held for the lifetime of the holder.
class CResourceCopy
{
public:
    CResourceCopy(uint32_t type, int16_t id);
    ~CResourceCopy();
    CResourceCopy(const CResourceCopy&) = delete;
    CResourceCopy& operator=(const CResourceCopy&) = delete;

    const void* Data() const { return m_copy; }
    // The item's size in bytes; 0 when it is missing.
    uint32_t Size() const { return m_size; }

private:
    EResources* m_list;
    void* m_copy;
    uint32_t m_size;
};
