#pragma once

#include "engine/media/CMemChunk.h"

#include <cstdint>

struct CResDirEntry;

// A chunk whose data comes from an engine resource file.
class CResItem : public CMemChunk
{
public:
    // A new item is not purgeable and has not been looked up yet.
    explicit CResItem(int32_t resId) : CMemChunk(0), m_resId(resId) {}

    virtual uint32_t GetResType() = 0;
    // Reads the item from its resource file; 1 on success.
    virtual int Load() = 0;

    int32_t GetResId() const { return m_resId; }

protected:
    int32_t m_resId;                    // absolute resource id
    CResDirEntry* m_dirEntry = nullptr; // remembered after the first look-up
};
