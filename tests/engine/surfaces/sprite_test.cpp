/*
 * Builds sprite resource items byte by byte, some sound and some deliberately inconsistent, and
 * checks what the sprite cache and CSprite make of them. The fixture writes the items into
 * resource files for blocks 0 and 4, opens them in a test host and installs that host, so that a
 * cache lookup by id runs the whole path from file to pixels. The remaining tests need no resource
 * file: they build sprites from raw bits or a loose file and check merging, hit testing,
 * recolouring and block copies against values worked out by hand.
 */
#include "engine/media/CChunkList.h"
#include "engine/media/CPalId.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "platform/byteorder.h"
#include "support/temp_dir.h"
#include "surface_support.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>

namespace {

// Lays out an uncompressed item: width, height and pixel byte count as little-endian 32-bit words,
// then the pixels from byte 12. The count is a separate argument rather than pixels.size(), so a
// test can state one that disagrees with the data.
std::vector<uint8_t> SprItem(int32_t width, int32_t height, uint32_t size,
                             const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> item(12 + pixels.size());
    platform::StoreU32LE(&item[0], uint32_t(width));
    platform::StoreU32LE(&item[4], uint32_t(height));
    platform::StoreU32LE(&item[8], size);
    std::copy(pixels.begin(), pixels.end(), item.begin() + 12);
    return item;
}

// Lays out a compressed item. The negated width marks it as such, the third word holds the length
// of the zlib stream, and a fourth word states the inflated byte count, which moves the data to
// byte 16.
std::vector<uint8_t> CompressedSpr(int32_t width, int32_t height,
                                   const std::vector<uint8_t>& pixels, uint32_t statedCount)
{
    // compress() needs room for the worst case up front and then overwrites length with the bytes
    // it really used. Without the resize below, the item would carry unused bytes after the
    // stream.
    uLongf length = compressBound(uLong(pixels.size()));
    std::vector<uint8_t> stream(length);
    compress(stream.data(), &length, pixels.data(), uLong(pixels.size()));
    stream.resize(length);
    std::vector<uint8_t> item(16 + stream.size());
    platform::StoreU32LE(&item[0], uint32_t(-width));
    platform::StoreU32LE(&item[4], uint32_t(height));
    platform::StoreU32LE(&item[8], uint32_t(stream.size()));
    platform::StoreU32LE(&item[12], statedCount);
    std::copy(stream.begin(), stream.end(), item.begin() + 16);
    return item;
}

// Counts up from start, so every byte of a short run differs and a wrong stride or offset shows in
// a comparison. Values wrap after 255.
std::vector<uint8_t> Seq(size_t n, uint8_t start = 1)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(start + i);
    return v;
}

// Packs six-byte records of id, x and y as little-endian 16-bit values. {4011, -2, 5} becomes AB
// 0F FE FF 05 00.
std::vector<uint8_t> HotSpots(std::initializer_list<std::array<int16_t, 3>> records)
{
    std::vector<uint8_t> item;
    for (const auto& r : records)
        for (int16_t v : r) {
            item.push_back(uint8_t(v & 0xFF));
            item.push_back(uint8_t((v >> 8) & 0xFF));
        }
    item.push_back(0xAB); // a trailing partial record is ignored
    return item;
}

