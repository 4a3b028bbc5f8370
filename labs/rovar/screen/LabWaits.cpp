/*
 * Polls a condition until it holds, a press waits, the time limit passes or a close is pending;
 * only the press answers true.
 */
#include "labs/rovar/screen/LabWaits.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"

namespace {

// Multiplying before dividing keeps parts of a second: 500 ms gives 30 ticks, not 0.
constexpr uint32_t kWaitLimitTicks = kWaitLimitMs * 60 / 1000;

template <class Done> bool WaitOrClick(Done done, uint32_t ticks)
{
    const uint32_t start = TickCount();
    // The condition is tested first, so one already met answers false even when a press waits.
    while (!done()) {
        if (GetMouseClick(0))
            return true;
        if (TickCount() - start > kWaitLimitTicks || CModalLoop::CloseWaiting())
            return false;
        Delay(ticks);
    }
    return false;
}

} // namespace

bool WaitAnimationsOrClick()
{
    return WaitOrClick([] { return GetAnimStatus(kAllAnims) == 1; }, 0);
}

bool WaitSoundsOrClick()
{
    return WaitOrClick([] { return IsSoundActive(-1) == 0; }, 1);
}
