#pragma once

#include "engine/media/CMemChunk.h"

#include <cstddef>
#include <cstdint>

// Allocation flags of chunk memory, numbered as the Win32 ones the engine
// passes.
constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;

// Where chunk memory comes from. The default is the C heap, on which an
// allocation practically never fails; tests install an allocator with a
// budget so that "memory is short" can be produced on demand.
class CChunkMemory
{
public:
    virtual ~CChunkMemory() = default;
    // A block of at least size bytes, zero-filled with GMEM_ZEROINIT; null
    // when memory is short.
    virtual void* Allocate(uint32_t flags, size_t size);
    virtual void Free(void* block);
};

CChunkMemory& GetChunkMemory();
// Null puts the C heap back.
void SetChunkMemory(CChunkMemory* memory);

// The loaded chunks from the most recently used (head) to the least recently
// used (tail). Purging takes chunks off at the tail and frees the data of the
// purgeable ones.
class CChunkList
{
public:
    // A place in the list: the listed chunk itself.
    using Position = CMemChunk*;

    // Every allocation must leave this much more room, or chunks are purged.
    static constexpr size_t kReserveProbe = 400000;
    // The list is kept below this many chunks.
    static constexpr int32_t kChunkLimit = 500;

    constexpr CChunkList() = default;
    CChunkList(const CChunkList&) = delete;
    CChunkList& operator=(const CChunkList&) = delete;

    // Moves a listed chunk to the head, or adds it there.
    void Touch(CMemChunk* chunk);
    // Moves a listed chunk to the head; null (and nothing) for one not listed.
    Position MoveToFront(CMemChunk* chunk);
    Position Find(CMemChunk* chunk) const;
    void Remove(CMemChunk* chunk);
    void RemoveAt(Position position);

    // Purge-and-retry allocation: the block is kept at once only when the
    // reserve probe fits beside it and fewer than kChunkLimit chunks are
    // listed; otherwise the oldest chunks are purged and it tries again.
    // Give the block back with FreeBlock.
    void* Alloc(uint32_t flags, size_t size);
    static void FreeBlock(void* block);
    // Makes room for a block of that size; whether it fits.
    bool CanAllocate(size_t size);

    int PurgeOldest(int32_t count);
    // Takes every chunk off the list, purging those of the id range.
    int PurgeRange(int32_t first, int32_t last);

    int32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    CMemChunk* GetHead() const { return m_head; }
    CMemChunk* GetTail() const { return m_tail; }
    // The next chunk toward the tail.
    static CMemChunk* GetNext(const CMemChunk* chunk) { return chunk->m_older; }

private:
    void Unlink(CMemChunk* chunk);
    void LinkAtHead(CMemChunk* chunk);
    void PurgeChunk(CMemChunk* chunk);

    CMemChunk* m_head = nullptr;
    CMemChunk* m_tail = nullptr;
    int32_t m_count = 0;
};

// The one list of loaded chunks. It needs no construction or destruction, so
// chunks of static objects may use it at any time.
extern constinit CChunkList g_ChunkList;
