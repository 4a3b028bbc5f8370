#include "engine/media/COffScreen.h"

#include "engine/media/CSprite.h"
#include "engine/media/SurfaceHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void COffScreen::BltSprite(CSprite& sprite, DibPoint dest, bool useHotSpot)
{
    Blt(sprite, dest, nullptr, nullptr, useHotSpot);
}

void COffScreen::BltSprite(CSprite& sprite, DibPoint dest, const DibRect& clip, bool useHotSpot)
{
    Blt(sprite, dest, &clip, nullptr, useHotSpot);
}

void COffScreen::BltSprite(CSprite& sprite, DibPoint dest, const uint8_t* remap, bool useHotSpot)
{
    Blt(sprite, dest, nullptr, remap, useHotSpot);
}

void COffScreen::BltSprite(CSprite& sprite, DibPoint dest, const DibRect& clip,
                           const uint8_t* remap, bool useHotSpot)
{
    Blt(sprite, dest, &clip, remap, useHotSpot);
}

namespace {

#ifdef __SSE2__
// Sixteen pixels of a transparent sprite over the page: a byte mask of the
// zero source bytes keeps the page there and takes the source elsewhere.
inline void Blend16(uint8_t* d, const uint8_t* s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i page = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i clear = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(clear, page), v));
}
#endif

// One row of any width: sixteen, eight (a byte mask built in a 64-bit word)
// or one pixel at a time.
inline void BlendRow(uint8_t* d, const uint8_t* s, int width)
{
    int x = 0;
#ifdef __SSE2__
    for (; x + 16 <= width; x += 16)
        Blend16(d + x, s + x);
#endif
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, s + x, 8);
        if (v == 0)
            continue;
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        const uint64_t high = (((v & kLow7) + kLow7) | v) & ~kLow7;
        const uint64_t mask = (high >> 7) * 0xFF;
        uint64_t page;
        std::memcpy(&page, d + x, 8);
        page = (page & ~mask) | (v & mask);
        std::memcpy(d + x, &page, 8);
    }
    for (; x < width; ++x) {
        const uint8_t v = s[x];
        d[x] = v ? v : d[x];
    }
}

} // namespace

void COffScreen::Blt(CSprite& sprite, DibPoint dest, const DibRect* clip, const uint8_t* remap,
                     bool useHotSpot)
{
    if (!sprite.EnsureLoaded()) {
        CSurfaceHost& host = GetSurfaceHost();
        host.Trace("Implicitly loading sprite not yet implemented in COffScreen::BltSprite()\n");
        host.Beep();
        return;
    }
    if (!IsValid())
        return;

    const DibPoint origin = useHotSpot ? sprite.GetHotSpot() : DibPoint{0, 0};
    const int64_t cornerX = int64_t(dest.x) - origin.x;
    const int64_t cornerY = int64_t(dest.y) - origin.y;

    // The block to draw, in page coordinates: the sprite, cut to the page
    // and to the clip rectangle.
    int64_t left = std::max<int64_t>(cornerX, 0);
    int64_t top = std::max<int64_t>(cornerY, 0);
    int64_t right = std::min<int64_t>(cornerX + sprite.GetWidth(), GetWidth());
    int64_t bottom = std::min<int64_t>(cornerY + sprite.GetHeight(), GetHeight());
    if (clip) {
        left = std::max<int64_t>(left, clip->left);
        top = std::max<int64_t>(top, clip->top);
        right = std::min<int64_t>(right, clip->right);
        bottom = std::min<int64_t>(bottom, clip->bottom);
    }
    if (right <= left || bottom <= top)
        return;

    const int width = int(right - left);
    const int rows = int(bottom - top);
    const int spriteStride = sprite.GetRowBytes();
    const uint8_t* s =
        sprite.GetBits() + size_t(top - cornerY) * spriteStride + size_t(left - cornerX);
    uint8_t* d = GetRowPtr(int(top)) + left;
    const std::ptrdiff_t pageStep = RowStep();

    if (!sprite.IsTransparent()) {
        for (int y = 0; y < rows; ++y, s += spriteStride, d += pageStep) {
            if (remap)
                for (int x = 0; x < width; ++x)
                    d[x] = remap[s[x]];
            else
                std::memcpy(d, s, size_t(width));
        }
        return;
    }
    // Branch-free per pixel: see-through pixels keep the page byte. The test
    // is made on the sprite's own value, before any remapping.
    if (remap) {
        for (int y = 0; y < rows; ++y, s += spriteStride, d += pageStep)
            for (int x = 0; x < width; ++x) {
                const uint8_t v = s[x];
                d[x] = v ? remap[v] : d[x];
            }
        return;
    }
#ifdef __SSE2__
    // Whole blocks of sixteen (the usual sprite widths): no tail to look at.
    if (width % 16 == 0) {
        for (int y = 0; y < rows; ++y, s += spriteStride, d += pageStep)
            for (int x = 0; x < width; x += 16)
                Blend16(d + x, s + x);
        return;
    }
#endif
    for (int y = 0; y < rows; ++y, s += spriteStride, d += pageStep)
        BlendRow(d, s, width);
}
