#pragma once

// Tells when the window system has destroyed a window from outside, without
// a close request first (another client destroyed it, or the window manager
// did). Qt keeps such a widget as if it were still shown; nothing the user
// could see or reach is left of it.

#include <QAbstractNativeEventFilter>

#include <functional>

class QWidget;

namespace platform {

class QtWindowWatch final : public QAbstractNativeEventFilter
{
public:
    // `lost` runs once, on the UI thread, when `window`'s native window goes.
    QtWindowWatch(QWidget* window, std::function<void()> lost);
    ~QtWindowWatch() override;
    QtWindowWatch(const QtWindowWatch&) = delete;
    QtWindowWatch& operator=(const QtWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget* m_window;
    std::function<void()> m_lost;
    bool m_told = false;
};

} // namespace platform
