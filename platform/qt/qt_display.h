#pragma once

// The window's picture on Qt: the presented 8-bit pixels and the realised
// palette are kept as on a palette device (a palette change recolours what is
// shown). Next to the indexes the display keeps the picture in 32-bit colour,
// brought up to date through a 256-entry table only where it is asked for
// and older than the indexes: a paint at a whole factor (unscaled too) into
// a 32-bit store writes the window straight from the indexes and needs no
// 32-bit picture at all; other paints draw the picture.

#include "platform/display.h"
#include "platform/picture_display.h"

#include <QImage>
#include <QRect>
#include <QRegion>

#include <array>
#include <functional>
#include <vector>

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

    // Called after every change of the picture or the palette with the part
    // of the picture that changed (the whole picture for a palette change).
    void SetChangedHandler(std::function<void(const QRect&)> handler)
    {
        m_changed = std::move(handler);
    }

    // The picture with its palette as an indexed image.
    QImage Image() const;
    // The picture as shown, in 32-bit colour.
    const QImage& Picture() const;
    // Where the picture goes in an area: scaled by a whole factor when it
    // fits at least once, keeping 4:3, centred; smaller areas scale down.
    static QRect TargetRect(const QSize& area, const QSize& picture);
    // The part of `area` that shows the picture's rectangle `part`.
    QRect AreaOf(const QRect& area, const QRect& part) const;
    // Paints what `exposed` covers of `area`: the picture scaled into its
    // target rectangle without smoothing, black around it.
    void Paint(QPainter& painter, const QRect& area, const QRect& exposed) const;
    void Paint(QPainter& painter, const QRect& area) const { Paint(painter, area, area); }

    const PictureDisplay& State() const { return m_state; }

private:
    void PaletteChanged();
    void Convert(int x, int y, int width, int height) const;
    void AllocatePicture();

    static constexpr size_t kRowPadding = 16; // pixels
    void Changed(const QRect& part);

    PictureDisplay m_state;
    std::array<uint32_t, kPaletteSize> m_table{};
    std::array<uint64_t, kPaletteSize> m_pairs{}; // each colour of m_table twice
    mutable QImage m_picture;                     // over m_bits
    std::vector<uint32_t> m_bits;
    // Where m_picture is older than the indexes or the table.
    mutable QRegion m_pending;
    std::function<void(const QRect&)> m_changed;
};

} // namespace platform
