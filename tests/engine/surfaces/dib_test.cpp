#include "engine/media/CDibG.h"
#include "engine/media/SurfaceErrors.h"
#include "surface_support.h"

#include <gtest/gtest.h>

#include <random>

using surftest::Pixels;
using surftest::SetPixels;

namespace {

std::vector<uint8_t> Pattern(int width, int height, unsigned seed, int zeroEvery = 3)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(size_t(width) * height);
    for (auto& b : p)
        b = (rng() % zeroEvery == 0) ? 0 : uint8_t(1 + rng() % 255);
    return p;
}

} // namespace

TEST(DibSurface, GeometryAndRowOrder)
{
    CDibG dib;
    ASSERT_TRUE(dib.Create(640, 480, nullptr));
    EXPECT_EQ(dib.GetRect(), (DibRect{0, 0, 639, 479}));
    EXPECT_EQ(dib.GetSize(), (DibSize{640, 480}));
    // Rows lie bottom-up: the top row is last in memory.
    EXPECT_EQ(dib.GetRowPtr(0), dib.GetBits() + 479 * 640);
    EXPECT_EQ(dib.GetRowPtr(479), dib.GetBits());

    CDibG wide;
    wide.Create(641, 2, nullptr);
    EXPECT_EQ(wide.GetRowBytes(), 644);
    CDibG narrow;
    narrow.Create(1, 1, nullptr);
    EXPECT_EQ(narrow.GetRowBytes(), 4);

    // A created surface keeps its size; a size below 1 x 1 makes nothing.
    EXPECT_TRUE(dib.Create(10, 10, nullptr));
    EXPECT_EQ(dib.GetWidth(), 640);
    CDibG empty;
    EXPECT_FALSE(empty.Create(0, 5, nullptr));
    EXPECT_FALSE(empty.IsValid());
    empty.Load("whatever.bmp", nullptr, 3);
    EXPECT_FALSE(empty.IsCreated());
    EXPECT_THROW(empty.Create(CDibG::kMaxSide + 1, 1, nullptr), CMemoryException);
}

TEST(DibSurface, FillCoversPaddingAndFlipTurnsRows)
{
    CDibG dib;
    dib.Create(5, 3, nullptr);
    dib.Fill(5);
    for (size_t i = 0; i < dib.GetImageSize(); ++i)
        ASSERT_EQ(dib.GetBits()[i], 5);

    SetPixels(dib, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3});
    dib.FlipRows();
    EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1}));
}

// The word path (x and width multiples of 4) and the byte path must give the
// picture a plain per-pixel copy gives, clipped to both surfaces.
TEST(DibSurface, BlockCopiesMatchPixelModel)
{
    struct Case
    {
        DibPoint sp, dp;
        DibSize size;
    };
    const Case cases[] = {
        {{4, 4}, {8, 8}, {8, 8}},       // word path
        {{2, 3}, {4, 1}, {8, 5}},       // byte path (source x 2)
        {{0, 0}, {0, 0}, {32, 24}},     // whole surface
        {{4, 0}, {-4, -2}, {12, 6}},    // cut at the destination's top left
        {{20, 18}, {28, 20}, {20, 20}}, // reaches past both bottom right corners
        {{-3, 2}, {5, 5}, {6, 4}},      // starts left of the source
        {{0, 0}, {40, 0}, {4, 4}},      // misses the destination
    };
    const int sw = 32, sh = 24, dw = 36, dh = 28;
    const auto srcPixels = Pattern(sw, sh, 1);
    const auto dstPixels = Pattern(dw, dh, 2, 1000);
    CDibG src, base;
    src.Create(sw, sh, nullptr);
    SetPixels(src, srcPixels);

    for (bool transparent : {false, true})
        for (const Case& c : cases) {
            CDibG dst;
            dst.Create(dw, dh, nullptr);
            SetPixels(dst, dstPixels);
            auto expected = dstPixels;
            for (int y = 0; y < c.size.cy; ++y)
                for (int x = 0; x < c.size.cx; ++x) {
                    const int sx = c.sp.x + x, sy = c.sp.y + y, dx = c.dp.x + x, dy = c.dp.y + y;
                    if (sx < 0 || sy < 0 || sx >= sw || sy >= sh || dx < 0 || dy < 0 || dx >= dw ||
                        dy >= dh)
                        continue;
                    const uint8_t v = srcPixels[size_t(sy) * sw + sx];
                    if (!transparent || v != 0)
                        expected[size_t(dy) * dw + dx] = v;
                }
            if (transparent)
                dst.CopyRectTransparent(src, c.sp, c.dp, c.size);
            else
                dst.CopyRect(src, c.sp, c.dp, c.size);
            EXPECT_EQ(Pixels(dst), expected)
                << (transparent ? "transparent" : "opaque") << " sp " << c.sp.x << "," << c.sp.y
                << " dp " << c.dp.x << "," << c.dp.y;
        }
}

