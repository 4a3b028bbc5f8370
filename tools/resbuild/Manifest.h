#pragma once

#include <map>
#include <string>
#include <vector>

namespace resbuild {

// One line of a manifest: "<TYPE> <id> <source> [key=value | flag ...]" or
// "<TYPE> <id> = <numbers...>" for items written inline.
struct ManifestItem
{
    std::string type;
    int id = 0;
    std::string source;               // path relative to the manifest, or empty when inline
    std::vector<std::string> inline_; // the words after '='
    std::map<std::string, std::string> options;
    std::string file; // the manifest file that lists it
    int line = 0;
};

struct Manifest
{
    std::string path;
    int block = -1;
    std::string palette; // the palette file pictures are matched against
    std::vector<ManifestItem> items;
    std::vector<std::string> includes; // further manifest files read into this one
};

// Parses a block manifest:
//   block <n>
//   palette <file>
//   <TYPE> <id> <source> [options]
//   <TYPE> <id> = <numbers...>
//   include <file>   (more items of the same block, sources relative to that file)
// Throws BuildError naming the file and line.
Manifest ParseManifest(const std::string& text, const std::string& path);
Manifest LoadManifest(const std::string& path);

// What the program loads on a path the user can reach: "<TYPE> <id> [checks]",
// with the same size checks as pictures take.
struct Requirement
{
    std::string type;
    int id = 0;
    std::map<std::string, std::string> checks;
    std::string file;
    int line = 0;
};

std::vector<Requirement> LoadRequirements(const std::string& path);

} // namespace resbuild
