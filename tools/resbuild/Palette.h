#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A palette as its source describes it: the colours the screen is to show.
struct PaletteSource
{
    std::array<Rgb, 256> colours{};
    std::array<bool, 256> defined{};
    std::array<std::string, 256> names; // the ramp or entry name, for messages
};

// The display's 20 static colours, entries 0-9 and 246-255.
const std::array<Rgb, 20>& StaticColours();

// Parses a palette text:
//   static                                  the 20 static colours at both ends
//   <index> <#rrggbb> [name]                one entry
//   ramp <name> <first> <count> <#from> <#to>   count entries blended evenly
// Throws BuildError naming the file and line.
PaletteSource ParsePalette(const std::string& text, const std::string& file);
PaletteSource LoadPalette(const std::string& path);

// The brightness the program applies when it loads palette `id`.
double PaletteBrightness(int id);

// One colour component as the loader brightens it (truncated as it does).
int BrightenComponent(int c, double brightness);

// The stored component whose brightened value comes closest to `want`.
uint8_t CompensateComponent(int want, double brightness);

// The 'PAL' item for palette `id`: a 16-bit count of 256, then 256 triples in
// red, green, blue order, each stored so that the loader's brightening gives
// the source colour back.
std::vector<uint8_t> EncodePalette(const PaletteSource& palette, int id);

// Reads a 'PAL' item back: the colours as the screen shows them after the
// loader's brightening. Throws BuildError on a malformed item.
std::array<Rgb, 256> DecodePaletteAsShown(const std::vector<uint8_t>& item, int id);

} // namespace resbuild
