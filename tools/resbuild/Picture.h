#pragma once

#include "tools/resbuild/Palette.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace resbuild {

// An 8-bit picture: one palette index per pixel, rows top first, no padding.
struct IndexedPicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Makes sure a Qt application object exists (on the headless platform) so
// that the SVG and image readers can run inside a command-line tool.
void EnsureQtApplication();

// Renders an SVG file (at `width` x `height`, or its own size when those are
// 0) or reads a PNG file, as 32-bit ARGB. Throws BuildError naming the file.
// `turn` degrees turn an SVG picture counter-clockwise about its centre.
QImage LoadSourceImage(const std::string& path, int width, int height, bool antialias,
                       double turn = 0.0);

// Maps every pixel to the nearest of the allowed palette entries; pixels more
// than half transparent become index 0, the see-through colour.
IndexedPicture Quantise(const QImage& image, const PaletteSource& palette,
                        const std::bitset<256>& allowed);

// The picture's 'SPR' item, plain or compressed (reswriter::EncodeSprite).
std::vector<uint8_t> EncodeSprite(const IndexedPicture& picture, bool compress);

// Reads an 'SPR' item back (either form); throws BuildError when it is
// malformed.
IndexedPicture DecodeSprite(const std::vector<uint8_t>& item);

// Writes the picture as the screen shows it through `shown` colours, index 0
// see-through, as a PNG file.
bool SavePreview(const IndexedPicture& picture, const std::array<Rgb, 256>& shown,
                 const std::string& path);

} // namespace resbuild
