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

#include <string>
#include <vector>

namespace resbuild {

// Throws BuildError naming the source and line of the first fault.
std::vector<fonwriter::FonFace> BuildFontFaces(const std::string& source,
                                               std::vector<std::string>* inputs = nullptr);

// Writes the font file through a temporary file and a rename.
void WriteFontFile(const std::string& source, const std::string& output,
                   const std::string& depfile = {});

} // namespace resbuild
