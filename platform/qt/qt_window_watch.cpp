/*
 * Listens to the raw XCB events that Qt passes through the application's native filters and picks
 * out the destroy notice for one widget's native window. The first match sets a latch and queues
 * the callback; the event itself still goes on to Qt.
 */
#include "platform/qt/qt_window_watch.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace platform {

QtWindowWatch::QtWindowWatch(QWidget* window, std::function<void()> lost)
    : m_window(window), m_lost(std::move(lost))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

QtWindowWatch::~QtWindowWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool QtWindowWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Without a created native window there is no id to compare.
    if (m_told || eventType != "xcb_generic_event_t" || !m_window ||
        !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the top bit, which XCB sets on events sent by another client.
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
        return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroyed->window != static_cast<xcb_window_t>(m_window->internalWinId()))
        return false;
    m_told = true;
    // Told from the event loop's next turn, not from inside Qt's own
    // handling of the window system's events.
    QTimer::singleShot(0, [lost = m_lost] {
        if (lost)
            lost();
    });
    return false;
}

} // namespace platform
