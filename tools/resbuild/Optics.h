#pragma once

#include "tools/resbuild/Builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// A decimal number such as "22.5"; refuses junk and values outside the range.
double ParseDecimal(const std::string& word, double lo, double hi, const std::string& file,
                    int line, const char* what);

// The light lab's shape records from a ".shapes" source: one element part a
// line, given by its geometry at rotation index 0; the builder turns it into
// the eight entries and writes the big-endian records.
//
//   box    <type> <half length> <half thickness>
//   conic  <type> <half aperture> <vertex half thickness> <edge half thickness>
//   circle <type> <half aperture> <centre half thickness> <radius>
//   ring   <type> <radius> <angle step>
//   walls  <table size> <half thickness> <overhang past the corners>
std::vector<uint8_t> EncodeShapeSource(const std::string& text, const std::string& file);

// The light lab's optics items, when a block holds them: the shape records
// complete and within the limit, walls with thickness inside the safe band,
// conic rows, the shape parameters of every element type with the pictures
// they name, the targets' radius, and the dot table with its pictures.
std::vector<std::string> ValidateOptics(const std::vector<BuiltBlock>& blocks);

} // namespace resbuild
