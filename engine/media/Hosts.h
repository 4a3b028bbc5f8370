#pragma once

// What the media layer needs from the layers above it, installed as one set.
// The engine application object installs its hosts at start-up; a null host
// means the default one of its header. Tests replace one host for a scope:
//   ScopedMediaHosts use(myScreenHost);

class CMediaHost;
class CScreenHost;
class CSoundHost;
class CSurfaceHost;

struct CMediaHosts
{
    CMediaHost* media = nullptr;
    CSurfaceHost* surface = nullptr;
    CSoundHost* sound = nullptr;
    CScreenHost* screen = nullptr;
};

const CMediaHosts& GetMediaHosts();
void InstallMediaHosts(const CMediaHosts& hosts);

// Installs a set for a scope (or the installed set with one host replaced);
// the set before comes back at its end.
class ScopedMediaHosts
{
public:
    explicit ScopedMediaHosts(const CMediaHosts& hosts);
    explicit ScopedMediaHosts(CMediaHost& host);
    explicit ScopedMediaHosts(CSurfaceHost& host);
    explicit ScopedMediaHosts(CSoundHost& host);
    explicit ScopedMediaHosts(CScreenHost& host);
    ~ScopedMediaHosts();
    ScopedMediaHosts(const ScopedMediaHosts&) = delete;
    ScopedMediaHosts& operator=(const ScopedMediaHosts&) = delete;

private:
    CMediaHosts m_previous;
};
