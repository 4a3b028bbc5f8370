/*
 * Checks that integers are written and read correctly in both byte orders, and that reader and
 * writer refuse to go past their data. A reader's failure is lasting, while a bad patch throws.
 */
#include "platform/byteorder.h"

#include <gtest/gtest.h>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteOrder, WriterAndReaderAgreeInBothOrders)
{
    ByteWriter w;
    w.PutU8(0x7F);
    w.PutU16LE(0x1234);
    w.PutU16BE(0x1234);
    w.PutU32LE(0x89ABCDEF);
    w.PutU32BE(0x89ABCDEF);
    const std::vector<uint8_t> expected = {0x7F, 0x34, 0x12, 0x12, 0x34, 0xEF, 0xCD,
                                           0xAB, 0x89, 0x89, 0xAB, 0xCD, 0xEF};
    ASSERT_EQ(w.Data(), expected);

    ByteReader r(w.Data());
    uint8_t b;
    uint16_t le16, be16;
    uint32_t le32, be32;
    ASSERT_TRUE(r.ReadU8(b) && r.ReadU16LE(le16) && r.ReadU16BE(be16) && r.ReadU32LE(le32) &&
                r.ReadU32BE(be32));
    EXPECT_EQ(b, 0x7F);
    EXPECT_EQ(le16, 0x1234);
    EXPECT_EQ(be16, 0x1234);
    EXPECT_EQ(le32, 0x89ABCDEFu);
    EXPECT_EQ(be32, 0x89ABCDEFu);
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteOrder, SignedReadsSignExtend)
{
    const uint8_t data[] = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
    ByteReader r(data, sizeof data);
    int16_t a;
    int32_t b;
    // 0xFFFE and 0xFFFFFFFE must both become -2, not 65534 or 4294967294, whichever order the
    // bytes come in.
    ASSERT_TRUE(r.ReadI16LE(a));
    ASSERT_TRUE(r.ReadI32BE(b));
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, -2);
}

TEST(ByteOrder, ReadPastEndFailsAndSticks)
{
    const uint8_t data[] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    uint16_t v = 0xAAAA;
    uint32_t w = 0xBBBBBBBB;
    ASSERT_TRUE(r.ReadU16LE(v));
    EXPECT_FALSE(r.ReadU32LE(w));
    EXPECT_EQ(w, 0xBBBBBBBBu) << "a failed read leaves its target alone";
    EXPECT_FALSE(r.Ok());
    uint8_t b;
    EXPECT_FALSE(r.ReadU8(b)) << "one byte is left, but the reader has already failed";
    // Remaining gives 0 after a failure although the last byte was not read.
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteOrder, SeekAndSkipAreBounded)
{
    const uint8_t data[4] = {};
    ByteReader r(data, sizeof data);
    EXPECT_TRUE(r.Seek(4));
    EXPECT_FALSE(r.Skip(1));
    // Each further attempt gets a new reader, because a failed one stays failed. Position 4 is
    // valid as the end of the data; 5 is not.
    ByteReader r2(data, sizeof data);
    EXPECT_FALSE(r2.Seek(5));
    ByteReader r3(data, sizeof data);
    EXPECT_FALSE(r3.Skip(SIZE_MAX)) << "a huge count must not wrap the position";
}

TEST(ByteOrder, PatchOutsideBufferThrows)
{
    ByteWriter w;
    w.PutU16LE(0);
    w.PatchU16LE(0, 0xBEEF);
    EXPECT_EQ(w.Data()[0], 0xEF);
    EXPECT_THROW(w.PatchU32LE(0, 1), std::out_of_range);
    // Offset 1 lies inside the two bytes, but the value would reach byte 2, so its whole width has
    // to fit.
    EXPECT_THROW(w.PatchU16LE(1, 1), std::out_of_range);
}
