/*
 * Replaces the screen and the engine's surface host with in-memory versions that tests can
 * inspect. The display stores palette indexes and palette separately, so a palette change
 * recolours pixels already shown, as on a real palette device. The host maps sprite ids to
 * resource files by their thousands and owns the cache that reads from them. The free functions
 * build BMP and PCX images in memory and move surface pixels to and from plain top-down arrays for
 * comparison.
 */
#include "surface_support.h"

#include "engine/media/CResMgr.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "platform/byteorder.h"
#include "support/golden.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace surftest {

// The index must be 0-9 or 246-255. The upper table starts at 246, so 250 reads high[4].
platform::PaletteEntry StaticColour(int index)
{
    static const uint8_t low[10][3] = {
        {0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    static const uint8_t high[10][3] = {
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    const uint8_t* c = index < 10 ? low[index] : high[index - 246];
    return {c[0], c[1], c[2], 0};
}

FakeDisplay::FakeDisplay(bool paletteDevice, int width, int height)
    : m_paletteDevice(paletteDevice), m_width(width), m_height(height),
      m_pixels(size_t(width) * size_t(height), 0)
{
    // On a palette device the 20 static entries are filled in from the start; everything else is
    // black until a palette is realized.
    for (int i = 0; i < 256; ++i)
        m_palette[i] =
            (paletteDevice && (i < 10 || i >= 246)) ? StaticColour(i) : platform::PaletteEntry{};
}

void FakeDisplay::GetSystemPalette(int first, int count, platform::PaletteEntry* out) const
{
    for (int i = 0; i < count; ++i)
        out[i] = m_palette[first + i];
}

// A palette device takes over entries 10 to 245 and keeps its static colours; other displays take
// all 256.
void FakeDisplay::RealizePalette(const platform::PaletteEntry* entries)
{
    ++realizeCount;
    for (int i = 0; i < 256; ++i)
        if (!m_paletteDevice || (i >= 10 && i < 246))
            m_palette[i] = entries[i];
}

// entries[0] belongs to index first, not to index 0. Indexes outside the palette and static ones
// are skipped without shifting the rest.
void FakeDisplay::AnimatePalette(int first, int count, const platform::PaletteEntry* entries)
{
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        if (index >= 0 && index < 256 && (!m_paletteDevice || (index >= 10 && index < 246)))
            m_palette[index] = entries[i];
    }
    // The tick comes from the installed surface host, so one must be in place before a palette is
    // animated. The snapshot is taken after the change and holds all 256 entries.
    animations.push_back({GetSurfaceHost().TickCount(),
                          std::vector<platform::PaletteEntry>(m_palette, m_palette + 256)});
}

// Clips each pixel against both the source and the screen; a skipped pixel keeps what was shown
// before.
void FakeDisplay::Present(const platform::IndexedPixels& source, int srcX, int srcY, int width,
                          int height, int dstX, int dstY)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = srcX + x, sy = srcY + y, dx = dstX + x, dy = dstY + y;
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height || dx < 0 || dy < 0 ||
                dx >= m_width || dy >= m_height)
                continue;
            m_pixels[size_t(dy) * m_width + dx] = source.top[sy * source.stride + sx];
        }
}

TestHost::TestHost() : cache(std::make_unique<CSpriteCache>())
{
}

TestHost::~TestHost()
{
    // Members are destroyed in reverse order, which would close the resource files in m_blocks
    // before the cache. Resetting it here lets the cache go while they are still open.
    cache.reset();
}

CResMgr* TestHost::GetResMgr(int absoluteId)
{
    // Ids are grouped by thousands: 4010 belongs to block 4, and 1 to block 0.
    auto it = m_blocks.find(absoluteId / 1000);
    return it == m_blocks.end() ? nullptr : it->second.get();
}

void TestHost::OpenBlock(int block, const std::vector<uint8_t>& fileBytes, const std::string& path)
{
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // Open reads them.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(fileBytes.data()), std::streamsize(fileBytes.size()));
    auto manager = std::make_unique<CResMgr>();
    // A file that cannot be opened leaves the map as it was, and GetResMgr goes on returning null
    // for a block not opened before.
    if (manager->Open(path))
        m_blocks[block] = std::move(manager);
}

int TestHost::NewSprite(int width, int height, bool transparent)
{
    // A non-positive next id stands for "no free id": nothing is made.
    if (nextSpriteId <= 0)
        return -1;
    // Ids are handed out downwards, from 989 by default, and one is used up even if the cache then
    // yields no sprite.
    const int id = nextSpriteId--;
    CSprite* sprite = cache->Get(id, false);
    if (!sprite)
        return -1;
    sprite->Create(width, height);
    sprite->SetFlagA(true);
    sprite->SetFlagB(true);
    sprite->SetTransparent(transparent);
    return id;
}

