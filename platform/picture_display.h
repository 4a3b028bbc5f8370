#pragma once

// A display that keeps the last presented 8-bit picture and the realised
// palette: the headless display, and the state a window's display shows.
// As on a palette device, the picture keeps its indexes, so a palette change
// recolours it without a new Present.

#include "platform/display.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// Cuts a presented block to its source and to a picture of the given size,
// moving both corners together; false when nothing is left.
bool ClipPresentedBlock(const IndexedPixels& source, int pictureWidth, int pictureHeight, int& srcX,
                        int& srcY, int& width, int& height, int& dstX, int& dstY);

class PictureDisplay : public Display
{
public:
    // A palette device reserves the usual 20 static colours (10 at each end).
    explicit PictureDisplay(int width = 640, int height = 480, bool paletteDevice = true);

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    bool IsPaletteDevice() const override { return m_paletteDevice; }
    int StaticColours() const override { return m_paletteDevice ? 20 : 0; }
    void GetSystemPalette(int first, int count, PaletteEntry* out) const override;
    void RealizePalette(const PaletteEntry* entries) override;
    void AnimatePalette(int first, int count, const PaletteEntry* entries) override;
    void Present(const IndexedPixels& source, int srcX, int srcY, int width, int height, int dstX,
                 int dstY) override;

    // The shown picture, top row first, Width() bytes a row.
    const std::vector<uint8_t>& Picture() const { return m_picture; }
    uint8_t PixelAt(int x, int y) const;
    const std::array<PaletteEntry, kPaletteSize>& Palette() const { return m_palette; }
    // The colour the window shows at a point: the pixel through the palette.
    PaletteEntry ColourAt(int x, int y) const;

    int PresentCount() const { return m_presents; }
    int RealizeCount() const { return m_realizes; }
    int AnimateCount() const { return m_animates; }

private:
    bool IsStatic(int index) const;

    int m_width;
    int m_height;
    bool m_paletteDevice;
    std::vector<uint8_t> m_picture;
    std::array<PaletteEntry, kPaletteSize> m_palette{};
    int m_presents = 0;
    int m_realizes = 0;
    int m_animates = 0;
};

} // namespace platform
