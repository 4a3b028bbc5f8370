/*
 * Checks pixel conversion between 8-bit palette indexes and the display depths, and the warping of
 * a sprite onto a quadrilateral. The conversion tests work on plain arrays. The warp tests put a
 * TestHost in scope first, fill sprite 500 in its cache, warp it by id, and fetch the result from
 * the same cache by the id that comes back.
 */
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/DepthConvert.h"
#include "engine/media/PolygonFill.h"
#include "surface_support.h"

#include <gtest/gtest.h>

namespace {

// Puts x in the low and y in the high 16 bits, so (7, 3) becomes 0x00030007. The uint16_t casts
// keep a negative x from spilling into y.
uint32_t Pack(int x, int y)
{
    return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16);
}

} // namespace

TEST(DepthConversion, EightBitsToDisplayDepths)
{
    uint8_t rgb[768] = {};
    rgb[3] = rgb[4] = rgb[5] = 255;       // 1: white
    rgb[6] = 8, rgb[7] = 4, rgb[8] = 8;   // 2: (8, 4, 8)
    rgb[9] = 1, rgb[10] = 2, rgb[11] = 3; // 3: (1, 2, 3)
    const uint8_t source[3] = {1, 2, 3};
    uint8_t work[12];
    uint8_t bits[12] = {};
    DeviceBitmap bitmap{bits, sizeof bits};

    // The result counts bytes: 3 pixels of 2 bytes. Colour (8, 4, 8) packs as 5-6-5 bits into 1 <<
    // 11 | 1 << 5 | 1 = 0x0821.
    EXPECT_EQ(SetBitmapBitsFrom8(16, rgb, bitmap, source, work, 3), 6);
    EXPECT_EQ(bits[0] | (bits[1] << 8), 0xFFFF);
    EXPECT_EQ(bits[2] | (bits[3] << 8), 0x0821);

    // A 32-bit pixel is a zero byte, then blue, green and red, so the third pixel starts at byte
    // 8.
    EXPECT_EQ(SetBitmapBitsFrom8(32, rgb, bitmap, source, work, 3), 12);
    EXPECT_EQ(std::vector<uint8_t>(bits + 8, bits + 12), (std::vector<uint8_t>{0, 3, 2, 1}));

    EXPECT_EQ(SetBitmapBitsFrom8(24, rgb, bitmap, source, work, 3), 9);
    EXPECT_EQ(std::vector<uint8_t>(bits + 6, bits + 9), (std::vector<uint8_t>{3, 2, 1}));

    EXPECT_EQ(SetBitmapBitsFrom8(8, rgb, bitmap, source, work, 3), 3);
    EXPECT_EQ(bits[2], 3);

    // An unsupported depth must return 0 and leave the bitmap as it was, hence the snapshot.
    uint8_t before[12];
    std::copy(bits, bits + 12, before);
    EXPECT_EQ(SetBitmapBitsFrom8(4, rgb, bitmap, source, work, 3), 0);
    EXPECT_TRUE(std::equal(bits, bits + 12, before));

    // A small bitmap takes no more than it holds.
    uint8_t tiny[4] = {};
    DeviceBitmap small{tiny, sizeof tiny};
    EXPECT_EQ(SetBitmapBitsFrom8(32, rgb, small, source, work, 3), 4);
}

TEST(DepthConversion, TrueColourToIndexes)
{
    platform::PaletteEntry palette[256] = {};
    // Two near-whites tell the expansion apart: 31 << 3 is 248 and 63 << 2 is 252, so the 16-bit
    // white must match entry 5 and not the pure white in entry 6.
    palette[5] = {248, 252, 248, 0};
    palette[6] = {255, 255, 255, 0};
    palette[7] = {10, 20, 30, 0};
    const uint8_t word[2] = {0xFF, 0xFF};
    uint8_t out[4] = {};
    ConvertBitsTo8(16, word, 2, 8, out, palette);
    EXPECT_EQ(out[0], 5); // 0xFFFF comes back as (248, 252, 248)

    const uint8_t pixels24[6] = {30, 20, 10, 255, 255, 255};
    // The length is in bytes: 6 bytes are two pixels, stored blue first, so 30, 20, 10 finds entry
    // 7.
    ConvertBitsTo8(24, pixels24, 6, 8, out, palette);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 6);
    const uint8_t pixels32[4] = {0, 30, 20, 10};
    ConvertBitsTo8(32, pixels32, 4, 8, out, palette);
    EXPECT_EQ(out[0], 7);

    // 99 is a marker: a target depth other than 8, or a null palette, must write nothing.
    out[0] = 99;
    ConvertBitsTo8(24, pixels24, 6, 16, out, palette);
    ConvertBitsTo8(24, pixels24, 6, 8, out, nullptr);
    EXPECT_EQ(out[0], 99);
}

