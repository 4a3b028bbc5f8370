/*
 * Takes a chunk's block from the C heap and gives it back through the virtual GetData and SetData;
 * destruction also unlinks the chunk from g_ChunkList.
 */
#include "engine/media/CMemChunk.h"

#include "engine/media/CChunkList.h"

#include <cstdlib>

CMemChunk::CMemChunk(int32_t purgeable) : m_purgeable(purgeable)
{
}

CMemChunk::~CMemChunk()
{
    g_ChunkList.Remove(this);
}

bool CMemChunk::Alloc(uint32_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        return false;
    SetData(block);
    return true;
}

int CMemChunk::FreeData()
{
    void* data = GetData();
    SetData(nullptr);
    std::free(data);
    return 1;
}
