/*
 * Tests how palettes are built, loaded, brightened and faded, mostly against a fake display that
 * records each palette animation. The fixture writes a resource block of good and damaged PAL
 * items, and the tests load them by id through CCorPalette. The display and the brightness come
 * from the installed host, so a test changes them there before it loads. Loading also reports the
 * darkest entry back to the host. The fade tests install a fake clock, so elapsed time can be
 * checked exactly. The last test repeats a fade on the headless display.
 */
#include "engine/media/CCorPalette.h"
#include "engine/media/CDibG.h"
#include "engine/media/SurfaceErrors.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/null/null_display.h"
#include "support/temp_dir.h"
#include "surface_support.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

using platform::PaletteEntry;

namespace {

// A PAL item is a 16-bit little-endian count followed by RGB triples. The count is stored as given
// and not matched against the data, which lets the tests build damaged items; -5, for instance, is
// stored as 65531.
std::vector<uint8_t> PalItem(int count, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> item(2 + rgb.size());
    platform::StoreU16LE(item.data(), uint16_t(count));
    std::copy(rgb.begin(), rgb.end(), item.begin() + 2);
    return item;
}

// Each channel follows its own ramp, so swapped channels or shifted entries show up. Green is 2 *
// i and wraps to 0 at entry 128.
std::vector<uint8_t> Colours(int n, uint8_t base = 1)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < n; ++i) {
        rgb.push_back(uint8_t(base + i));
        rgb.push_back(uint8_t(2 * i));
        rgb.push_back(uint8_t(255 - i));
    }
    return rgb;
}

struct PaletteFixture : ::testing::Test
{
    void SetUp() override
    {
        host.display = &display;
        reswriter::ResFileWriter writer;
        writer.Add("PAL", 4000, PalItem(236, Colours(236)));
        auto withBlack = Colours(246, 30);
        // Entries 20 and 10 both turn black, so the darkest search has a tie to settle.
        withBlack[3 * 20] = withBlack[3 * 20 + 1] = withBlack[3 * 20 + 2] = 0;
        withBlack[3 * 10] = withBlack[3 * 10 + 1] = withBlack[3 * 10 + 2] = 0;
        writer.Add("PAL", 4001, PalItem(246, withBlack));
        auto grey = Colours(246, 40);
        // Entry 77 becomes (1, 2, 2) with a sum of squares of 9, the smallest in an item that has
        // no black.
        grey[3 * 77] = 1;
        grey[3 * 77 + 1] = 2;
        grey[3 * 77 + 2] = 2;
        writer.Add("PAL", 4002, PalItem(246, grey));
        writer.Add("PAL", 4003, PalItem(3, {0, 64, 255, 128, 128, 128, 255, 0, 1}));
        writer.Add("PAL", 4010, PalItem(300, Colours(256))); // count above 256
        writer.Add("PAL", 4011, PalItem(100, Colours(99)));  // count past the item
        writer.Add("PAL", 4012, PalItem(-5, Colours(10)));   // negative count
        writer.Add("PAL", 4013, {7});                        // no count at all
        host.OpenBlock(4, writer.Build(), dir.str() + "/block4.res");
    }

    kvtest::TempDir dir;
    surftest::FakeDisplay display;
    surftest::TestHost host;
    // Declared after host, so it is built once host exists and is gone before host is destroyed.
    ScopedMediaHosts scope{host};
};

} // namespace

TEST_F(PaletteFixture, IdentityKeepsStaticColoursAtBothEnds)
{
    uint8_t rgb[768];
    // Three bytes in a row share one value, so entry n is the grey (n, n, n).
    for (int i = 0; i < 768; ++i)
        rgb[i] = uint8_t(i / 3);
    CPalId palette;
    ASSERT_TRUE(palette.CreateFromRGB(rgb));
    for (int i : {0, 9, 246, 255})
        EXPECT_EQ(palette.GetEntries()[i], surftest::StaticColour(i)) << i;
    // Entries 10 and 245 are the first and last that keep the given colour; the ten on either side
    // belong to the system.
    EXPECT_EQ(palette.GetEntries()[10], (PaletteEntry{10, 10, 10, platform::kPaletteReserved}));
    EXPECT_EQ(palette.GetEntries()[245], (PaletteEntry{245, 245, 245, platform::kPaletteReserved}));

    // With this display the same input comes through unchanged: no static colours at the ends and
    // no reserved flag.
    surftest::FakeDisplay plain(false);
    host.display = &plain;
    CPalId asGiven;
    asGiven.CreateFromRGB(rgb);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(asGiven.GetEntries()[i], (PaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0}));

    RgbQuad quads[256];
    EXPECT_TRUE(asGiven.GetRGBQuads(quads));
    EXPECT_EQ(quads[9].rgbRed, 9);
    CPalId empty;
    EXPECT_FALSE(empty.GetRGBQuads(quads));
}