// Members are destroyed in reverse order: the scope takes the host out of use first, then the host
// goes, and the directory holding its files goes last.
struct SpriteFixture : ::testing::Test
{
    void SetUp() override
    {
        reswriter::ResFileWriter block0;
        // Sprite 1 lives in block 0 because ReservedIds expects 4001 to lead to it. Its width of 4
        // tells it apart from the sprites of block 4.
        block0.Add("SPR", 1, SprItem(4, 1, 4, {9, 9, 9, 9}));
        host.OpenBlock(0, block0.Build(), dir.str() + "/block0.res");

        reswriter::ResFileWriter block4;
        // Rows are padded to a multiple of four bytes: width 5 takes 8 bytes a row, so two rows
        // need 16.
        block4.Add("SPR", 4010, SprItem(5, 2, 16, Seq(16)));
        block4.Add("SPR", 4011, CompressedSpr(10, 2, Seq(24), 24));
        // Refused items.
        block4.Add("SPR", 4020, SprItem(5, 2, 10, Seq(10)));         // size is not height x stride
        // The header is consistent here, 8 x 2 = 16, but the item carries 12 pixel bytes.
        block4.Add("SPR", 4021, SprItem(5, 2, 16, Seq(12)));         // pixels past the item
        block4.Add("SPR", 4022, SprItem(0, 2, 0, {}));               // no width
        block4.Add("SPR", 4023, SprItem(5, -2, 16, Seq(16)));        // negative height
        // A negative width means a compressed item, and the positive counterpart of INT32_MIN does
        // not fit in 32 bits.
        block4.Add("SPR", 4024, SprItem(INT32_MIN, 2, 16, Seq(16))); // width that cannot be negated
        block4.Add("SPR", 4025, CompressedSpr(10, 2, Seq(24), 30));  // wrong inflated count
        // The stated 36 bytes are right for 10 x 3 (12 x 3), but the stream yields 24.
        block4.Add("SPR", 4026, CompressedSpr(10, 3, Seq(24), 36));  // inflates short
        auto garbage = CompressedSpr(10, 2, Seq(24), 24);
        // The stream starts at byte 16, so this damages its fifth byte and leaves the header
        // intact.
        garbage[20] ^= 0xFF;
        block4.Add("SPR", 4027, garbage); // broken stream
        auto longStream = CompressedSpr(10, 2, Seq(24), 24);
        // Overwrites the stream length, the third header word, with more bytes than the item has.
        platform::StoreU32LE(&longStream[8], 5000);
        block4.Add("SPR", 4028, longStream);                     // stream past the item
        block4.Add("SPR", 4029, {1, 2, 3});                      // shorter than a header
        // 100000 rows of 100000 bytes are 10,000,000,000, more than 32 bits can hold, so a product
        // cut to 32 bits would be meaningless.
        block4.Add("SPR", 4030, SprItem(100000, 100000, 0, {})); // absurd size
        block4.Add("HT#", 4000, HotSpots({{{10, 3, 1}}, {{4011, -2, 5}}}));
        host.OpenBlock(4, block4.Build(), dir.str() + "/block4.res");
    }

    kvtest::TempDir dir;
    surftest::TestHost host;
    ScopedMediaHosts scope{host};
};

} // namespace

TEST_F(SpriteFixture, LoadsPlainAndCompressedItems)
{
    CSprite* plain = host.cache->Get(4010, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetSize(), (DibPoint{5, 2}));
    EXPECT_EQ(plain->GetRowBytes(), 8);
    EXPECT_TRUE(plain->IsTransparent());
    EXPECT_EQ(std::vector<uint8_t>(plain->GetBits(), plain->GetBits() + 16), Seq(16));

    CSprite* packed = host.cache->Get(4011, true);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->GetSize(), (DibPoint{10, 2}));
    EXPECT_EQ(packed->GetRowBytes(), 12);
    EXPECT_EQ(std::vector<uint8_t>(packed->GetBits(), packed->GetBits() + 24), Seq(24));
}

// Get with true asks for loaded pixels and returns null when the item is refused. Get with false
// hands out the object whether or not it has pixels, which lets the test look at what a refusal
// leaves behind.
TEST_F(SpriteFixture, RefusesItemsThatDoNotDescribeTheirPixels)
{
    for (int id = 4020; id <= 4030; ++id) {
        EXPECT_EQ(host.cache->Get(id, true), nullptr) << id;
        CSprite* object = host.cache->Get(id, false);
        ASSERT_NE(object, nullptr) << id; // the empty object stays cached
        EXPECT_EQ(object->GetBits(), nullptr) << id;
        EXPECT_FALSE(object->IsLoaded()) << id;
    }
    EXPECT_EQ(host.cache->Get(4099, true), nullptr); // no such item
}

// Block 4 has no item 4001 or 4002. 4002 exists yet never yields a sprite or a cache entry, while
// 4001 resolves to the same object as sprite 1.
TEST_F(SpriteFixture, ReservedIds)
{
    EXPECT_EQ(host.cache->Get(4002, true), nullptr);
    EXPECT_EQ(host.cache->Find(4002), nullptr);
    EXPECT_TRUE(host.cache->Exists(4002));
    CSprite* shared = host.cache->Get(4001, true);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, host.cache->Find(1));
    EXPECT_EQ(shared->GetWidth(), 4);
    EXPECT_FALSE(host.cache->Exists(4099));
}

