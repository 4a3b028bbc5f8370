/*
 * Keeps the chosen cursor and a show count as the wanted state and has Apply turn them into the
 * widget's cursor after each change. State set while there is no widget is kept and takes effect
 * at the next SetWidget. Mouse capture is separate: it informs the event queue and grabs or
 * releases the mouse on the widget.
 */
#include "platform/qt/qt_cursor.h"

#include "platform/qt/qt_events.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace platform {

QtCursorDevice::~QtCursorDevice() = default;

void QtCursorDevice::SetWidget(QWidget* widget)
{
    m_widget = widget;
    Apply();
}

// The handle points at a member of this device, so it is valid only as long as the device and
// Destroy ignores it.
CursorHandle QtCursorDevice::Stock(StockCursor which)
{
    return which == StockCursor::Wait ? &m_wait : &m_arrow;
}

CursorHandle QtCursorDevice::CreateColorCursor(const ColorCursorImage& image)
{
    const int side = ColorCursorImage::kSide;
    QImage picture(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The mask holds 8 pixels a byte, leftmost in the top bit: x = 10 is bit 0x20 of the
            // row's byte 1.
            uint8_t maskByte = image.mask[y * ColorCursorImage::kMaskRowBytes + x / 8];
            bool transparent = maskByte & (0x80 >> (x % 8));
            uint32_t rgb = image.pixels[y * side + x] & 0xFFFFFF;
            picture.setPixel(x, y, transparent ? 0 : (0xFF000000u | rgb));
        }
    }
    auto cursor = std::make_unique<QCursor>(QPixmap::fromImage(picture), image.hotX, image.hotY);
    CursorHandle handle = cursor.get();
    m_made.push_back(std::move(cursor));
    return handle;
}

void QtCursorDevice::Destroy(CursorHandle cursor)
{
    if (!cursor || cursor == &m_arrow || cursor == &m_wait)
        return;
    // Switch away before the erase below, or m_current would point at a freed cursor that the next
    // Apply reads.
    if (m_current == cursor) {
        m_current = &m_arrow;
        Apply();
    }
    auto it = std::find_if(m_made.begin(), m_made.end(),
                           [cursor](const auto& c) { return c.get() == cursor; });
    if (it != m_made.end())
        m_made.erase(it);
}

void QtCursorDevice::Set(CursorHandle cursor)
{
    m_current = cursor;
    Apply();
}

int QtCursorDevice::Show(bool show)
{
    m_showCount += show ? 1 : -1;
    Apply();
    return m_showCount;
}

void QtCursorDevice::Apply()
{
    if (!m_widget)
        return;
    if (m_showCount < 0 || !m_current)
        m_widget->setCursor(Qt::BlankCursor);
    else
        m_widget->setCursor(*static_cast<QCursor*>(m_current));
}

void QtCursorDevice::SetCapture(WindowId window)
{
    if (m_queue)
        m_queue->SetCaptureWindow(window);
    if (m_widget)
        m_widget->grabMouse();
}

void QtCursorDevice::ReleaseCapture()
{
    if (m_queue)
        m_queue->SetCaptureWindow(0);
    if (m_widget)
        m_widget->releaseMouse();
}

} // namespace platform
