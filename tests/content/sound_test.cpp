/*
 * Tests how sounds are made and packed. A text recipe is turned into 8-bit samples at 22050 per
 * second with 128 as silence, and those samples are wrapped in a wave image. Finished wave files
 * can also be taken in directly, after a check. The images are examined with the platform's own
 * wave parser, so the tests hold the builder to what playback can accept.
 */
#include "platform/audio_wave.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace resbuild;

TEST(ResbuildSoundRecipe, SegmentsFollowOneAnother)
{
    std::vector<uint8_t> s = SynthesiseRecipe("tone 440 100 vol=0.5\n"
                                              "rest 50\n"
                                              "chord 440+660 20 wave=square\n"
                                              "noise 30 smooth=0.5\n",
                                              "t.snd");
    // Lengths are milliseconds at 22050 samples a second, with fractions dropped: 100 ms gives
    // 2205, 50 ms gives 1102 from 1102.5, 20 ms gives 441 and 30 ms gives 661 from 661.5.
    ASSERT_EQ(s.size(), 2205u + 1102u + 441u + 661u);
    // The tone swings both ways around the 128 midpoint; the rest is silent.
    auto tone = std::minmax_element(s.begin(), s.begin() + 2205);
    // The limits lie 28 levels either side of 128, so a tone that is nearly silent or swings one
    // way fails.
    EXPECT_LT(*tone.first, 100);
    EXPECT_GT(*tone.second, 156);
    EXPECT_TRUE(
        std::all_of(s.begin() + 2205, s.begin() + 2205 + 1102, [](uint8_t v) { return v == 128; }));
    // The same recipe builds the same bytes, noise included.
    EXPECT_EQ(s, SynthesiseRecipe("tone 440 100 vol=0.5\nrest 50\nchord 440+660 20 "
                                  "wave=square\nnoise 30 smooth=0.5\n",
                                  "t.snd"));
}

TEST(ResbuildSoundRecipe, EnvelopeStartsAndEndsQuietly)
{
    std::vector<uint8_t> s = SynthesiseRecipe("tone 1000 100 wave=square vol=1 attack=10 "
                                              "release=10\n",
                                              "t.snd");
    EXPECT_NEAR(s.front(), 128, 2);
    EXPECT_NEAR(s.back(), 128, 2);
    // Sample 1100 is about 50 ms in, clear of the 10 ms ramps at either end. A square wave at full
    // volume must then be near 0 or 255.
    EXPECT_TRUE(s[1100] < 5 || s[1100] > 250);
}

TEST(ResbuildSoundRecipe, FaultsNameTheLine)
{
    // Messages are compared from their start, so file, line and wording all count. A recipe
    // without any sound has no single faulty line, and its message names only the file.
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"tone 440\n", "t.snd:1: expected: tone"},
        {"rest 10\nbeep 10\n", "t.snd:2: unknown segment 'beep'"},
        {"tone 440 10 wave=organ\n", "t.snd:1: unknown wave 'organ'"},
        {"tone 440 10 vol=2\n", "t.snd:1: vol: 2 is out of range"},
        {"tone 440+550 10\n", "t.snd:1: a tone has one frequency"},
        {"noise 10 colour=pink\n", "t.snd:1: unknown option 'colour'"},
        {"# nothing\n", "t.snd: the recipe makes no sound"},
    };
    for (const Case& c : cases) {
        // Stays empty if nothing is thrown, and then the comparison below fails as well.
        std::string got;
        try {
            SynthesiseRecipe(c.text, "t.snd");
        } catch (const BuildError& e) {
            got = e.what();
        }
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.text << " gave " << got;
    }
}

TEST(ResbuildSoundItem, WaveImageIsPlayable8BitMono)
{
    std::vector<uint8_t> samples(500, 200);
    std::vector<uint8_t> image = MakeWaveImage(samples);
    platform::WaveInfo info;
    // Asserted rather than expected, because the checks below use the fields this call fills in.
    ASSERT_TRUE(platform::ParseWaveImage(image.data(), image.size(), info));
    EXPECT_TRUE(platform::IsPlayableWave(info));
    EXPECT_EQ(info.rate, 22050u);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.dataSize, 500u);
    EXPECT_EQ(image[info.dataOffset], 200);
}

TEST(ResbuildSoundItem, VeryShortSoundsArePaddedWithSilence)
{
    // The program tells sound forms apart by their first 100 bytes.
    std::vector<uint8_t> image = MakeWaveImage({50, 60, 70});
    EXPECT_GE(image.size(), 100u);
    platform::WaveInfo info;
    ASSERT_TRUE(platform::ParseWaveImage(image.data(), image.size(), info));
    // The last real sample keeps its place and the padding starts right after it, with 128 as
    // silence; a 0 there would be a full swing to one side.
    EXPECT_EQ(image[info.dataOffset + 2], 70);
    EXPECT_EQ(image[info.dataOffset + 3], 128);
}

TEST(ResbuildSoundItem, WaveFilesAreCheckedAndKeptAsTheyAre)
{
    kvtest::TempDir dir;
    std::vector<uint8_t> good = MakeWaveImage(std::vector<uint8_t>(300, 128));
    auto goodPath = dir.write("good.wav", std::string(good.begin(), good.end()));
    // The file comes back byte for byte, not rebuilt from its samples.
    EXPECT_EQ(LoadWaveFile(goodPath.string()), good);

    std::vector<uint8_t> odd = good;
    odd[20] = 3; // format 3: floating point, which the program does not play
    auto oddPath = dir.write("odd.wav", std::string(odd.begin(), odd.end()));
    EXPECT_THROW(LoadWaveFile(oddPath.string()), BuildError);
    // Long enough to hold a header, so it is refused for its content and not for its length.
    auto junkPath = dir.write("junk.wav", std::string(200, 'x'));
    EXPECT_THROW(LoadWaveFile(junkPath.string()), BuildError);
    EXPECT_THROW(LoadWaveFile((dir / "none.wav").string()), BuildError);
}
