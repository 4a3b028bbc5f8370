#pragma once

// A private X server for a test that needs a real window system, on a
// display number of its own; not running when none can be started here.

#include <string>
#include <sys/types.h>

namespace kvtest {

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool IsRunning() const { return !m_display.empty(); }
    const std::string& Display() const { return m_display; }

    // Destroys, as another client may, each top-level window whose title
    // holds `title`; how many there were.
    int DestroyWindows(const std::string& title) const;
    // Iconifies them as a window manager does; how many there were.
    int IconifyWindows(const std::string& title) const;
    // How many of them are on the screen.
    int ViewableWindows(const std::string& title) const;
    // Types Space, as the server hands a key on: to the window that has the
    // input focus, or the one under the pointer while the root has it; false
    // when no window would get it.
    bool TypeKey() const;

private:
    pid_t m_pid = 0;
    std::string m_display;
};

} // namespace kvtest
