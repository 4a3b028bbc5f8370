#pragma once

#include "engine/media/CResItem.h"
#include "engine/media/CResMgr.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CPalId;

// An 8-bit picture whose index 0 may be see-through, with a hot spot: the
// pixel that lands on the position the sprite is drawn at. Rows are stored
// top row first, each padded to a multiple of 4 bytes. The bits come from
// chunk memory (g_ChunkList) and may be purged and loaded again.
class CSprite : public CResItem
{
public:
    // The largest 'SPR' item the loader accepts, in pixel bytes.
    static constexpr size_t kMaxPixelBytes = size_t(64) << 20;
    static constexpr int32_t kMaxSide = 16384;

    explicit CSprite(int32_t resId);
    // Same size, hot spot, stride and flags as the source, blank pixels;
    // not purgeable. Throws CMemoryException.
    CSprite(int32_t resId, const CSprite& source);
    ~CSprite() override;

    void* GetData() override;
    void SetData(void* data) override;
    void Purge() override { Free(); }
    uint32_t GetResType() override { return kResTypeSprite; }
    // Reads the 'SPR' item; 1 on success, 0 (and no bits) when the item is
    // missing, unreadable or does not describe its own pixels.
    int Load() override;
    // The same from the bytes of an 'SPR' item.
    int LoadFromItem(const uint8_t* item, size_t size);

    bool EnsureLoaded();
    void Free();
    // Chunk memory for bits (or null); such a block may be handed to Attach.
    void* AllocBits(uint32_t flags, size_t size);

    // Blank bits of that size; not purgeable. Throws CMemoryException.
    int Create(int width, int height);
    // Takes a block from AllocBits (or g_ChunkList.Alloc) holding height rows
    // of the stride the width gives.
    int Attach(uint8_t* pixels, int width, int height);
    // Create, then copies height x stride bytes from the buffer.
    int CreateFromBits(const uint8_t* pixels, int width, int height);
    // A sprite file: the uncompressed 'SPR' layout on its own.
    int LoadFromFile(const std::string& name);

    void ReplaceColor(uint8_t from, uint8_t to);
    void RemapToPalette(const CPalId& from, const CPalId& to);
    // Draws the source with its hot spot at (x, y) of this sprite's pixels,
    // growing this sprite when the source reaches outside it.
    int AddSprite(CSprite& source, int x, int y);

    // Hit tests, relative to the position the sprite is drawn at.
    bool PtInSprite(DibPoint p) const;
    bool PixelAt(DibPoint p);
    bool IntersectsRect(const DibRect& r) const;
    bool RectHitsPixels(const DibRect& r);

    // Block copies between pixel buffers, clipped to the destination.
    static void CopyRect(uint8_t* dest, int x, int y, int destWidth, int destHeight, int destStride,
                         const uint8_t* source, int width, int height, int sourceStride);
    static void CopyRectTransparent(uint8_t* dest, int x, int y, int destWidth, int destHeight,
                                    int destStride, const uint8_t* source, int width, int height,
                                    int sourceStride);
    static void CopyRectRemap(uint8_t* dest, int x, int y, int destWidth, int destHeight,
                              int destStride, const uint8_t* source, int width, int height,
                              int sourceStride, const uint8_t* table);

    DibPoint GetSize() const { return {m_width, m_height}; }
    DibPoint GetHotSpot() const { return {m_hotX, m_hotY}; }
    void SetHotSpot(DibPoint p)
    {
        m_hotX = p.x;
        m_hotY = p.y;
    }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    uint8_t* GetBits() { return m_bits; }
    const uint8_t* GetBits() const { return m_bits; }
    int GetRowBytes() const { return m_rowBytes; }
    uint32_t GetDataSize() const { return m_dataSize; }
    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }
    bool IsLoaded() const { return m_loaded; }
    void SetFlagA(bool loaded) { m_loaded = loaded; }
    void SetFlagB(bool memory) { m_memory = memory; }
    bool IsMemorySprite() const { return m_memory; }

private:
    void FreeBits();
    void TakeBits(uint8_t* bits, int width, int height, int rowBytes);

    uint8_t* m_bits = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_hotX = 0;
    int32_t m_hotY = 0;
    int32_t m_rowBytes = 0;
    uint32_t m_dataSize = 0;
    bool m_transparent = true;
    bool m_loaded = false;
    bool m_memory = false;
};

// Bytes per sprite row: the width rounded up to a multiple of 4.
inline int32_t SpriteRowBytes(int32_t width)
{
    return (width + 3) & ~3;
}
