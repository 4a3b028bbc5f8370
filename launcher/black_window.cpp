/*
 * Shows a plain black window that swallows clicks and key presses and refuses to close until
 * AllowClose has set its flag.
 */
#include "launcher/black_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPainter>

namespace launcher {

BlackWindow::BlackWindow()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    setCursor(Qt::ArrowCursor);
    // With this set Qt does not clear the background first, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
}

bool BlackWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        e->accept();
        return true;
    // Close and paint events must still reach QWidget, which passes them to closeEvent and
    // paintEvent.
    default:
        return QWidget::event(e);
    }
}

void BlackWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void BlackWindow::closeEvent(QCloseEvent* e)
{
    if (m_mayClose)
        e->accept();
    else
        e->ignore();
}

} // namespace launcher
