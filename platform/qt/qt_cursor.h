/*
 * Handles given out are plain pointers to QCursor objects that the device owns, so they must not
 * be used after it is destroyed. The queue is borrowed and may be null.
 */
#pragma once

// Cursors and the mouse capture on Qt, for one widget.

#include "platform/cursor.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class QtEventQueue;

class QtCursorDevice final : public CursorDevice
{
public:
    QtCursorDevice(QtEventQueue* queue) : m_queue(queue) {}
    ~QtCursorDevice() override;

    // The widget whose pointer this device shapes.
    void SetWidget(QWidget* widget);

    CursorHandle Stock(StockCursor which) override;
    CursorHandle CreateColorCursor(const ColorCursorImage& image) override;
    void Destroy(CursorHandle cursor) override;
    void Set(CursorHandle cursor) override;
    int Show(bool show) override;
    void SetCapture(WindowId window) override;
    void ReleaseCapture() override;

    CursorHandle Current() const { return m_current; }
    int ShowCount() const { return m_showCount; }

private:
    void Apply();

    QtEventQueue* m_queue;
    // Turns null by itself when the widget is deleted, so later calls skip it.
    QPointer<QWidget> m_widget;
    QCursor m_arrow{Qt::ArrowCursor};
    QCursor m_wait{Qt::WaitCursor};
    // Held by pointer so that handles stay valid when the vector grows.
    std::vector<std::unique_ptr<QCursor>> m_made;
    CursorHandle m_current = nullptr;
    // The cursor is hidden while this is below 0.
    int m_showCount = 0;
};

} // namespace platform
