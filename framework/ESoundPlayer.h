#pragma once

// Sounds for a framework screen on one engine channel, and the printing of a
// screen area. As an idler the player tells its owner director when the
// sound has ended. It plays only once the module has started: a framework
// module's start, or, outside framework modules, the engine's.

#include "engine/runtime/Geometry.h"
#include "framework/EIdler.h"

#include <cstdint>

class ESoundPlayer : public EIdler
{
public:
    // The owner may be null. A player is never deleted by the module object.
    explicit ESoundPlayer(EDirector* owner);
    // A sound that plays goes on.
    ~ESoundPlayer() override = default;

    // Queues the sound behind what plays on the player's channel; a looping
    // sound started before is stopped first. Loop: nonzero repeats endlessly.
    void Play(int16_t soundId, int16_t loop);
    // Forgets the channel once its sound has ended.
    int16_t IsPlaying();
    // Runs the engine's turns until the sound has ended; returns at once for
    // a looping sound, and when the window closes. A sound that does not end
    // within ten seconds of its length is given up on.
    void WaitUntilDone();
    void StopSound();
    // Finished (after telling the owner) once the sound has ended.
    int16_t Idle() override;
    virtual void NotifyOwner();

    int16_t GetChannel() const { return m_nChannel; }

private:
    int16_t m_nChannel = 0;
    int16_t m_nLoop = 0;
    int16_t m_nSoundId = -1;
};

// Plays the sound (-1: none) and, unless `noWait`, waits until it has ended.
void PlayButtonSound(int16_t soundId, int16_t noWait);

// Prints what the screen shows in the rectangle (module coordinates). The
// area is printed through a spot of the framework's own, so the caller's
// spot with `spotId`, if any, is left as it is. Nonzero when the page was
// printed; a failure has been told to the user.
int16_t PrintScreenArea(int16_t spotId, const CRect16& rect);
