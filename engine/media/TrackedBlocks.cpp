/*
 * Allocates and frees heap blocks by a linear search through one global table, with no locking of
 * its own.
 */
#include "engine/media/TrackedBlocks.h"

#include <cstdlib>

void* g_TrackedBlocks[kTrackedBlockSlots] = {};

void* NewTrackedBlock(uint32_t size)
{
    for (void*& slot : g_TrackedBlocks) {
        if (!slot) {
            // malloc(0) may return null, which callers would take for a failure. A failed malloc
            // leaves the slot null and so still free.
            slot = std::malloc(size ? size : 1);
            return slot;
        }
    }
    return nullptr;
}

void FreeTrackedBlock(void* block)
{
    for (void*& slot : g_TrackedBlocks) {
        // With a null block this holds for every slot; free accepts the empty ones.
        if (block == nullptr || slot == block) {
            std::free(slot);
            slot = nullptr;
            if (block)
                return;
        }
    }
}
