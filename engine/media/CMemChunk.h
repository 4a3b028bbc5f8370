#pragma once

#include <cstdint>

class CChunkList;

// A loaded block of data that may be thrown away and read again. Chunks are
// linked into the global least-recently-used list (g_ChunkList) through links
// of their own, so finding or moving a chunk there costs nothing.
class CMemChunk
{
public:
    explicit CMemChunk(int32_t purgeable);
    // A chunk that is deleted while listed leaves the list first.
    virtual ~CMemChunk();
    CMemChunk(const CMemChunk&) = delete;
    CMemChunk& operator=(const CMemChunk&) = delete;

    virtual void* GetData() = 0;
    virtual void SetData(void* data) = 0;

    // Throws the data away so that the chunk loads again on its next use;
    // run by the purges of g_ChunkList for purgeable chunks. Chunks whose
    // SetData frees the old block override this with their own release.
    virtual void Purge() { FreeData(); }

    // A block of the C heap handed to SetData; whether it was allocated.
    bool Alloc(uint32_t size);
    // Frees the block GetData gives and hands null to SetData, so no
    // dangling pointer is left. Meant for chunks whose SetData only stores.
    int FreeData();

    CMemChunk* SetPurgeable(int32_t flag)
    {
        m_purgeable = flag;
        return this;
    }
    int32_t IsPurgeable() const { return m_purgeable; }

private:
    friend class CChunkList;

    int32_t m_purgeable;
    // Links of g_ChunkList; toward the head (more recent) and the tail.
    CMemChunk* m_newer = nullptr;
    CMemChunk* m_older = nullptr;
    bool m_listed = false;
};
