/*
 * Keeps the loaded chunks in order of use, in a list whose links live in the chunks themselves,
 * and frees old ones when memory is short. Used chunks go to the head and purging eats from the
 * tail. Alloc joins this to CChunkMemory by purging and trying again when a block does not fit.
 * LinkAtHead and Unlink must keep the ends, m_count and each chunk's m_listed flag in step.
 */
#include "engine/media/CChunkList.h"

#include "engine/media/CResItem.h"

#include <cstdlib>

constinit CChunkList g_ChunkList;

namespace {

CChunkMemory* g_memory = nullptr;

CChunkMemory& HeapMemory()
{
    static CChunkMemory heap;
    return heap;
}

} // namespace

void* CChunkMemory::Allocate(uint32_t flags, size_t size)
{
    if (size == 0)
        size = 1;
    return (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
}

void CChunkMemory::Free(void* block)
{
    std::free(block);
}

CChunkMemory& GetChunkMemory()
{
    return g_memory ? *g_memory : HeapMemory();
}

void SetChunkMemory(CChunkMemory* memory)
{
    g_memory = memory;
}

// The chunk must be listed: an unlisted one with null links would pass for the sole member and
// clear both head and tail.
void CChunkList::Unlink(CMemChunk* chunk)
{
    if (chunk->m_newer)
        chunk->m_newer->m_older = chunk->m_older;
    else
        m_head = chunk->m_older;
    if (chunk->m_older)
        chunk->m_older->m_newer = chunk->m_newer;
    else
        m_tail = chunk->m_newer;
    chunk->m_newer = chunk->m_older = nullptr;
    chunk->m_listed = false;
    --m_count;
}

void CChunkList::LinkAtHead(CMemChunk* chunk)
{
    chunk->m_newer = nullptr;
    chunk->m_older = m_head;
    if (m_head)
        m_head->m_newer = chunk;
    else
        m_tail = chunk;
    m_head = chunk;
    chunk->m_listed = true;
    ++m_count;
}

void CChunkList::Touch(CMemChunk* chunk)
{
    if (!chunk)
        return;
    if (chunk->m_listed)
        Unlink(chunk);
    LinkAtHead(chunk);
}

CChunkList::Position CChunkList::MoveToFront(CMemChunk* chunk)
{
    if (!chunk || !chunk->m_listed)
        return nullptr;
    if (chunk != m_head) {
        Unlink(chunk);
        LinkAtHead(chunk);
    }
    return chunk;
}

CChunkList::Position CChunkList::Find(CMemChunk* chunk) const
{
    return chunk && chunk->m_listed ? chunk : nullptr;
}

void CChunkList::Remove(CMemChunk* chunk)
{
    if (chunk && chunk->m_listed)
        Unlink(chunk);
}

void CChunkList::RemoveAt(Position position)
{
    Remove(position);
}

void CChunkList::PurgeChunk(CMemChunk* chunk)
{
    if (chunk->IsPurgeable())
        chunk->Purge();
}

int CChunkList::PurgeOldest(int32_t count)
{
    // Alloc passes half the count, so 7 listed chunks give 3 and a single one goes, while 8 give 4
    // and four go.
    if (count < 4)
        count = 1;
    // 0 ends the retry loop in Alloc. A chunk that is not purgeable still counts as progress,
    // since it leaves the list.
    if (m_count == 0)
        return 0;
    for (int32_t i = 0; i < count && m_tail; ++i) {
        CMemChunk* chunk = m_tail;
        Unlink(chunk);
        PurgeChunk(chunk);
    }
    return 1;
}

int CChunkList::PurgeRange(int32_t first, int32_t last)
{
    for (int32_t n = m_count; n > 0 && m_tail; --n) {
        CMemChunk* chunk = m_tail;
        Unlink(chunk);
        const auto* item = dynamic_cast<const CResItem*>(chunk);
        if (item && item->GetResId() >= first && item->GetResId() <= last)
            PurgeChunk(chunk);
    }
    return 1;
}

void* CChunkList::Alloc(uint32_t flags, size_t size)
{
    CChunkMemory& memory = GetChunkMemory();
    for (;;) {
        void* block = memory.Allocate(flags, size);
        // The block is still held here, so success shows room for both at once.
        void* probe = memory.Allocate(GMEM_MOVEABLE, kReserveProbe);
        const int32_t listed = m_count;
        if (block && probe && listed < kChunkLimit) {
            memory.Free(probe);
            return block;
        }
        if (block)
            memory.Free(block);
        if (probe)
            memory.Free(probe);
        const int32_t amount = listed >= 200 ? 100 : listed / 2;
        if (PurgeOldest(amount) != 1)
            break;
    }
    // With the list empty the reserve is given up; the block alone may still fit, else null comes
    // back.
    return memory.Allocate(flags, size);
}

void CChunkList::FreeBlock(void* block)
{
    if (block)
        GetChunkMemory().Free(block);
}

bool CChunkList::CanAllocate(size_t size)
{
    void* block = Alloc(GMEM_MOVEABLE, size);
    if (!block)
        return false;
    FreeBlock(block);
    return true;
}
