/*
 * Checks that a surface loads 8-bit pictures from BMP files, PCX files or data, and bitmap
 * resources, and that a refused source changes nothing. Helpers build a valid image in memory,
 * which the file tests write to a temporary directory before loading it. The refusal tests damage
 * a fresh image in one place per case and load it into a surface already filled with a known
 * value, so that a partial write would show.
 */
#include "engine/media/CDibG.h"
#include "engine/media/SurfaceErrors.h"
#include "platform/byteorder.h"
#include "support/temp_dir.h"
#include "surface_support.h"

#include <gtest/gtest.h>

#include <functional>

using surftest::MakeBmp;
using surftest::MakePcx;
using surftest::Pixels;

namespace {

// The step of 7 is odd, so a value repeats only after 256 pixels, and a swapped row or column in
// these small pictures is noticed.
std::vector<uint8_t> Ramp(int width, int height)
{
    std::vector<uint8_t> p(size_t(width) * height);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t(i * 7 + 1);
    return p;
}

// The string is built from a range, so zero bytes in the image do not cut it short.
void WriteFile(kvtest::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    dir.write(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(DibLoaders, BmpFileGivesPixelsTopRowFirstAndBuildsPalette)
{
    kvtest::TempDir dir;
    // A width of 5 is not a multiple of 4, so the file's rows carry padding that the loader must
    // skip.
    const auto pixels = Ramp(5, 3);
    WriteFile(dir, "pic.bmp", MakeBmp(5, 3, pixels));
    CPalId palette;
    CDibG dib;
    dib.LoadFromBmpFile(dir.str() + "/pic.bmp", &palette);
    EXPECT_EQ(dib.GetWidth(), 5);
    EXPECT_EQ(dib.GetHeight(), 3);
    EXPECT_EQ(Pixels(dib), pixels);
    ASSERT_TRUE(palette.IsCreated());
    // BMP colour entries are stored blue first; three different components catch a swapped order.
    EXPECT_EQ(palette.GetEntries()[7], (platform::PaletteEntry{3, 248, 7, 0}));
    EXPECT_EQ(dib.GetPalette(), &palette);

    // Load through the kind switch, into a surface of another size.
    WriteFile(dir, "small.bmp", MakeBmp(2, 2, {1, 2, 3, 4}));
    dib.Load(dir.str() + "/small.bmp", &palette, CDibG::kBmpFile);
    EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Every refused file leaves the surface and the palette as they were.
TEST(DibLoaders, RefusedBmpFilesChangeNothing)
{
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // The offsets count from the start of the file: 10 is where the pixels begin, 14 the info
    // header's size, 18 the width, 22 the height, 28 the bits per pixel, 30 the compression and 46
    // the number of colours used.
    const struct
    {
        const char* what;
        Edit edit;
    } cases[] = {
        {"24 bits", [](auto& f) { platform::StoreU16LE(&f[28], 24); }},
        {"RLE", [](auto& f) { platform::StoreU32LE(&f[30], 1); }},
        {"top-down", [](auto& f) { platform::StoreU32LE(&f[22], uint32_t(-3)); }},
        {"zero width", [](auto& f) { platform::StoreU32LE(&f[18], 0); }},
        {"huge width", [](auto& f) { platform::StoreU32LE(&f[18], 0x7FFFFFFF); }},
        {"rows beyond the file", [](auto& f) { platform::StoreU32LE(&f[22], 300); }},
        {"short pixels", [](auto& f) { f.resize(f.size() - 1); }},
        {"short header", [](auto& f) { f.resize(40); }},
        {"pixels elsewhere", [](auto& f) { platform::StoreU32LE(&f[10], 54 + 64); }},
        {"16 colours", [](auto& f) { platform::StoreU32LE(&f[46], 16); }},
        {"not a BMP", [](auto& f) { f[0] = 'X'; }},
        {"bigger header", [](auto& f) { platform::StoreU32LE(&f[14], 108); }},
    };
    kvtest::TempDir dir;
    for (const auto& c : cases) {
        // The file is rebuilt for every case, so the edits do not add up and each refusal has a
        // single cause.
        auto file = MakeBmp(6, 3, Ramp(6, 3));
        c.edit(file);
        WriteFile(dir, "bad.bmp", file);

        CDibG dib;
        dib.Create(4, 4, nullptr);
        dib.Fill(42);
        CPalId palette;
        EXPECT_THROW(dib.LoadFromBmpFile(dir.str() + "/bad.bmp", &palette), CResourceException)
            << c.what;
        EXPECT_EQ(dib.GetWidth(), 4) << c.what;
        EXPECT_EQ(Pixels(dib), std::vector<uint8_t>(16, 42)) << c.what;
        // The palette starts out uncreated, so this shows that the loader refuses the file before
        // it builds any colours.
        EXPECT_FALSE(palette.IsCreated()) << c.what;
    }
    CDibG dib;
    EXPECT_THROW(dib.LoadFromBmpFile(dir.str() + "/missing.bmp", nullptr), CResourceException);
}

TEST(DibLoaders, ReloadNeedsTheSameSize)
{
    kvtest::TempDir dir;
    WriteFile(dir, "a.bmp", MakeBmp(4, 2, Ramp(4, 2)));
    WriteFile(dir, "b.bmp", MakeBmp(4, 2, std::vector<uint8_t>(8, 9)));
    WriteFile(dir, "c.bmp", MakeBmp(5, 2, std::vector<uint8_t>(10, 9)));
    CDibG dib;
    dib.LoadFromBmpFile(dir.str() + "/a.bmp", nullptr);
    // The file is 5 wide and the surface 4, so the reload must throw before it touches a pixel.
    EXPECT_THROW(dib.ReloadFromBmpFile(dir.str() + "/c.bmp", nullptr), CResourceException);
    EXPECT_EQ(Pixels(dib), Ramp(4, 2));
    // Reload keeps the pixel memory, so a pointer taken before it stays valid; Load, by contrast,
    // may change the size.
    uint8_t* bits = dib.GetBits();
    dib.Reload(dir.str() + "/b.bmp", nullptr, CDibG::kBmpFile);
    EXPECT_EQ(dib.GetBits(), bits); // read over the existing pixels
    EXPECT_EQ(Pixels(dib), std::vector<uint8_t>(8, 9));
}

TEST(DibLoaders, PcxFileAndData)
{
    kvtest::TempDir dir;
    std::vector<uint8_t> pixels = Ramp(7, 4);
    // In PCX a byte of 0xC0 or more is a run count, so 0xC5 cannot stand alone as a pixel. The
    // rest of the ramp ends at 27 * 7 + 1 = 190, below that limit.
    pixels[3] = pixels[4] = pixels[5] = 0xC5; // a run, and a literal that needs one
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i)
        rgb[i] = uint8_t(255 - i % 256);
    const auto file = MakePcx(7, 4, pixels, rgb);
    WriteFile(dir, "pic.pcx", file);

    CPalId palette;
    CDibG dib;
    dib.Load(dir.str() + "/pic.pcx", &palette, CDibG::kPcxFile);
    EXPECT_EQ(Pixels(dib), pixels);
    ASSERT_TRUE(palette.IsCreated());
    // Entry 1 uses bytes 3 to 5 of the table, which are 255 - 3, 255 - 4 and 255 - 5.
    EXPECT_EQ(palette.GetEntries()[1], (platform::PaletteEntry{252, 251, 250, 0}));

    CDibG fromData;
    // The 768 palette bytes at the end are left out, because the length passed covers only the
    // header and the coded pixels.
    const size_t coded = file.size() - 768;
    fromData.LoadFromPcxData(file.data(), coded, nullptr, nullptr);
    EXPECT_EQ(Pixels(fromData), pixels);
}

TEST(DibLoaders, RefusedPcxFilesChangeNothing)
{
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // Offset 4 holds xMin, 8 xMax, 10 yMax and 66 the bytes per line. A yMax of 40 asks for far
    // more rows than the four that were coded, and 500 bytes cannot hold the 128-byte header plus
    // the 768-byte palette.
    const struct
    {
        const char* what;
        Edit edit;
    } cases[] = {
        {"shorter than header and palette", [](auto& f) { f.resize(500); }},
        {"bytes per line past the row", [](auto& f) { platform::StoreU16LE(&f[66], 12); }},
        {"no bytes per line", [](auto& f) { platform::StoreU16LE(&f[66], 0); }},
        {"xMax below xMin", [](auto& f) { platform::StoreU16LE(&f[4], 9); }},
        {"rows missing", [](auto& f) { platform::StoreU16LE(&f[10], 40); }},
    };
    kvtest::TempDir dir;
    for (const auto& c : cases) {
        auto file = MakePcx(7, 4, Ramp(7, 4));
        c.edit(file);
        WriteFile(dir, "bad.pcx", file);
        CDibG dib;
        dib.Create(4, 4, nullptr);
        dib.Fill(42);
        CPalId palette;
        EXPECT_THROW(dib.LoadFromPcxFile(dir.str() + "/bad.pcx", &palette), CResourceException)
            << c.what;
        EXPECT_EQ(Pixels(dib), std::vector<uint8_t>(16, 42)) << c.what;
        EXPECT_FALSE(palette.IsCreated()) << c.what;
    }
    // In memory, the stated length bounds the decoder.
    const auto file = MakePcx(7, 4, Ramp(7, 4));
    CDibG dib;
    // 140 bytes leave 12 after the 128-byte header, too few for 28 pixels without a run among
    // them. The buffer itself goes on, so only the stated length can stop the decoder.
    EXPECT_THROW(dib.LoadFromPcxData(file.data(), 140, nullptr, nullptr), CResourceException);
    EXPECT_FALSE(dib.IsCreated());
}

TEST(DibLoaders, ProgramBitmapResource)
{
    surftest::TestHost host;
    ScopedMediaHosts scope(host);
    const auto bmp = MakeBmp(3, 2, {1, 2, 3, 4, 5, 6});
    // A bitmap resource has no 14-byte file header, so the data starts at the info header.
    host.bitmaps["LOGO"] = std::vector<uint8_t>(bmp.begin() + 14, bmp.end());

    CDibG dib;
    dib.Load("LOGO", nullptr, CDibG::kResource);
    EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_THROW(dib.LoadFromResource("NONE", nullptr), CResourceException);

    const auto wide = MakeBmp(4, 2, std::vector<uint8_t>(8, 1));
    host.bitmaps["WIDE"] = std::vector<uint8_t>(wide.begin() + 14, wide.end());
    // Rows of 3 and of 4 pixels both take 4 bytes, so the two images are equally large in memory;
    // the width itself has to be compared.
    EXPECT_THROW(dib.ReloadFromResource("WIDE", nullptr), CResourceException);
    EXPECT_EQ(Pixels(dib), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}
