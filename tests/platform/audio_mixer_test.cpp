/*
 * Plays samples through the audio mixer on a silent device under a fake clock, and checks the
 * exact 16-bit values and states that come out. A test opens the output, points a sample at bytes
 * in memory, starts it and advances the clock; the device captures the frames due for that time
 * and the test takes them back. The end callback reports through globals, because it is a plain
 * function that runs on the device's thread.
 */
#include "platform/audio.h"
#include "platform/audio_null.h"
#include "platform/byteorder.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// 8000 Hz mono output: one millisecond of the fake clock is 8 frames.
class MixerTest : public ::testing::Test
{
protected:
    MixerTest()
        : scoped(clock), audio(
                             [this] {
                                 // The audio system receives ownership of the device, so the
                                 // fixture keeps a bare pointer for turning on capture and posing
                                 // as another holder. The pointer is null until this factory has
                                 // run.
                                 auto device = std::make_unique<NullAudioDevice>(options);
                                 null = device.get();
                                 return device;
                             },
                             false)
    {
    }

    void Open(uint16_t channels = 1)
    {
        AudioFormat format;
        format.rate = 8000;
        format.channels = channels;
        ASSERT_TRUE(audio.OpenOutput(format));
        null->SetCapture(true);
        sample = audio.AllocateSample();
        ASSERT_NE(sample, nullptr);
        audio.InitSample(sample);
        audio.SetSampleVolume(sample, kMaxVolume);
    }

    // Advances the clock and returns what was mixed meanwhile.
    std::vector<int16_t> Play(uint32_t ms)
    {
        clock.Advance(ms);
        audio.Serve();
        return null->TakeCaptured();
    }

    void Raw8(const std::vector<uint8_t>& bytes, uint32_t rate = 8000)
    {
        // The bytes go into the fixture before their address is handed over, so the pointer
        // outlives this call and stays good while the sample plays.
        data = bytes;
        audio.SetSampleType(sample, kSampleMono8, 0);
        audio.SetSampleAddress(sample, data.data(), data.size());
        audio.SetSamplePlaybackRate(sample, rate);
    }

    // Members are built in this order and destroyed in reverse: the clock must exist before it is
    // installed, and the options and device pointer before the audio system whose factory uses
    // them.
    FakeClock clock{1000};
    ScopedClock scoped;
    NullAudioDevice::Options options;
    NullAudioDevice* null = nullptr;
    AudioSystem audio;
    SampleHandle sample = nullptr;
    std::vector<uint8_t> data;
};

// Unsigned 8-bit sound rests at 128, so frame i comes out as i * 256 at full volume: 128 gives 0
// and 135 gives 1792. Past 128 frames the byte would wrap to 0.
std::vector<uint8_t> Ramp8(int frames)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < frames; ++i)
        v.push_back(static_cast<uint8_t>(128 + i));
    return v;
}

std::atomic<int> g_endCount{0};
std::atomic<uint32_t> g_loopsSeen{0};
std::thread::id g_endThread;
SampleHandle g_endHandle = nullptr;

void OnEnd(AudioSystem& audio, SampleHandle s)
{
    g_endThread = std::this_thread::get_id();
    g_endHandle = s;
    g_loopsSeen = audio.SampleLoopCount(s);
    // The count is raised last: the thread id and handle are plain variables, and the atomic count
    // makes them visible to a test that has seen its new value.
    ++g_endCount;
}

} // namespace

TEST_F(MixerTest, PlaysRawUnsigned8BitAtFullVolume)
{
    Open();
    Raw8(Ramp8(8));
    audio.StartSample(sample);
    auto out = Play(2);
    ASSERT_EQ(out.size(), 16u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], i * 256) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(audio.SampleStatus(sample), kSampleDone);
}

TEST_F(MixerTest, ResamplesToTheOutputRateAndScalesByBothVolumes)
{
    Open();
    Raw8({128, 138, 148, 158, 168, 178, 188, 198}, 4000);
    audio.StartSample(sample);
    // Eight output frames use up four source frames. The last lies between 158 and 168, so it is
    // (30 + 40) / 2 * 256 = 8960.
    auto out = Play(1);
    ASSERT_EQ(out.size(), 8u);
    // Half the rate: every second frame lies halfway between two source frames.
    const int16_t expected[] = {0, 1280, 2560, 3840, 5120, 6400, 7680, 8960};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    audio.SetSampleVolume(sample, 127);
    audio.SetMasterVolume(64);
    Raw8(std::vector<uint8_t>(8, 228)); // 100 * 256 = 25600
    audio.StartSample(sample);
    out = Play(1);
    // A sample volume of 127 leaves the sound unchanged and the master volume scales it by 64 /
    // 127, dropping the fraction: 1638400 / 127 gives 12900.
    EXPECT_EQ(out[0], 25600 * 64 / 127);
    EXPECT_EQ(audio.MasterVolume(), 64);
}

