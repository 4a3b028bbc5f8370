#pragma once

// The pixels of an engine sprite for the length of a scope: the bits are
// taken with GetSpriteBits and given back on destruction. A sprite that does
// not exist gives a view of size 0 and no bits.

#include "engine/runtime/Geometry.h"
#include "engine/runtime/ScreenApi.h"

#include <cstdint>

class SpritePixels
{
public:
    explicit SpritePixels(int16_t sprite) : m_sprite(sprite)
    {
        GetSpriteSize(sprite, &m_width, &m_height);
        m_bits = m_width > 0 && m_height > 0 ? GetSpriteBits(sprite) : nullptr;
        m_rowBytes = m_bits ? GetSpriteRowBytes(sprite) : 0;
        if (!m_bits || m_rowBytes < m_width)
            m_width = m_height = 0;
    }
    ~SpritePixels()
    {
        if (m_bits)
            ReleaseSpriteBits(m_sprite);
    }
    SpritePixels(const SpritePixels&) = delete;
    SpritePixels& operator=(const SpritePixels&) = delete;

    bool IsValid() const { return m_width > 0; }
    int16_t Width() const { return m_width; }
    int16_t Height() const { return m_height; }
    int16_t RowBytes() const { return m_rowBytes; }
    // Every pixel byte, the row padding included.
    int32_t ByteCount() const { return int32_t(m_rowBytes) * m_height; }
    uint8_t* Bits() { return m_bits; }
    uint8_t At(int x, int y) const { return m_bits[size_t(y) * m_rowBytes + x]; }
    uint8_t& At(int x, int y) { return m_bits[size_t(y) * m_rowBytes + x]; }
    CRect16 Rect() const { return CRect16(0, 0, m_width, m_height); }
    // The area cut to the sprite (a crossed result is empty).
    CRect16 Clip(const CRect16& area) const
    {
        CRect16 r(Max16(area.left, 0), Max16(area.top, 0), Min16(area.right, m_width),
                  Min16(area.bottom, m_height));
        if (r.right < r.left)
            r.right = r.left;
        if (r.bottom < r.top)
            r.bottom = r.top;
        return r;
    }

private:
    int16_t m_sprite;
    int16_t m_width = 0;
    int16_t m_height = 0;
    int16_t m_rowBytes = 0;
    uint8_t* m_bits = nullptr;
};
