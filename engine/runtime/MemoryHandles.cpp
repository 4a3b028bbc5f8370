#include "engine/runtime/MemoryHandles.h"

#include "engine/runtime/CoreGlobals.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A block of 0 bytes is still a block: malloc(0) may answer null, and
// realloc(p, 0) may free p, either of which would look like a failure or
// leave a dangling master pointer. Every block therefore has at least 1 byte.
void* Allocate(size_t size)
{
    CoreGlobals& g = GetCoreGlobals();
    size = std::max<size_t>(size, 1);
    return g.allocate ? g.allocate(size) : std::malloc(size);
}

void* Reallocate(void* block, size_t size)
{
    CoreGlobals& g = GetCoreGlobals();
    size = std::max<size_t>(size, 1);
    return g.reallocate ? g.reallocate(block, size) : std::realloc(block, size);
}

} // namespace

int16_t FindHandleSlot(Handle h)
{
    CoreGlobals& g = GetCoreGlobals();
    for (int i = 0; i < CoreGlobals::kHandleSlots; ++i)
        if (h == &g.handleMasters[i])
            return static_cast<int16_t>(i);
    return -1;
}

Handle NewHandle(uint32_t size)
{
    CoreGlobals& g = GetCoreGlobals();
    for (int i = 0; i < CoreGlobals::kHandleSlots; ++i) {
        if (g.handleMasters[i] != nullptr)
            continue;
        void* block = Allocate(size);
        if (!block)
            return nullptr; // the slot stays free and nobody holds its handle
        g.handleMasters[i] = static_cast<char*>(block);
        g.handleSizes[i] = size;
        return &g.handleMasters[i];
    }
    return nullptr;
}

void DisposeHandle(Handle h)
{
    int16_t slot = FindHandleSlot(h);
    if (slot < 0)
        return;
    CoreGlobals& g = GetCoreGlobals();
    std::free(g.handleMasters[slot]);
    g.handleMasters[slot] = nullptr;
    g.handleSizes[slot] = 0;
}

uint32_t GetHandleSize(Handle h)
{
    int16_t slot = FindHandleSlot(h);
    return slot < 0 ? 0 : GetCoreGlobals().handleSizes[slot];
}

int32_t SetHandleSize(Handle h, uint32_t size)
{
    int16_t slot = FindHandleSlot(h);
    if (slot < 0)
        return -1;
    CoreGlobals& g = GetCoreGlobals();
    char*& master = g.handleMasters[slot];
    if (!master)
        return -1;
    void* block;
    if (size == 0) {
        // The new empty block is had before the old one goes, so a failure
        // leaves the old block in place.
        block = Allocate(0);
        if (!block)
            return -1;
        std::free(master);
    } else {
        block = Reallocate(master, size);
        if (!block)
            return -1;
    }
    master = static_cast<char*>(block);
    g.handleSizes[slot] = size;
    return 0;
}

Ptr DerefHandle(Handle h)
{
    int16_t slot = FindHandleSlot(h);
    return slot < 0 ? nullptr : GetCoreGlobals().handleMasters[slot];
}

void HandleNoOp()
{
}

Ptr NewPtr(uint32_t size)
{
    return static_cast<Ptr>(Allocate(size));
}

void DisposePtr(Ptr p)
{
    std::free(p);
}

void BlockMove(const void* source, void* destination, uint32_t count)
{
    if (count)
        std::memmove(destination, source, count);
}