// Hot spots are loaded before the sprites they belong to. Id 10 has no pixel item, so it is
// fetched without loading, and its position must be there all the same.
TEST_F(SpriteFixture, HotSpotsSurvivePurges)
{
    host.cache->LoadHotSpots(4000);
    CSprite* relative = host.cache->Get(10, false);
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->GetHotSpot(), (DibPoint{3, 1}));
    CSprite* sprite = host.cache->Get(4011, true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetHotSpot(), (DibPoint{-2, 5}));

    // Changed from the default so that the check after the reload can tell a reset flag from one
    // that was kept.
    sprite->SetTransparent(false);
    // Passing the full count purges every chunk. The pixels go, but the CSprite stays in the
    // cache, so the same pointer comes back with its hot spot.
    g_ChunkList.PurgeOldest(g_ChunkList.GetCount());
    EXPECT_EQ(sprite->GetBits(), nullptr);
    EXPECT_EQ(host.cache->Get(4011, true), sprite);
    EXPECT_NE(sprite->GetBits(), nullptr);
    EXPECT_EQ(sprite->GetHotSpot(), (DibPoint{-2, 5}));
    EXPECT_TRUE(sprite->IsTransparent()); // a reload is transparent again

    // Unlike the purge above, this drops the cache entries themselves, so from here on sprites are
    // looked up by id and the earlier pointers are left alone.
    host.cache->PurgeAll();
    EXPECT_EQ(host.cache->Find(4011), nullptr);
    EXPECT_NE(host.cache->Get(4010, true), nullptr); // the cache is usable again
    host.cache->DeleteRange(4010, 4010);
    EXPECT_EQ(host.cache->Find(4010), nullptr);
}

TEST(Sprite, AddSpriteFitsWithinStrideOrGrows)
{
    CSprite dest(4900);
    dest.CreateFromBits(std::vector<uint8_t>(8 * 2, 5).data(), 5, 2);
    CSprite source(4901);
    source.CreateFromBits(std::vector<uint8_t>{1, 0, 3, 0}.data(), 3, 1);

    // Three pixels at x 4 fit into the stride of 8: the width becomes 8.
    ASSERT_EQ(dest.AddSprite(source, 4, 1), 1);
    // 4 + 3 = 7 columns would do, but the width is taken up to the full stride.
    EXPECT_EQ(dest.GetWidth(), 8);
    EXPECT_EQ(dest.GetBits()[8 + 4], 1);
    EXPECT_EQ(dest.GetBits()[8 + 5], 5); // transparent source: 0 left alone
    EXPECT_EQ(dest.GetBits()[8 + 6], 3);

    // At (-2, -3): two columns on the left and three rows on top.
    CSprite grow(4902);
    grow.CreateFromBits(std::vector<uint8_t>(4 * 2, 5).data(), 4, 2);
    grow.SetHotSpot({1, 1});
    source.SetTransparent(false);
    ASSERT_EQ(grow.AddSprite(source, -2, -3), 1);
    EXPECT_EQ(grow.GetSize(), (DibPoint{6, 5}));
    EXPECT_EQ(grow.GetRowBytes(), 8);
    // The old pixels moved by (2, 3) inside the picture, yet the hot spot keeps its numbers.
    EXPECT_EQ(grow.GetHotSpot(), (DibPoint{1, 1}));
    const std::vector<uint8_t> expected = {1, 0, 3, 0, 0, 0, 0, 0, //
                                           0, 0, 0, 0, 0, 0, 0, 0, //
                                           0, 0, 0, 0, 0, 0, 0, 0, //
                                           0, 0, 5, 5, 5, 5, 0, 0, //
                                           0, 0, 5, 5, 5, 5, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(grow.GetBits(), grow.GetBits() + 40), expected);

    // An empty sprite grows from its pixel (0, 0).
    CSprite empty(4903);
    ASSERT_EQ(empty.AddSprite(source, 2, 0), 1);
    EXPECT_EQ(empty.GetSize(), (DibPoint{5, 1}));
}

