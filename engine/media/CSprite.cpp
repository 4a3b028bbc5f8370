/*
 * Holds an 8-bit picture in chunk memory and reads, draws on and hit-tests it. Pixels arrive from
 * a resource item, a file, a caller's buffer or a ready block, and TakeBits then installs the
 * block with the width, height, stride and size that belong to it. A sprite read from a resource
 * can be purged, because EnsureLoaded can read it again; one built by Create is marked not
 * purgeable, since its pixels exist nowhere else. The hit tests and AddSprite go through the hot
 * spot, while the static block copies work on plain buffers.
 */
#include "engine/media/CSprite.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CPalId.h"
#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"
#include "platform/files.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kSprHeaderSize = 12;
constexpr size_t kSprCompressedHeaderSize = 16;

// Limits on the sides alone are not enough, as 16384 x 16384 would be 256 MB. With the byte limit
// 16384 x 4096 is just accepted and one more row is refused.
bool SizeFits(int32_t width, int32_t height)
{
    return width >= 1 && height >= 1 && width <= CSprite::kMaxSide && height <= CSprite::kMaxSide &&
           size_t(SpriteRowBytes(width)) * size_t(height) <= CSprite::kMaxPixelBytes;
}

} // namespace

CSprite::CSprite(int32_t resId) : CResItem(resId)
{
    SetPurgeable(1);
}

CSprite::CSprite(int32_t resId, const CSprite& source) : CResItem(resId)
{
    m_width = source.m_width;
    m_height = source.m_height;
    m_hotX = source.m_hotX;
    m_hotY = source.m_hotY;
    m_rowBytes = source.m_rowBytes;
    m_dataSize = source.m_dataSize;
    m_transparent = source.m_transparent;
    m_memory = source.m_memory;
    SetPurgeable(0);
    m_bits = static_cast<uint8_t*>(AllocBits(GMEM_MOVEABLE | GMEM_ZEROINIT, m_dataSize));
    if (!m_bits)
        throw CMemoryException();
}

CSprite::~CSprite()
{
    g_ChunkList.Remove(this);
    FreeBits();
}

void* CSprite::GetData()
{
    EnsureLoaded();
    return m_bits;
}

void CSprite::SetData(void* data)
{
    // Handing back the current block must do nothing, or it would be freed and then kept. The size
    // fields are not touched, so a new block has to match the present stride and height.
    if (data == m_bits)
        return;
    FreeBits();
    m_bits = static_cast<uint8_t*>(data);
}

void CSprite::FreeBits()
{
    CChunkList::FreeBlock(m_bits);
    m_bits = nullptr;
}

void* CSprite::AllocBits(uint32_t flags, size_t size)
{
    return g_ChunkList.Alloc(flags, size);
}

// Takes ownership of the block. The old bits are released first, so a caller that still needs
// them, such as AddSprite, must copy them out before this call.
void CSprite::TakeBits(uint8_t* bits, int width, int height, int rowBytes)
{
    FreeBits();
    m_bits = bits;
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes;
    m_dataSize = uint32_t(size_t(rowBytes) * size_t(height));
}

int CSprite::Load()
{
    CResMgr* manager = GetSurfaceHost().GetResMgr(m_resId);
    if (!manager)
        return 0;
    CResDirEntry* entry = manager->FindItem(kResTypeSprite, uint32_t(m_resId));
    if (!entry)
        return 0;
    m_dirEntry = entry;

    const uint32_t itemSize = entry->size;
    if (itemSize < kSprHeaderSize)
        return 0;
    std::unique_ptr<uint8_t[]> item(new (std::nothrow) uint8_t[itemSize]);
    if (!item || !manager->ReadAt(item.get(), entry, itemSize, 0))
        return 0;

    return LoadFromItem(item.get(), itemSize);
}

