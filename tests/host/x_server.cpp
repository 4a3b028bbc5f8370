/*
 * Starts an Xvfb process, learns its display number through a pipe and ends the process again on
 * destruction. The window methods need a server that came up. Each opens a client connection of
 * its own, and syncs and closes it before returning, so nothing but the display name is shared
 * between calls. Three of them hand an action to one walk over the window tree, while the key
 * method looks for its target itself.
 */
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvtest {

XServer::XServer()
{
    const char* program = "/usr/bin/Xvfb";
    int ready[2] = {-1, -1};
    if (::access(program, X_OK) != 0 || ::pipe2(ready, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec; the copy that dup2 makes is not, so the server inherits
    // the write end as descriptor 3, the number passed to -displayfd.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {program,        "-displayfd", "3",   "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp", nullptr};
    const int rc =
        posix_spawn(&m_pid, program, &actions, nullptr, const_cast<char* const*>(argv), environ);
    // The parent's write end must be closed as well: while it is open, a server that exits early
    // gives no end of file and the loop below waits out its timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    if (rc != 0) {
        m_pid = 0;
        ::close(ready[0]);
        return;
    }
    // The server writes its display number once it takes clients.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    // Ends at the newline, at end of file, or after 20 seconds without a byte. Reading "99" and a
    // newline gives the display ":99".
    while (::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (!number.empty())
        m_display = ":" + number;
}

XServer::~XServer()
{
    // A pid of 0 would make kill() signal the caller's whole process group. The wait reaps the
    // child, so no zombie is left.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

namespace {

// Calls `act` with the display and each top-level window whose title holds
// `title`, as another client finds them; how many there were.
int ForEachWindow(const std::string& displayName, const std::string& title,
                  const std::function<void(::Display*, Window)>& act)
{
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return 0;
    int found = 0;
    const std::function<void(Window, int)> walk = [&](Window window, int depth) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            const bool match = std::string(name).find(title) != std::string::npos;
            XFree(name);
            if (match) {
                // The action may destroy the window, so the walk returns without asking for its
                // children. Windows inside a match are therefore not counted.
                act(display, window);
                ++found;
                return;
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // The root has depth 0, so titles are looked at down to depth 3, which also reaches
        // windows that a window manager has put inside frames.
        if (depth > 2 || !XQueryTree(display, window, &root, &parent, &children, &count))
            return;
        for (unsigned i = 0; i < count; ++i)
            walk(children[i], depth + 1);
        if (children)
            XFree(children);
    };
    walk(DefaultRootWindow(display), 0);
    // Waits until the server has handled the requests, so their effect is in place when the caller
    // goes on.
    XSync(display, False);
    XCloseDisplay(display);
    return found;
}

} // namespace

int XServer::DestroyWindows(const std::string& title) const
{
    return ForEachWindow(m_display, title, [](::Display* display, Window window) {
        XDestroyWindow(display, window);
    });
}

int XServer::IconifyWindows(const std::string& title) const
{
    return ForEachWindow(m_display, title, [](::Display* display, Window window) {
        // What a window manager does on a request to iconify: the window
        // goes from the screen and its WM_STATE says Iconic.
        XUnmapWindow(display, window);
        const Atom state = XInternAtom(display, "WM_STATE", False);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits. The second
        // element is the icon window, here none.
        const long iconic[2] = {IconicState, None};
        XChangeProperty(display, window, state, state, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(iconic), 2);
    });
}

int XServer::ViewableWindows(const std::string& title) const
{
    int viewable = 0;
    ForEachWindow(m_display, title, [&](::Display* display, Window window) {
        XWindowAttributes attributes{};
        // IsViewable also requires every ancestor to be mapped, so a mapped window inside an
        // unmapped frame does not count.
        if (XGetWindowAttributes(display, window, &attributes) &&
            attributes.map_state == IsViewable)
            ++viewable;
    });
    return viewable;
}

bool XServer::TypeKey() const
{
    ::Display* display = XOpenDisplay(m_display.c_str());
    if (!display)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const Window root = DefaultRootWindow(display);
    // With the focus on the root, a key goes to the window under the pointer.
    if (focus == PointerRoot || focus == root) {
        // Goes down from the root to the deepest window under the pointer. Over the bare root no
        // child is found, focus stays None and the result is false.
        focus = None;
        Window at = root, rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        while (XQueryPointer(display, at, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) &&
               child != None)
            focus = at = child;
    }
    const bool focused = focus != None;
    if (focused) {
        XKeyEvent key{};
        key.display = display;
        key.window = focus;
        key.root = root;
        key.subwindow = None;
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, XK_space);
        // Propagation is on, so when no client selected key events on the target, the event goes
        // to the nearest ancestor where one did.
        for (const int type : {KeyPress, KeyRelease}) {
            key.type = type;
            XSendEvent(display, focus, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent*>(&key));
        }
    }
    XSync(display, False);
    XCloseDisplay(display);
    return focused;
}

} // namespace kvtest