TEST_F(PaletteFixture, IdentityFromTheSystemPalette)
{
    platform::PaletteEntry shown[256];
    for (int i = 0; i < 256; ++i)
        shown[i] = {uint8_t(i), 1, 2, 0};
    // The display's current palette is the input here. Red carries the index, so entry 100 shows
    // it was copied from its own slot.
    display.RealizePalette(shown);
    CPalId identity;
    ASSERT_TRUE(identity.CreateIdentity());
    EXPECT_EQ(identity.GetEntries()[3], surftest::StaticColour(3));
    EXPECT_EQ(identity.GetEntries()[100], (PaletteEntry{100, 1, 2, platform::kPaletteReserved}));
    EXPECT_EQ(identity.GetEntries()[250], surftest::StaticColour(250));
}

TEST_F(PaletteFixture, PalItemAsStoredWithBrightnessOne)
{
    CCorPalette palette(4000);
    ASSERT_EQ(palette.Load(), 1);
    const auto rgb = Colours(236);
    for (int i = 10; i < 236; ++i)
        ASSERT_EQ(palette.GetEntries()[i], (PaletteEntry{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2],
                                                         platform::kPaletteReserved}))
            << i;
    // The item holds 236 colours, and the gap up to the static ones is filled with black. These
    // filled entries stay out of the darkest search, or 236 would win over 128 below.
    for (int i = 236; i < 246; ++i)
        EXPECT_EQ(palette.GetEntries()[i], (PaletteEntry{0, 0, 0, platform::kPaletteReserved}));
    EXPECT_EQ(palette.GetEntries()[5], surftest::StaticColour(5));
    // No black below 236; the smallest sum of squares is (129, 0, 127) at 128,
    // where the green ramp wraps.
    EXPECT_EQ(host.darkest, 128);
}

TEST_F(PaletteFixture, BrightnessCurve)
{
    host.brightness = 1.4;
    // On this display the low entries are not replaced by static colours, so the item's three
    // colours can be read at 0 to 2.
    surftest::FakeDisplay plain(false);
    host.display = &plain;
    CCorPalette palette(4003);
    ASSERT_EQ(palette.Load(), 1);
    const PaletteEntry* e = palette.GetEntries();
    EXPECT_EQ(e[0].red, 0);    // 0 stays 0
    // Results are cut, not rounded: 94.99 gives 94.
    EXPECT_EQ(e[0].green, 94); // 255 * (64 / 255) ^ (1 / 1.4) = 94.99...
    EXPECT_GE(e[0].blue, 254);
    EXPECT_EQ(e[1].red, 155); // 155.86...
    EXPECT_EQ(e[2].green, 0);
    EXPECT_EQ(e[2].blue, 4); // 4.87...
}

TEST_F(PaletteFixture, DarkestIndex)
{
    CCorPalette first(4001);
    ASSERT_EQ(first.Load(), 1);
    // The lower index wins a tie.
    EXPECT_EQ(host.darkest, 10); // black at 10 and 20
    CCorPalette nearest(4002);
    ASSERT_EQ(nearest.Load(), 1);
    EXPECT_EQ(host.darkest, 77); // no black: smallest sum of squares

    PaletteEntry entries[256] = {};
    EXPECT_EQ(FindDarkestIndex(entries, 10), 0); // empty range
}

TEST_F(PaletteFixture, RefusedItemsKeepThePalette)
{
    CCorPalette palette(4000);
    ASSERT_EQ(palette.Load(), 1);
    const std::vector<PaletteEntry> before(palette.GetEntries(), palette.GetEntries() + 256);
    // 4099 has to stay behind a damaged item. SetResId refuses it and keeps the previous id, so
    // Load tries 4013 again and fails; placed first, it would leave 4000 selected.
    for (int id : {4010, 4011, 4012, 4013, 4099}) {
        // A marker no load here would produce, to show that a refused item does not report a
        // darkest entry either.
        host.darkest = 99;
        ASSERT_TRUE(palette.SetResId(id) || id == 4099);
        EXPECT_EQ(palette.Load(), 0) << id;
        EXPECT_EQ(std::vector<PaletteEntry>(palette.GetEntries(), palette.GetEntries() + 256),
                  before)
            << id;
        EXPECT_EQ(host.darkest, 99) << id;
    }
    EXPECT_FALSE(palette.SetResId(4099));
    EXPECT_EQ(palette.GetResId(), 4013);
}