TEST(DibSurface, TransparentCopyNeverWritesZero)
{
    CDibG src, dst;
    src.Create(16, 4, nullptr);
    dst.Create(16, 4, nullptr);
    SetPixels(src, Pattern(16, 4, 7, 2));
    dst.Fill(9);
    for (int offset : {0, 1, 2, 3})
        dst.CopyRectTransparent(src, {offset, 0}, {4 - offset, 0}, {8, 4});
    for (uint8_t v : Pixels(dst))
        EXPECT_NE(v, 0);
}

TEST(DibSurface, StretchCopy)
{
    CDibG src;
    src.Create(8, 6, nullptr);
    std::vector<uint8_t> ramp(48);
    for (int i = 0; i < 48; ++i)
        ramp[size_t(i)] = uint8_t(i + 1);
    SetPixels(src, ramp);

    // Doubling, checked against a stored picture.
    CDibG big;
    big.Create(20, 14, nullptr);
    big.Fill(200);
    big.StretchCopy(src, 2, 1, 18, 13, 0, 0, 8, 6);
    std::string why;
    EXPECT_TRUE(surftest::MatchesGolden("stretch_double.pgm", 20, 14, Pixels(big), &why)) << why;

    // Doubling cut at an odd column on the left and by the source on the
    // right: each column shows source column (x + 3) / 2 of the window from
    // column 2, as the 16.16 steps give, up to the source's last column.
    for (int right : {9, 11, 13}) {
        CDibG cut;
        cut.Create(9, 2, nullptr);
        cut.Fill(99);
        cut.StretchCopy(src, -3, 0, right, 2, 2, 0, 2 + (right + 3) / 2, 1);
        for (int x = 0; x < 9; ++x) {
            const int column = 2 + (x + 3) / 2;
            EXPECT_EQ(cut.GetPixel(x, 0), x < right && column < 8 ? ramp[size_t(column)] : 99)
                << right << " " << x;
        }
    }

    // A destination left of -10 starts at x 0 with the source ten steps on.
    CDibG shifted;
    shifted.Create(8, 1, nullptr);
    shifted.StretchCopy(src, -10, 0, 20, 1, 0, 0, 6, 1);
    // The 16.16 step 6 * 65536 / 30 = 13107 is truncated, so column x shows
    // source column ((x + 10) * 13107) >> 16: 1 at x 0, 2 at x 1 (not 2 and 2).
    const int expectedColumns[8] = {1, 2, 2, 2, 2, 2, 3, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(shifted.GetPixel(x, 0), ramp[size_t(expectedColumns[x])]) << x;

    // An empty destination draws nothing; a source rectangle outside the
    // source leaves those pixels alone.
    CDibG dst;
    dst.Create(8, 6, nullptr);
    dst.Fill(77);
    dst.StretchCopy(src, 5, 0, 5, 6, 0, 0, 8, 6);
    dst.StretchCopy(src, 0, 0, 8, 6, 100, 100, 108, 106);
    for (uint8_t v : Pixels(dst))
        EXPECT_EQ(v, 77);
    dst.StretchCopy(src, 0, 0, 8, 6, 4, 0, 12, 6);
    EXPECT_EQ(dst.GetPixel(3, 0), ramp[7]);
    EXPECT_EQ(dst.GetPixel(4, 0), 77);
}

TEST(DibSurface, ColourSearchUsesSharedTableWithoutIndexZero)
{
    CPalId palette;
    uint8_t rgb[768] = {};
    rgb[0] = 50; // entry 0: (50, 0, 0)
    for (int i = 1; i < 256; ++i) {
        rgb[3 * i] = 255;
        rgb[3 * i + 1] = 255;
        rgb[3 * i + 2] = 255;
    }
    // Entries 12 and 40 equally far from (100, 100, 100).
    rgb[3 * 12] = rgb[3 * 12 + 1] = rgb[3 * 12 + 2] = 90;
    rgb[3 * 40] = rgb[3 * 40 + 1] = rgb[3 * 40 + 2] = 110;
    palette.CreateFromRGB(rgb);
    SetSharedPalette(&palette);

    const uint8_t grey[3] = {100, 100, 100};
    EXPECT_EQ(CDibG::FindNearestColour(grey), 12);
    CDibG dib;
    const uint8_t onlyInZero[3] = {0, 0, 50}; // blue, green, red
    EXPECT_EQ(dib.FindColour(onlyInZero), 12);
    const uint8_t exact[3] = {110, 110, 110};
    EXPECT_EQ(dib.FindColour(exact), 40);
}

TEST(DibSurface, CopyFromOnlyBetweenEqualSizes)
{
    CDibG a, b, c;
    a.Create(8, 4, nullptr);
    a.Fill(3);
    b.Create(4, 4, nullptr);
    b.Fill(9);
    b.CopyFrom(a, true);
    for (uint8_t v : Pixels(b))
        EXPECT_EQ(v, 9);
    c.CopyFrom(a, true); // not created yet: takes the source's size
    EXPECT_EQ(Pixels(c), Pixels(a));
}

TEST(DibSurface, DrawPresentsRectangleThroughRealisedPalette)
{
    surftest::FakeDisplay display;
    CDibG dib;
    dib.Create(16, 8, nullptr);
    std::vector<uint8_t> p(16 * 8);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(10 + i);
    SetPixels(dib, p);

    EXPECT_EQ(dib.Draw(nullptr, 0, 0), 0);
    dib.Draw(&display, DibRect{100, 50, 104, 52}, DibRect{2, 3, 6, 5});
    EXPECT_EQ(display.Shown(100, 50), dib.GetPixel(2, 3));
    EXPECT_EQ(display.Shown(103, 51), dib.GetPixel(5, 4));
    EXPECT_EQ(display.Shown(104, 51), 0);

    platform::PaletteEntry entries[256] = {};
    entries[dib.GetPixel(2, 3)] = {1, 2, 3, 0};
    display.RealizePalette(entries);
    EXPECT_EQ(display.ShownColour(100, 50), (platform::PaletteEntry{1, 2, 3, 0}));

    // Stretched: each source pixel twice as wide and high.
    dib.Draw(&display, 0, 0, 8, 4, 0, 0, 4, 2);
    EXPECT_EQ(display.Shown(0, 0), dib.GetPixel(0, 0));
    EXPECT_EQ(display.Shown(1, 1), dib.GetPixel(0, 0));
    EXPECT_EQ(display.Shown(2, 2), dib.GetPixel(1, 1));
    EXPECT_EQ(display.Shown(7, 3), dib.GetPixel(3, 1));
}

TEST(DibSurface, SetBitsTakesEitherRowOrder)
{
    CDibG dib;
    dib.Create(4, 3, nullptr);
    const std::vector<uint8_t> topDown = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    dib.SetBits(topDown.data(), 2);
    EXPECT_EQ(Pixels(dib), topDown);
    const std::vector<uint8_t> bottomUp = {7, 7, 7, 7, 8, 8, 8, 8, 9, 9, 9, 9};
    dib.SetBits(bottomUp.data(), 1);
    EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7}));

    CDibG copy;
    copy.AssignSameSize(dib);
    EXPECT_EQ(Pixels(copy), Pixels(dib));
    CDibG other;
    other.Create(2, 2, nullptr);
    other.Fill(4);
    other.AssignSameSize(dib);
    EXPECT_EQ(Pixels(other), std::vector<uint8_t>(4, 4));
}
