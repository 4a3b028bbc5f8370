#pragma once

// The engine's program-wide state that is not part of the application object:
// the memory-handle table, the deferred-call guard, the random generator, the
// optical table's geometry and the sources of the user folder. Everything is
// kept in one object so that a test can reset it and start clean.

#include "engine/runtime/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct CoreGlobals
{
    static constexpr int kHandleSlots = 100;

    // Memory handles: a handle is the address of one of these master pointers.
    char* handleMasters[kHandleSlots] = {};
    uint32_t handleSizes[kHandleSlots] = {};
    // Where handle and pointer blocks come from; tests replace them to make
    // allocations fail.
    void* (*allocate)(size_t) = nullptr;
    void* (*reallocate)(void*, size_t) = nullptr;

    // Set while the deferred-call list is being serviced.
    bool idleServiceActive = false;

    // The run-time library's random generator (rand / srand).
    uint32_t randomState = 1;

    // The optical table: its size and its top-left corner on the screen.
    CPoint16 tableSize = CPoint16(0, 0);
    CPoint16 tableOrigin = CPoint16(0, 0);

    // The product's install path and current user, which the user folder is
    // built from. Empty functions fall back to the program folder and "Guest".
    std::function<std::string()> installPath;
    std::function<std::string()> currentUser;
};

CoreGlobals& GetCoreGlobals();

// Frees every block still held by a handle and puts every value back to its
// state at program start, the media layer's insert-CD prompt switches included.
void ResetCoreGlobals();

// The run-time library's generator, with the constants of the compiler the
// program was first built with, so that sequences do not depend on the C
// library of the machine: values 0 .. 32767.
int CoreRand();
void CoreSeedRandom(uint32_t seed);
