/*
 * Builds small wave images in memory and checks how they are parsed, which formats count as
 * playable, and how IMA ADPCM blocks decode. Riff joins chunks, such as the one Fmt makes, into a
 * whole image; a chunk may claim a size its body does not have, so damaged images come from the
 * same helpers. The decoder tests pass raw blocks without a container.
 */
#include "platform/audio_wave.h"

#include "platform/byteorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Chunk
{
    std::string id;
    std::vector<uint8_t> body;
    uint32_t claimedSize = UINT32_MAX; // UINT32_MAX: the body's size
};

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks)
{
    ByteWriter w;
    w.PutString("RIFF");
    w.PutU32LE(0);
    w.PutString("WAVE");
    for (const Chunk& c : chunks) {
        w.PutString(c.id);
        // A claimed size goes into the header alone; the body is written at its true length, which
        // also decides the padding byte.
        w.PutU32LE(c.claimedSize == UINT32_MAX ? static_cast<uint32_t>(c.body.size())
                                               : c.claimedSize);
        w.PutBytes(c.body.data(), c.body.size());
        if (c.body.size() & 1)
            w.PutU8(0);
    }
    // The RIFF size leaves out the first eight bytes and is known only now, so the zero at offset
    // 4 is replaced last.
    w.PatchU32LE(4, static_cast<uint32_t>(w.Size() - 8));
    return w.Take();
}

std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         uint16_t blockAlign, bool adpcmExtra = false, uint16_t samplesPerBlock = 0)
{
    ByteWriter w;
    w.PutU16LE(tag);
    w.PutU16LE(channels);
    w.PutU32LE(rate);
    w.PutU32LE(rate * blockAlign);
    w.PutU16LE(blockAlign);
    w.PutU16LE(bits);
    if (adpcmExtra) {
        w.PutU16LE(2);
        w.PutU16LE(samplesPerBlock);
    }
    return w.Take();
}

} // namespace

TEST(WaveImage, ParsesFormatAndFindsDataAfterOddChunks)
{
    std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
    auto image = Riff({{"fmt ", Fmt(1, 2, 11025, 16, 4)},
                       {"LIST", {'a', 'b', 'c'}}, // odd length: padded
                       {"data", data}});
    WaveInfo info;
    ASSERT_TRUE(ParseWaveImage(image.data(), image.size(), info));
    EXPECT_EQ(info.formatTag, kWaveFormatPcm);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, 11025u);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.dataSize, 6u);
    // The data starts at byte 56: 12 for the RIFF header, 24 for the format, 12 for the odd chunk
    // with its pad byte, and 8 for the data header. A parser that ignored the pad would look one
    // byte too early.
    EXPECT_EQ(image[info.dataOffset], 1);
    EXPECT_EQ(WaveFrameCount(info), 1u); // 6 bytes of 4-byte frames
    EXPECT_TRUE(IsPlayableWave(info));
}

TEST(WaveImage, RejectsOrClipsBadImages)
{
    WaveInfo info;
    std::vector<uint8_t> notRiff(64, 'x');
    EXPECT_FALSE(ParseWaveImage(notRiff.data(), notRiff.size(), info));

    auto noData = Riff({{"fmt ", Fmt(1, 1, 22050, 8, 1)}});
    EXPECT_FALSE(ParseWaveImage(noData.data(), noData.size(), info));

    // A format chunk that claims more than the image holds.
    auto longFmt = Riff({{"fmt ", Fmt(1, 1, 22050, 8, 1), 400}});
    EXPECT_FALSE(ParseWaveImage(longFmt.data(), longFmt.size(), info));

    // A data chunk that claims more is cut to what is there.
    auto longData = Riff({{"fmt ", Fmt(1, 1, 22050, 8, 1)}, {"data", {9, 9, 9}, 100000}});
    ASSERT_TRUE(ParseWaveImage(longData.data(), longData.size(), info));
    // The cut is at the end of the image: data starts at byte 44 of 48, so its size is 4, the
    // three bytes given and the pad.
    EXPECT_EQ(info.dataOffset + info.dataSize, longData.size());

    // Truncated inside the header.
    auto cut = Riff({{"fmt ", Fmt(1, 1, 22050, 8, 1)}, {"data", {1}}});
    EXPECT_FALSE(ParseWaveImage(cut.data(), 20, info));
}

