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
inline __m128i Blended16(const uint8_t* d, const uint8_t* s)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i page = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i clear = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(clear, page), v);
}

inline void Blend16(uint8_t* d, const uint8_t* s)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Blended16(d, s));
}
#endif

// Eight pixels the same way, in a 64-bit word: the mask is built from the
// zero bytes of the source.
inline uint64_t Blended8(const uint8_t* d, const uint8_t* s)
{
    uint64_t v, page;
    std::memcpy(&v, s, 8);
    std::memcpy(&page, d, 8);
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t high = (((v & kLow7) + kLow7) | v) & ~kLow7;
    const uint64_t mask = (high >> 7) * 0xFF;
    return (page & ~mask) | (v & mask);
}

inline void Blend8(uint8_t* d, const uint8_t* s)
{
    const uint64_t blended = Blended8(d, s);
    std::memcpy(d, &blended, 8);
}

// One row of any width. A row that does not end on a whole block ends with
// a block that reaches back over pixels of the last whole one: it is blended
// from the page as it was, before anything is stored (a load of bytes just
// stored at another offset would wait for the store), and stored last. Its
// pixels over the last whole block come out the same as that block made
// them, as a see-through pixel keeps the page's old byte, so narrow and
// odd-width cuts need no pixel-by-pixel tail. Rows under eight pixels go one
// pixel at a time.
inline void BlendRow(uint8_t* d, const uint8_t* s, int width)
{
#ifdef __SSE2__
    if (width >= 16) {
        const int last = width - 16;
        const __m128i tail = Blended16(d + last, s + last);
        for (int x = 0; x < last; x += 16)
            Blend16(d + x, s + x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + last), tail);
        return;
    }
#endif
    if (width >= 8) {
        const int last = width - 8;
        const uint64_t tail = Blended8(d + last, s + last);
        for (int x = 0; x < last; x += 8)
            Blend8(d + x, s + x);
        std::memcpy(d + last, &tail, 8);
        return;
    }
    for (int x = 0; x < width; ++x) {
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
    for (int y = 0; y < rows; ++y, s += spriteStride, d += pageStep)
        BlendRow(d, s, width);
}
