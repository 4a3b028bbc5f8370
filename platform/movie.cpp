/*
 * Supplies the movie error texts and turns 24-bit colours into palette indexes. PaletteMapper
 * keeps its own copy of the palette and calls NearestPaletteIndex only when its cache misses, so a
 * repeated colour can skip the full search. SetPalette has to come before Map, or colours are
 * matched against entries that are still value-initialised.
 */
#include "platform/movie.h"

#include <cstdlib>

namespace platform {

std::string MovieErrorText(uint32_t error)
{
    switch (error) {
    case MCIERR_NONE:
        return "The specified command was carried out.";
    case MCIERR_OUT_OF_MEMORY:
        return "Your system does not have enough memory for this task.";
    case MCIERR_UNSUPPORTED_FUNCTION:
        return "The movie device cannot carry out the specified command.";
    case MCIERR_FILE_NOT_FOUND:
        return "Cannot find the specified movie file.";
    case MCIERR_DEVICE_NOT_READY:
        return "The movie device is not ready.";
    case MCIERR_OUTOFRANGE:
        return "The specified value is out of range.";
    case MCIERR_INVALID_FILE:
        return "The movie file is damaged or is not in a format that can be played.";
    default:
        return "Unknown movie error " + std::to_string(error) + ".";
    }
}

int NearestPaletteIndex(uint8_t red, uint8_t green, uint8_t blue, const PaletteEntry* entries)
{
    int best = 0;
    // Above the largest possible sum, 3 * 255 = 765, so entry 0 always replaces it.
    int bestDistance = 1536;
    for (int i = 0; i < kPaletteSize; ++i) {
        const PaletteEntry& e = entries[i];
        if (e.red == red && e.green == green && e.blue == blue)
            return i;
        const int d = std::abs(e.red - red) + std::abs(e.green - green) + std::abs(e.blue - blue);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void PaletteMapper::SetPalette(const PaletteEntry* entries)
{
    for (int i = 0; i < kPaletteSize; ++i)
        m_entries[i] = entries[i];
    // Cached indexes belong to the old palette; an emptied slot matches no 24-bit colour.
    for (Slot& s : m_cache)
        s = Slot{};
}

uint8_t PaletteMapper::Map(uint8_t blue, uint8_t green, uint8_t red)
{
    const uint32_t colour = (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
    // Folds the colour to 12 bits, one of 4096 slots: 0x123456 gives 0x456 ^ 0x123 ^ 0x1 = 0x574.
    // Colours that share a slot evict each other.
    Slot& slot = m_cache[(colour ^ (colour >> 12) ^ (colour >> 20)) & 0xFFF];
    if (slot.colour != colour) {
        slot.colour = colour;
        slot.index = static_cast<uint8_t>(NearestPaletteIndex(red, green, blue, m_entries));
    }
    return slot.index;
}

} // namespace platform
