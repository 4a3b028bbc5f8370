/*
 * Turns 256 colours from byte triples, quads, the display's system palette or an image file into
 * one stored table of entries. The Create methods first convert their input to red, green, blue
 * order with flags 0, then pass it to Build, which alone fills m_entries and sets m_created. The
 * file loaders check the length, then go through the same Create methods. Lookups read the stored
 * table, so later changes to the display's palette do not show in it.
 */
#include "engine/media/CPalId.h"

#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <vector>

using platform::PaletteEntry;

bool IsPaletteDevice()
{
    platform::Display* display = GetSurfaceHost().GetDisplay();
    return display && display->IsPaletteDevice();
}

void ClearSystemPalette()
{
}

// Overwrites both ends of the caller's array with the display's own colours before storing it, so
// on a palette device the colours asked for there are lost. Without a display, or on one that is
// not a palette device, the entries are stored as given.
bool CPalId::Build(PaletteEntry* entries)
{
    platform::Display* display = GetSurfaceHost().GetDisplay();
    if (display && display->IsPaletteDevice()) {
        ClearSystemPalette();
        const int n = platform::kPaletteSize;
        // Half the static colours go at each end: with 20, s is 10, so entries 0-9 and 246-255
        // come from the system and 10-245 are flagged reserved. The clamp to n / 2 keeps the two
        // ends from overlapping.
        const int s = std::clamp(display->StaticColours() / 2, 0, n / 2);
        if (s > 0) {
            display->GetSystemPalette(0, s, entries);
            display->GetSystemPalette(n - s, s, entries + (n - s));
        }
        for (int i = s; i < n - s; ++i)
            entries[i].flags = platform::kPaletteReserved;
    }
    std::memcpy(m_entries, entries, sizeof(m_entries));
    m_created = true;
    return true;
}

bool CPalId::CreateFromRGB(const uint8_t* rgb)
{
    PaletteEntry entries[platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i)
        entries[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0};
    return Build(entries);
}

bool CPalId::CreateFromRGBQuad(const RgbQuad* quads)
{
    PaletteEntry entries[platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i)
        entries[i] = {quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0};
    return Build(entries);
}

bool CPalId::CreateFromBGR(const uint8_t* bgr)
{
    PaletteEntry entries[platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i)
        entries[i] = {bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i], 0};
    return Build(entries);
}

bool CPalId::CreateIdentity()
{
    // Zeroed first, so without a display the palette still builds, all black.
    PaletteEntry entries[platform::kPaletteSize] = {};
    if (platform::Display* display = GetSurfaceHost().GetDisplay())
        display->GetSystemPalette(0, platform::kPaletteSize, entries);
    for (PaletteEntry& e : entries)
        e.flags = 0;
    return Build(entries);
}

void CPalId::LoadFile(const std::string& name, int kind)
{
    if (kind == kBmpFile)
        LoadFromBmp(name);
    else if (kind == kPcxFile)
        LoadFromPcx(name);
}

void CPalId::LoadFromBmp(const std::string& name)
{
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file))
        ThrowLoadError();
    // The colour table follows the 14-byte file header and the 40-byte info
    // header; a file too short for all 256 entries has no palette to give.
    constexpr size_t kTableOffset = 54;
    // At least 54 + 1024 = 1078 bytes are needed, as each of the 256 entries takes four.
    if (file.size() < kTableOffset + 1024)
        ThrowLoadError();
    RgbQuad quads[platform::kPaletteSize];
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        const uint8_t* p = &file[kTableOffset + 4 * i];
        // The file's bytes already come in RgbQuad's field order, so no swap is needed.
        quads[i] = {p[0], p[1], p[2], p[3]};
    }
    CreateFromRGBQuad(quads);
}

void CPalId::LoadFromPcx(const std::string& name)
{
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file))
        ThrowLoadError();
    if (file.size() < 768)
        ThrowLoadError();
    CreateFromRGB(&file[file.size() - 768]);
}

void CPalId::DeleteObject()
{
    std::fill(std::begin(m_entries), std::end(m_entries), PaletteEntry{});
    m_created = false;
}

bool CPalId::GetRGBQuads(RgbQuad* out) const
{
    if (!m_created)
        return false;
    for (int i = 0; i < platform::kPaletteSize; ++i)
        out[i] = {m_entries[i].blue, m_entries[i].green, m_entries[i].red, 0};
    return true;
}

int CPalId::GetEntries(int first, int count, PaletteEntry* out) const
{
    if (!m_created || first < 0 || count <= 0 || first >= platform::kPaletteSize)
        return 0;
    // Done after the range check on first, so the room left is at least 1: first 250 with count 10
    // gives 6.
    count = std::min(count, platform::kPaletteSize - first);
    std::memcpy(out, m_entries + first, sizeof(PaletteEntry) * size_t(count));
    return count;
}

int CPalId::GetNearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue) const
{
    int best = 0;
    // -1 marks that no entry has been measured yet; the strict comparison below then keeps the
    // earliest of equal distances. The table is searched even when not built, where its equal
    // black entries make the answer 0.
    long bestDistance = -1;
    for (int i = 0; i < platform::kPaletteSize; ++i) {
        const long dr = long(m_entries[i].red) - red;
        const long dg = long(m_entries[i].green) - green;
        const long db = long(m_entries[i].blue) - blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

void CPalId::ThrowMemoryError() const
{
    throw CMemoryException();
}

void CPalId::ThrowLoadError() const
{
    throw CResourceException();
}
