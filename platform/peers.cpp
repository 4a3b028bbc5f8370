/*
 * Forwards posting and listening to whichever peer service is installed at the moment of the call.
 */
#include "platform/peers.h"

#include "platform/services.h"

namespace platform {

bool PostToPeer(const std::string& title, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    PeerService* peers = GetServices().peers;
    return peers && peers->Post(title, message, wParam, lParam);
}

PeerListener::PeerListener(const std::string& title, std::function<void(const Message&)> handler)
{
    // Looked up once: a service installed later doesn't give this listener a channel.
    if (PeerService* peers = GetServices().peers)
        m_channel = peers->Listen(title, std::move(handler));
}

PeerListener::~PeerListener() = default;

bool PeerListener::IsListening() const
{
    return m_channel && m_channel->IsListening();
}

} // namespace platform
