/*
 * Tests the path from a source image to sprite bytes and back. Images are loaded from SVG or PNG,
 * matched to a small palette as one index per pixel, then encoded and decoded as sprite items in a
 * plain and a compressed form. Index 0 stands for see-through pixels throughout, so a colour must
 * not be matched to it. The round trip also passes through a real resource file, tying the encoder
 * to the engine's reader. Images, palettes and pixels are made inside the tests, and files go to
 * temporary directories.
 */
#include "engine/media/CResMgr.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Picture.h"
#include "tools/reswriter/ResWriter.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

using namespace resbuild;

namespace {

// Defines black, red, blue and white at 10 to 13 and nothing else, so an expected index can be
// worked out by eye.
PaletteSource TestPalette()
{
    return ParsePalette("10 #000000\n11 #ff0000\n12 #0000ff\n13 #ffffff\n", "test.pal");
}

// Builds the set of palette indexes a picture may use. An index above 255 makes bitset::set throw.
std::bitset<256> Allowed(std::initializer_list<int> indexes)
{
    std::bitset<256> set;
    for (int i : indexes)
        set.set(i);
    return set;
}

// Pixels are row by row without padding. The helper does not check that there are w * h of them,
// so the caller must pass the right number.
IndexedPicture Picture(int w, int h, std::vector<uint8_t> pixels)
{
    return {w, h, std::move(pixels)};
}

} // namespace

TEST(ResbuildPicture, SvgIsRenderedAndMatchedToThePalette)
{
    kvtest::TempDir dir;
    auto svg = dir.write("p.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
                                  "<rect x='0' y='1' width='4' height='3' fill='#f01010'/>"
                                  "<rect x='4' y='1' width='4' height='3' fill='#1010e0'/></svg>");
    // With 0 by 0 as the asked size, the picture keeps the SVG's own 8 by 4.
    QImage image = LoadSourceImage(svg.string(), 0, 0, false);
    ASSERT_EQ(image.width(), 8);
    IndexedPicture p = Quantise(image, TestPalette(), Allowed({10, 11, 12, 13}));
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 4);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(p.pixels[x], 0) << "the empty top row is see-through";
        // Row 2 starts at pixel 16. Neither fill is an exact palette colour: #f01010 lies nearest
        // to red at 11 and #1010e0 nearest to blue at 12.
        EXPECT_EQ(p.pixels[8 * 2 + x], x < 4 ? 11 : 12);
    }
}

TEST(ResbuildPicture, SvgRendersAtTheAskedSize)
{
    kvtest::TempDir dir;
    auto svg =
        dir.write("p.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4' "
                           "viewBox='0 0 8 4'><rect width='8' height='4' fill='#fff'/></svg>");
    // The viewBox stays 8 by 4 while the output doubles to 16 by 8, so the drawing has to be
    // scaled.
    QImage image = LoadSourceImage(svg.string(), 16, 8, true);
    EXPECT_EQ(image.width(), 16);
    EXPECT_EQ(image.height(), 8);
}

