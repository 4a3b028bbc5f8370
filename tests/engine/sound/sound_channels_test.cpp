/*
 * Exercises the manager's eight channels: which one a sound gets, how sounds queue, end, pause and
 * share data, and what happens while the device is away. The tests move a fake clock with Run,
 * which also services the manager, or with clock.Advance alone when an end must stay unprocessed;
 * Heard then returns the samples the silent device captured. The sounds in kSounds each hold one
 * constant value, so a level in the output tells which sound was heard and for how long.
 */
#include "sound_fixture.h"

using namespace soundtest;

namespace {

const std::map<int, std::vector<uint8_t>> kSounds = {
    {1001, Constant8(2205, 138)},  // 100 ms
    {1002, Constant8(2205, 148)},  // 100 ms
    {1003, Constant8(22050, 158)}, // 1 s
};

// Counts the samples at exactly this level. Where sounds overlap their levels add up, so a sound
// counts in full only if it played alone.
size_t Count(const std::vector<int16_t>& v, int16_t level)
{
    return static_cast<size_t>(std::count(v.begin(), v.end(), level));
}

} // namespace

TEST_F(SoundTest, AnyChannelTakesTheFirstFreeOneElseTheLatestStarted)
{
    Start(kSounds);
    for (int16_t c = 0; c < 8; ++c) {
        EXPECT_EQ(mgr->PlaySound(1003, -1, 0, 0, -1), c);
        // Gives each sound its own start time, so that the latest one is certain to be on channel
        // 7.
        clock.Advance(1);
    }
    // All eight play: the one that started last is cut.
    EXPECT_EQ(mgr->PlaySound(1001, 8, 0, 0, -1), 7);
    mgr->SilenceChannel(3);
    EXPECT_EQ(mgr->PlaySound(1002, -1, 0, 0, -1), 3);
    EXPECT_EQ(mgr->GetChannelSound(3), 1002);
    EXPECT_EQ(mgr->GetChannelSound(7), 1001);
    EXPECT_EQ(mgr->GetChannelSound(8), 0);
    // Nothing free for a sound that waits its turn.
    EXPECT_EQ(mgr->PlayConsecutiveSound(1001, -1, 0, 0, -1), -1);
}

TEST_F(SoundTest, ConsecutiveSoundsStartOneAfterAnother)
{
    Start(kSounds);
    EXPECT_EQ(mgr->PlaySound(1001, 2, 0, 0, -1), 2);
    EXPECT_EQ(mgr->PlayConsecutiveSound(1002, 2, 0, 0, -1), 2);
    EXPECT_TRUE(mgr->IsSoundInQueue(2));
    EXPECT_FALSE(mgr->IsSoundInQueue(1));
    Run(300);
    EXPECT_FALSE(mgr->IsSoundPlaying(2));
    EXPECT_FALSE(mgr->IsSoundInQueue(2));
    auto heard = Heard();
    EXPECT_EQ(Count(heard, Level(138)), 2205u);
    EXPECT_EQ(Count(heard, Level(148)), 2205u);
    // base() of the reverse match is one past the last sample of the first sound, so equality
    // means the second follows without a gap.
    auto endOfFirst = std::find(heard.rbegin(), heard.rend(), Level(138)).base() - heard.begin();
    auto startOfSecond = std::find(heard.begin(), heard.end(), Level(148)) - heard.begin();
    EXPECT_LE(endOfFirst, startOfSecond);
    // 2560 + 5120 = 7680 would appear wherever the two sounds were mixed.
    EXPECT_EQ(Count(heard, static_cast<int16_t>(Level(138) + Level(148))), 0u);
}

