/*
 * Connects the default surface host to the platform's display, beep and clock, and selects the
 * installed host when there is one.
 */
#include "engine/media/SurfaceHost.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/msgbox.h"

namespace {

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

void CSurfaceHost::Beep()
{
    platform::MessageBeep(0);
}

uint32_t CSurfaceHost::TickCount()
{
    // Multiplying in 64 bits avoids overflow before the division; 50 ms gives 3 ticks.
    return static_cast<uint32_t>(uint64_t(platform::GetClock().Milliseconds()) * 60 / 1000);
}

CSurfaceHost& GetSurfaceHost()
{
    CSurfaceHost* host = GetMediaHosts().surface;
    return host ? *host : DefaultSurfaceHost();
}
