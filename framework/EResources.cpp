#include "framework/EResources.h"

#include "engine/runtime/CoreApi.h"

EResources::~EResources()
{
    while (!m_copies.IsEmpty()) {
        void* copy = m_copies.RemoveTail();
        if (copy)
            FreeResourceCopy(copy);
    }
}

void* EResources::Load(uint32_t type, int16_t id)
{
    void* copy = LoadResourceCopy(type, id);
    try {
        m_copies.AddTail(copy);
    } catch (...) {
        if (copy)
            FreeResourceCopy(copy);
        throw;
    }
    return copy;
}

void EResources::Release(void* copy)
{
    XList<void*>::Position pos = m_copies.Find(copy);
    if (!pos)
        return;
    m_copies.RemoveAt(pos);
    if (copy)
        FreeResourceCopy(copy);
}

CResourceCopy::CResourceCopy(uint32_t type, int16_t id)
    : m_list(GetModuleResources()), m_copy(nullptr), m_size(0)
{
    m_copy = m_list ? m_list->Load(type, id) : LoadResourceCopy(type, id);
    if (m_copy)
        m_size = GetResourceSize(type, id);
}

CResourceCopy::~CResourceCopy()
{
    if (m_list && GetModuleResources() == m_list)
        m_list->Release(m_copy);
    else if (m_copy && !m_list)
        FreeResourceCopy(m_copy);
}