TEST_F(SoundTest, ConsecutivePlayOfAPlayingSoundSharesItsData)
{
    Start(kSounds);
    EXPECT_EQ(mgr->PlaySound(1003, -1, 0, 0, -1), 0);
    EXPECT_EQ(mgr->PlayConsecutiveSound(1003, -1, 0, 0, -1), 1);
    ASSERT_EQ(mgr->Sounds().size(), 2u);
    EXPECT_EQ(mgr->Sounds()[1]->copy, 1u);
    EXPECT_EQ(mgr->Sounds()[1]->Data(), mgr->Sounds()[0]->Data());
    Run(10);
    auto heard = Heard();
    // Both channels start together at 7680, so the mix is 15360.
    EXPECT_EQ(heard[0], 2 * Level(158));
    EXPECT_TRUE(mgr->IsSoundPlaying(0));
    EXPECT_TRUE(mgr->IsSoundPlaying(1));
}

TEST_F(SoundTest, ReleasedDeviceRefusesAnyChannelAndRetriesTheReacquire)
{
    Start(kSounds);
    mgr->ShareDevice(0);
    EXPECT_TRUE(mgr->IsReleased());
    EXPECT_EQ(mgr->PlaySound(1001, -1, 0, 0, -1), 8);
    EXPECT_EQ(mgr->PlayConsecutiveSound(1001, 0, 0, 0, -1), 0); // a named channel still queues
    EXPECT_EQ(mgr->Sounds().size(), 1u);
    Run(200);
    EXPECT_TRUE(Heard().empty());

    null->SetHeldByOther(true);
    mgr->ShareDevice(1);
    // The manager no longer counts as released, even though another still holds the device. The
    // queued sound goes on waiting and is heard in full, all 2205 samples, once the device is
    // free.
    EXPECT_FALSE(mgr->IsReleased());
    Run(200);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(mgr->IsSoundPlaying(0));

    null->SetHeldByOther(false);
    Run(300);
    EXPECT_EQ(Count(Heard(), Level(138)), 2205u);
    EXPECT_FALSE(mgr->IsSoundPlaying(0));
}

TEST_F(SoundTest, LateReportOfASilencedSoundLeavesTheNextOneBusy)
{
    Start(kSounds);
    ASSERT_EQ(mgr->PlaySound(1003, 0, 0, 0, -1), 0);
    // Data and serial together identify one play on this handle. They are read now because the
    // next play on the channel replaces them.
    platform::SampleHandle h = mgr->GetChannelHandle(0);
    uintptr_t firstData = audio.SampleUserData(h, CSoundMgr::kSlotData);
    uint64_t firstSerial = audio.SampleUserData(h, CSoundMgr::kSlotSerial);
    ASSERT_EQ(mgr->PlaySound(1002, 0, 0, 0, -1), 0);

    // The first sound's end, read on the device thread before it was cut,
    // is filed only now.
    ASSERT_TRUE(mgr->FileFinishedSample(0, firstData, firstSerial));
    EXPECT_TRUE(mgr->IsSoundPlaying(0));
    EXPECT_EQ(mgr->GetChannelSound(0), 1002);

    // The handle now carries the second play's values, so this report matches and frees the
    // channel.
    mgr->FileFinishedSample(0, audio.SampleUserData(h, CSoundMgr::kSlotData),
                            audio.SampleUserData(h, CSoundMgr::kSlotSerial));
    EXPECT_FALSE(mgr->IsSoundPlaying(0));
}

TEST_F(SoundTest, FullFinishedTableOverwritesNothingAndLosesNoChannel)
{
    Start(kSounds);
    ASSERT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    ASSERT_EQ(mgr->PlaySound(1003, 5, 0, 0, -1), 5);
    // Zero data and serial do not match the play on channel 5, so these reports fill the table
    // without ending the sound there.
    for (int i = 0; i < CSoundMgr::kFinishedEntries; ++i)
        ASSERT_TRUE(mgr->FileFinishedSample(5, 0, 0)); // stale reports
    // The short sound ends on the device thread and finds no free entry.
    clock.Advance(150);
    // Serves the device without ServiceSounds, which would drain the table and make room for the
    // report.
    audio.Serve();
    EXPECT_FALSE(mgr->FileFinishedSample(6, 0, 0));

    mgr->ServiceSounds();
    // The end that could not be filed is still noticed; otherwise channel 0 would stay busy for
    // good.
    EXPECT_FALSE(mgr->IsSoundPlaying(0));
    EXPECT_TRUE(mgr->IsSoundPlaying(5));
    EXPECT_TRUE(mgr->FileFinishedSample(5, 0, 0)); // drained: free again
}

