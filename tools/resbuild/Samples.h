#pragma once

// The light lab's sample tables: a big-endian typed resource file (".rsc")
// of slots from a text list, each with a thumbnail drawn from its layout, a
// name and the saved table.
//
//     module 4000                          # the 'slot' record id and first record id
//     thumbnail 120x90 background 12 frame 20   # width a multiple of 4; palette indexes
//     kind 1 200                           # the thumbnail colour of a class kind (1-6)
//     table tables/mirror_maze.layout Mirror maze   # <layout source> <name ...>
//
// Slots are packed from the first one; at most 250, names at most 31
// characters.

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// The file's bytes; throws BuildError naming the list and line of the first
// fault. `inputs` receives every source read.
std::vector<uint8_t> BuildSampleTables(const std::string& list, std::vector<std::string>* inputs);

void WriteSampleTables(const std::string& list, const std::string& output,
                       const std::string& depfile = {});

} // namespace resbuild
