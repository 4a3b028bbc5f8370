/*
 * Computes with 16-bit rectangles and reads or writes sprite pixels one byte at a time, a byte of
 * 0 being a clear pixel. Pixel work goes through a SpritePixels view, which is tested with IsValid
 * before its first use. The two outline builders leave their source untouched and draw into a
 * larger clear sprite from NewClearSprite, whose id the caller receives. Frames, lines and
 * stretching only prepare coordinates and pass them on to other sprite functions.
 */
#include "framework/DrawingHelpers.h"

#include "engine/media/PolygonFill.h"
#include "engine/media/ResTypes.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"

#include <cstring>

namespace {

// A transparent run-time sprite with every pixel byte 0; -1 when none can be
// made.
int16_t NewClearSprite(int width, int height)
{
    // The size arrives as int and is checked before it is narrowed: a source 32763 wide plus a
    // margin of 8 gives 32771, which is refused here instead of wrapping to a negative width.
    if (width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX)
        return -1;
    const int16_t id = NewSprite(int16_t(width), int16_t(height), 1);
    if (id < 0)
        return -1;
    SpritePixels px(id);
    if (!px.IsValid()) {
        // The sprite already exists at this point, so it must be disposed of before failing or its
        // id would be lost.
        DisposeSprite(id);
        return -1;
    }
    std::memset(px.Bits(), 0, size_t(px.ByteCount()));
    return id;
}

} // namespace

bool PtInRectInclusive(int16_t x, int16_t y, const CRect16* rect)
{
    return rect && rect->left <= x && x <= rect->right && rect->top <= y && y <= rect->bottom;
}

int16_t RectOutcode(int16_t x, int16_t y, const CRect16* rect)
{
    // Each side has its own bit, so a point beyond a corner carries two: left of and above the
    // rectangle gives 8 | 1 = 9.
    int16_t code = 0;
    if (x < rect->left)
        code |= 8;
    if (x > rect->right)
        code |= 4;
    if (y > rect->bottom)
        code |= 2;
    if (y < rect->top)
        code |= 1;
    return code;
}

void OffsetRect16(CRect16* rect, int16_t dx, int16_t dy)
{
    rect->Offset(CPoint16(dx, dy));
}

void UnionRect16(const CRect16* a, const CRect16* b, CRect16* out)
{
    *out = CRect16(Min16(a->left, b->left), Min16(a->top, b->top), Max16(a->right, b->right),
                   Max16(a->bottom, b->bottom));
}

void GrowRect16(CRect16* rect, int16_t n)
{
    *rect = CRect16(rect->left - n, rect->top - n, rect->right + n, rect->bottom + n);
}

void CenterRectOnScreen(CRect16* rect)
{
    const int16_t w = rect->right - rect->left;
    const int16_t h = rect->bottom - rect->top;
    // Only the position is halved and the size is kept: a width of 101 gives left = 320 - 50 = 270
    // and right = 371.
    const int16_t left = 320 - (w >> 1);
    const int16_t top = 240 - (h >> 1);
    *rect = CRect16(left, top, left + w, top + h);
}

bool ClipRectToSprite(CRect16* rect, int16_t sprite)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    rect->left = Max16(rect->left, 0);
    rect->top = Max16(rect->top, 0);
    if (rect->right > w || rect->bottom > h)
        return false;
    return rect->right > rect->left && rect->bottom > rect->top;
}

int16_t GetSpriteWidth(int16_t sprite)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    return w;
}

int16_t GetSpriteHeight(int16_t sprite)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    return h;
}

void FillSpriteRect(int16_t sprite, const CRect16* rect, uint32_t pattern)
{
    // Works on a copy, because ClipRectToSprite changes the rectangle it is given, even when it
    // returns false.
    CRect16 r = *rect;
    if (!ClipRectToSprite(&r, sprite))
        return;
    SpritePixels px(sprite);
    if (!px.IsValid() || r.right > px.Width() || r.bottom > px.Height())
        return;
    const uint8_t bytes[4] = {uint8_t(pattern), uint8_t(pattern >> 8), uint8_t(pattern >> 16),
                              uint8_t(pattern >> 24)};
    // Left 6 and right 17 give start 4 and 2 words, so columns 4 to 11 are filled. Rounding start
    // down and the word count down keeps the last column below right, hence inside the sprite.
    const int start = r.left & ~3;
    const int words = (r.right - r.left) / 4;
    for (int y = r.top; y < r.bottom; ++y)
        for (int i = 0; i < words * 4; ++i)
            px.At(start + i, y) = bytes[i & 3];
}

void FrameSpriteRect(int16_t sprite, const CRect16* rect, uint8_t colour)
{
    OutlineSpriteRect(sprite, *rect, colour, false);
}