TEST_F(SoundTest, EndOfASoundFreesItsChannelButALoopNeverEnds)
{
    Start(kSounds);
    ASSERT_EQ(mgr->PlaySound(1001, 1, 0, 0, -1), 1);
    ASSERT_EQ(mgr->PlaySound(1002, 2, 1, 0, -1), 2);
    Run(90);
    EXPECT_TRUE(mgr->IsSoundPlaying(1));
    EXPECT_EQ(mgr->GetChannelSound(1), 1001);
    Run(20);
    EXPECT_FALSE(mgr->IsSoundPlaying(1));
    EXPECT_EQ(mgr->GetChannelSound(1), 0);
    Run(5000);
    EXPECT_TRUE(mgr->IsSoundPlaying(2));
    mgr->SilenceChannel(-1);
    EXPECT_FALSE(mgr->IsSoundPlaying(-1));
    EXPECT_TRUE(Heard().size() > 0);
}

TEST_F(SoundTest, PauseAndResumeKeepTheElapsedTimeEvenPastThirtyTwoBits)
{
    Start(kSounds);
    // 250 s: byte offsets of 200 s times the rate no longer fit 32 bits.
    std::vector<uint8_t> big(250u * 22050, 130);
    ASSERT_NE(mgr->LoadSoundFromMemory(1500, big.data(), static_cast<uint32_t>(big.size())),
              nullptr);
    EXPECT_EQ(mgr->GetSoundDuration(1500), 250000u);
    ASSERT_EQ(mgr->PlaySound(1500, 0, 0, 0, -1), 0);
    null->SetCapture(false);
    // 200000 ms * 22050 is 4,410,000,000, above the unsigned 32-bit limit of 4,294,967,295.
    clock.Advance(200000);
    mgr->PauseChannel(0);
    EXPECT_NEAR(mgr->GetChannelPosition(0), 200000, 1);
    clock.Advance(5000);
    mgr->ResumeChannel(0);
    EXPECT_NEAR(mgr->GetChannelPosition(0), 200000, 1);
    Run(1000);
    mgr->PauseChannel(0); // a second pause measures from the resume
    clock.Advance(3000);
    mgr->ResumeChannel(0);
    // 200000 + 1000 ms were played; the 5000 and 3000 ms spent paused do not count.
    EXPECT_NEAR(mgr->GetChannelPosition(0), 201000, 1);
    EXPECT_TRUE(mgr->IsSoundPlaying(0));

    mgr->SetChannelPosition(0, 240000);
    EXPECT_EQ(mgr->GetChannelPosition(0), 240000u);
    EXPECT_EQ(mgr->GetChannelPosition(8), 0u);
    EXPECT_EQ(mgr->GetChannelPosition(-1), 0u);
}

TEST_F(SoundTest, ResumingPastTheEndSilencesTheChannel)
{
    Start(kSounds);
    ASSERT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    clock.Advance(150); // ended, not yet drained
    mgr->PauseChannel(0);
    // 150 ms have gone by in a 100 ms sound, so there is nothing left to resume.
    mgr->ResumeChannel(0);
    EXPECT_FALSE(mgr->IsSoundPlaying(0));
}

