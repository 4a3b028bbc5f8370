#include "launcher/app.h"

#include "launcher/black_window.h"
#include "launcher/launcher.h"
#include "launcher/posix_starter.h"
#include "launcher/x11_titles.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace launcher {

namespace {

bool Set(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

bool WindowSystemAvailable()
{
    if (Set("QT_QPA_PLATFORM") || Set("WAYLAND_DISPLAY"))
        return true;
    return Set("DISPLAY") && X11DisplayAvailable();
}

} // namespace

int RunLauncher(int argc, char** argv, const char* iniName)
{
    // The window takes no input, so signals are the way to stop a launcher that
    // waits for ever; make sure an inherited "ignore" does not take that away.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);

    PrepareX11Threads();
    PosixProcessStarter starter;
    X11WindowTitles titles;
    SystemTempFolder temp;
    Launcher launcher(OwnFolder(), iniName, starter, titles, temp, platform::GetClock(), std::cerr);
    if (!WindowSystemAvailable())
        return launcher.Run();

    QApplication app(argc, argv);
    BlackWindow window;
    // Full screen is only a hint to a window manager; without one the size
    // must be asked for as well.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    window.showFullScreen();
    window.raise();
    window.activateWindow();
    if (QGuiApplication::platformName() == "xcb") {
        QGuiApplication::sync(); // the window must exist on the server before we touch it
        titles.SetOwnWindow(static_cast<unsigned long>(window.winId()));
    }

    // The list runs on its own thread so that the window keeps being drawn
    // while the launcher waits.
    int status = 0;
    std::thread worker;
    QTimer::singleShot(0, &app, [&] {
        worker = std::thread([&] {
            status = launcher.Run();
            QMetaObject::invokeMethod(
                &app,
                [&] {
                    window.AllowClose();
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        });
    });
    app.exec();
    if (worker.joinable())
        worker.join();
    return status;
}

} // namespace launcher
