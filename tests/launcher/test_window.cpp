// A program for the launcher's tests. It takes no arguments (the launcher
// passes none) and reads what to do from "window.cfg" in its working folder:
//   line 1: "show", "block", "titles" or "exit"
//   line 2: the window title
//   line 3: "net" (title in _NET_WM_NAME, something else in WM_NAME) or "wm"
//           (title in WM_NAME only)
//   line 4: milliseconds after which the window closes; 0 or none: it closes
//           once a file "close" appears in the folder
// "show" maps the window and ends as soon as it is mapped, leaving a child
// process that keeps the window up; just before the window goes, the child
// makes the file "closing". "block" writes its pid to "started" and waits to
// be killed. Neither lingers longer than two minutes. "titles" writes one
// line per top-level window that has a WM_CLASS into "titles.txt": the class
// name, WM_NAME, _NET_WM_NAME and the size, separated by tabs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

bool Exists(const char* name)
{
    return ::access(name, F_OK) == 0;
}

void Touch(const char* name, const std::string& text = {})
{
    std::ofstream(name) << text;
}

int ShowWindow(const std::string& title, bool netName, long closeAfterMs, int ready)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 200, 100, 0,
                                   BlackPixel(d, screen), WhitePixel(d, screen));
    if (netName) {
        Atom net = XInternAtom(d, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        XChangeProperty(d, w, net, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));
        XStoreName(d, w, "unrelated");
    } else {
        XStoreName(d, w, title.c_str());
    }
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    for (XEvent e;;) {
        XNextEvent(d, &e);
        if (e.type == MapNotify)
            break;
    }
    XSync(d, False);
    if (::write(ready, "m", 1) != 1)
        return 3;
    ::close(ready);

    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    while (elapsed() < 120000) {
        if (closeAfterMs > 0 ? elapsed() >= closeAfterMs : Exists("close"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Touch("closing");
    XDestroyWindow(d, w);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}

std::string Property(Display* d, Window w, Atom property)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

int ListWindows()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 2;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    std::ofstream out("titles.txt");
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XClassHint hint{};
            if (!XGetClassHint(d, children[i], &hint))
                continue;
            XWindowAttributes a{};
            XGetWindowAttributes(d, children[i], &a);
            out << (hint.res_name ? hint.res_name : "") << "\t"
                << Property(d, children[i], XA_WM_NAME) << "\t"
                << Property(d, children[i], XInternAtom(d, "_NET_WM_NAME", False)) << "\t"
                << a.width << "x" << a.height << "\n";
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        XFree(children);
    }
    XCloseDisplay(d);
    return 0;
}

} // namespace

int main()
{
    std::ifstream cfg("window.cfg");
    std::string mode, title, names, closeAfter;
    std::getline(cfg, mode);
    std::getline(cfg, title);
    std::getline(cfg, names);
    std::getline(cfg, closeAfter);

    if (mode == "block") {
        Touch("started", std::to_string(::getpid()));
        ::alarm(120);
        for (;;)
            ::pause();
    }
    if (mode == "titles")
        return ListWindows();
    if (mode != "show")
        return 0;

    int fds[2];
    if (::pipe(fds) != 0)
        return 1;
    pid_t pid = ::fork();
    if (pid < 0)
        return 1;
    if (pid > 0) {
        // Ends once the window is up, like a program that hands over to another.
        ::close(fds[1]);
        char c = 0;
        return ::read(fds[0], &c, 1) == 1 ? 0 : 1;
    }
    ::close(fds[0]);
    long ms = closeAfter.empty() ? 0 : std::stol(closeAfter);
    ::_exit(ShowWindow(title, names != "wm", ms, fds[1]));
}
