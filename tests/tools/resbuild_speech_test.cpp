/*
 * Tests how "say" lines of a sound recipe become samples. The real espeak-ng speaks in the tests
 * of length and pace, which therefore need it installed; scripts take its place where it has to
 * fail, and hand-made wave images go straight to ReadSpeechWave. WriteFakeProgram and PathOnly
 * belong together: one puts a script under the program's name into a folder, the other makes that
 * folder the whole PATH, so that the build finds the script or nothing.
 */
#include "../content/build_error_of.h"

#include "platform/audio_wave.h"
#include "platform/byteorder.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Sound.h"
#include "tools/resbuild/Speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

using namespace resbuild;

namespace {

using resbuildtest::ErrorOf;

// PATH set to one folder for the life of the object.
class PathOnly
{
public:
    explicit PathOnly(const std::string& folder)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathOnly()
    {
        // Without a saved value PATH was not set at all, so it is removed again and not left
        // empty.
        if (m_old)
            ::setenv("PATH", m_old->c_str(), 1);
        else
            ::unsetenv("PATH");
    }

private:
    std::optional<std::string> m_old;
};

// A stand-in for the speech program: a script run in its place.
void WriteFakeProgram(const kvtest::TempDir& dir, const std::string& body)
{
    // The shell is named by its full path, so it starts even while PATH holds nothing but this
    // folder. For the same reason a body can use just what is built into the shell, such as echo
    // and exit.
    auto path = dir.write(kSpeechProgram, "#!/bin/sh\n" + body + "\n");
    // A freshly written file has no execute permission, and without it the script could not be run
    // in the program's place.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Builds a wave file with a 16-byte format chunk. `claimed` is the data length the header states,
// kept apart from the real size of `data` so that a test can make the two disagree.
std::vector<uint8_t> WaveImage(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                               const std::vector<uint8_t>& data, uint32_t claimed)
{
    platform::ByteWriter w;
    w.PutBytes("RIFF", 4);
    // The 36 bytes are "WAVE" (4), the format chunk with its header (24) and the header of the
    // data chunk (8).
    w.PutU32LE(static_cast<uint32_t>(36 + data.size()));
    w.PutBytes("WAVEfmt ", 8);
    w.PutU32LE(16);
    w.PutU16LE(format);
    w.PutU16LE(channels);
    w.PutU32LE(rate);
    w.PutU32LE(rate * channels * bits / 8);
    w.PutU16LE(static_cast<uint16_t>(channels * bits / 8));
    w.PutU16LE(bits);
    w.PutBytes("data", 4);
    w.PutU32LE(claimed);
    w.PutBytes(data.data(), data.size());
    return w.Take();
}

// Low byte first, two bytes a sample: -1000 becomes 64536, or 0xFC18, and is stored as 18 FC.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        platform::StoreU16LE(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    return bytes;
}

} // namespace

TEST(ResbuildSpeech, SayLineBuildsSpokenEightBitWave)
{
    const std::string recipe = "say Look at the light, it bounces off the mirror.\nrest 100\n";
    std::vector<uint8_t> samples = SynthesiseRecipe(recipe, "t.snd");
    // "rest 100" is a tenth of a second, 2205 samples at 22050 Hz. The check that follows also
    // keeps the unsigned subtraction from wrapping round.
    const size_t rest = kSampleRate / 10;
    ASSERT_GT(samples.size(), rest);
    const size_t spoken = samples.size() - rest;
    // Nine words at a child's pace: a second or two, never a blip or a minute.
    EXPECT_GT(spoken, kSampleRate * 1u);
    EXPECT_LT(spoken, kSampleRate * 6u);
    // Silence is 128 in unsigned 8-bit samples, so the speech must swing at least 68 steps to both
    // sides; a clip that is silent or almost so fails.
    auto swing = std::minmax_element(samples.begin(), samples.begin() + spoken);
    EXPECT_LT(*swing.first, 60);
    EXPECT_GT(*swing.second, 196);
    EXPECT_TRUE(
        std::all_of(samples.begin() + spoken, samples.end(), [](uint8_t v) { return v == 128; }));

    std::vector<uint8_t> image = MakeWaveImage(samples);
    platform::WaveInfo info;
    ASSERT_TRUE(platform::ParseWaveImage(image.data(), image.size(), info));
    EXPECT_TRUE(platform::IsPlayableWave(info));
    EXPECT_EQ(info.rate, 22050u);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.channels, 1);

    // The same text builds the same bytes; a comment is not spoken; a longer
    // text takes longer.
    EXPECT_EQ(samples, SynthesiseRecipe(recipe, "t.snd"));
    // The blanks before the # must go too, or the two recipes could differ in the text they speak.
    EXPECT_EQ(SynthesiseRecipe("say Hello.\n", "t.snd"),
              SynthesiseRecipe("say Hello.   # a greeting\n", "t.snd"));
    EXPECT_LT(SynthesiseRecipe("say Hello.\n", "t.snd").size(), spoken);
}