// The item starts with three little-endian 32-bit fields: width, height and a byte count. A
// negative width marks a compressed item, which has a fourth field with the unpacked size and then
// a zlib stream. All checks come before the sprite is changed, so a refused item leaves the
// current bits alone.
int CSprite::LoadFromItem(const uint8_t* item, size_t itemSize)
{
    if (!item || itemSize < kSprHeaderSize)
        return 0;
    int32_t width = static_cast<int32_t>(platform::LoadU32LE(&item[0]));
    const int32_t height = static_cast<int32_t>(platform::LoadU32LE(&item[4]));
    const uint32_t sizeField = platform::LoadU32LE(&item[8]);
    const bool compressed = width < 0;
    if (compressed) {
        // INT32_MIN has no positive counterpart, so negating it would overflow.
        if (width == INT32_MIN)
            return 0;
        width = -width;
    }
    // Every blit reads height x stride bytes, so the pixels must be exactly
    // that many, and they must lie inside the item.
    if (!SizeFits(width, height))
        return 0;
    const int32_t rowBytes = ((width * 8 + 31) / 32) * 4;
    const size_t expected = size_t(rowBytes) * size_t(height);

    std::vector<uint8_t> inflated;
    const uint8_t* pixels = nullptr;
    if (compressed) {
        // Guards both the read at offset 12 and the unsigned subtraction below, which would wrap
        // for an item shorter than 16 bytes.
        if (itemSize < kSprCompressedHeaderSize)
            return 0;
        const uint32_t count = platform::LoadU32LE(&item[12]);
        if (count != expected || sizeField > itemSize - kSprCompressedHeaderSize)
            return 0;
        // Deflate packs at most about 1032 bytes into one; a stream too short
        // for the pixels it claims is refused before they are allocated.
        if (expected > uint64_t(sizeField) * 1032 + 64)
            return 0;
        inflated.resize(expected);
        uLongf produced = static_cast<uLongf>(expected);
        if (uncompress(inflated.data(), &produced, &item[kSprCompressedHeaderSize], sizeField) !=
                Z_OK ||
            produced != expected)
            return 0;
        pixels = inflated.data();
    } else {
        if (sizeField != expected || sizeField > itemSize - kSprHeaderSize)
            return 0;
        pixels = &item[kSprHeaderSize];
    }

    // The hot spot is not part of the item and is left alone, so one set by
    // CSpriteCache::LoadHotSpots before the first load survives it.
    FreeBits();
    SetPurgeable(1);
    uint8_t* bits = static_cast<uint8_t*>(AllocBits(GMEM_MOVEABLE | GMEM_ZEROINIT, expected));
    if (!bits)
        throw CMemoryException();
    g_ChunkList.Touch(this);
    TakeBits(bits, width, height, rowBytes);
    m_transparent = true;
    m_loaded = true;
    std::memcpy(m_bits, pixels, expected);
    return 1;
}

// Loads only when there are no bits and the sprite is not marked loaded. The result says whether
// pixels can be read: a block with a stride of 0, as Create(0, h) gives, counts as none.
bool CSprite::EnsureLoaded()
{
    if (!m_bits && !m_loaded)
        Load();
    return m_bits && m_rowBytes != 0;
}

// Clearing m_loaded is what lets the next EnsureLoaded read the item again. Purge comes here.
void CSprite::Free()
{
    if (!m_bits)
        return;
    FreeBits();
    m_loaded = false;
}

