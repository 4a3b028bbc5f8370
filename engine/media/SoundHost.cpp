#include "engine/media/SoundHost.h"

#include "platform/clock.h"

bool CSoundHost::WaitStep()
{
    platform::GetClock().Sleep(10);
    return false;
}

CSoundHost& GetSoundHost()
{
    static CSoundHost fallback;
    CSoundHost* host = GetMediaHosts().sound;
    return host ? *host : fallback;
}