// Children follow about 140 words a minute; the program's default pace is
// well above that. Loose bounds: the measure is the clip's length, pauses and
// all.
TEST(ResbuildSpeech, LinesAreSpokenAtAChildsPace)
{
    const std::string text = "Mirrors bounce light, like a ball bouncing off a wall. Turn the "
                             "mirror a little and the beam turns too. Send the light to every "
                             "target, then press the button to check your table.";
    // Counts the blanks and adds one, which holds while single blanks part the words. Here that
    // gives 34 words, so the bounds below allow a clip of about 13.2 to 18.5 seconds.
    const size_t words = size_t(std::count(text.begin(), text.end(), ' ') + 1);
    const std::vector<uint8_t> samples = SynthesiseRecipe("say " + text + "\n", "t.snd");
    ASSERT_FALSE(samples.empty());
    const double minutes = double(samples.size()) / kSampleRate / 60.0;
    const double perMinute = double(words) / minutes;
    EXPECT_GT(perMinute, 110.0);
    EXPECT_LT(perMinute, 155.0);
}

TEST(ResbuildSpeech, BadTextIsRefusedWithItsLine)
{
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"rest 10\nsay\n", "t.snd:2: expected: say <text>"},
        {"say   # nothing but a comment\n", "t.snd:1: expected: say <text>"},
        {"say ring \x07 the bell\n", "t.snd:1: the text to say holds a control character"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf([&] { SynthesiseRecipe(c.text, "t.snd"); });
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix: file and line must open the message.
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.text << " gave " << got;
    }
}

TEST(ResbuildSpeech, MissingOrFailingProgramStopsTheBuild)
{
    // The folder is still empty in the first block, so the program cannot be found; that check has
    // to come before a script is written. The block's end also gives PATH its old value back.
    kvtest::TempDir dir;
    {
        PathOnly path(dir.str());
        std::string got = ErrorOf([] { SynthesiseRecipe("rest 10\nsay Hello.\n", "t.snd"); });
        EXPECT_EQ(got.rfind("t.snd:2: espeak-ng is not installed", 0), 0u) << got;
        EXPECT_NE(got.find("Debian package espeak-ng"), std::string::npos) << got;
    }
    // The first script fails with a text that must reach the message. The second succeeds without
    // writing a file. In the third the loop leaves the last argument in `last`, and the junk goes
    // into the file it names.
    struct Case
    {
        const char* script;
        const char* message;
    } cases[] = {
        {"echo 'no voice en-us' >&2; exit 3", "t.snd:1: espeak-ng failed: no voice en-us"},
        {"exit 0", "t.snd:1: espeak-ng wrote no wave file"},
        {"for a; do last=$a; done; echo junk > \"$last\"", "t.snd:1: espeak-ng wrote no wave file"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the script of the one before, and PATH is restored at the end of
        // the round.
        WriteFakeProgram(dir, c.script);
        PathOnly path(dir.str());
        std::string got = ErrorOf([] { SynthesiseRecipe("say Hello.\n", "t.snd"); });
        EXPECT_EQ(got.rfind(c.message, 0), 0u) << c.script << " gave " << got;
    }
}

TEST(ResbuildSpeech, OnlyPlainMonoPcmIsRead)
{
    // Four samples of two bytes, hence the honest length of 8 in most headers below. The "cut
    // short" case claims 4000 bytes over the same data.
    const std::vector<uint8_t> pcm = Pcm16({0, 1000, -1000, 2000});
    struct Case
    {
        std::vector<uint8_t> image;
        const char* message;
    } cases[] = {
        {std::vector<uint8_t>(64, 'x'), "no wave file"},
        {WaveImage(3, 1, 22050, 32, std::vector<uint8_t>(16, 0), 16), "not PCM"},
        {WaveImage(1, 2, 22050, 16, pcm, 8), "not mono"},
        {WaveImage(1, 1, 22050, 24, std::vector<uint8_t>(12, 0), 12), "24-bit samples"},
        {WaveImage(1, 1, 4000, 16, pcm, 8), "4000 Hz"},
        {WaveImage(1, 1, 22050, 16, pcm, 4000), "cut short"},
        {WaveImage(1, 1, 22050, 16, {}, 0), "without samples"},
    };
    for (const Case& c : cases) {
        std::string got = ErrorOf([&] { ReadSpeechWave(c.image, "t.snd", 4); });
        // The 4 passed in as the line number must come back in the message.
        EXPECT_EQ(got.rfind("t.snd:4: espeak-ng wrote ", 0), 0u) << got;
        EXPECT_NE(got.find(c.message), std::string::npos) << got;
    }

    std::vector<double> same = ReadSpeechWave(WaveImage(1, 1, 22050, 16, pcm, 8), "t.snd", 1);
    ASSERT_EQ(same.size(), 4u);
    // 16-bit samples are divided by 32768, so full scale maps to the range from -1 to just below
    // 1.
    EXPECT_NEAR(same[3], 2000 / 32768.0, 1e-9);
    // Half the rate: twice the samples, the new ones halfway between.
    std::vector<double> up = ReadSpeechWave(WaveImage(1, 1, 11025, 16, pcm, 8), "t.snd", 1);
    ASSERT_EQ(up.size(), 8u);
    // The samples 0 and 1000 get 500 between them, and 1000 moves from index 1 to index 2.
    EXPECT_NEAR(up[1], 500 / 32768.0, 1e-9);
    EXPECT_NEAR(up[2], 1000 / 32768.0, 1e-9);
    std::vector<double> bytes =
        ReadSpeechWave(WaveImage(1, 1, 22050, 8, {128, 255, 0}, 3), "t.snd", 1);
    // 8-bit samples are centred on 128 and divided by 128: 255 gives 127/128 and 0 gives -1.
    // Dividing by a power of two is exact here, so the values can be compared without a tolerance.
    EXPECT_EQ(bytes, (std::vector<double>{0, 127 / 128.0, -1}));
}