TEST_F(MixerTest, MixesMonoIntoStereoAndSigned16BitStereo)
{
    Open(2);
    std::vector<uint8_t> bytes;
    ByteWriter w;
    for (int i = 0; i < 4; ++i) {
        w.PutU16LE(static_cast<uint16_t>(1000 * (i + 1)));
        w.PutU16LE(static_cast<uint16_t>(-1000 * (i + 1)));
    }
    data = w.Take();
    audio.SetSampleType(sample, kSampleStereo16, kSampleSigned);
    audio.SetSampleAddress(sample, data.data(), data.size());
    audio.SetSamplePlaybackRate(sample, 8000);
    audio.StartSample(sample);
    auto out = Play(1);
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -1000);
    EXPECT_EQ(out[6], 4000);
    EXPECT_EQ(out[7], -4000);
    EXPECT_EQ(out[8], 0);

    // The stereo sample has ended, so the mono one is heard alone: (138 - 128) * 256 = 2560, at
    // the same level on both sides.
    SampleHandle mono = audio.AllocateSample();
    audio.InitSample(mono);
    audio.SetSampleVolume(mono, kMaxVolume);
    std::vector<uint8_t> m = {138, 138};
    audio.SetSampleType(mono, kSampleMono8, 0);
    audio.SetSampleAddress(mono, m.data(), m.size());
    audio.StartSample(mono);
    out = Play(1);
    EXPECT_EQ(out[0], 2560);
    EXPECT_EQ(out[1], 2560);
}

TEST_F(MixerTest, LoopCountsAndTheEndCallbackOnTheDeviceThread)
{
    Open();
    g_endCount = 0;
    Raw8(Ramp8(8));
    audio.SetSampleLoopCount(sample, 3);
    audio.SetSampleEndCallback(sample, &OnEnd);
    audio.StartSample(sample);
    // Three passes of eight frames last 3 ms, so after 2 ms the callback must not have run yet.
    auto out = Play(2);
    EXPECT_EQ(g_endCount, 0);
    EXPECT_EQ(out[8], 0); // second pass starts again at the beginning
    EXPECT_EQ(out[15], 7 * 256);
    Play(1);
    EXPECT_EQ(g_endCount, 1);
    EXPECT_EQ(g_endHandle, sample);
    EXPECT_EQ(g_loopsSeen, 1u); // the last pass, as the callback sees it
    EXPECT_NE(g_endThread, std::this_thread::get_id());
    EXPECT_EQ(g_endThread, null->RenderThreadId());

    // Endless: never ends, never reports.
    audio.SetSampleLoopCount(sample, 0);
    audio.StartSample(sample);
    // A minute is 60000 passes of the ramp, and the count must stay where the earlier run left it.
    Play(60000);
    EXPECT_EQ(audio.SampleStatus(sample), kSamplePlaying);
    EXPECT_EQ(g_endCount, 1);

    // Ending it by hand does not report either.
    audio.EndSample(sample);
    Play(1);
    EXPECT_EQ(audio.SampleStatus(sample), kSampleDone);
    EXPECT_EQ(g_endCount, 1);
}

TEST_F(MixerTest, StatusPositionPauseAndResume)
{
    Open();
    EXPECT_EQ(audio.SampleStatus(sample), kSampleDone);
    ByteWriter w;
    for (int i = 0; i < 800; ++i)
        w.PutU16LE(static_cast<uint16_t>(i));
    data = w.Take();
    audio.SetSampleType(sample, kSampleMono16, kSampleSigned);
    audio.SetSampleAddress(sample, data.data(), data.size());
    audio.StartSample(sample);
    EXPECT_EQ(audio.SampleStatus(sample), kSamplePlaying);
    Play(10);
    // Positions count bytes, not frames: 10 ms are 80 frames of two bytes each.
    EXPECT_EQ(audio.SamplePosition(sample), 80u * 2);

    audio.StopSample(sample);
    EXPECT_EQ(audio.SampleStatus(sample), kSampleStopped);
    Play(10);
    EXPECT_EQ(audio.SamplePosition(sample), 80u * 2);

    audio.SetSamplePosition(sample, 400 * 2 + 1); // an odd byte rounds down to a frame
    // Resuming goes on from the position just set: byte 801 becomes 800, which is frame 400, and
    // each frame holds its own index as its value.
    audio.ResumeSample(sample);
    EXPECT_EQ(audio.SampleStatus(sample), kSamplePlaying);
    auto out = Play(1);
    EXPECT_EQ(out[0], 400);
    EXPECT_EQ(audio.SamplePosition(sample), 408u * 2);

    SampleDataFormat f = audio.SampleFormat(sample);
    EXPECT_EQ(f.rate, 8000u);
    EXPECT_EQ(f.bits, 16);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.length, 1600u);
    // 392 frames are left and 100 ms ask for 800. The sample ends with its position on the full
    // length, not back at zero.
    Play(100);
    EXPECT_EQ(audio.SampleStatus(sample), kSampleDone);
    EXPECT_EQ(audio.SamplePosition(sample), 1600u);
}

