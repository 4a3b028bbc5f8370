/*
 * Models a palette screen in memory. Present copies a clipped block of index bytes into m_picture,
 * while RealizePalette and AnimatePalette change m_palette; the two meet only when ColourAt looks
 * a pixel up, so either can change without the other. On a palette device the static slots at both
 * ends keep the colours the constructor gave them.
 */
#include "platform/picture_display.h"

#include <algorithm>

namespace platform {

namespace {

// The static colours a palette device keeps, first ten then last ten.
constexpr uint8_t kStaticLow[10][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};
constexpr uint8_t kStaticHigh[10][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

} // namespace

// Negative sizes become 0 before the picture is allocated from them, which relies on m_width and
// m_height being declared ahead of m_picture. The static colours are loaded on any device, but
// without a palette device the later palette calls may replace them.
PictureDisplay::PictureDisplay(int width, int height, bool paletteDevice)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_paletteDevice(paletteDevice),
      m_picture(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0)
{
    for (int i = 0; i < 10; ++i) {
        m_palette[i] = PaletteEntry{kStaticLow[i][0], kStaticLow[i][1], kStaticLow[i][2], 0};
        m_palette[246 + i] =
            PaletteEntry{kStaticHigh[i][0], kStaticHigh[i][1], kStaticHigh[i][2], 0};
    }
}

bool PictureDisplay::IsStatic(int index) const
{
    return m_paletteDevice && (index < 10 || index >= kPaletteSize - 10);
}

void PictureDisplay::GetSystemPalette(int first, int count, PaletteEntry* out) const
{
    if (!out)
        return;
    // Slots outside the palette leave their place in `out` untouched: with first -2 and count 4,
    // out[0] and out[1] keep their values and out[2] gets entry 0.
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (index >= 0 && index < kPaletteSize)
            out[i] = m_palette[index];
    }
}

// `entries` must hold kPaletteSize colours; those for static slots are passed over.
void PictureDisplay::RealizePalette(const PaletteEntry* entries)
{
    if (!entries)
        return;
    ++m_realizes;
    for (int i = 0; i < kPaletteSize; ++i)
        if (!IsStatic(i))
            m_palette[i] = entries[i];
}

void PictureDisplay::AnimatePalette(int first, int count, const PaletteEntry* entries)
{
    if (!entries)
        return;
    ++m_animates;
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        // entries[0] belongs to slot `first`, not to slot 0.
        if (index >= 0 && index < kPaletteSize && !IsStatic(index))
            m_palette[index] = entries[i];
    }
}

bool ClipPresentedBlock(const IndexedPixels& source, int pictureWidth, int pictureHeight, int& srcX,
                        int& srcY, int& width, int& height, int& dstX, int& dstY)
{
    if (!source.top || width <= 0 || height <= 0)
        return false;
    // Clip to the source, then to the picture, moving both corners together.
    auto clip = [](int& src, int& dst, int& extent, int srcLimit, int dstLimit) {
        // Example: src -5, dst 2, extent 20 becomes src 0, dst 7, extent 15; with a picture 16
        // wide, the limit below then leaves 9. The dst step comes second because it can only raise
        // src, so neither ends up negative.
        if (src < 0) {
            dst -= src;
            extent += src;
            src = 0;
        }
        if (dst < 0) {
            src -= dst;
            extent += dst;
            dst = 0;
        }
        extent = std::min({extent, srcLimit - src, dstLimit - dst});
    };
    clip(srcX, dstX, width, source.width, pictureWidth);
    clip(srcY, dstY, height, source.height, pictureHeight);
    // A block wholly outside ends with an extent of 0 or less. The caller's coordinates have been
    // changed even then.
    return width > 0 && height > 0;
}

void PictureDisplay::Present(const IndexedPixels& source, int srcX, int srcY, int width, int height,
                             int dstX, int dstY)
{
    // Counted before clipping, so a Present that draws nothing still counts.
    ++m_presents;
    if (!ClipPresentedBlock(source, m_width, m_height, srcX, srcY, width, height, dstX, dstY))
        return;
    for (int row = 0; row < height; ++row) {
        // Source rows are `stride` bytes apart, picture rows exactly m_width. The clipping above
        // is what keeps both ranges inside their buffers.
        const uint8_t* from = source.top + (srcY + row) * source.stride + srcX;
        uint8_t* to = m_picture.data() + static_cast<size_t>(dstY + row) * m_width + dstX;
        std::copy(from, from + width, to);
    }
}

uint8_t PictureDisplay::PixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_picture[static_cast<size_t>(y) * m_width + x];
}

PaletteEntry PictureDisplay::ColourAt(int x, int y) const
{
    // Outside the picture this is the colour of entry 0, as PixelAt answers 0 there.
    return m_palette[PixelAt(x, y)];
}

} // namespace platform