// Negative sides count as 0. The new block is obtained before TakeBits releases the old one, so a
// failed allocation throws with the old pixels still in place.
int CSprite::Create(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int32_t rowBytes = SpriteRowBytes(width);
    SetPurgeable(0);
    const size_t size = size_t(rowBytes) * size_t(height);
    auto* bits = static_cast<uint8_t*>(AllocBits(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!bits)
        throw CMemoryException();
    TakeBits(bits, width, height, rowBytes);
    m_loaded = true;
    return 1;
}

int CSprite::Attach(uint8_t* pixels, int width, int height)
{
    if (pixels != m_bits)
        FreeBits();
    // When the caller passes the block the sprite already holds, TakeBits would free it before
    // installing it; clearing the pointer prevents that.
    m_bits = nullptr;
    TakeBits(pixels, std::max(width, 0), std::max(height, 0), SpriteRowBytes(std::max(width, 0)));
    return 1;
}

// The buffer must have padded rows: for 5 x 2 pixels 16 bytes are read, not 10. A null buffer
// leaves the picture blank.
int CSprite::CreateFromBits(const uint8_t* pixels, int width, int height)
{
    Create(width, height);
    if (pixels && m_dataSize)
        std::memcpy(m_bits, pixels, m_dataSize);
    return 1;
}

int CSprite::LoadFromFile(const std::string& name)
{
    std::vector<uint8_t> file;
    if (!platform::ReadWholeFile(name, file) || file.size() < kSprHeaderSize)
        return 0;
    const int32_t width = static_cast<int32_t>(platform::LoadU32LE(&file[0]));
    const int32_t height = static_cast<int32_t>(platform::LoadU32LE(&file[4]));
    const uint32_t sizeField = platform::LoadU32LE(&file[8]);
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return 0;
    const int32_t rowBytes = SpriteRowBytes(width);
    const size_t expected = size_t(rowBytes) * size_t(height);
    if (sizeField != expected || expected > kMaxPixelBytes)
        return 0;

    // Past this point the old pixels are gone, even if the file then proves too short and 0 is
    // returned.
    FreeBits();
    m_loaded = false;
    SetPurgeable(1);
    auto* bits = static_cast<uint8_t*>(AllocBits(GMEM_MOVEABLE | GMEM_ZEROINIT, expected));
    if (!bits)
        throw CMemoryException();
    if (file.size() - kSprHeaderSize < expected) {
        CChunkList::FreeBlock(bits);
        return 0;
    }
    TakeBits(bits, width, height, rowBytes);
    std::memcpy(m_bits, &file[kSprHeaderSize], expected);
    m_hotX = m_hotY = 0;
    m_transparent = true;
    m_loaded = true;
    return 1;
}

void CSprite::ReplaceColor(uint8_t from, uint8_t to)
{
    if (!EnsureLoaded())
        return;
    std::replace(m_bits, m_bits + m_dataSize, from, to);
}

void CSprite::RemapToPalette(const CPalId& from, const CPalId& to)
{
    if (!m_bits)
        return;
    // The nearest-colour search runs once for each of the 256 indices; the pixels then need only a
    // lookup.
    uint8_t table[256];
    const platform::PaletteEntry* entries = from.GetEntries();
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(
            to.GetNearestPaletteIndex(entries[i].red, entries[i].green, entries[i].blue));
    for (uint32_t i = 0; i < m_dataSize; ++i)
        m_bits[i] = table[m_bits[i]];
}

int CSprite::AddSprite(CSprite& source, int x, int y)
{
    if (!source.EnsureLoaded())
        return 0;
    const int64_t ox = int64_t(x) - source.m_hotX;
    const int64_t oy = int64_t(y) - source.m_hotY;
    const int sw = source.m_width;
    const int sh = source.m_height;
    // dx and dy are where the source's top left pixel goes in dest. Nothing is clipped here, so
    // the caller must make sure that the whole source fits.
    auto copySource = [&](uint8_t* dest, int64_t dx, int64_t dy, int destStride) {
        for (int row = 0; row < sh; ++row) {
            const uint8_t* s = source.m_bits + size_t(row) * source.m_rowBytes;
            uint8_t* d = dest + size_t(dy + row) * destStride + size_t(dx);
            if (source.m_transparent) {
                for (int i = 0; i < sw; ++i)
                    if (s[i])
                        d[i] = s[i];
            } else {
                std::memcpy(d, s, size_t(sw));
            }
        }
    };

    if (m_bits && ox >= 0 && oy >= 0 && ox + sw <= m_rowBytes && oy + sh <= m_height) {
        // The fit test uses the stride, so the source may reach into the padding. A sprite 5
        // pixels wide has 8-byte rows; a source ending at column 7 fits, and the width then
        // becomes 8.
        if (ox + sw > m_width)
            m_width = m_rowBytes;
        copySource(m_bits, ox, oy, m_rowBytes);
        return 1;
    }

    // Grow to hold both: this sprite's extent (at least its pixel (0, 0)) and
    // the source at its origin.
    const int64_t oldW = m_bits ? m_width : 0;
    const int64_t oldH = m_bits ? m_height : 0;
    // left and top are 0 or negative. For a 10 x 10 sprite and a 4 x 4 source at ox = -3, oy = 2,
    // left is -3 and newW is 10 + 3 = 13; the old pixels move 3 columns right and the source
    // starts at column 0.
    const int64_t left = std::min<int64_t>(0, ox);
    const int64_t top = std::min<int64_t>(0, oy);
    const int64_t right = std::max<int64_t>(std::max<int64_t>(oldW, 1), ox + sw);
    const int64_t bottom = std::max<int64_t>(std::max<int64_t>(oldH, 1), oy + sh);
    const int64_t newW = right - left;
    const int64_t newH = bottom - top;
    if (newW > kMaxSide || newH > kMaxSide)
        throw CMemoryException();
    const int32_t rowBytes = SpriteRowBytes(int32_t(newW));
    const size_t size = size_t(rowBytes) * size_t(newH);
    auto* bits = static_cast<uint8_t*>(AllocBits(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!bits)
        throw CMemoryException();
    SetPurgeable(0);
    for (int64_t row = 0; row < oldH; ++row)
        std::memcpy(bits + size_t(row - top) * rowBytes + size_t(-left),
                    m_bits + size_t(row) * m_rowBytes, size_t(oldW));
    // The old pixels went in first, so the source lies on top. Both copies must precede TakeBits,
    // which frees the old block.
    copySource(bits, ox - left, oy - top, rowBytes);
    TakeBits(bits, int(newW), int(newH), rowBytes);
    return 1;
}

// Adding the hot spot turns a point relative to the drawing position into a pixel: with hot spot
// (4, 4), the point (-4, -4) is pixel (0, 0). The 64-bit sums cannot overflow.
bool CSprite::PtInSprite(DibPoint p) const
{
    const int64_t x = int64_t(p.x) + m_hotX;
    const int64_t y = int64_t(p.y) + m_hotY;
    return x >= 0 && x < m_width && y >= 0 && y < m_height;
}

bool CSprite::PixelAt(DibPoint p)
{
    if (!EnsureLoaded() || !PtInSprite(p))
        return false;
    // PtInSprite has shown that both sums lie inside the picture, so these 32-bit additions do not
    // overflow.
    return m_bits[size_t(p.y + m_hotY) * m_rowBytes + size_t(p.x + m_hotX)] != 0;
}

namespace {

// The part of r (relative to the position) inside the sprite's extent, in
// the sprite's own pixels.
bool CommonPart(const DibRect& r, int hotX, int hotY, int width, int height, DibRect& out)
{
    const int64_t left = std::max<int64_t>(int64_t(r.left) + hotX, 0);
    const int64_t top = std::max<int64_t>(int64_t(r.top) + hotY, 0);
    const int64_t right = std::min<int64_t>(int64_t(r.right) + hotX, width);
    const int64_t bottom = std::min<int64_t>(int64_t(r.bottom) + hotY, height);
    if (right <= left || bottom <= top)
        return false;
    out = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    return true;
}

} // namespace

bool CSprite::IntersectsRect(const DibRect& r) const
{
    DibRect common;
    return CommonPart(r, m_hotX, m_hotY, m_width, m_height, common);
}

// An opaque sprite is hit by any overlap with its extent; a transparent one needs a non-zero pixel
// inside the common part.
bool CSprite::RectHitsPixels(const DibRect& r)
{
    if (!EnsureLoaded())
        return false;
    DibRect common;
    if (!CommonPart(r, m_hotX, m_hotY, m_width, m_height, common))
        return false;
    if (!m_transparent)
        return true;
    for (int y = common.top; y < common.bottom; ++y) {
        const uint8_t* row = m_bits + size_t(y) * m_rowBytes;
        for (int x = common.left; x < common.right; ++x)
            if (row[x])
                return true;
    }
    return false;
}

namespace {

// Visits the pixels that lie in both buffers and lets put decide what to write. left and right
// bound the source columns: with x = -3, width 10 and destWidth 5 they run from 3 to 7 and land in
// destination columns 0 to 4. Without an overlap a loop range is empty and nothing is written.
template <typename Put>
void CopyBlock(uint8_t* dest, int x, int y, int destWidth, int destHeight, int destStride,
               const uint8_t* source, int width, int height, int sourceStride, Put put)
{
    const int64_t left = std::max<int64_t>(0, -int64_t(x));
    const int64_t top = std::max<int64_t>(0, -int64_t(y));
    const int64_t right = std::min<int64_t>(width, int64_t(destWidth) - x);
    const int64_t bottom = std::min<int64_t>(height, int64_t(destHeight) - y);
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* s = source + size_t(row) * sourceStride;
        uint8_t* d = dest + size_t(y + row) * destStride + x;
        for (int64_t i = left; i < right; ++i)
            put(d[i], s[i]);
    }
}

} // namespace

void CSprite::CopyRect(uint8_t* dest, int x, int y, int destWidth, int destHeight, int destStride,
                       const uint8_t* source, int width, int height, int sourceStride)
{
    CopyBlock(dest, x, y, destWidth, destHeight, destStride, source, width, height, sourceStride,
              [](uint8_t& d, uint8_t s) { d = s; });
}

void CSprite::CopyRectTransparent(uint8_t* dest, int x, int y, int destWidth, int destHeight,
                                  int destStride, const uint8_t* source, int width, int height,
                                  int sourceStride)
{
    CopyBlock(dest, x, y, destWidth, destHeight, destStride, source, width, height, sourceStride,
              [](uint8_t& d, uint8_t s) {
                  if (s)
                      d = s;
              });
}

// The zero test is on the source value, before the lookup: table[0] is never read, and a non-zero
// pixel that maps to 0 is written as 0.
void CSprite::CopyRectRemap(uint8_t* dest, int x, int y, int destWidth, int destHeight,
                            int destStride, const uint8_t* source, int width, int height,
                            int sourceStride, const uint8_t* table)
{
    CopyBlock(dest, x, y, destWidth, destHeight, destStride, source, width, height, sourceStride,
              [table](uint8_t& d, uint8_t s) {
                  if (s)
                      d = table[s];
              });
}
