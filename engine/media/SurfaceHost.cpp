#include "engine/media/SurfaceHost.h"

#include "platform/clock.h"
#include "platform/display.h"

namespace {

CSurfaceHost* g_surfaceHost = nullptr;

CSurfaceHost& DefaultSurfaceHost()
{
    static CSurfaceHost host;
    return host;
}

} // namespace

platform::Display* CSurfaceHost::GetDisplay()
{
    return platform::GetDisplay();
}

uint32_t CSurfaceHost::TickCount()
{
    return static_cast<uint32_t>(uint64_t(platform::GetClock().Milliseconds()) * 60 / 1000);
}

CSurfaceHost& GetSurfaceHost()
{
    return g_surfaceHost ? *g_surfaceHost : DefaultSurfaceHost();
}

void SetSurfaceHost(CSurfaceHost* host)
{
    g_surfaceHost = host;
}

ScopedSurfaceHost::ScopedSurfaceHost(CSurfaceHost& host) : m_previous(g_surfaceHost)
{
    g_surfaceHost = &host;
}

ScopedSurfaceHost::~ScopedSurfaceHost()
{
    g_surfaceHost = m_previous;
}
