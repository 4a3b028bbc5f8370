/*
 * Holds the one set of host pointers that the whole media layer reads, and lets a scope swap it.
 * The pointers are not owned, so a host must outlive its installation. Scopes must end in the
 * reverse order of their start, because each one puts back the set it saw when it began.
 */
#include "engine/media/Hosts.h"

namespace {

CMediaHosts& Installed()
{
    static CMediaHosts hosts;
    return hosts;
}

CMediaHosts With(CMediaHosts hosts, CMediaHost* media, CSurfaceHost* surface, CSoundHost* sound,
                 CScreenHost* screen)
{
    if (media)
        hosts.media = media;
    if (surface)
        hosts.surface = surface;
    if (sound)
        hosts.sound = sound;
    if (screen)
        hosts.screen = screen;
    return hosts;
}

} // namespace

const CMediaHosts& GetMediaHosts()
{
    return Installed();
}

void InstallMediaHosts(const CMediaHosts& hosts)
{
    Installed() = hosts;
}

// The old set is saved in the initializer list, before the body overwrites it. The single-host
// constructors delegate here with a modified copy.
ScopedMediaHosts::ScopedMediaHosts(const CMediaHosts& hosts) : m_previous(Installed())
{
    Installed() = hosts;
}

ScopedMediaHosts::ScopedMediaHosts(CMediaHost& host)
    : ScopedMediaHosts(With(Installed(), &host, nullptr, nullptr, nullptr))
{
}

ScopedMediaHosts::ScopedMediaHosts(CSurfaceHost& host)
    : ScopedMediaHosts(With(Installed(), nullptr, &host, nullptr, nullptr))
{
}

ScopedMediaHosts::ScopedMediaHosts(CSoundHost& host)
    : ScopedMediaHosts(With(Installed(), nullptr, nullptr, &host, nullptr))
{
}

ScopedMediaHosts::ScopedMediaHosts(CScreenHost& host)
    : ScopedMediaHosts(With(Installed(), nullptr, nullptr, nullptr, &host))
{
}

ScopedMediaHosts::~ScopedMediaHosts()
{
    Installed() = m_previous;
}
