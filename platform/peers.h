#pragma once

// Commands between our own programs, in the form the programs were written
// for: "post this message to the window titled X". A program that wants such
// commands listens under its window title; a sender that finds nobody
// listening under the title posts nothing.

#include "platform/events.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A listening end, made by the peer service.
class PeerChannel
{
public:
    virtual ~PeerChannel() = default;
    virtual bool IsListening() const = 0;
};

class PeerService
{
public:
    virtual ~PeerService() = default;
    virtual bool Post(const std::string& title, uint32_t message, uintptr_t wParam,
                      intptr_t lParam) = 0;
    virtual std::unique_ptr<PeerChannel> Listen(const std::string& title,
                                                std::function<void(const Message&)> handler) = 0;
};

// The calls below go through the installed peer service; without one no
// peer listens and nothing is sent.

// Sends the message to the program listening as `title`; false when none
// listens. Waits at most a moment for the listener to take it.
bool PostToPeer(const std::string& title, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Listens as `title` while it exists; every message received is handed to
// the handler on the UI thread, with window kAnyWindow.
class PeerListener
{
public:
    PeerListener(const std::string& title, std::function<void(const Message&)> handler);
    ~PeerListener();
    PeerListener(const PeerListener&) = delete;
    PeerListener& operator=(const PeerListener&) = delete;

    bool IsListening() const;

private:
    std::unique_ptr<PeerChannel> m_channel;
};

// The local socket name of a title, for this user and configuration.
std::string PeerSocketName(const std::string& title);

} // namespace platform
