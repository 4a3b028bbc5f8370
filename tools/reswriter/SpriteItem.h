#pragma once

#include <cstdint>
#include <vector>

namespace reswriter {

// The bytes of one row of an 'SPR' item's pixels: the width rounded up to 4.
int SpriteRowBytes(int width);

// The 'SPR' item of width x height palette indices (`pixels`, rows top first,
// no padding): i32 width, i32 height, u32 size, rows padded to 4 bytes with
// zeros; or, compressed, a negative width, the zlib stream's length, the
// unpacked size and the stream. Throws std::invalid_argument when the pixels
// do not match the size.
std::vector<uint8_t> EncodeSprite(int width, int height, const std::vector<uint8_t>& pixels,
                                  bool compress = false);

} // namespace reswriter
