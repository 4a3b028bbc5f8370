/*
 * Runs turns of the engine's modal loop on behalf of a waiting caller, testing that the engine is
 * still up both before the first turn and after each one.
 */
#include "framework/ModalTurn.h"

#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"

namespace {

constexpr unsigned kFrameworkLoop =
    CModalLoop::kStepAnimations | CModalLoop::kModuleIdle | CModalLoop::kEndOnClose;

bool EngineRuns()
{
    return g_CoreApp && g_CoreApp->IsStarted() && !g_CoreApp->IsEngineFailed();
}

} // namespace

bool FrameworkModalTurn()
{
    if (!EngineRuns())
        return false;
    CModalLoop loop(kFrameworkLoop);
    return loop.Turn() && EngineRuns();
}

bool FrameworkWaitWhile(const std::function<bool()>& condition, uint32_t maxTicks)
{
    if (!EngineRuns())
        return !condition();
    // The limit goes from ticks to milliseconds: 600 ticks give 600 * 1000 / 60 = 10000.
    CModalLoop loop(kFrameworkLoop, maxTicks * 1000 / 60);
    while (condition())
        if (!loop.Turn() || !EngineRuns())
            return false;
    return true;
}
