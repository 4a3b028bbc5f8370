#include "ui/form1.h"
#include "ui/pictures.h"
#include "ui/wave_player.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

int g_endPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    char byte = 1;
    // Nothing but the write is safe here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(g_endPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("NidoraSim");
    QApplication::setWindowIcon(nidora::IconPixmap(64));
    int rc = 0;
    {
        nidora::Form1 window(nidora::SteadyClock(), nidora::MakeQtDialogs());
        // Ended from outside (a kill, Ctrl+C in the terminal, a closed
        // terminal or a logout), the simulator ends as when its window is
        // closed: the event loop takes the signal between two of its tasks,
        // so a save under way finishes, or takes its temporary file away,
        // before the end.
        std::unique_ptr<QSocketNotifier> ending;
        if (::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            ending = std::make_unique<QSocketNotifier>(g_endPipe[0], QSocketNotifier::Read);
            QObject::connect(ending.get(), &QSocketNotifier::activated, [&window] {
                char buffer[16];
                while (::read(g_endPipe[0], buffer, sizeof buffer) > 0) {
                }
                window.close();
                // Open dialogs end with their way out as well.
                QCoreApplication::exit(0);
            });
            for (int signal : {SIGTERM, SIGINT, SIGHUP})
                std::signal(signal, OnEndSignal);
        }
        window.show();
        rc = QApplication::exec();
    }
    nidora::ShutdownWavePlayer();
    return rc;
}
