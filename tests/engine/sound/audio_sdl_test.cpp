/*
 * Plays one short sample through a real SDL device and waits for the end callback, which arrives
 * on another thread. The callback sets g_done and g_thread under g_mutex and wakes the test
 * through g_ended. Without a usable driver the test is skipped.
 */
#include "platform/audio.h"
#include "platform/sdl/audio_sdl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;

namespace {

std::mutex g_mutex;
std::condition_variable g_ended;
bool g_done = false;
std::thread::id g_thread;

void OnEnd(AudioSystem&, SampleHandle)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_done = true;
    g_thread = std::this_thread::get_id();
    g_ended.notify_all();
}

bool WaitForEnd()
{
    // The wait tests g_done first, so a callback that ran before this call is not missed.
    std::unique_lock<std::mutex> guard(g_mutex);
    // A bound only against a hang; the sample lasts a few milliseconds.
    return g_ended.wait_for(guard, std::chrono::seconds(10), [] { return g_done; });
}

} // namespace

// Runs on SDL's dummy driver in the tests (the shared test main sets it).
TEST(SdlAudio, PlaysASampleToItsEndOnTheDeviceThreadAcrossARelease)
{
    AudioSystem audio(&MakeSdlAudioDevice, false);
    AudioFormat format;
    if (!audio.OpenOutput(format))
        GTEST_SKIP() << "no SDL audio driver here";
    EXPECT_FALSE(audio.OutputDescription().empty());

    SampleHandle s = audio.AllocateSample();
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> data(220, 200);
    audio.SetSampleAddress(s, data.data(), data.size());
    audio.SetSampleEndCallback(s, &OnEnd);

    // The sample is set up before the release, so its data and callback have to survive it.
    ASSERT_TRUE(audio.ReleaseOutput());
    ASSERT_TRUE(audio.ReacquireOutput());
    audio.StartSample(s);
    ASSERT_TRUE(WaitForEnd());
    // Reading g_thread without the lock is fine here: WaitForEnd has already seen g_done under the
    // mutex.
    EXPECT_NE(g_thread, std::this_thread::get_id());
    EXPECT_EQ(audio.SampleStatus(s), kSampleDone);
    audio.CloseOutput();
    EXPECT_FALSE(audio.HasOutput());
}
