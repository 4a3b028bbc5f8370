#pragma once

#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Manifest.h"

#include <string>
#include <vector>

namespace resbuild {

// Checks the blocks together and returns one message per fault (empty when
// all is well):
// - every id one item names resolves to an item, in a block that exists;
// - no picture takes a reserved id (n*1000+1 and n*1000+2; sprite 1 of block
//   0 is the one real item those names stand for);
// - every picture fits the sizes its manifest line or a requirement gives,
//   and one that is drawn opaque has no see-through pixel;
// - every font's sheet follows the layout rules, its character order gives
//   one character per glyph, and its line pitch is the one its line asks;
// - every required item is present, and a required string list holds the
//   texts its requirement counts.
std::vector<std::string> Validate(const std::vector<BuiltBlock>& blocks,
                                  const std::vector<Requirement>& required);

} // namespace resbuild