TEST(ResbuildPicture, SvgTheReaderOnlyPartlyUnderstandsIsRefused)
{
    kvtest::TempDir dir;
    auto svg = dir.write("p.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>\n"
                                  "<rect width='8' height='4' fill='url(#missing)'/></svg>");
    try {
        LoadSourceImage(svg.string(), 0, 0, true);
        ADD_FAILURE() << "no error";
    } catch (const BuildError& e) {
        // rfind with start 0 can match only at the beginning, so the result is 0 exactly when the
        // message starts with the file's path.
        EXPECT_EQ(std::string(e.what()).rfind(svg.string(), 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}

TEST(ResbuildPicture, OnlyAllowedEntriesAreUsed)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // qRgb gives an opaque pixel, so neither of the two may turn into see-through index 0.
    image.setPixel(0, 0, qRgb(250, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    // Red is not allowed: it goes to the nearest allowed colour instead.
    IndexedPicture p = Quantise(image, TestPalette(), Allowed({10, 12, 13}));
    EXPECT_NE(p.pixels[0], 11);
    EXPECT_EQ(p.pixels[1], 10);
    // Index 0 is the see-through colour and never stands for a colour.
    PaletteSource withZero = TestPalette();
    // Index 0 is now both defined and allowed, so only Quantise's own rule can keep the black
    // pixel on 10.
    withZero.defined[0] = true;
    p = Quantise(image, withZero, Allowed({0, 10}));
    EXPECT_EQ(p.pixels[1], 10);
}

TEST(ResbuildPicture, PngSourcesAreReadAndSizeChecked)
{
    kvtest::TempDir dir;
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 255));
    std::string path = (dir / "p.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    EXPECT_EQ(LoadSourceImage(path, 0, 0, true).width(), 3);
    // A PNG is not scaled: asking for 4 by 2 from a 3 by 2 image is an error, unlike the SVG case
    // above.
    EXPECT_THROW(LoadSourceImage(path, 4, 2, true), BuildError);
    EXPECT_THROW(LoadSourceImage((dir / "none.png").string(), 0, 0, true), BuildError);
    dir.write("p.bmp", "BM");
    EXPECT_THROW(LoadSourceImage((dir / "p.bmp").string(), 0, 0, true), BuildError);
}

TEST(ResbuildSprite, RowsArePaddedToFourBytes)
{
    IndexedPicture p = Picture(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::vector<uint8_t> item = EncodeSprite(p, false);
    // The header is three little-endian 32-bit numbers: width 5, height 2 and 16 pixel bytes. Each
    // 5-pixel row gets three zeros to reach 8 bytes, and 2 * 8 = 16.
    std::vector<uint8_t> expected = {5, 0, 0, 0, 2,  0, 0, 0, 16, 0, 0, 0, //
                                     1, 2, 3, 4, 5,  0, 0, 0,              //
                                     6, 7, 8, 9, 10, 0, 0, 0};
    EXPECT_EQ(item, expected);
}

TEST(ResbuildSprite, CompressedFormHasNegativeWidthAndBothSizes)
{
    IndexedPicture p = Picture(10, 2, std::vector<uint8_t>(20, 7));
    std::vector<uint8_t> item = EncodeSprite(p, true);
    ASSERT_GE(item.size(), 16u);
    // The sign of the width marks the compressed form: the bytes F6 FF FF FF read as -10, for a
    // picture 10 pixels wide.
    EXPECT_EQ(static_cast<int32_t>(item[0] | item[1] << 8 | item[2] << 16 | item[3] << 24), -10);
    uint32_t stream = item[8] | item[9] << 8 | item[10] << 16 | item[11] << 24;
    uint32_t unpacked = item[12] | item[13] << 8 | item[14] << 16 | item[15] << 24;
    // The compressed header is 16 bytes, four more than the plain one, and the rest of the item is
    // the stream.
    EXPECT_EQ(stream, item.size() - 16);
    EXPECT_EQ(unpacked, 24u); // two rows of stride 12
}

// What the builder writes, the engine's resource reader finds and reads back.
TEST(ResbuildSprite, RoundTripThroughTheResourceFile)
{
    IndexedPicture plain = Picture(3, 3, {10, 11, 12, 0, 13, 0, 12, 11, 10});
    // Width 33 pads to a stride of 36, so decoding must drop three bytes per row to give back the
    // same pixels.
    IndexedPicture big = Picture(33, 5, std::vector<uint8_t>(33 * 5, 0));
    for (size_t i = 0; i < big.pixels.size(); ++i)
        big.pixels[i] = static_cast<uint8_t>(i * 7);
    reswriter::ResFileWriter writer;
    writer.Add("SPR", 4000, EncodeSprite(plain, false));
    writer.Add("SPR", 4010, EncodeSprite(big, true));
    kvtest::TempDir dir;
    std::string path = (dir / "Zudur4.res").string();
    ASSERT_TRUE(writer.Write(path));

    // Opened after the writer has finished the file, since the directory is read from disk.
    CResMgr mgr;
    ASSERT_EQ(mgr.Open(path), 1);
    for (auto [id, picture] : {std::pair{4000, &plain}, std::pair{4010, &big}}) {
        CResDirEntry* entry = mgr.FindItem(MakeResType("SPR"), id);
        ASSERT_NE(entry, nullptr) << id;
        // The buffer must have the entry's full size before ReadItem fills it.
        std::vector<uint8_t> bytes(entry->size);
        ASSERT_EQ(mgr.ReadItem(bytes.data(), entry), 1);
        IndexedPicture back = DecodeSprite(bytes);
        EXPECT_EQ(back.width, picture->width);
        EXPECT_EQ(back.height, picture->height);
        EXPECT_EQ(back.pixels, picture->pixels) << id;
    }
}

TEST(ResbuildSprite, MalformedItemsAreRefused)
{
    // Each bad item breaks one thing: a pixel byte missing at the end, a width of 0, a flipped
    // last byte in the compressed stream, and 11 bytes where the plain header alone needs 12.
    std::vector<uint8_t> good = EncodeSprite(Picture(4, 1, {1, 2, 3, 4}), false);
    std::vector<uint8_t> shortPixels(good.begin(), good.end() - 1);
    std::vector<uint8_t> zeroWidth = good;
    zeroWidth[0] = 0;
    std::vector<uint8_t> badStream = EncodeSprite(Picture(4, 1, {1, 2, 3, 4}), true);
    badStream.back() ^= 0xFF;
    for (const auto& item : {shortPixels, zeroWidth, badStream, std::vector<uint8_t>(11)})
        EXPECT_THROW(DecodeSprite(item), BuildError);
}
