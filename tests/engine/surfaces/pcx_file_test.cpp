/*
 * Tests the PCX reader on images built in memory and on one file from disk. RawPcx wraps
 * hand-written coded rows in a header, so a test controls each run and can also damage the data.
 * ReadData or Read has to accept an image before the decode calls are used; calling those with a
 * null buffer returns the size to allocate.
 */
#include "engine/media/CPcxFile.h"
#include "platform/byteorder.h"
#include "support/temp_dir.h"
#include "surface_support.h"

#include <gtest/gtest.h>

namespace {

// A PCX image whose coded rows are given as they are.
std::vector<uint8_t> RawPcx(int width, int height, int bytesPerLine, std::vector<uint8_t> coded,
                            int planes = 1, int bits = 8)
{
    std::vector<uint8_t> f(128 + coded.size(), 0);
    std::copy(coded.begin(), coded.end(), f.begin() + 128);
    f[0] = 10;
    f[3] = uint8_t(bits);
    // The header stores the last column and row, not the size, so a width of 5 is written as 4.
    // The first column and row stay 0.
    platform::StoreU16LE(&f[8], uint16_t(width - 1));
    platform::StoreU16LE(&f[10], uint16_t(height - 1));
    f[65] = uint8_t(planes);
    platform::StoreU16LE(&f[66], uint16_t(bytesPerLine));
    // A single-plane image ends with the marker 0x0C and 768 palette bytes. Byte i holds i % 256,
    // so entry 7 is 21, 22, 23.
    if (planes < 2) {
        f.push_back(0x0C);
        for (int i = 0; i < 768; ++i)
            f.push_back(uint8_t(i % 256));
    }
    return f;
}

} // namespace

TEST(PcxFile, RunsLiteralsAndRowWalk)
{
    // 5 x 3, 6 bytes per line: C3 07 = three 7s, C0 xx = nothing.
    const auto image = RawPcx(5, 3, 6,
                              {0xC3, 0x07, 0x01, 0xC0, 0x55, 0x02, 0x03, // row 0
                               0xC6, 0x09,                               // row 1
                               0x01, 0x02, 0x03, 0x04, 0x05, 0x06});     // row 2
    CPcxFile pcx;
    ASSERT_EQ(pcx.ReadData(image.data(), image.size()), 1);
    // Six bytes per line are padded to a multiple of four, and 3 rows of 8 make the 24 bytes
    // below.
    EXPECT_EQ(pcx.GetStride(), 8);
    EXPECT_EQ(pcx.DecodeTo8Bit(nullptr, false), 24u);
    EXPECT_EQ(pcx.GetPixel(2, 0), 7);
    EXPECT_EQ(pcx.GetPixel(3, 0), 1);
    EXPECT_EQ(pcx.GetPixel(4, 0), 2);
    EXPECT_EQ(pcx.GetPixel(6, 0), 0); // beyond the line

    // The filler shows that the two padding bytes of each row are not written.
    std::vector<uint8_t> buffer(24, 0xEE);
    pcx.DecodeTo8Bit(buffer.data(), true);
    const std::vector<uint8_t> bottomUp = {1, 2, 3,    4,    5, 6, 0xEE, 0xEE, 9, 9, 9,    9,
                                           9, 9, 0xEE, 0xEE, 7, 7, 7,    1,    2, 3, 0xEE, 0xEE};
    EXPECT_EQ(buffer, bottomUp);

    std::vector<uint8_t> rgb(pcx.DecodeTo24Bit(nullptr, false));
    // The 24-bit rows are sized by the 6 bytes per line, not the width of 5, and have no padding.
    ASSERT_EQ(rgb.size(), 3u * 6u * 3u);
    pcx.DecodeTo24Bit(rgb.data(), false);
    EXPECT_EQ(rgb[0], 21); // index 7: palette bytes 21, 22, 23
    EXPECT_EQ(rgb[2], 23);
    ASSERT_NE(pcx.GetPalette(), nullptr);
}

TEST(PcxFile, RefusedFilesKeepNothing)
{
    // The cut-off run uses three planes so that no palette follows it. With one plane, the marker
    // 0x0C would come right after 0xC2 and serve as its value.
    const struct
    {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"1 bit", RawPcx(4, 1, 4, {1, 2, 3, 4}, 1, 1)},
        {"short header", std::vector<uint8_t>(100, 0)},
        {"shorter than the palette",
         [] {
             auto f = RawPcx(4, 1, 4, {1, 2, 3, 4});
             f.resize(128 + 300);
             return f;
         }()},
        {"bytes per line past the stride", RawPcx(4, 1, 9, std::vector<uint8_t>(9, 1))},
        {"rows missing", RawPcx(4, 3, 4, {1, 2, 3, 4})},
        {"run cut off", RawPcx(4, 1, 4, {1, 2, 0xC2}, 3)},
        {"empty width", RawPcx(0, 1, 4, {1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        CPcxFile pcx;
        EXPECT_EQ(pcx.ReadData(c.image.data(), c.image.size()), 0) << c.what;
        EXPECT_FALSE(pcx.IsValid()) << c.what;
        EXPECT_EQ(pcx.GetPixel(0, 0), 0) << c.what;
    }
    CPcxFile pcx;
    EXPECT_EQ(pcx.Read(""), 0);
    EXPECT_EQ(pcx.Read("/nonexistent/file.pcx"), 0);
}

TEST(PcxFile, ThreePlanesHaveNoPalette)
{
    const auto image = RawPcx(2, 1, 2, {5, 6}, 3);
    CPcxFile pcx;
    ASSERT_EQ(pcx.ReadData(image.data(), image.size()), 1);
    EXPECT_EQ(pcx.GetPalette(), nullptr);
    std::vector<uint8_t> rgb(18, 0xAA);
    // Returns 0 and leaves the buffer untouched, as the filler shows.
    EXPECT_EQ(pcx.DecodeTo24Bit(rgb.data(), false), 0u);
    EXPECT_EQ(rgb, std::vector<uint8_t>(18, 0xAA));
}

TEST(PcxFile, ReadsAFile)
{
    kvtest::TempDir dir;
    // Values from 200 up have both top bits set, as run codes do, so each must be stored as a run
    // to survive.
    std::vector<uint8_t> pixels(12);
    for (int i = 0; i < 12; ++i)
        pixels[size_t(i)] = uint8_t(200 + i);
    const auto file = surftest::MakePcx(4, 3, pixels);
    dir.write("x.pcx", std::string(file.begin(), file.end()));
    CPcxFile pcx;
    ASSERT_EQ(pcx.Read(dir.str() + "/x.pcx"), 1);
    std::vector<uint8_t> out(pcx.DecodeTo8Bit(nullptr, false));
    pcx.DecodeTo8Bit(out.data(), false);
    EXPECT_EQ(out, pixels);
}
