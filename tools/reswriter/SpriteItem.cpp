/*
 * Turns palette pixels into an item's bytes, copying the rows into a padded buffer that is then
 * stored raw or as a zlib stream.
 */
#include "tools/reswriter/SpriteItem.h"

#include "platform/byteorder.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace reswriter {

int SpriteRowBytes(int width)
{
    // Integer division drops the remainder: width 5 gives 8 / 4 * 4 = 8.
    return (width + 3) / 4 * 4;
}

std::vector<uint8_t> EncodeSprite(int width, int height, const std::vector<uint8_t>& pixels,
                                  bool compress)
{
    // The signs are tested first because a negative value cast to size_t would become huge.
    if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("a picture's pixels do not match its size");
    const int stride = SpriteRowBytes(width);
    // The zero fill supplies the padding, as the loop writes only width bytes of each stride.
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width,
                    rows.begin() + static_cast<ptrdiff_t>(y) * stride);
    platform::ByteWriter w;
    if (!compress) {
        w.PutU32LE(static_cast<uint32_t>(width));
        w.PutU32LE(static_cast<uint32_t>(height));
        w.PutU32LE(static_cast<uint32_t>(rows.size()));
        w.PutBytes(rows.data(), rows.size());
        return w.Take();
    }
    // This starts as the worst-case capacity; compress2 replaces it with the stream's real length,
    // which limits what is written below.
    uLongf packedLength = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress a picture");
    w.PutU32LE(static_cast<uint32_t>(-width));
    w.PutU32LE(static_cast<uint32_t>(height));
    w.PutU32LE(static_cast<uint32_t>(packedLength));
    // Counts the padded rows: a 5 x 2 picture gives 16, not 10.
    w.PutU32LE(static_cast<uint32_t>(rows.size()));
    w.PutBytes(packed.data(), packedLength);
    return w.Take();
}

} // namespace reswriter
