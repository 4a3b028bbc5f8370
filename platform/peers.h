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
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The local socket name of a title, for this user and configuration.
std::string PeerSocketName(const std::string& title);

} // namespace platform