// Points are relative to the hot spot, so the pixel tested is the point plus (2, 1): (3, 2)
// reaches the set pixel (5, 3), and (4, 0) gives column 6, one past the width.
TEST(Sprite, HitTests)
{
    CSprite sprite(4910);
    std::vector<uint8_t> bits(8 * 4, 0);
    bits[8 * 3 + 5] = 4; // one pixel at (5, 3)
    sprite.CreateFromBits(bits.data(), 6, 4);
    sprite.SetHotSpot({2, 1});

    EXPECT_TRUE(sprite.PtInSprite({-2, -1}));  // top-left pixel
    EXPECT_FALSE(sprite.PtInSprite({-2, -2})); // one above
    EXPECT_FALSE(sprite.PtInSprite({4, 0}));   // past the right edge
    EXPECT_TRUE(sprite.PixelAt({3, 2}));
    EXPECT_FALSE(sprite.PixelAt({2, 2}));

    const DibRect empty{-2, -1, 1, 1};
    EXPECT_TRUE(sprite.IntersectsRect(empty));
    EXPECT_FALSE(sprite.RectHitsPixels(empty));
    EXPECT_TRUE(sprite.RectHitsPixels({3, 2, 10, 10}));
    EXPECT_FALSE(sprite.IntersectsRect({4, 0, 9, 9}));
    sprite.SetTransparent(false);
    // Without transparency, index 0 counts as a hit too, so the same rectangle now succeeds.
    EXPECT_TRUE(sprite.RectHitsPixels(empty));
}

TEST(Sprite, FilesColoursAndCopies)
{
    kvtest::TempDir dir;
    // Each call overwrites the same file and returns its path. The string is built from iterators,
    // so zero bytes do not end it early.
    auto write = [&](const std::vector<uint8_t>& bytes) {
        dir.write("s.spr", std::string(bytes.begin(), bytes.end()));
        return dir.str() + "/s.spr";
    };
    CSprite sprite(4920);
    EXPECT_EQ(sprite.LoadFromFile(write(SprItem(3, 2, 8, {1, 2, 3, 0, 4, 5, 6, 0}))), 1);
    EXPECT_EQ(sprite.GetRowBytes(), 4);
    EXPECT_EQ(sprite.GetBits()[4], 4);
    // Three-pixel rows take 4 bytes each, so a size of 6 is refused where 8 is needed. The next
    // two cases fail on a negative width and on one missing pixel byte.
    EXPECT_EQ(sprite.LoadFromFile(write(SprItem(3, 2, 6, Seq(6)))), 0);
    EXPECT_EQ(sprite.LoadFromFile(write(SprItem(-3, 2, 8, Seq(8)))), 0);
    EXPECT_EQ(sprite.LoadFromFile(write(SprItem(3, 2, 8, Seq(7)))), 0);
    EXPECT_EQ(sprite.GetBits(), nullptr);

    CSprite colours(4921);
    colours.CreateFromBits(std::vector<uint8_t>{1, 2, 1, 0}.data(), 4, 1);
    colours.ReplaceColor(1, 9);
    EXPECT_EQ(std::vector<uint8_t>(colours.GetBits(), colours.GetBits() + 4),
              (std::vector<uint8_t>{9, 2, 9, 0}));

    // The second palette is the first one reversed, so index i finds its colour at 255 - i: 9
    // becomes 246, 2 becomes 253, and 0 is remapped as well, to 255.
    uint8_t from[768] = {}, to[768] = {};
    for (int i = 0; i < 256; ++i) {
        from[3 * i] = uint8_t(i);
        to[3 * (255 - i)] = uint8_t(i);
    }
    CPalId fromPalette, toPalette;
    fromPalette.CreateFromRGB(from);
    toPalette.CreateFromRGB(to);
    colours.RemapToPalette(fromPalette, toPalette);
    EXPECT_EQ(std::vector<uint8_t>(colours.GetBits(), colours.GetBits() + 4),
              (std::vector<uint8_t>{246, 253, 246, 255}));

    // The block copies stop at the destination's edges.
    std::vector<uint8_t> dest(4 * 3, 0);
    const std::vector<uint8_t> block = {1, 0, 2, 3, 0, 4};
    uint8_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(i + 10);
    // Placed at (2, 1), the block loses its third column at the right edge. 1 and 3 arrive as 11
    // and 13, and the zeros are skipped, since the table would have turned them into 10.
    CSprite::CopyRectRemap(dest.data(), 2, 1, 4, 3, 4, block.data(), 3, 2, 3, table);
    EXPECT_EQ(dest, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 11, 0, 0, 0, 13, 0}));
    // At x = -1 the first column is cut off, so the 0 and 2 of the top row land in columns 0 and
    // 1.
    CSprite::CopyRect(dest.data(), -1, 0, 4, 3, 4, block.data(), 3, 2, 3);
    EXPECT_EQ(dest[0], 0);
    EXPECT_EQ(dest[1], 2);
    CSprite::CopyRectTransparent(dest.data(), 0, 2, 4, 3, 4, block.data(), 3, 2, 3);
    EXPECT_EQ(dest[8], 1);
    EXPECT_EQ(dest[9], 0);
}
