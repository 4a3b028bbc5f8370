#pragma once

// Stored pictures that tests compare their output with. A run with
// KV_UPDATE_GOLDENS=1 writes the output in their place instead (and passes
// when it could); look at the new pictures before committing them.

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

// Compares `bytes` with the whole file at `path`; on a difference `why` says
// where the first one lies.
bool MatchesGoldenFile(const std::string& path, const std::vector<uint8_t>& bytes,
                       std::string* why);

// Compares an 8-bit picture (top row first, `width` bytes a row) with the
// PGM (P5, maxval 255) at `path`; on a difference `why` names the first
// pixel that differs. A picture of another size than `width` x `height`
// matches nothing.
bool MatchesGoldenPicture(const std::string& path, int width, int height,
                          const std::vector<uint8_t>& pixels, std::string* why);

} // namespace kvtest
