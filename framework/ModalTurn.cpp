#include "framework/ModalTurn.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"

bool FrameworkModalTurn()
{
    if (!g_CoreApp || !g_CoreApp->IsStarted() || g_CoreApp->IsEngineFailed())
        return false;
    Delay(0);
    return g_CoreApp && g_CoreApp->IsStarted() && !g_CoreApp->IsEngineFailed();
}

bool FrameworkWaitWhile(const std::function<bool()>& condition, uint32_t maxTicks)
{
    const uint32_t start = TickCount();
    while (condition()) {
        if (TickCount() - start >= maxTicks || !FrameworkModalTurn())
            return false;
    }
    return true;
}
