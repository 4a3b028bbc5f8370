/*
 * Reads window titles from the X server for the launcher's title wait. List walks the children of
 * the root window, takes each one's title and looks inside it for a client window with a title of
 * its own. Available opens the connection that List and SetOwnWindow share. SetOwnWindow stores,
 * without a lock, the id values List compares with, so it must be done before another thread
 * starts listing.
 */
#include "launcher/x11_titles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace launcher {

namespace {

// Windows come and go while we look at them; a window that is gone by the time
// we ask about it is simply not listed.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    // Xlib's default handler ends the process on an error such as BadWindow; returning from this
    // one lets the failed call report back instead.
    return 0;
}

// A title as GetWindowText would give it into a buffer of kValueBuffer bytes.
std::string TextProperty(Display* d, Window w, Atom property, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is asked for in units of four bytes: (260 + 3) / 4 gives 65 units, which is 260
    // bytes.
    long longs = static_cast<long>((kValueBuffer + 3) / 4);
    if (XGetWindowProperty(d, w, property, 0, longs, False, type, &actual, &format, &count, &after,
                           &data) != Success)
        return {};
    std::string text;
    // When the property has another type than the one asked for, the call still succeeds but
    // delivers no data. Only format 8 holds bytes that can be text.
    if (data && actual != None && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (text.size() > kValueBuffer - 1)
        text.resize(kValueBuffer - 1);
    return text;
}

bool HasProperty(Display* d, Window w, Atom property)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no contents; the returned type alone tells whether the property
    // exists, and is None if not.
    if (XGetWindowProperty(d, w, property, 0, 0, False, AnyPropertyType, &actual, &format, &count,
                           &after, &data) != Success)
        return false;
    if (data)
        XFree(data);
    return actual != None;
}

std::vector<Window> Children(Display* d, Window w)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &children, &count) && children) {
        out.assign(children, children + count);
        XFree(children);
    }
    return out;
}

// The client window in a window manager's frame: the first descendant that
// carries WM_STATE.
Window FindClient(Display* d, Window w, Atom wmState, int depth)
{
    if (HasProperty(d, w, wmState))
        return w;
    if (depth == 0)
        return None;
    // Depth first. List starts with depth 3, so windows up to three levels below the top one are
    // examined.
    for (Window child : Children(d, w))
        if (Window client = FindClient(d, child, wmState, depth - 1))
            return client;
    return None;
}

} // namespace

X11WindowTitles::~X11WindowTitles()
{
    if (m_display)
        XCloseDisplay(m_display);
}

bool X11WindowTitles::Available()
{
    if (!m_tried) {
        // Set before the attempt, so a display that failed to open is not tried again at every
        // poll.
        m_tried = true;
        XSetErrorHandler(IgnoreXErrors);
        m_display = XOpenDisplay(nullptr);
    }
    return m_display != nullptr;
}

std::vector<std::string> X11WindowTitles::List()
{
    std::vector<std::string> titles;
    if (!Available())
        return titles;
    Display* d = m_display;
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom wmState = XInternAtom(d, "WM_STATE", False);
    auto titleOf = [&](Window w) {
        std::string t = TextProperty(d, w, netName, utf8);
        return t.empty() ? TextProperty(d, w, XA_WM_NAME, AnyPropertyType) : t;
    };
    for (Window top : Children(d, DefaultRootWindow(d))) {
        // Clearing the mask bits leaves the client's base: with a mask of 0x1fffff, window
        // 0x2a00007 gives 0x2a00000.
        if (m_ownClient != 0 && (top & ~m_clientMask) == m_ownClient)
            continue;
        std::string own = titleOf(top);
        if (!own.empty())
            titles.push_back(own);
        Window client = FindClient(d, top, wmState, 3);
        // Without a frame the top window is itself the client, and its title is already in the
        // list.
        if (client != None && client != top) {
            std::string inner = titleOf(client);
            if (!inner.empty())
                titles.push_back(inner);
        }
    }
    return titles;
}

void X11WindowTitles::SetOwnWindow(unsigned long window)
{
    if (!Available() || window == 0)
        return;
    // Window ids are handed out in blocks, one per client; the mask that tells
    // the block apart is the same for every client of a server.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (c && !xcb_connection_has_error(c)) {
        m_clientMask = xcb_get_setup(c)->resource_id_mask;
        m_ownClient = window & ~m_clientMask;
    }
    if (c)
        xcb_disconnect(c);

    Display* d = m_display;
    const unsigned char empty[1] = {0};
    // Under a reparenting window manager our window sits in a frame made by another client, which
    // the id test in List does not skip. Both names are emptied because titleOf falls back from
    // one to the other.
    XChangeProperty(d, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, empty, 0);
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False),
                    XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace, empty, 0);
    // Waits until the server has handled the changes, so a later List sees them.
    XSync(d, False);
}

void PrepareX11Threads()
{
    XInitThreads();
}

bool X11DisplayAvailable()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

} // namespace launcher
