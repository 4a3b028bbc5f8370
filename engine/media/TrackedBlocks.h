#pragma once

#include <cstddef>
#include <cstdint>

// Heap blocks handed out by NewTrackedBlock, so that FreeTrackedBlock(nullptr)
// can free all of them at once. A null slot is free.
constexpr size_t kTrackedBlockSlots = 400;
extern void* g_TrackedBlocks[kTrackedBlockSlots];

// A new block filed in the first free slot; null when out of memory or when
// every slot is in use (then nothing is allocated).
void* NewTrackedBlock(uint32_t size);
// Frees a tracked block and clears its slot; a pointer not in the table is
// left alone. Null frees every tracked block.
void FreeTrackedBlock(void* block);
