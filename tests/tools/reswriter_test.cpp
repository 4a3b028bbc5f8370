/*
 * Checks resource files and sprite items by reading back what the writers produce. Some tests take
 * the built bytes apart by offset, and others load them through CResMgr and CSprite, so writer and
 * reader have to agree. Bytes and Pattern supply the item data. The refusal tests expect
 * std::invalid_argument for input that does not fit the format.
 */
#include "engine/media/CResMgr.h"
#include "engine/media/CSprite.h"
#include "engine/media/FileRetry.h"
#include "platform/byteorder.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"
#include "tools/reswriter/SpriteItem.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

using reswriter::ResFileWriter;
using reswriter::TypeCode;

namespace {

std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

// Gives the same bytes for the same n and seed. Since 13 * 256 is a multiple of 256, the first
// term alone would repeat every 256 bytes; the XOR with i >> 5 breaks that. With seed 1, byte 0 is
// 1 and byte 256 is 1 ^ 8 = 9, so data read from a wrong offset is likely to show.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 13 + seed) ^ (i >> 5));
    return v;
}

TEST(ResWriter, WritesHeaderItemsAndASortedDirectory)
{
    // The items are added out of order in both type and id, so a directory left in the order of
    // adding would fail.
    ResFileWriter w;
    w.Add("ABCD", 1, Bytes("four"), 0x1234);
    w.Add("SPR", 4002, Bytes("sprite2"));
    w.Add("SPR", 4001, Bytes("sprite1"));
    w.Add("PAL", 4000, Bytes("pal"));
    const std::vector<uint8_t> f = w.Build();

    ASSERT_GE(f.size(), 8u);
    EXPECT_EQ(f[0], 0x1A);
    EXPECT_EQ(f[1], 0x92);
    const uint32_t dir = platform::LoadU32LE(&f[2]);
    EXPECT_EQ(platform::LoadU16LE(&f[6]), 0);
    // Items follow the header in the order they were added.
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "four");
    // The directory is the last thing in the file, 16 bytes an item. This is an ASSERT because the
    // loop below reads all four entries through raw pointers.
    ASSERT_EQ(f.size(), dir + 4 * 16u);

    // By type value ('PAL' < 'SPR' < 'ABCD': three-character codes have a
    // zero top byte), then by id.
    struct Expected
    {
        std::string code;
        uint16_t id;
        std::string data;
        uint16_t attributes;
    };
    // The explicit length 4 keeps the zero byte; a string made from the bare literal would stop
    // before it and be three characters long.
    const Expected expected[] = {{std::string("PAL\0", 4), 4000, "pal", 0},
                                 {std::string("SPR\0", 4), 4001, "sprite1", 0},
                                 {std::string("SPR\0", 4), 4002, "sprite2", 0},
                                 {"ABCD", 1, "four", 0x1234}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint8_t* e = &f[dir + 16 * i];
        EXPECT_EQ(std::string(e, e + 4), expected[i].code);
        EXPECT_EQ(platform::LoadU16LE(e + 4), expected[i].id);
        const uint32_t offset = platform::LoadU32LE(e + 6);
        const uint32_t size = platform::LoadU32LE(e + 10);
        // Item data has to end before the directory starts, which also keeps the string built on
        // the next line inside the file.
        ASSERT_LE(offset + size, dir);
        EXPECT_EQ(std::string(f.begin() + offset, f.begin() + offset + size), expected[i].data);
        EXPECT_EQ(platform::LoadU16LE(e + 14), expected[i].attributes);
    }
}

TEST(ResWriter, RefusesWhatTheFormatCannotHold)
{
    ResFileWriter w;
    w.Add("SND", 4001, Bytes("x"));
    EXPECT_THROW(w.Add("SND", 4001, Bytes("y")), std::invalid_argument);
    EXPECT_THROW(TypeCode("AB"), std::invalid_argument);
    EXPECT_THROW(TypeCode("ABCDE"), std::invalid_argument);
    // The zero byte lies between two non-zero ones, so the code is neither a three-character nor a
    // four-character one.
    EXPECT_THROW(w.Add(0x00410042, 1, Bytes("z")), std::invalid_argument); // "A\0B"
    EXPECT_THROW(w.Add(0, 1, Bytes("z")), std::invalid_argument);
    // Only the first item counts: a refused Add must leave nothing behind.
    EXPECT_EQ(w.Count(), 1u);
}

TEST(ResWriter, CompressedItemsCarryTheMarkerSizesAndAZlibStream)
{
    const auto data = Pattern(5000, 1);
    const auto item = reswriter::WrapCompressed(data);
    ASSERT_GT(item.size(), 34u);
    // The marker takes 26 bytes, the last of them zero. The unpacked size follows at 26 and the
    // packed size at 30, so the zlib stream starts at 34.
    EXPECT_EQ(std::string(item.begin(), item.begin() + 26),
              std::string("ZLIB COMPRESSED DATA FILE\0", 26));
    EXPECT_EQ(platform::LoadU32LE(&item[26]), data.size());
    const uint32_t packed = platform::LoadU32LE(&item[30]);
    ASSERT_EQ(item.size(), 34u + packed);

    std::vector<uint8_t> out(data.size());
    // uncompress reads outLength as the room in out and then overwrites it with the length it
    // produced.
    uLongf outLength = static_cast<uLongf>(out.size());
    ASSERT_EQ(uncompress(out.data(), &outLength, &item[34], packed), Z_OK);
    EXPECT_EQ(out, data);
}