TEST_F(SoundTest, PitchedSoundPlaysFasterButAWaveAtAnotherRateDoesNot)
{
    std::vector<uint8_t> ramp;
    for (int i = 0; i < 64; ++i)
        ramp.push_back(static_cast<uint8_t>(128 + i));
    Start({{1001, ramp}});
    ASSERT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    mgr->SilenceChannel(0);
    Heard();
    ASSERT_EQ(mgr->PlaySoundPitched(1001, 0, 0, 12, -1), 0);
    // A pitch of 12 doubles 22050. Every second ramp sample is then heard: frame 1 is 128 + 2,
    // frame 31 is 128 + 62, and the 64 samples run out after 32 frames.
    EXPECT_EQ(mgr->Sounds()[0]->rate, 44100u);
    Run(10);
    auto heard = Heard();
    EXPECT_EQ(heard[1], Level(130));
    EXPECT_EQ(heard[31], Level(190));
    EXPECT_EQ(heard[32], 0);

    // A wave file recorded at another rate than the application's keeps it.
    auto wave = MakeWave(11025, 1, 8, ramp);
    ASSERT_NE(mgr->LoadSoundFromMemory(1600, wave.data(), static_cast<uint32_t>(wave.size())),
              nullptr);
    // At its own 11025 Hz each sample fills two output frames, so sample 1 is heard at frame 2.
    // Were the rate doubled by the pitch, frame 2 would already hold 130.
    ASSERT_EQ(mgr->PlaySoundPitched(1600, 0, 0, 12, -1), 0);
    Run(10);
    heard = Heard();
    EXPECT_EQ(heard[2], Level(129));
    EXPECT_EQ(heard[4], Level(130));
}

TEST_F(SoundTest, PlayAndWaitWaitsForTheEndAClickOrNothing)
{
    Start(kSounds);
    mgr->PlayAndWait(1999, 100); // no such sound
    EXPECT_EQ(host.waitSteps, 0);
    EXPECT_EQ(mgr->GetMasterVolume(), 100); // set, and not put back

    uint32_t before = clock.Milliseconds();
    mgr->PlayAndWait(1001, 127);
    EXPECT_GE(clock.Milliseconds() - before, 100u);
    EXPECT_FALSE(mgr->IsSoundPlaying(0));

    host.waitSteps = 0;
    host.clickAfterSteps = 2;
    mgr->PlayAndWait(1003, 127);
    // Steps 1 and 2 move the clock on by 20 ms in all; step 3 reports the click, and the 1 s sound
    // is left playing.
    EXPECT_EQ(host.waitSteps, 3);
    EXPECT_TRUE(mgr->IsSoundPlaying(0));
}

TEST_F(SoundTest, WithoutADeviceNothingPlaysAndNothingFails)
{
    options.failOpen = true;
    host.resPath = WriteSoundFile(dir, "Zudur1.res", kSounds);
    // Start asserts that Init succeeds, so this test builds its own manager to go through a failed
    // one.
    CSoundMgr silent;
    CSoundFormat format;
    EXPECT_EQ(silent.Init(&format), 0);
    EXPECT_EQ(silent.PlaySound(1001, -1, 0, 0, -1), -1);
    EXPECT_EQ(silent.PlayConsecutiveSound(1001, 0, 0, 0, -1), -1);
    EXPECT_FALSE(silent.IsSoundPlaying(-1));
    EXPECT_FALSE(silent.IsSoundInQueue(-1));
    EXPECT_EQ(silent.GetMasterVolume(), 0);
    EXPECT_EQ(silent.SetMasterVolume(50), 1);
    silent.PlayAndWait(1001, 100);
    EXPECT_EQ(host.waitSteps, 0);
}

TEST(SoundInit, EightSampleHandlesAreTooFew)
{
    platform::FakeClock clock;
    platform::ScopedClock scopedClock(clock);
    // Eight handles would cover the eight channels alone; Init needs one more and returns 0
    // without it.
    for (int handles : {8, 9}) {
        platform::AudioSystem audio({}, true, handles);
        platform::ScopedServices scoped(platform::WithService(&platform::Services::audio, &audio));
        CSoundMgr mgr;
        CSoundFormat format;
        EXPECT_EQ(mgr.Init(&format), handles == 9 ? 1 : 0) << handles;
        EXPECT_EQ(mgr.IsInitialised(), handles == 9);
    }
}
