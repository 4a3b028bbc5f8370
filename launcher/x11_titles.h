#pragma once

#include "launcher/launcher.h"

struct _XDisplay;

namespace launcher {

// Lists the titles of the X server's top-level windows: for each child of the
// root its own title and, under a reparenting window manager, that of the
// client window inside its frame. A title is _NET_WM_NAME, else WM_NAME.
// The display is opened on first use; without one the list is unavailable.
class X11WindowTitles final : public WindowTitles
{
public:
    X11WindowTitles() = default;
    ~X11WindowTitles() override;
    X11WindowTitles(const X11WindowTitles&) = delete;
    X11WindowTitles& operator=(const X11WindowTitles&) = delete;

    bool Available() override;
    std::vector<std::string> List() override;

    // Leaves the windows of the X client that made `window` out of the list:
    // the launcher's own window and the helper windows its toolkit makes, whose
    // titles carry the program's name. Also clears the window's title, which
    // the toolkit fills with that name when it is left empty.
    void SetOwnWindow(unsigned long window);

private:
    _XDisplay* m_display = nullptr;
    bool m_tried = false;
    unsigned long m_ownClient = 0; // X resource id base of our client; 0: none
    unsigned long m_clientMask = 0;
};

// Makes Xlib safe for use from more than one thread; call before any other
// Xlib call of the process.
void PrepareX11Threads();
// Whether an X display can be opened now.
bool X11DisplayAvailable();

} // namespace launcher