TEST(ResWriter, RoundTripThroughTheResourceManager)
{
    g_CDPromptEnabled = false;
    struct Item
    {
        std::string code;
        uint16_t id;
        std::vector<uint8_t> data;
        bool compressed;
        uint16_t attributes;
    };
    // Covers the edges: a one-byte item, an empty one, the id 32767, attributes of 0xFFFF, and SPR
    // 4001 added before 4000.
    std::vector<Item> items = {
        {"SPR", 4001, Pattern(1000, 1), false, 0},
        {"SPR", 4000, Pattern(1, 2), false, 7},
        {"SND", 4001, Pattern(40000, 3), true, 0},
        {"PAL", 4001, Pattern(770, 4), false, 0},
        {"HT#", 4000, {}, false, 0},
        {"IST", 4005, Pattern(64, 5), true, 0xFFFF},
        {"FBP", 5001, Pattern(300, 6), false, 0},
        {"LTB0", 32767, Pattern(12, 7), false, 0},
    };
    // Sizes run from 0 to 36 bytes. Id 4107 is a multiple of both 37 and 3 and so gives an empty
    // compressed item, while 4144 gives an empty plain one.
    for (uint16_t id = 4100; id < 4160; ++id)
        items.push_back({"ANI", id, Pattern(id % 37, static_cast<uint8_t>(id)), id % 3 == 0, 0});

    ResFileWriter w;
    for (const Item& it : items) {
        if (it.compressed)
            w.AddCompressed(it.code, it.id, it.data, it.attributes);
        else
            w.Add(it.code, it.id, it.data, it.attributes);
    }
    kvtest::TempDir dir;
    const std::string path = (dir / "Zudur4.res").string();
    std::string error;
    ASSERT_TRUE(w.Write(path, &error)) << error;

    CResMgr mgr;
    ASSERT_EQ(mgr.Open(path), 1);
    for (const Item& it : items) {
        SCOPED_TRACE(it.code + " " + std::to_string(it.id));
        CResDirEntry* e = mgr.FindItem(TypeCode(it.code), it.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->attributes, it.attributes);
        // For a compressed item the size to compare is the unpacked one that the read returns,
        // since the stored item also carries the marker and the two sizes.
        if (it.compressed) {
            uint32_t size = 0;
            auto out = mgr.ReadCompressedItem(e, size);
            ASSERT_NE(out, nullptr);
            ASSERT_EQ(size, it.data.size());
            EXPECT_EQ(std::vector<uint8_t>(out.get(), out.get() + size), it.data);
        } else {
            ASSERT_EQ(e->size, it.data.size());
            std::vector<uint8_t> buf(it.data.size());
            // For the empty items buf has no bytes, and the read must still return 1.
            ASSERT_EQ(mgr.ReadItem(buf.data(), e), 1);
            EXPECT_EQ(buf, it.data);
        }
    }
    // An id next to existing ones must give null, not the nearest entry.
    EXPECT_EQ(mgr.FindItem(TypeCode("SPR"), 4002), nullptr);
    // The flag is global, so it is set back to true for tests that run later in the same process.
    g_CDPromptEnabled = true;
}

} // namespace

// The sprite encoder's items, plain and compressed, load as their pixels, at
// widths that do and do not fill whole rows.
TEST(SpriteItem, PlainAndCompressedItemsLoadAsTheirPixels)
{
    for (int width : {1, 4, 5, 7, 64})
        for (bool compress : {false, true}) {
            const int height = 3;
            const std::vector<uint8_t> pixels = Pattern(size_t(width) * height, uint8_t(width));
            const std::vector<uint8_t> item =
                reswriter::EncodeSprite(width, height, pixels, compress);
            CSprite sprite(4000);
            ASSERT_EQ(sprite.LoadFromItem(item.data(), item.size()), 1) << width << compress;
            ASSERT_EQ(sprite.GetSize(), (DibPoint{width, height}));
            ASSERT_EQ(sprite.GetRowBytes(), reswriter::SpriteRowBytes(width));
            // Rows in pixels are width bytes apart, those in the sprite GetRowBytes() apart. Each
            // side uses its own step, and any padding at a row's end is not compared.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    EXPECT_EQ(sprite.GetBits()[size_t(y) * sprite.GetRowBytes() + x],
                              pixels[size_t(y) * width + x])
                        << width << (compress ? " compressed " : " plain ") << x << "," << y;
        }
}

// Seven pixels are one short of 4 by 2. In the second call the eight pixels would match the size
// but for its sign, so a negative width has to be refused for itself. The last call shows that the
// right count passes: 12 bytes, then 8 pixels with no padding at width 4.
TEST(SpriteItem, PixelsThatDoNotMatchTheSizeAreRefused)
{
    EXPECT_THROW(reswriter::EncodeSprite(4, 2, std::vector<uint8_t>(7, 1)), std::invalid_argument);
    EXPECT_THROW(reswriter::EncodeSprite(-4, 2, std::vector<uint8_t>(8, 1)), std::invalid_argument);
    EXPECT_EQ(reswriter::EncodeSprite(4, 2, std::vector<uint8_t>(8, 1)).size(), 12u + 8u);
}
