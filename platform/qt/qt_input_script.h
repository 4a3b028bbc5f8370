#pragma once

// Input for the window read from a file descriptor, so that a test can drive
// the running program as a user would: one event a line, "move X Y",
// "press X Y" or "release X Y" (the left button), X and Y in the picture's
// coordinates. A line that is not one of these is ignored.

#include "platform/qt/qt_events.h"

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace platform {

class QtInputScript
{
public:
    // `fed` runs after each batch of events has been queued.
    QtInputScript(int fd, QtEventQueue& queue, WindowId window, std::function<void()> fed);
    ~QtInputScript();
    QtInputScript(const QtInputScript&) = delete;
    QtInputScript& operator=(const QtInputScript&) = delete;

    // Queues the event one line asks for; false when the line is not one.
    static bool Feed(const std::string& line, QtEventQueue& queue, WindowId window);

private:
    void Read();

    int m_fd;
    QtEventQueue& m_queue;
    WindowId m_window;
    std::function<void()> m_fed;
    std::string m_partial;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
