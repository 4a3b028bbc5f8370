#pragma once

#include "platform/display.h"

#include <cstdint>
#include <string>

// A colour-table entry in device-independent bitmap order.
struct RgbQuad
{
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

// A 256-entry logical palette that keeps the display's static colours at
// both ends, so that the engine's pixel values are the hardware indexes (an
// identity palette). Entries between the static ones may be animated.
class CPalId
{
public:
    CPalId() = default;
    virtual ~CPalId() = default;

    enum LoadKind { kBmpFile = 1, kPcxFile = 2 };

    // Each builds from 256 colours in the named byte order; true once built.
    bool CreateFromRGB(const uint8_t* rgbTriples);
    bool CreateFromRGBQuad(const RgbQuad* quads);
    bool CreateFromBGR(const uint8_t* bgrTriples);
    // Builds from the system palette the display now uses.
    bool CreateIdentity();

    // Kind 1 reads the colour table of a BMP file, kind 2 the palette at the
    // end of a PCX file; other kinds do nothing. Throws CResourceException.
    void LoadFile(const std::string& name, int kind);
    void LoadFromBmp(const std::string& name);
    void LoadFromPcx(const std::string& name);

    void DeleteObject();
    bool IsCreated() const { return m_created; }

    // Writes the 256 entries as blue, green, red, 0; false (nothing written)
    // when the palette is not built.
    bool GetRGBQuads(RgbQuad* out) const;

    // The entries as built (GetPaletteEntries); all black before the first build.
    const platform::PaletteEntry* GetEntries() const { return m_entries; }
    int GetEntries(int first, int count, platform::PaletteEntry* out) const;

    // The entry nearest to a colour by the sum of squared differences; the
    // lowest index wins a tie.
    int GetNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) const;

    [[noreturn]] void ThrowMemoryError() const;
    [[noreturn]] void ThrowLoadError() const;

private:
    bool Build(platform::PaletteEntry* entries);

    platform::PaletteEntry m_entries[platform::kPaletteSize] = {};
    bool m_created = false;
};

// Whether the display is a palette device (false without a display).
bool IsPaletteDevice();
// Kept for the callers of the palette code; the display maps pixel values
// to its entries one to one, so there is nothing left over to clear.
void ClearSystemPalette();
