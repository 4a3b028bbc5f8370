#include "engine/media/SoundHost.h"

#include "platform/clock.h"

namespace {

CSoundHost* g_soundHost = nullptr;

} // namespace

bool CSoundHost::WaitStep()
{
    platform::GetClock().Sleep(10);
    return false;
}

CSoundHost& GetSoundHost()
{
    static CSoundHost fallback;
    return g_soundHost ? *g_soundHost : fallback;
}

void SetSoundHost(CSoundHost* host)
{
    g_soundHost = host;
}

ScopedSoundHost::ScopedSoundHost(CSoundHost& host) : m_previous(g_soundHost)
{
    g_soundHost = &host;
}

ScopedSoundHost::~ScopedSoundHost()
{
    g_soundHost = m_previous;
}