TEST_F(PaletteFixture, PaletteFiles)
{
    CCorPalette palette(4000);
    ASSERT_EQ(palette.Load(), 1);
    const std::vector<PaletteEntry> before(palette.GetEntries(), palette.GetEntries() + 256);

    auto file = PalItem(256, Colours(256));
    auto write = [&](const std::vector<uint8_t>& bytes) {
        dir.write("pal.dat", std::string(bytes.begin(), bytes.end()));
        return dir.str() + "/pal.dat";
    };
    // Right size, wrong count: a palette file must state exactly 256 colours.
    auto wrongCount = PalItem(255, Colours(256));
    EXPECT_EQ(palette.LoadFromFile(write(wrongCount)), 0);
    auto shortFile = file;
    // One byte short of the full 770, which is 2 for the count and 768 for the colours.
    shortFile.resize(shortFile.size() - 1);
    EXPECT_EQ(palette.LoadFromFile(write(shortFile)), 0);
    EXPECT_EQ(palette.LoadFromFile(dir.str() + "/missing.dat"), 0);
    EXPECT_EQ(std::vector<PaletteEntry>(palette.GetEntries(), palette.GetEntries() + 256), before);

    EXPECT_EQ(palette.LoadFromFile(write(file)), 1);
    EXPECT_EQ(palette.GetEntries()[100], (PaletteEntry{101, 200, 155, platform::kPaletteReserved}));
}

TEST_F(PaletteFixture, PaletteFromBmpAndPcxFiles)
{
    RgbQuad table[256];
    // RgbQuad stores blue first, so entry 20 is blue 20, green 7, red 235, and the palette entry
    // below lists it the other way round.
    for (int i = 0; i < 256; ++i)
        table[i] = {uint8_t(i), 7, uint8_t(255 - i), 0};
    const auto bmp = surftest::MakeBmp(2, 2, {1, 2, 3, 4}, table);
    dir.write("p.bmp", std::string(bmp.begin(), bmp.end()));
    CPalId fromBmp;
    fromBmp.LoadFile(dir.str() + "/p.bmp", CPalId::kBmpFile);
    EXPECT_EQ(fromBmp.GetEntries()[20], (PaletteEntry{235, 7, 20, platform::kPaletteReserved}));

    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i)
        rgb[i] = uint8_t(i % 251);
    const auto pcx = surftest::MakePcx(2, 2, {1, 2, 3, 4}, rgb);
    dir.write("p.pcx", std::string(pcx.begin(), pcx.end()));
    CPalId fromPcx;
    fromPcx.LoadFile(dir.str() + "/p.pcx", CPalId::kPcxFile);
    EXPECT_EQ(fromPcx.GetEntries()[20], (PaletteEntry{60, 61, 62, platform::kPaletteReserved}));

    // The colour table alone takes 1024 bytes, so 600 bytes end inside it.
    dir.write("short.bmp", std::string(bmp.begin(), bmp.begin() + 600));
    CPalId refused;
    EXPECT_THROW(refused.LoadFromBmp(dir.str() + "/short.bmp"), CResourceException);
    EXPECT_THROW(refused.LoadFromPcx(dir.str() + "/none.pcx"), CResourceException);
    EXPECT_FALSE(refused.IsCreated());
}