void DrawSpriteLine(int16_t sprite, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour)
{
    // Two equal points take this branch too and give a rectangle of zero width.
    if (y1 == y2)
        PaintSpriteRect(sprite, CRect16(Min16(x1, x2), y1, Max16(x1, x2), y1 + 1), colour, false);
    else if (x1 == x2)
        PaintSpriteRect(sprite, CRect16(x1, Min16(y1, y2), x1 + 1, Max16(y1, y2)), colour, false);
}

void ClearSpriteRect(const CRect16* rect, int16_t sprite)
{
    SpritePixels px(sprite);
    if (!px.IsValid())
        return;
    const int left = rect->left < 0 ? 1 : rect->left;
    const int top = rect->top < 0 ? 1 : rect->top;
    // The loops below include the far edges, so the limit is the last valid index: on a sprite 100
    // wide, a right edge of 100 becomes 99.
    const int right = rect->right >= px.Width() ? px.Width() - 1 : rect->right;
    const int bottom = rect->bottom >= px.Height() ? px.Height() - 1 : rect->bottom;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            px.At(x, y) = 0;
}

int16_t MapSpriteToRect(int16_t sprite, int16_t width, int16_t height)
{
    // Packs x into the low and y into the high 16 bits: (100, 50) becomes 50 * 65536 + 100 =
    // 3276900. The corners are passed clockwise from the top left.
    auto corner = [](int16_t x, int16_t y) { return uint32_t(uint16_t(x)) | uint32_t(y) << 16; };
    return WarpSpriteToQuad(sprite, corner(0, 0), corner(width, 0), corner(width, height),
                            corner(0, height));
}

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
    // Inside the sprite this one pixel decides, and a clear one is a miss without any search.
    // Other points fall through to the search.
    if (!tolerant && inside(lx, ly))
        return px.At(lx, ly) != 0;
    // A point at lx = -1 can still hit through column 1 (dx = 2), while lx = -2 reaches only
    // column 0, which inside() rejects.
    for (int dy = -3; dy <= 2; ++dy)
        for (int dx = -3; dx <= 2; ++dx)
            if (inside(lx + dx, ly + dy) && px.At(lx + dx, ly + dy) != 0)
                return true;
    return false;
}

int16_t GrowMask(int16_t sprite, uint8_t colour)
{
    if (sprite == kNoSpriteId)
        return kNoSpriteId;
    int16_t w = 0, h = 0;
    GetSpriteSize(sprite, &w, &h);
    if (w <= 0 || h <= 0)
        return kNoSpriteId;
    const int16_t result = NewClearSprite(w + 8, h + 8);
    if (result < 0)
        return kNoSpriteId;
    SpritePixels from(sprite);
    SpritePixels to(result);
    if (!from.IsValid() || !to.IsValid())
        return result;
    // Coordinates outside the source count as clear, so the neighbour search can run past its
    // edges without reading there.
    auto opaque = [&](int x, int y) {
        return x >= 0 && x < w && y >= 0 && y < h && from.At(x, y) != 0;
    };
    for (int dy = 0; dy < to.Height(); ++dy) {
        for (int dx = 0; dx < to.Width(); ++dx) {
            const int sx = dx - 4;
            const int sy = dy - 4;
            // Pixels under the shape itself stay 0, so the result holds the ring alone and not a
            // filled silhouette.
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
        return kNoSpriteId;
    const int w = from.Width();
    const int h = from.Height();
    const int bw = pen.Width();
    const int bh = pen.Height();
    const int16_t result = NewClearSprite(w + 2 * bw, h + 2 * bh);
    if (result < 0)
        return kNoSpriteId;
    SpritePixels to(result);
    if (!to.IsValid())
        return result;
    // The brush's square, cut to the brush, is centred on the edge pixel; a
    // brush of one pixel still stamps that pixel.
    const int half = bw / 2;
    // The square's side comes from the brush's width alone, and the spans then cut it to the
    // brush: a brush 5 wide and 3 high has half 2 and side 4, so 4 x 3 of its pixels are stamped.
    const int side = half > 0 ? 2 * half : 1;
    const int spanX = side < bw ? side : bw;
    const int spanY = side < bh ? side : bh;
    auto stamp = [&](int sx, int sy) {
        // Adding half here and subtracting it below cancel out, so the brush's (0, 0) lands on
        // (sx, sy) of the result. As the source's origin lies at (half, half) there, the stamp
        // starts half a brush left of and above the edge pixel.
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
                // Clear brush pixels are skipped so that a stamp does not erase what an
                // overlapping earlier one drew.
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
        // Needs no lower bound, since the scan from the left has already found an opaque pixel in
        // this row.
        while (from.At(last, y) == 0)
            --last;
        stamp(first, y);
        stamp(last, y);
    }
    // The row pass marks only the left and right ends, so the flat top and bottom of a filled
    // block are outlined by this column pass.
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
