#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "surface_support.h"
#include "tools/reswriter/SpriteItem.h"

#include <gtest/gtest.h>

#include <memory>

using surftest::Pixels;

namespace {

// A 6 x 4 sprite: pixel (x, y) = 1 + x + 6y, with a column of zeros at x 2.
std::unique_ptr<CSprite> MakeSprite(bool transparent)
{
    auto sprite = std::make_unique<CSprite>(4500);
    const int stride = reswriter::SpriteRowBytes(6);
    std::vector<uint8_t> bits(size_t(stride) * 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bits[size_t(y) * stride + x] = x == 2 ? 0 : uint8_t(1 + x + 6 * y);
    sprite->CreateFromBits(bits.data(), 6, 4);
    sprite->SetTransparent(transparent);
    return sprite;
}

std::unique_ptr<COffScreen> MakePage(uint8_t fill)
{
    auto page = std::make_unique<COffScreen>();
    page->Create(20, 12, nullptr);
    page->Fill(fill);
    return page;
}

std::vector<uint8_t> Expected(uint8_t fill, int cornerX, int cornerY, bool transparent,
                              DibRect clip = {-1000, -1000, 1000, 1000},
                              const uint8_t* remap = nullptr)
{
    std::vector<uint8_t> out(20 * 12, fill);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const int px = cornerX + x, py = cornerY + y;
            if (px < 0 || py < 0 || px >= 20 || py >= 12 || px < clip.left || px >= clip.right ||
                py < clip.top || py >= clip.bottom)
                continue;
            const uint8_t v = x == 2 ? 0 : uint8_t(1 + x + 6 * y);
            if (transparent && v == 0)
                continue;
            out[size_t(py) * 20 + px] = remap ? remap[v] : v;
        }
    return out;
}

} // namespace

TEST(WorkPage, HotSpotPlacesTheSprite)
{
    auto sprite = MakeSprite(true);
    sprite->SetHotSpot({5, 3});
    auto page = MakePage(50);
    page->BltSprite(*sprite, {10, 6}, true);
    EXPECT_EQ(Pixels(*page), Expected(50, 5, 3, true));

    auto plain = MakePage(50);
    plain->BltSprite(*sprite, {10, 6}, false);
    EXPECT_EQ(Pixels(*plain), Expected(50, 10, 6, true));
}

TEST(WorkPage, ClipRectangleAndPageEdges)
{
    auto sprite = MakeSprite(false);
    struct Case
    {
        DibPoint at;
        DibRect clip;
    };
    const Case cases[] = {
        {{4, 4}, {0, 0, 3, 3}},     // clip misses the sprite
        {{4, 4}, {7, 0, 20, 12}},   // only the right half
        {{4, 4}, {5, 5, 8, 7}},     // a window inside
        {{-3, -2}, {0, 0, 20, 12}}, // past the top left of the page
        {{17, 10}, {0, 0, 40, 40}}, // past the bottom right, clip larger than the page
    };
    for (const Case& c : cases) {
        auto page = MakePage(50);
        page->BltSprite(*sprite, c.at, c.clip, false);
        EXPECT_EQ(Pixels(*page), Expected(50, c.at.x, c.at.y, false, c.clip))
            << c.at.x << "," << c.at.y;
    }
    // The unclipped form is cut to the page as well.
    auto page = MakePage(50);
    page->BltSprite(*sprite, {16, 10}, false);
    EXPECT_EQ(Pixels(*page), Expected(50, 16, 10, false));
}

TEST(WorkPage, RemapAfterTransparencyTest)
{
    uint8_t remap[256];
    for (int i = 0; i < 256; ++i)
        remap[i] = uint8_t(255 - i);
    remap[0] = 7;
    for (bool transparent : {true, false}) {
        auto sprite = MakeSprite(transparent);
        auto page = MakePage(50);
        page->BltSprite(*sprite, {2, 2}, remap, false);
        EXPECT_EQ(Pixels(*page),
                  Expected(50, 2, 2, transparent, {-1000, -1000, 1000, 1000}, remap));
        auto clipped = MakePage(50);
        const DibRect clip{3, 0, 6, 12};
        clipped->BltSprite(*sprite, {2, 2}, clip, remap, false);
        EXPECT_EQ(Pixels(*clipped), Expected(50, 2, 2, transparent, clip, remap));
    }
}

