#include "engine/media/MediaHost.h"

#include "platform/files.h"

#include <unistd.h>

namespace {

CMediaHost* g_host = nullptr;

CMediaHost& DefaultHost()
{
    static CMediaHost host;
    return host;
}

} // namespace

bool CMediaHost::CanReadDrive(const std::string& root)
{
    return ::access(platform::NativePath(root).c_str(), F_OK) == 0;
}

CMediaHost& GetMediaHost()
{
    return g_host ? *g_host : DefaultHost();
}

void SetMediaHost(CMediaHost* host)
{
    g_host = host;
}

ScopedMediaHost::ScopedMediaHost(CMediaHost& host) : m_previous(g_host)
{
    g_host = &host;
}

ScopedMediaHost::~ScopedMediaHost()
{
    g_host = m_previous;
}
