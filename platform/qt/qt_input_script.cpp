/*
 * Reads text lines from a file descriptor within Qt's event loop and queues them as mouse events.
 * The notifier calls Read when bytes are ready; Read collects them in m_partial and hands each
 * whole line to Feed.
 */
#include "platform/qt/qt_input_script.h"

#include <QSocketNotifier>

#include <cerrno>
#include <sstream>
#include <unistd.h>

namespace platform {

QtInputScript::QtInputScript(int fd, QtEventQueue& queue, WindowId window,
                             std::function<void()> fed)
    : m_fd(fd), m_queue(queue), m_window(window), m_fed(std::move(fed))
{
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Read(); });
}

QtInputScript::~QtInputScript() = default;

bool QtInputScript::Feed(const std::string& line, QtEventQueue& queue, WindowId window)
{
    std::istringstream in(line);
    std::string kind;
    int x = 0, y = 0;
    if (!(in >> kind >> x >> y))
        return false;
    using Kind = QtEventQueue::MouseKind;
    if (kind == "move")
        queue.FeedMouse(Kind::Move, 0, QPoint(x, y), window);
    else if (kind == "press")
        queue.FeedMouse(Kind::Press, 0, QPoint(x, y), window);
    else if (kind == "release")
        queue.FeedMouse(Kind::Release, 0, QPoint(x, y), window);
    else
        return false;
    return true;
}

void QtInputScript::Read()
{
    char buffer[512];
    const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
    // A descriptor at its end stays readable, so a notifier left on would fire without pause.
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // The writer has gone: nothing more can come.
        m_notifier->setEnabled(false);
        return;
    }
    if (n < 0)
        return;
    // A read may stop inside a line: "move 10 2" waits here until "0" and the line end arrive.
    m_partial.append(buffer, size_t(n));
    bool fed = false;
    for (size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
        // Feed stands first because || would otherwise skip it after one accepted line.
        fed = Feed(m_partial.substr(0, end), m_queue, m_window) || fed;
        m_partial.erase(0, end + 1);
    }
    if (fed && m_fed)
        m_fed();
}

} // namespace platform