bool TestHost::FindBitmapResource(const std::string& name, std::vector<uint8_t>& out)
{
    auto it = bitmaps.find(name);
    if (it == bitmaps.end())
        return false;
    out = it->second;
    return true;
}

std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint8_t>& pixels,
                             const RgbQuad* table)
{
    const int rowBytes = DibRowBytes(width);
    // The pixels start at 1078: 14 bytes of file header, 40 of info header and 256 colours of 4
    // bytes.
    std::vector<uint8_t> f(1078 + size_t(rowBytes) * height, 0);
    f[0] = 'B';
    f[1] = 'M';
    platform::StoreU32LE(&f[2], uint32_t(f.size()));
    platform::StoreU32LE(&f[10], 1078);
    platform::StoreU32LE(&f[14], 40);
    platform::StoreU32LE(&f[18], uint32_t(width));
    platform::StoreU32LE(&f[22], uint32_t(height));
    platform::StoreU16LE(&f[26], 1);
    platform::StoreU16LE(&f[28], 8);
    for (int i = 0; i < 256; ++i) {
        const RgbQuad q =
            table ? table[i] : RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
        f[54 + 4 * i] = q.rgbBlue;
        f[55 + 4 * i] = q.rgbGreen;
        f[56 + 4 * i] = q.rgbRed;
    }
    // Rows are stored bottom first: with a height of 3, row 0 goes to stored row 2. Padding bytes
    // stay zero.
    for (int y = 0; y < height; ++y)
        std::memcpy(&f[1078 + size_t(height - 1 - y) * rowBytes], &pixels[size_t(y) * width],
                    size_t(width));
    return f;
}

std::vector<uint8_t> MakePcx(int width, int height, const std::vector<uint8_t>& pixels,
                             const uint8_t* rgb, int bytesPerLine)
{
    // Zero asks for the usual even row length, so a width of 5 gives 6. A length below the width
    // cuts each row short.
    if (bytesPerLine == 0)
        bytesPerLine = width + (width & 1);
    std::vector<uint8_t> f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    // The header holds the last column and row, not the size: a width of 640 is stored as 639.
    platform::StoreU16LE(&f[8], uint16_t(width - 1));
    platform::StoreU16LE(&f[10], uint16_t(height - 1));
    f[65] = 1;
    platform::StoreU16LE(&f[66], uint16_t(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> line(size_t(bytesPerLine), 0);
        std::memcpy(line.data(), &pixels[size_t(y) * width], size_t(std::min(width, bytesPerLine)));
        for (size_t i = 0; i < line.size();) {
            // A run stops at 63, the largest count that fits in six bits, and at the end of the
            // row, since each row is coded by itself.
            size_t run = 1;
            while (i + run < line.size() && line[i + run] == line[i] && run < 63)
                ++run;
            // A byte with both top bits set would be read as a count, so even a single one is
            // written as a run: C5 becomes C1 C5. Three 07 bytes become C3 07.
            if (run > 1 || (line[i] & 0xC0) == 0xC0) {
                f.push_back(uint8_t(0xC0 | run));
                f.push_back(line[i]);
            } else {
                f.push_back(line[i]);
            }
            i += run;
        }
    }
    f.push_back(0x0C);
    for (int i = 0; i < 768; ++i)
        f.push_back(rgb ? rgb[i] : uint8_t(i % 256));
    return f;
}

// Goes through the row pointers, so neither row padding nor the surface's row order in memory
// reaches the result.
std::vector<uint8_t> Pixels(const CDibG& dib)
{
    std::vector<uint8_t> out;
    for (int y = 0; y < dib.GetHeight(); ++y)
        out.insert(out.end(), dib.GetRowPtr(y), dib.GetRowPtr(y) + dib.GetWidth());
    return out;
}

// The counterpart of Pixels; topDown must hold at least width x height bytes.
void SetPixels(CDibG& dib, const std::vector<uint8_t>& topDown)
{
    for (int y = 0; y < dib.GetHeight(); ++y)
        std::memcpy(dib.GetRowPtr(y), &topDown[size_t(y) * dib.GetWidth()], size_t(dib.GetWidth()));
}

bool MatchesGolden(const std::string& name, int width, int height,
                   const std::vector<uint8_t>& pixels, std::string* why)
{
    return kvtest::MatchesGoldenPicture(std::string(KV_SURFACE_GOLDEN_DIR) + "/" + name, width,
                                        height, pixels, why);
}

} // namespace surftest
