#pragma once

// The window's picture on Qt: the presented 8-bit pixels and the realised
// palette are kept as on a palette device (a palette change recolours what is
// shown), and the widget that shows them is told to repaint.

#include "platform/display.h"
#include "platform/null/null_display.h"

#include <QImage>
#include <QRect>

#include <functional>

class QPainter;

namespace platform {

class QtDisplay final : public Display
{
public:
    explicit QtDisplay(int width = 640, int height = 480);

    int Width() const override { return m_state.Width(); }
    int Height() const override { return m_state.Height(); }
    bool IsPaletteDevice() const override { return m_state.IsPaletteDevice(); }
    int StaticColours() const override { return m_state.StaticColours(); }
    void GetSystemPalette(int first, int count, PaletteEntry* out) const override;
    void RealizePalette(const PaletteEntry* entries) override;
    void AnimatePalette(int first, int count, const PaletteEntry* entries) override;
    void Present(const IndexedPixels& source, int srcX, int srcY, int width, int height, int dstX,
                 int dstY) override;

    // Called after every change of the picture or the palette.
    void SetChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // The picture with its palette as an indexed image.
    QImage Image() const;
    // Where the picture goes in an area: scaled by a whole factor when it
    // fits at least once, keeping 4:3, centred; smaller areas scale down.
    static QRect TargetRect(const QSize& area, const QSize& picture);
    // Paints the picture into `area` of the painter: black around it, the
    // pixels scaled without smoothing.
    void Paint(QPainter& painter, const QRect& area) const;

    const NullDisplay& State() const { return m_state; }

private:
    void Changed();

    NullDisplay m_state;
    std::function<void()> m_changed;
};

} // namespace platform