TEST(WaveImage, PlayableForms)
{
    struct Case
    {
        uint16_t tag, channels, bits, blockAlign;
        bool playable;
    };
    // A compressed block needs a 4-byte header per channel, then whole groups of 4 bytes per
    // channel: 256 mono leaves 63 groups, while 6 leaves just 2 bytes.
    const Case cases[] = {
        {1, 1, 8, 1, true},       {1, 2, 16, 4, true},     {1, 1, 24, 3, false},
        {1, 3, 8, 3, false},      {0x11, 1, 4, 256, true}, {0x11, 2, 4, 512, true},
        {0x11, 1, 8, 256, false}, {0x11, 1, 4, 6, false}, // no whole group after the header
        {2, 1, 4, 256, false},
    };
    for (const Case& c : cases) {
        WaveInfo info;
        info.formatTag = c.tag;
        info.channels = c.channels;
        info.bits = c.bits;
        info.blockAlign = c.blockAlign;
        info.rate = 22050;
        EXPECT_EQ(IsPlayableWave(info), c.playable)
            << "tag " << c.tag << " channels " << c.channels << " bits " << c.bits;
    }
}

TEST(ImaAdpcm, DecodesMonoBlockToKnownSamples)
{
    // Header: first sample 1000, step index 0; then nibbles 4 7 8 F 0 0 0 0.
    const uint8_t block[] = {0xE8, 0x03, 0, 0, 0x74, 0xF8, 0x00, 0x00};
    // The low half of a byte comes first, so 0x74 gives 4, then 7. Code 4 at step 7 adds 7, making
    // 1007; the step grows to 9 and code 7 adds 1 + 9 + 4 + 2 = 16, making 1023. Code 8 has the
    // sign bit set and subtracts.
    std::vector<int16_t> out;
    ASSERT_TRUE(DecodeImaAdpcm(block, sizeof block, 1, 8, out));
    const std::vector<int16_t> expected = {1000, 1007, 1023, 1021, 990, 994, 998, 1001, 1004};
    EXPECT_EQ(out, expected);
}

TEST(ImaAdpcm, InterleavesStereoAndDecodesShortLastBlock)
{
    const uint8_t data[] = {0, 0, 0, 0, 100, 0, 0, 0, // headers: left 0, right 100
                            0, 0, 0, 0,               // left nibbles, all 0
                            0x04, 0, 0, 0,            // right nibbles 4 then 0s
                            // a second block holding only its headers: one frame more
                            0x10, 0x00, 0, 0, 0x20, 0x00, 0, 0};
    std::vector<int16_t> out;
    ASSERT_TRUE(DecodeImaAdpcm(data, sizeof data, 2, 16, out));
    // The full block gives 1 + 8 frames and the header-only one a single frame, so there are 10
    // pairs. WaveFrameCount below has to reach the same number from the sizes alone.
    ASSERT_EQ(out.size(), 2u * 10);
    const int16_t right[] = {100, 107, 108, 109, 109, 109, 109, 109, 109};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(out[2 * i], 0) << i;
        EXPECT_EQ(out[2 * i + 1], right[i]) << i;
    }
    EXPECT_EQ(out[18], 16);
    EXPECT_EQ(out[19], 32);

    WaveInfo info;
    info.formatTag = kWaveFormatImaAdpcm;
    info.channels = 2;
    info.bits = 4;
    info.blockAlign = 16;
    info.dataSize = sizeof data;
    EXPECT_EQ(WaveFrameCount(info), 10u);
}

TEST(ImaAdpcm, RefusesLayoutsItCannotDecode)
{
    const uint8_t data[16] = {};
    std::vector<int16_t> out;
    EXPECT_FALSE(DecodeImaAdpcm(data, sizeof data, 1, 6, out));
    EXPECT_FALSE(DecodeImaAdpcm(data, sizeof data, 3, 24, out));
    EXPECT_FALSE(DecodeImaAdpcm(data, sizeof data, 1, 0, out));
}
