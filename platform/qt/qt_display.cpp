#include "platform/qt/qt_display.h"

#include <QPainter>

#include <algorithm>

namespace platform {

QtDisplay::QtDisplay(int width, int height) : m_state(width, height, true)
{
}

void QtDisplay::GetSystemPalette(int first, int count, PaletteEntry* out) const
{
    m_state.GetSystemPalette(first, count, out);
}

void QtDisplay::RealizePalette(const PaletteEntry* entries)
{
    m_state.RealizePalette(entries);
    Changed();
}

void QtDisplay::AnimatePalette(int first, int count, const PaletteEntry* entries)
{
    m_state.AnimatePalette(first, count, entries);
    Changed();
}

void QtDisplay::Present(const IndexedPixels& source, int srcX, int srcY, int width, int height,
                        int dstX, int dstY)
{
    m_state.Present(source, srcX, srcY, width, height, dstX, dstY);
    Changed();
}

void QtDisplay::Changed()
{
    if (m_changed)
        m_changed();
}

QImage QtDisplay::Image() const
{
    const int w = m_state.Width();
    const int h = m_state.Height();
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> colours(kPaletteSize);
    const auto& palette = m_state.Palette();
    for (int i = 0; i < kPaletteSize; ++i)
        colours[i] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
    image.setColorTable(colours);
    const auto& pixels = m_state.Picture();
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * w, w, image.scanLine(y));
    return image;
}

QRect QtDisplay::TargetRect(const QSize& area, const QSize& picture)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    int factor = std::min(area.width() / picture.width(), area.height() / picture.height());
    QSize size;
    if (factor >= 1)
        size = picture * factor;
    else
        size = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

void QtDisplay::Paint(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, Qt::black);
    QRect target = TargetRect(area.size(), QSize(m_state.Width(), m_state.Height()));
    target.translate(area.topLeft());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, Image());
}

} // namespace platform
