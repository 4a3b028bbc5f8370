/*
 * Holds the caller in a polling loop until a condition is met. The three public waits differ only
 * in the condition and the delay they hand to WaitUntil; false covers done, time limit and close
 * alike.
 */
#include "framework/Waits.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/clock.h"

namespace {

// The click is tested before the condition, so a click already waiting wins even when nothing is
// left to wait for.
template <class Done> bool WaitUntil(Done done, uint32_t delayTicks)
{
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.Milliseconds();
    for (;;) {
        if (GetMouseClick(0))
            return true;
        if (done())
            return false;
        Delay(delayTicks);
        if (CModalLoop::CloseWaiting() || clock.Milliseconds() - start >= kWaitLimitMs)
            return false;
        // With no delay asked for, this sleep keeps the loop from spinning.
        if (delayTicks == 0)
            clock.Sleep(1);
    }
}

bool AnimationsDone()
{
    return GetAnimStatus(kAllAnims) == 1;
}

bool SoundsDone()
{
    return !IsSoundActive(-1);
}

} // namespace

bool WaitAnimationsOrClick()
{
    return WaitUntil(AnimationsDone, 0);
}

bool WaitAnimationsAndSoundsOrClick()
{
    return WaitUntil([] { return AnimationsDone() && SoundsDone(); }, 0);
}

bool WaitSoundsOrClick()
{
    return WaitUntil(SoundsDone, 1);
}