TEST(WorkPage, SpriteWithoutBitsDrawsNothingAndBeeps)
{
    surftest::TestHost host;
    ScopedMediaHosts scope(host);
    CSprite missing(4700);
    auto page = MakePage(50);
    page->BltSprite(missing, {1, 1}, false);
    EXPECT_EQ(Pixels(*page), std::vector<uint8_t>(20 * 12, 50));
    EXPECT_EQ(host.beeps, 1);
    ASSERT_EQ(host.traces.size(), 1u);
    EXPECT_EQ(host.traces[0],
              "Implicitly loading sprite not yet implemented in COffScreen::BltSprite()\n");
}

// Wide rows go eight pixels at a time; the result must be the pixel-by-pixel
// one for every value (high bits included) and every row end.
TEST(WorkPage, WideTransparentRowsMatchPixelModel)
{
    for (int width : {8, 13, 21, 37, 45, 53, 64}) {
        auto sprite = std::make_unique<CSprite>(4600);
        const int stride = reswriter::SpriteRowBytes(width);
        std::vector<uint8_t> bits(size_t(stride) * 3);
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = (i % 5 == 0 || i % 7 == 3) ? 0 : uint8_t(i * 37 + 128);
        sprite->CreateFromBits(bits.data(), width, 3);
        COffScreen page;
        page.Create(72, 4, nullptr);
        page.Fill(9);
        page.BltSprite(*sprite, {3, 1}, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 72; ++x) {
                uint8_t expected = 9;
                const int sx = x - 3, sy = y - 1;
                if (sx >= 0 && sx < width && sy >= 0 && sy < 3 && bits[size_t(sy) * stride + sx])
                    expected = bits[size_t(sy) * stride + sx];
                ASSERT_EQ(page.GetPixel(x, y), expected) << width << ": " << x << "," << y;
            }
    }
}

// Cuts of a transparent sprite at every start and width, over a page whose
// every byte differs: rows of a width that is not a whole block end with a
// block reaching back over pixels done already, and the page must come out
// as the pixel-by-pixel blend, with nothing written outside the cut.
TEST(WorkPage, TransparentCutsOfEveryWidthMatchPixelModel)
{
    constexpr int kWidth = 70, kRows = 3, kPageW = 90, kPageH = 5;
    auto sprite = std::make_unique<CSprite>(4601);
    const int stride = reswriter::SpriteRowBytes(kWidth);
    std::vector<uint8_t> bits(size_t(stride) * kRows);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = (i % 5 == 0 || i % 11 == 4) ? 0 : uint8_t(i * 37 + 128);
    sprite->CreateFromBits(bits.data(), kWidth, kRows);
    sprite->SetTransparent(true);
    auto pageByte = [](int x, int y) { return uint8_t(1 + x * 7 + y * 13); };
    COffScreen page;
    page.Create(kPageW, kPageH, nullptr);
    const DibPoint at{3, 1};
    for (int start = 0; start < 9; ++start)
        for (int width = 1; start + width <= kWidth; ++width) {
            for (int y = 0; y < kPageH; ++y)
                for (int x = 0; x < kPageW; ++x)
                    page.SetPixel(x, y, pageByte(x, y));
            const DibRect cut{at.x + start, 0, at.x + start + width, kPageH};
            page.BltSprite(*sprite, at, cut, false);
            for (int y = 0; y < kPageH; ++y)
                for (int x = 0; x < kPageW; ++x) {
                    uint8_t expected = pageByte(x, y);
                    const int sx = x - at.x, sy = y - at.y;
                    if (x >= cut.left && x < cut.right && sy >= 0 && sy < kRows &&
                        bits[size_t(sy) * stride + sx])
                        expected = bits[size_t(sy) * stride + sx];
                    ASSERT_EQ(page.GetPixel(x, y), expected)
                        << "cut from " << start << ", " << width << " wide: " << x << "," << y;
                }
        }
}
