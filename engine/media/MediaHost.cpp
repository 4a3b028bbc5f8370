/*
 * Supplies the media host in use, falling back to a shared default object, and probes drives
 * through the mapped native path.
 */
#include "engine/media/MediaHost.h"

#include "platform/files.h"

#include <unistd.h>

namespace {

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
    CMediaHost* host = GetMediaHosts().media;
    return host ? *host : DefaultHost();
}
