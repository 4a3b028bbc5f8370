#include "tools/resbuild/Error.h"
#include "tools/resbuild/Palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace resbuild;

namespace {

std::string ErrorOf(const std::string& text)
{
    try {
        ParsePalette(text, "test.pal");
    } catch (const BuildError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ResbuildPaletteSource, EntriesRampsAndStaticColours)
{
    PaletteSource p = ParsePalette("static\n"
                                   "10 #102030 ink   # a comment\n"
                                   "ramp beam 26 6 #ff0000 #000000\n",
                                   "test.pal");
    EXPECT_EQ(p.colours[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(p.colours[7], (Rgb{192, 192, 192}));
    EXPECT_EQ(p.colours[255], (Rgb{255, 255, 255}));
    EXPECT_EQ(p.colours[249], (Rgb{255, 0, 0}));
    EXPECT_EQ(p.colours[10], (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(p.names[10], "ink");
    // Ends of a ramp are its two colours; the steps between are even.
    EXPECT_EQ(p.colours[26], (Rgb{255, 0, 0}));
    EXPECT_EQ(p.colours[28], (Rgb{153, 0, 0}));
    EXPECT_EQ(p.colours[31], (Rgb{0, 0, 0}));
    EXPECT_TRUE(p.defined[31]);
    EXPECT_FALSE(p.defined[32]);
    EXPECT_FALSE(p.defined[11]);
}

TEST(ResbuildPaletteSource, FaultsNameTheLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"10 #000000\n10 #ffffff\n", "test.pal:2: index 10 is already defined"},
        {"static\n5 #ffffff\n", "test.pal:2: index 5 is already defined (static)"},
        {"\n10 #fff\n", "test.pal:2: colour '#fff'"},
        {"256 #000000\n", "test.pal:1: index: 256 is outside 0..255"},
        {"ramp r 250 7 #000000 #ffffff\n", "test.pal:1: ramp runs past index 255"},
        {"ramp r 10 #000000 #ffffff\n", "test.pal:1: expected: ramp"},
        {"10 #zz0000\n", "test.pal:1: colour '#zz0000'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.text).rfind(c.message, 0), 0u) << c.text << " gave " << ErrorOf(c.text);
}

// The program brightens a palette as it loads it; the stored colours must
// undo that, so that the screen shows the source's colours.
TEST(ResbuildPaletteBrightness, StoredColoursComeBackAsTheSourceSays)
{
    for (int id : {0, 1000, 4000}) {
        const double b = PaletteBrightness(id);
        int worst = 0;
        for (int want = 0; want < 256; ++want) {
            int shown = BrightenComponent(CompensateComponent(want, b), b);
            worst = std::max(worst, std::abs(shown - want));
        }
        // 8-bit steps leave at most two levels off where the curve is steep.
        EXPECT_LE(worst, 2) << "palette " << id;
        EXPECT_EQ(BrightenComponent(CompensateComponent(0, b), b), 0);
        EXPECT_GE(BrightenComponent(CompensateComponent(255, b), b), 254);
    }
    EXPECT_DOUBLE_EQ(PaletteBrightness(0), 0.7);
    EXPECT_DOUBLE_EQ(PaletteBrightness(1000), 1.2);
    EXPECT_DOUBLE_EQ(PaletteBrightness(5000), 1.4);
}

TEST(ResbuildPaletteBrightness, ItemHoldsAllEntriesCompensatedPerId)
{
    PaletteSource p = ParsePalette("10 #808080\n11 #ff4000\n", "test.pal");
    for (int id : {0, 1000, 4000}) {
        std::vector<uint8_t> item = EncodePalette(p, id);
        ASSERT_EQ(item.size(), 2u + 256 * 3);
        EXPECT_EQ(item[0] | (item[1] << 8), 256);
        auto shown = DecodePaletteAsShown(item, id);
        EXPECT_NEAR(shown[10].r, 0x80, 2);
        EXPECT_NEAR(shown[11].r, 0xff, 1);
        EXPECT_NEAR(shown[11].g, 0x40, 2);
        EXPECT_EQ(shown[11].b, 0);
        EXPECT_EQ(shown[200], (Rgb{0, 0, 0})); // undefined entries are black
    }
    // The mid grey needs a darker stored value for a brightening palette and
    // a lighter one for palette 0, which is darkened.
    EXPECT_LT(EncodePalette(p, 4000)[2 + 30], 0x80);
    EXPECT_GT(EncodePalette(p, 0)[2 + 30], 0x80);
}
