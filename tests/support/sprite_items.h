#pragma once

// 'SPR' items for the tests' resource files, written by the resource
// builder's own encoder.

#include "tools/reswriter/SpriteItem.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kvtest {

// width x height pixels from the function.
inline std::vector<uint8_t> SpriteItem(int width, int height,
                                       const std::function<uint8_t(int, int)>& pixel)
{
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = pixel(x, y);
    return reswriter::EncodeSprite(width, height, pixels);
}

inline std::vector<uint8_t> SolidSprite(int width, int height, uint8_t colour)
{
    return reswriter::EncodeSprite(width, height,
                                   std::vector<uint8_t>(size_t(width) * height, colour));
}

} // namespace kvtest
