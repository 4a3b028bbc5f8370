#pragma once

// The smallest box round a set of pixels, as the picture tests measure
// outlines, labels and the gaps between them.

#include <algorithm>
#include <string>

namespace kvtest {

struct PixelBox
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < left; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    bool Meets(const PixelBox& o) const
    {
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
    bool Inside(const PixelBox& o) const
    {
        return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
    }
    PixelBox Grown(int n) const { return {left - n, top - n, right + n, bottom + n}; }
    std::string Text() const
    {
        return "(" + std::to_string(left) + ", " + std::to_string(top) + ")-(" +
               std::to_string(right) + ", " + std::to_string(bottom) + ")";
    }
};

} // namespace kvtest
