/*
 * Keeps the installed set of services in one function-local static; a scoped object copies the set
 * before it and puts that copy back when destroyed, so nested scopes must end in reverse order.
 */
#include "platform/services.h"

namespace platform {

namespace {

Services& Installed()
{
    static Services services;
    return services;
}

} // namespace

const Services& GetServices()
{
    return Installed();
}

void InstallServices(const Services& services)
{
    Installed() = services;
}

ScopedServices::ScopedServices(const Services& services) : m_previous(GetServices())
{
    InstallServices(services);
}

ScopedServices::~ScopedServices()
{
    InstallServices(m_previous);
}

} // namespace platform
