#include "framework/DrawingHelpers.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/SpritePixels.h"

#include <cstring>

namespace {

constexpr int16_t kNoPicture = 2;

// A transparent run-time sprite with every pixel byte 0; -1 when none can be
// made.
int16_t NewClearSprite(int width, int height)
{
    if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX)
        return -1;
    const int16_t id = NewSprite(int16_t(width), int16_t(height), 1);
    if (id < 0)
        return -1;
    SpritePixels px(id);
    if (!px.IsValid()) {
        DisposeSprite(id);
        return -1;
    }
    std::memset(px.Bits(), 0, size_t(px.ByteCount()));
    return id;
}

} // namespace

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

int16_t GrowMask(int16_t sprite, uint8_t colour)
{
    if (sprite == kNoPicture)
        return kNoPicture;
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    if (w <= 0 || h <= 0)
        return kNoPicture;
    const int16_t result = NewClearSprite(w + 8, h + 8);
    if (result < 0)
        return kNoPicture;
    SpritePixels from(sprite);
    SpritePixels to(result);
    if (!from.IsValid() || !to.IsValid())
        return result;
    auto opaque = [&](int x, int y) {
        return x >= 0 && x < w && y >= 0 && y < h && from.At(x, y) != 0;
    };
    for (int dy = 0; dy < to.Height(); ++dy) {
        for (int dx = 0; dx < to.Width(); ++dx) {
            const int sx = dx - 4;
            const int sy = dy - 4;
            if (opaque(sx, sy))
                continue;
            bool near = false;
            for (int oy = -2; oy <= 2 && !near; ++oy)
                for (int ox = -2; ox <= 2 && !near; ++ox)
                    if ((ox != -2 && ox != 2) || (oy != -2 && oy != 2))
                        near = opaque(sx + ox, sy + oy);
            if (near)
                to.At(dx, dy) = colour;
        }
    }
    return result;
}

int16_t CompositeMask(int16_t sprite, int16_t brush)
{
    SpritePixels from(sprite);
    SpritePixels pen(brush);
    if (!from.IsValid() || !pen.IsValid())
        return kNoPicture;
    const int w = from.Width();
    const int h = from.Height();
    const int bw = pen.Width();
    const int bh = pen.Height();
    const int16_t result = NewClearSprite(w + 2 * bw, h + 2 * bh);
    if (result < 0)
        return kNoPicture;
    SpritePixels to(result);
    if (!to.IsValid())
        return result;
    // The brush's square, cut to the brush, is centred on the edge pixel; a
    // brush of one pixel still stamps that pixel.
    const int half = bw / 2;
    const int side = half > 0 ? 2 * half : 1;
    const int spanX = side < bw ? side : bw;
    const int spanY = side < bh ? side : bh;
    auto stamp = [&](int sx, int sy) {
        const int cx = sx + half;
        const int cy = sy + half;
        for (int by = 0; by < spanY; ++by) {
            const int ty = cy + by - half;
            if (ty < 0 || ty >= to.Height())
                continue;
            for (int bx = 0; bx < spanX; ++bx) {
                const int tx = cx + bx - half;
                if (tx < 0 || tx >= to.Width())
                    continue;
                if (const uint8_t v = pen.At(bx, by))
                    to.At(tx, ty) = v;
            }
        }
    };
    for (int y = 0; y < h; ++y) {
        int first = 0;
        while (first < w && from.At(first, y) == 0)
            ++first;
        if (first == w)
            continue;
        int last = w - 1;
        while (from.At(last, y) == 0)
            --last;
        stamp(first, y);
        stamp(last, y);
    }
    for (int x = 0; x < w; ++x) {
        int first = 0;
        while (first < h && from.At(x, first) == 0)
            ++first;
        if (first == h)
            continue;
        int last = h - 1;
        while (from.At(x, last) == 0)
            --last;
        stamp(x, first);
        stamp(x, last);
    }
    return result;
}
