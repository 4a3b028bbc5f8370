#pragma once

#include "tools/resbuild/Items.h"
#include "tools/resbuild/Manifest.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace resbuild {

struct BuiltItem
{
    std::string type;
    int id = 0;
    std::vector<uint8_t> data;
    std::vector<ItemRef> refs;
    int width = 0, height = 0; // pictures only
    std::map<std::string, std::string> options;
    std::string file; // the manifest
    int line = 0;
};

struct BuiltBlock
{
    int block = 0;
    std::string manifest;
    std::string palette; // the palette source pictures were matched against
    std::vector<BuiltItem> items;
    std::vector<std::string> inputs; // every file read, for the build's dependencies
};

// Encodes every item of a manifest. Throws BuildError naming the file and
// line of the first fault.
BuiltBlock BuildBlock(const Manifest& manifest);

// The resource file's bytes.
std::vector<uint8_t> BlockFileBytes(const BuiltBlock& block);

// Writes the block's resource file through a temporary file and a rename.
void WriteBlockFile(const BuiltBlock& block, const std::string& path);

// A make-style dependency file: the output depends on every input read.
void WriteDepFile(const BuiltBlock& block, const std::string& output, const std::string& path);

// Writes every picture of the block as a PNG preview into `folder`, in the
// colours the screen shows: through the block's own palette item as the
// program brightens it, else through the palette source the pictures used.
void WritePreviews(const BuiltBlock& block, const std::string& folder);

} // namespace resbuild
