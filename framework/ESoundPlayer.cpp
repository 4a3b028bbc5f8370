/*
 * Plays sounds on one remembered channel and prints a screen rectangle through a temporary spot. A
 * channel of 0 means that nothing plays; IsPlaying resets it once the sound is over, and waiting,
 * stopping and idling all rely on that call.
 */
#include "framework/ESoundPlayer.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/Printing.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EDirector.h"
#include "framework/EObjectCORE.h"
#include "platform/clock.h"

namespace {

// Module-relative spot ids the content leaves free.
constexpr int16_t kPrintSpotFirst = 999;
constexpr int16_t kPrintSpotLast = 990;

bool MayPlay()
{
    if (GetCurrentModule())
        return IsModuleStarted() != 0;
    return g_CoreApp && g_CoreApp->IsStarted();
}

} // namespace

ESoundPlayer::ESoundPlayer(EDirector* owner) : EIdler(owner, false)
{
}

void ESoundPlayer::Play(int16_t soundId, int16_t loop)
{
    if (soundId == -1 || !MayPlay())
        return;
    // A loop would never let a queued sound begin. The IsPlaying call also clears a finished
    // channel, so the next call gets a live channel or 0.
    if (IsPlaying() && m_nLoop != 0)
        StopSound();
    m_nChannel = PlayConsecutiveSound(soundId, m_nChannel, loop);
    m_nLoop = loop;
    m_nSoundId = soundId;
}

int16_t ESoundPlayer::IsPlaying()
{
    if (m_nChannel == 0)
        return 0;
    if (IsSoundActive(m_nChannel))
        return 1;
    m_nChannel = 0;
    return 0;
}

void ESoundPlayer::WaitUntilDone()
{
    if (m_nLoop != 0)
        return;
    const uint32_t limit = GetSoundDuration(m_nSoundId) + kWaitLimitMs;
    const uint32_t start = platform::GetClock().Milliseconds();
    while (IsPlaying()) {
        // The unsigned difference stays right when the millisecond counter wraps past zero.
        if (CModalLoop::CloseWaiting() || !g_CoreApp ||
            platform::GetClock().Milliseconds() - start > limit)
            return;
        Delay(0);
        // A rest between turns keeps the processor free.
        platform::GetClock().Sleep(1);
    }
}

void ESoundPlayer::StopSound()
{
    if (!IsPlaying())
        return;
    ::StopSound(m_nChannel);
    m_nChannel = 0;
}

// Returning 0 keeps the idler waiting. A player that has played nothing counts as ended and
// notifies at once.
int16_t ESoundPlayer::Idle()
{
    if (IsPlaying())
        return 0;
    NotifyOwner();
    return 1;
}

void ESoundPlayer::NotifyOwner()
{
    if (EDirector* owner = GetOwner())
        owner->HandleIdler(this);
}

void PlayButtonSound(int16_t soundId, int16_t noWait)
{
    if (soundId == -1)
        return;
    // The local player has no owner to notify, and with `noWait` the sound outlives it.
    ESoundPlayer player(nullptr);
    player.Play(soundId, 0);
    if (!noWait)
        player.WaitUntilDone();
}

int16_t PrintScreenArea(int16_t, const CRect16& rect)
{
    // Tries the ids downward from 999 to 990 and gives up when all ten are taken.
    int16_t spot = kPrintSpotFirst;
    while (SpotExists(spot))
        if (--spot < kPrintSpotLast)
            return 0;
    NewSpot(spot, &rect);
    if (!SpotExists(spot))
        return 0;
    const bool printed = PrintSpot(spot);
    // Deleted whether or not printing worked, so the id is free for the next call.
    DeleteSpot(spot);
    return printed ? 1 : 0;
}
