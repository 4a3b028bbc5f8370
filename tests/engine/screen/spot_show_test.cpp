/*
 * Checks what spots draw on a page: ShowAll in mode 1 writes a spot's id inside its bounds, and in
 * mode 2 inverts the pixels under its mask. Spots get their shape from item bytes through
 * LoadFromItem or from SetBounds, and the tests then read single pixels back from the page that
 * MediaEnv holds. For the ids, a derived environment adds headless fonts and a known ink, so that
 * written pixels can be told from the background.
 */
#include "media_env.h"

#include "engine/media/CSpot.h"
#include "engine/media/CText.h"
#include "platform/null/null_fonts.h"
#include "platform/services.h"

namespace {

using screentest::MediaEnv;

// The item is four 16-bit words for the rectangle, followed by the mask rows. A row is padded to
// an even number of bytes, so a mask 4 pixels wide takes two bytes a row, the second one unused.
std::vector<uint8_t> MaskedSpot(int16_t l, int16_t t, int16_t r, int16_t b,
                                std::vector<uint8_t> mask)
{
    std::vector<uint8_t> item = screentest::Words({l, t, r, b});
    item.insert(item.end(), mask.begin(), mask.end());
    return item;
}

TEST(SpotShow, InvertingTheMaskTouchesOnlyItsSetBitsAndUndoesItself)
{
    MediaEnv env;
    env.page.Fill(0x12);
    CSpot spot(1100);
    // 4 x 2 at (10, 5): top row 1 0 1 0, bottom row 1 1 1 1.
    auto item = MaskedSpot(10, 5, 13, 6, {0xA0, 0x00, 0xF0, 0x00});
    ASSERT_TRUE(spot.LoadFromItem(item.data(), item.size()));
    spot.InvertMask(env.page);
    // 0x12 with its bits flipped is 0xED. Flipping again gives 0x12, which is why the second
    // InvertMask below restores the page.
    EXPECT_EQ(env.page.GetPixel(10, 5), 0xED);
    EXPECT_EQ(env.page.GetPixel(11, 5), 0x12);
    EXPECT_EQ(env.page.GetPixel(12, 5), 0xED);
    for (int x = 10; x < 14; ++x)
        EXPECT_EQ(env.page.GetPixel(x, 6), 0xED) << x;
    // These three lie just outside the mask. Its right and bottom bounds, 13 and 6, still belong
    // to it, so columns 10 to 13 are 4 pixels.
    EXPECT_EQ(env.page.GetPixel(9, 6), 0x12);
    EXPECT_EQ(env.page.GetPixel(14, 6), 0x12);
    EXPECT_EQ(env.page.GetPixel(10, 7), 0x12);
    spot.InvertMask(env.page);
    for (int y = 4; y < 8; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(env.page.GetPixel(x, y), 0x12) << x << "," << y;
}

TEST(SpotShow, MasksAtThePageEdgesAreClippedAndPlainSpotsLeftAlone)
{
    MediaEnv env;
    env.page.Fill(0);
    const int w = env.page.GetWidth(), h = env.page.GetHeight();
    CSpotList list;
    // Sticks out past the right and bottom edges by 4 pixels each way.
    auto* corner = new CSpot(1100);
    // From w - 4 to w + 3 is 8 columns: one byte of bits padded to two, times 8 rows, makes the 16
    // mask bytes.
    auto cornerItem = MaskedSpot(int16_t(w - 4), int16_t(h - 4), int16_t(w + 3), int16_t(h + 3),
                                 std::vector<uint8_t>(16, 0xFF));
    ASSERT_TRUE(corner->LoadFromItem(cornerItem.data(), cornerItem.size()));
    list.Add(corner);
    // And past the left and top edges.
    auto* origin = new CSpot(1101);
    origin->LoadFromItem(cornerItem.data(), cornerItem.size());
    // The mask was loaded for 8 x 8 and -4 to 3 is again 8 each way, so it still fits the new
    // bounds. Its lower right quarter lands on page pixels (0, 0) to (3, 3).
    origin->SetBounds({-4, -4, 3, 3});
    list.Add(origin);
    auto* plain = new CSpot(1102);
    plain->SetBounds({20, 20, 30, 30});
    list.Add(plain);

    list.ShowAll(env.page, 0, 1); // ids only: no inversion
    EXPECT_EQ(env.page.GetPixel(w - 1, h - 1), 0);

    list.ShowAll(env.page, 0, 2);
    EXPECT_EQ(env.page.GetPixel(w - 1, h - 1), 0xFF);
    EXPECT_EQ(env.page.GetPixel(w - 4, h - 4), 0xFF);
    EXPECT_EQ(env.page.GetPixel(w - 5, h - 4), 0);
    EXPECT_EQ(env.page.GetPixel(0, 0), 0xFF);
    EXPECT_EQ(env.page.GetPixel(3, 3), 0xFF);
    EXPECT_EQ(env.page.GetPixel(4, 3), 0);
    EXPECT_EQ(env.page.GetPixel(25, 25), 0);
}

// A page with the headless fonts, whose characters are solid boxes, and one
// colour code that the palette matches.
class TextPageEnv : public MediaEnv
{
public:
    static constexpr int16_t kCode = 3;
    static constexpr uint8_t kInk = 77;

    TextPageEnv()
    {
        fonts->AddFontFile(dir.write("VADUDEV1.IDA", "raster faces").string());
        // The text defaults are shared by the whole program, so they are reset here and again in
        // the destructor to keep tests apart.
        TextDefaults() = {};
    }
    ~TextPageEnv() override { TextDefaults() = {}; }
    uint32_t ColorCodeRGB(int16_t code) override { return code == kCode ? 0xFF0000 : 0x000000; }
    // A code other than kCode ends up as colour 11, so text written in the wrong colour fails the
    // ink check instead of passing unnoticed.
    int FindNearestColor(uint32_t rgb, int, int) override { return rgb == 0xFF0000 ? kInk : 11; }

    // Must stay above useFonts, which holds a raw pointer to it and has to be destroyed first.
    std::unique_ptr<platform::Fonts> fonts = platform::MakeNullFonts();
    platform::ScopedServices useFonts{
        platform::WithService(&platform::Services::fonts, fonts.get())};
};

TEST(SpotShow, IdIsWrittenCentredInTheBoundsOverThePage)
{
    TextPageEnv env;
    env.page.Fill(5);
    CSpotList list;
    auto* spot = new CSpot(1100);
    spot->SetBounds({10, 10, 50, 30});
    list.Add(spot);
    list.ShowAll(env.page, TextPageEnv::kCode, 1);

    // The extents start inside out, so the first inked pixel sets all four. If nothing is written,
    // right stays -1 and the ASSERT_GE after the loop fails.
    int left = env.page.GetWidth(), right = -1, top = env.page.GetHeight(), bottom = -1;
    for (int y = 0; y < env.page.GetHeight(); ++y)
        for (int x = 0; x < env.page.GetWidth(); ++x) {
            const uint8_t p = env.page.GetPixel(x, y);
            if (p == 5)
                continue;
            ASSERT_EQ(p, TextPageEnv::kInk)
                << x << "," << y << ": only ink, the rest shows through";
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left) << "something was written";
    EXPECT_GE(left, 10);
    EXPECT_LT(right, 50);
    EXPECT_GE(top, 10);
    EXPECT_LT(bottom, 30);
    // Four characters, centred across the bounds.
    EXPECT_LE(std::abs((left - 10) - (49 - right)), 1);

    // Mode 2 inverts masks only; the ids stay as they are.
    env.page.Fill(5);
    list.ShowAll(env.page, TextPageEnv::kCode, 2);
    EXPECT_EQ(env.page.GetPixel(30, 20), 5);
}

} // namespace
