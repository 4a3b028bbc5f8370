#pragma once

// A Windows font file (an NE module holding FNT 2.0 raster faces, one
// resource per face, and the font directory) from faces given as glyph
// bitmaps.

#include <cstdint>
#include <string>
#include <vector>

namespace fonwriter {

struct FonGlyph
{
    int width = 0;
    // height rows of (width + 7) / 8 bytes, the leftmost pixel in the high
    // bit; a set bit is ink.
    std::vector<uint8_t> rows;
};

struct FonFace
{
    std::string name;
    int height = 0;
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int weight = 400;
    bool italic = false;
    int points = 0; // 0: worked out from the height at 96 dpi
    uint8_t firstChar = 32;
    uint8_t defaultChar = '?'; // a code of the face
    uint8_t breakChar = ' ';
    std::vector<FonGlyph> glyphs; // firstChar onwards, one per code
};

// Throws std::invalid_argument for a face that a font file cannot hold.
std::vector<uint8_t> FntBytes(const FonFace& face, const std::string& copyright = {});
std::vector<uint8_t> FonBytes(const std::vector<FonFace>& faces, const std::string& moduleName,
                              const std::string& copyright = {});

} // namespace fonwriter