TEST_F(MixerTest, ReleasedOutputIsSilentAndKeepsSamplesWhereTheyWere)
{
    Open();
    Raw8(std::vector<uint8_t>(800, 200));
    audio.StartSample(sample);
    Play(10);
    ASSERT_TRUE(audio.ReleaseOutput());
    EXPECT_TRUE(audio.IsReleased());
    auto out = Play(50);
    // Fifty milliseconds would be 400 frames, but none are captured. The lost time is not made up
    // after reacquiring either: the next 10 ms move the position by just 80 bytes.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(audio.SamplePosition(sample), 80u);

    null->SetHeldByOther(true);
    // A failed attempt leaves the output released, so it can be tried again once the other holder
    // lets go.
    EXPECT_FALSE(audio.ReacquireOutput());
    EXPECT_TRUE(audio.IsReleased());
    null->SetHeldByOther(false);
    ASSERT_TRUE(audio.ReacquireOutput());
    out = Play(10);
    ASSERT_EQ(out.size(), 80u);
    EXPECT_EQ(out[0], 72 * 256);
    EXPECT_EQ(audio.SamplePosition(sample), 160u);
}

TEST_F(MixerTest, HandlesUserDataAndDevices)
{
    EXPECT_EQ(audio.AllocateSample(), nullptr); // no output yet
    Open();
    std::vector<SampleHandle> handles{sample};
    while (SampleHandle h = audio.AllocateSample())
        handles.push_back(h);
    EXPECT_EQ(handles.size(), static_cast<size_t>(kMaxSampleHandles));

    int local = 0;
    auto pointer = reinterpret_cast<uintptr_t>(&local);
    audio.SetSampleUserData(sample, 7, pointer);
    EXPECT_EQ(audio.SampleUserData(sample, 7), pointer);
    EXPECT_EQ(audio.SampleUserData(sample, 8), 0u);
    // InitSample clears the user data too, so a caller has to store it again afterwards.
    audio.InitSample(sample);
    EXPECT_EQ(audio.SampleUserData(sample, 7), 0u);

    // A handle of no pool is refused, not followed.
    AudioSample* stranger = reinterpret_cast<AudioSample*>(&local);
    EXPECT_EQ(audio.SampleStatus(stranger), kSampleFree);
}

TEST(AudioDevices, NoDeviceFailsUnlessTheSilentOneStandsIn)
{
    FakeClock clock;
    ScopedClock scoped(clock);
    // This device fails to open. The strict system reports that and stays without an output; the
    // lenient one goes on with a silent device that uses up sound in step with the clock.
    auto broken = [] {
        NullAudioDevice::Options o;
        o.failOpen = true;
        return std::make_unique<NullAudioDevice>(o);
    };
    AudioSystem strict(broken, false);
    EXPECT_FALSE(strict.OpenOutput(AudioFormat{}));
    EXPECT_FALSE(strict.HasOutput());
    EXPECT_FALSE(strict.ReleaseOutput());

    AudioSystem lenient(broken, true);
    ASSERT_TRUE(lenient.OpenOutput(AudioFormat{}));
    SampleHandle s = lenient.AllocateSample();
    std::vector<uint8_t> bytes(22050, 128); // one second at the default rate
    lenient.SetSampleAddress(s, bytes.data(), bytes.size());
    lenient.StartSample(s);
    // The 22050 frames end at 1000 ms, so 999 and 1001 bracket that moment. The status follows the
    // clock here without a call to Serve.
    clock.Advance(999);
    EXPECT_EQ(lenient.SampleStatus(s), kSamplePlaying);
    clock.Advance(2);
    EXPECT_EQ(lenient.SampleStatus(s), kSampleDone);
}

TEST_F(MixerTest, PlaysCompressedWaveImages)
{
    Open();
    // A mono IMA ADPCM image of one block (the decoder's own known samples).
    ByteWriter w;
    w.PutString("RIFF");
    w.PutU32LE(0);
    w.PutString("WAVEfmt ");
    w.PutU32LE(20);
    w.PutU16LE(0x11);
    w.PutU16LE(1);
    w.PutU32LE(8000);
    w.PutU32LE(4000);
    w.PutU16LE(8);
    w.PutU16LE(4);
    w.PutU16LE(2);
    w.PutU16LE(9);
    w.PutString("data");
    w.PutU32LE(8);
    const uint8_t block[] = {0xE8, 0x03, 0, 0, 0x74, 0xF8, 0x00, 0x00};
    w.PutBytes(block, sizeof block);
    data = w.Take();
    ASSERT_TRUE(audio.SetSampleFile(sample, data.data(), data.size()));
    SampleDataFormat f = audio.SampleFormat(sample);
    EXPECT_EQ(f.bits, 16);
    // The 8-byte block has a 4-byte header with the first sample, then eight 4-bit codes: 9
    // samples, or 18 bytes. The reported format describes the decoded sound, not the compressed
    // data.
    EXPECT_EQ(f.length, 18u);
    audio.StartSample(sample);
    auto out = Play(2);
    const int16_t expected[] = {1000, 1007, 1023, 1021, 990, 994, 998, 1001, 1004, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    std::vector<uint8_t> notWave(64, 1);
    EXPECT_FALSE(audio.SetSampleFile(sample, notWave.data(), notWave.size()));
}