TEST(PolygonFill, WarpOntoSquareShowsIntegerSteps)
{
    surftest::TestHost host;
    ScopedMediaHosts scope(host);
    CSprite* source = host.cache->Get(500, false);
    // Rows are 12 bytes apart because 10 pixels are padded to a multiple of 4. The values run from
    // 1 to 100 without repeating, so a wrong source pixel shows at once.
    std::vector<uint8_t> bits(12 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            bits[size_t(y) * 12 + x] = uint8_t(1 + x + 10 * y);
    source->CreateFromBits(bits.data(), 10, 10);

    const int16_t id = WarpSpriteToQuad(500, Pack(0, 0), Pack(20, 0), Pack(20, 20), Pack(0, 20));
    ASSERT_GT(id, 0);
    CSprite* warped = host.cache->Get(id, false);
    ASSERT_NE(warped, nullptr);
    ASSERT_EQ(warped->GetSize(), (DibPoint{20, 20}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The source moves 115/256 of a pixel per step, the whole part of 9 * 256 / 20. At x
            // 19 that gives 2185 >> 8 = 8, so source column 9 is never reached.
            const int sx = (x * 115) >> 8;
            const int sy = (y * 115) >> 8;
            ASSERT_EQ(warped->GetBits()[size_t(y) * warped->GetRowBytes() + x], 1 + sx + 10 * sy)
                << x << "," << y;
        }
    // The hot spot marks p0.
    const int16_t moved = WarpSpriteToQuad(500, Pack(7, 3), Pack(20, 0), Pack(20, 20), Pack(0, 20));
    EXPECT_EQ(host.cache->Get(moved, false)->GetHotSpot(), (DibPoint{7, 3}));
}

TEST(PolygonFill, FlatAndDegenerateQuadrilaterals)
{
    surftest::TestHost host;
    ScopedMediaHosts scope(host);
    CSprite* source = host.cache->Get(500, false);
    source->CreateFromBits(std::vector<uint8_t>(4 * 4, 9).data(), 4, 4);

    // Height 1: one row drawn (rows at maxY never are).
    const int16_t flat = WarpSpriteToQuad(500, Pack(0, 0), Pack(8, 0), Pack(8, 1), Pack(0, 1));
    CSprite* one = host.cache->Get(flat, false);
    ASSERT_EQ(one->GetSize(), (DibPoint{8, 1}));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(one->GetBits()[x], 9);

    // All four corners lie on y 5, so the sprite has no rows.
    const int16_t none = WarpSpriteToQuad(500, Pack(0, 5), Pack(8, 5), Pack(9, 5), Pack(1, 5));
    EXPECT_EQ(host.cache->Get(none, false)->GetHeight(), 0);

    // A quadrilateral taller than the 640-row tables still fills, and
    // points outside the destination are skipped.
    CSprite dest(991);
    dest.Create(4, 700);
    const QuadPoint tex[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    // The shape runs from x -2 to 6 over a surface 4 wide, so both sides must be clipped.
    const QuadPoint pts[4] = {{-2, 0}, {6, 0}, {6, 700}, {-2, 700}};
    FillQuadScanlines(*source, dest, tex, pts, 4);
    // This is the last pixel of the last row, well past row 640.
    EXPECT_EQ(dest.GetBits()[699 * 4 + 3], 9);
    EXPECT_EQ(dest.GetBits()[0], 9);

    host.nextSpriteId = -1; // NewSprite fails
    EXPECT_EQ(WarpSpriteToQuad(500, Pack(0, 0), Pack(8, 0), Pack(8, 1), Pack(0, 1)), 0);
}
