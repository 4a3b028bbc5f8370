#pragma once

// Blocks behind handles in the manner of a resource-fork system: a handle is
// the address of a master pointer, and the master pointer holds the block's
// current address, so a block can move on resizing while the handle stays.
// One table of 100 handles serves the whole program.

#include <cstdint>

using Ptr = char*;
using Handle = char**;

// The lowest free slot's handle with a block of `size` bytes; 0 when all
// slots are in use or the block cannot be had.
Handle NewHandle(uint32_t size);
// Frees the block and the slot; a value that is no handle is ignored.
void DisposeHandle(Handle h);
// The recorded size; 0 for a value that is no handle.
uint32_t GetHandleSize(Handle h);
// 0 on success. -1 for a value that is no handle or when the new block cannot
// be had; the old block and size then stay as they were.
int32_t SetHandleSize(Handle h, uint32_t size);
// The block's address; null for a value that is no handle.
Ptr DerefHandle(Handle h);
// The slot 0 .. 99 of a handle, -1 for any other value.
int16_t FindHandleSlot(Handle h);
// Stands where a handle would be locked or unlocked.
void HandleNoOp();

// Plain heap blocks; null on failure.
Ptr NewPtr(uint32_t size);
void DisposePtr(Ptr p);

// Copies count bytes, correct for overlapping areas.
void BlockMove(const void* source, void* destination, uint32_t count);
