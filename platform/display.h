#pragma once

#include "platform/services.h"
#include <cstddef>

#include <cstdint>

namespace platform {

// One entry of a 256-colour palette, in logical-palette order.
struct PaletteEntry
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

inline bool operator==(const PaletteEntry& a, const PaletteEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
}

// Entry flags as the engine's palettes carry them.
constexpr uint8_t kPaletteReserved = 0x01;   // the entry may be animated
constexpr uint8_t kPaletteNoCollapse = 0x04; // keep the entry even when another one matches

constexpr int kPaletteSize = 256;

// A caller-owned block of 8-bit pixels. Row y (0 = the top row) starts at
// top + y * stride, so bottom-up memory has a negative stride.
struct IndexedPixels
{
    const uint8_t* top = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// The window that shows the program's 8-bit picture through one 256-entry
// palette. It behaves like a palette device: the picture keeps its indexes,
// so realising a new palette or animating entries recolours what is already
// shown, at once, without a new Present.
class Display
{
public:
    virtual ~Display() = default;

    // Size of the picture the window shows (640 x 480 for the lab program).
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // A palette device reserves StaticColours() entries, half at each end of
    // the palette, for colours of its own that no realise or animate changes.
    // A device without a palette shows all 256 entries as given and answers 0.
    virtual bool IsPaletteDevice() const = 0;
    virtual int StaticColours() const = 0;

    // Copies count entries of the palette the display now uses, from first on
    // (the static colours included).
    virtual void GetSystemPalette(int first, int count, PaletteEntry* out) const = 0;

    // Makes the 256 entries the display's palette; the static entries of a
    // palette device stay as they are. Recolours the shown picture.
    virtual void RealizePalette(const PaletteEntry* entries) = 0;

    // Replaces count entries of the realised palette from first on (static
    // entries excepted) and recolours the shown picture.
    virtual void AnimatePalette(int first, int count, const PaletteEntry* entries) = 0;

    // Shows the width x height block of source at (srcX, srcY) with its top
    // left corner at (dstX, dstY) of the picture. The block is clipped to the
    // source and to the picture; the pixels are kept as indexes.
    virtual void Present(const IndexedPixels& source, int srcX, int srcY, int width, int height,
                         int dstX, int dstY) = 0;
};

// The display the engine draws on: null until the host (or a test)
// installs a set of services.
inline Display* GetDisplay()
{
    return GetServices().display;
}

} // namespace platform
