#include "framework/DrawingHelpers.h"

#include "framework/SpritePixels.h"

bool MaskHitTest(int16_t x, int16_t y, int16_t sprite, int16_t originX, int16_t originY,
                 bool tolerant)
{
    SpritePixels px(sprite);
    if (!px.IsValid())
        return false;
    const int lx = x - originX;
    const int ly = y - originY;
    const int w = px.Width();
    const int h = px.Height();
    auto inside = [&](int px_, int py_) { return px_ > 0 && px_ < w && py_ > 0 && py_ < h; };
    if (!tolerant && inside(lx, ly))
        return px.At(lx, ly) != 0;
    for (int dy = -3; dy <= 2; ++dy)
        for (int dx = -3; dx <= 2; ++dx)
            if (inside(lx + dx, ly + dy) && px.At(lx + dx, ly + dy) != 0)
                return true;
    return false;
}
