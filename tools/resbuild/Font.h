#pragma once

// The engine's font file: raster faces rendered from outline fonts, listed in
// a text source, one face a line:
//
//     FONT0015 15 400 font=DejaVuSans.ttf      # <face> <cell height> <weight>
//     FONT0017 15 400 italic font=DejaVuSans.ttf
//
// Font files are looked for beside the source, then in the system's font
// folders. Code 31 of every face is the round marker bullet.

#include "tools/fonwriter/FonWriter.h"
#include "tools/resbuild/Picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// The Unicode character of a Windows-1252 code; 0 for codes without one.
uint32_t UnicodeOf(int code);

// An outline font file: beside the source, then in the system's font
// folders; empty when there is none.
std::string FindFontFile(const std::string& sourceDir, const std::string& name);

// Throws BuildError naming the source and line of the first fault.
std::vector<fonwriter::FonFace> BuildFontFaces(const std::string& source,
                                               std::vector<std::string>* inputs = nullptr);

// Writes the font file through a temporary file and a rename.
void WriteFontFile(const std::string& source, const std::string& output,
                   const std::string& depfile = {});

// A bitmap font of the framework: a glyph sheet (the 'SPR') and its
// character order (entry 1 of the 'IST' of the same id), drawn from an
// outline font by a recipe, one setting a line:
//
//     outline DejaVuSans.ttf   # looked for as the engine's fonts are
//     pixels 11                # em size
//     ascent 8                 # every cell: rows above the baseline row
//     descent 3                # and below it
//     chars 32-126 160-252     # Windows-1252 bytes that get a glyph
//     ellipsis 201             # a byte drawn as the ellipsis instead
//     ink 10                   # the glyphs' palette index
//     tighten 1                # pixels taken off every advance (default 0)
//
// Every cell has the recipe's ascent and descent, so a font's largest
// ascent and descent, and with them its line pitch, are the recipe's.
struct BitmapFont
{
    IndexedPicture sheet;
    std::string order;
};

// Throws BuildError naming the recipe and line of the first fault.
BitmapFont BuildBitmapFont(const std::string& recipe, std::vector<std::string>* inputs = nullptr);

} // namespace resbuild
