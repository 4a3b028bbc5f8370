/*
 * Keeps the engine's program-wide state in one static object, built on first use, which the
 * accessor, the reset and the random generator share.
 */
#include "engine/runtime/CoreGlobals.h"

#include "engine/media/FileRetry.h"

#include <cstdlib>

namespace {

CoreGlobals& Storage()
{
    static CoreGlobals globals;
    return globals;
}

} // namespace

CoreGlobals& GetCoreGlobals()
{
    return Storage();
}

void ResetCoreGlobals()
{
    CoreGlobals& g = Storage();
    for (char* block : g.handleMasters)
        std::free(block);
    // The assignment nulls the master pointers, so the blocks must be freed before it or they
    // would leak.
    g = CoreGlobals();
    // The media layer's prompt switches are program-wide state as well.
    g_CDPromptEnabled = true;
    g_CDPromptCancelled = false;
}

int CoreRand()
{
    uint32_t& state = Storage().randomState;
    // From state 1 the new state is 2745024, and its bits 16 to 30 give 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void CoreSeedRandom(uint32_t seed)
{
    Storage().randomState = seed;
}