TEST_F(PaletteFixture, FadesOnTheFakeClock)
{
    platform::FakeClock clock(1000);
    platform::ScopedClock useClock(clock);
    CCorPalette palette(4000);
    ASSERT_EQ(palette.Load(), 1);
    const PaletteEntry stored = palette.GetEntries()[100];

    // A picture already on screen changes colour with the animation.
    CDibG page;
    page.Create(4, 1, nullptr);
    page.Fill(100);
    page.Draw(&display, 0, 0);

    palette.FadeOut(20, 0);
    ASSERT_FALSE(display.animations.empty());
    // Each tick of the fade is shown once, scaled by (20 - e) / 20.
    for (const auto& a : display.animations) {
        // Ticks are counted from the first recorded frame, so e is the step within the fade.
        const uint32_t e = a.tick - display.animations.front().tick;
        // The last frame is plain black and does not follow the formula, so it is left to the
        // check of the shown colour.
        if (&a == &display.animations.back())
            break;
        // The division drops the fraction before subtracting: red 101 at e = 5 gives 101 - 25 =
        // 76.
        EXPECT_EQ(a.palette[100].red, uint8_t(stored.red - stored.red * int(e) / 20)) << e;
    }
    EXPECT_EQ(display.animations.size(), 21u); // ticks 0..19 and the final black
    EXPECT_EQ(display.ShownColour(0, 0), (PaletteEntry{0, 0, 0, platform::kPaletteReserved}));
    EXPECT_EQ(display.Entry(5), surftest::StaticColour(5));
    const uint32_t took = clock.Milliseconds() - 1000;
    // Twenty ticks in 300 to 340 ms allow 15 to 17 ms a tick.
    EXPECT_GE(took, 300u);
    EXPECT_LE(took, 340u);

    display.animations.clear();
    palette.FadeIn(20, 0, -1, 0);
    for (const auto& a : display.animations) {
        EXPECT_LE(a.palette[100].red, stored.red);
        EXPECT_LE(a.palette[100].blue, stored.blue);
    }
    EXPECT_EQ(display.ShownColour(0, 0), stored);
}

TEST_F(PaletteFixture, ImmediateFadesAndKeptEntry)
{
    platform::FakeClock clock(5000);
    platform::ScopedClock useClock(clock);
    CCorPalette palette(4000);
    ASSERT_EQ(palette.Load(), 1);
    const PaletteEntry kept = palette.GetEntries()[50];

    // A length of zero jumps straight to black without using any clock time.
    palette.FadeOut(0, 0);
    EXPECT_EQ(clock.Milliseconds(), 5000u);
    for (int i = 10; i < 246; ++i)
        ASSERT_EQ(display.Entry(i), (PaletteEntry{0, 0, 0, platform::kPaletteReserved})) << i;
    palette.FadeIn(0, 0, -1, 0);
    for (int i = 10; i < 246; ++i)
        ASSERT_EQ(display.Entry(i), palette.GetEntries()[i]) << i;

    // The kept entry holds its colour through the fade and goes black last.
    display.animations.clear();
    palette.FadeOut(10, 50);
    ASSERT_GE(display.animations.size(), 2u);
    // Stops before the last frame, the one in which the kept entry goes black too.
    for (size_t i = 0; i + 1 < display.animations.size(); ++i)
        EXPECT_EQ(display.animations[i].palette[50], kept);
    EXPECT_EQ(display.Entry(50), (PaletteEntry{0, 0, 0, platform::kPaletteReserved}));

    // Starting part-way in never lifts a colour above its stored value.
    display.animations.clear();
    palette.FadeIn(10, 6, -1, 0);
    for (const auto& a : display.animations)
        for (int i = 10; i < 246; ++i)
            ASSERT_LE(a.palette[i].blue, palette.GetEntries()[i].blue);
    EXPECT_EQ(display.Entry(120), palette.GetEntries()[120]);
}

// The same on the headless back end the program's tests run on.
TEST(PaletteOnNullDisplay, FadeRecoloursWhatIsShown)
{
    platform::NullDisplay display;
    surftest::TestHost host;
    host.display = &display;
    ScopedMediaHosts scope(host);
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);

    kvtest::TempDir dir;
    const auto file = PalItem(256, Colours(256));
    dir.write("screen.pal", std::string(file.begin(), file.end()));
    CCorPalette screen(0);
    ASSERT_EQ(screen.LoadFromFile(dir.str() + "/screen.pal"), 1);

    CDibG page;
    page.Create(8, 8, nullptr);
    page.Fill(120);
    page.Draw(&display, 10, 10);
    // Puts the loaded colours on the display at once, so that before holds the true colour of
    // entry 120.
    screen.FadeIn(0, 0, -1, 0);
    const PaletteEntry before = display.ColourAt(12, 12);
    EXPECT_EQ(before, (PaletteEntry{121, 240, 135, platform::kPaletteReserved}));
    screen.FadeOut(6, 0);
    EXPECT_EQ(display.ColourAt(12, 12), (PaletteEntry{0, 0, 0, platform::kPaletteReserved}));
    // The fade changes the palette and leaves the pixel's index alone, which is why fading in
    // restores the colour without a redraw.
    EXPECT_EQ(display.PixelAt(12, 12), 120);
    screen.FadeIn(6, 0, -1, 0);
    EXPECT_EQ(display.ColourAt(12, 12), before);
}
