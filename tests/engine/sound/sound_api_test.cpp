/*
 * Drives the flat sound functions and compares their answers with the manager the fixture hands
 * out through the host. The flat functions number channels from 1 and use 0 for any channel, while
 * the manager counts from 0, so flat channel 3 is manager channel 2. Each test calls Start first,
 * because that is where the manager is created.
 */
#include "sound_fixture.h"

#include "engine/media/SoundApi.h"

using namespace soundtest;

namespace {

const std::map<int, std::vector<uint8_t>> kSounds = {
    {1001, Constant8(22050, 138)},
    {1002, Constant8(2205, 148)},
    {1010, RecordingReference("rec.snd")},
};

} // namespace

TEST_F(SoundTest, FlatApiCountsChannelsFromOne)
{
    Start(kSounds);
    EXPECT_EQ(PlaySound(0, 3, 0), 0);
    EXPECT_FALSE(IsSoundActive(0));
    EXPECT_EQ(PlaySound(1, 3, 0), 3); // module-relative id 1 is 1001
    EXPECT_EQ(mgr->GetChannelSound(2), 1001);
    EXPECT_EQ(PlaySound(2, 0, 0), 1);
    EXPECT_EQ(PlaySound(2, -1, 0), 2);
    // An id that cannot be found gives 0, which cannot be mistaken for a channel, since those
    // start at 1.
    EXPECT_EQ(PlaySound(1999, 5, 0), 0);
    EXPECT_TRUE(IsSoundActive(3));
    EXPECT_TRUE(IsSoundActive(0));
    StopSound(0);
    EXPECT_FALSE(IsSoundActive(0));

    // While the device is given away, "any channel" answers 9, which names
    // no channel.
    mgr->ShareDevice(0);
    EXPECT_EQ(PlaySound(1, 0, 0), 9);
    EXPECT_EQ(IsSoundActive(9), 0);
    StopSound(9);
    EXPECT_EQ(GetSoundPosition(9), 0u);
    mgr->ShareDevice(1);
}

TEST_F(SoundTest, FlatApiVolumeLevelsAndHeldSounds)
{
    Start(kSounds);
    EXPECT_EQ(SetMasterVolume(7), 1);
    EXPECT_EQ(mgr->GetMasterVolume(), 127);
    EXPECT_EQ(GetMasterVolume(), 7);
    mgr->SetMasterVolume(100);
    // 100 * 7 / 127 is about 5.5, and the expected level is the whole part, 5.
    EXPECT_EQ(GetMasterVolume(), 5);

    HoldSoundInMemory(2); // not loaded: nothing to hold
    DumpSounds();
    PreLoadSound(1);
    PreLoadSound(2);
    HoldSoundInMemory(2);
    // Only 2 was held while loaded, so this dump drops 1, whose size then reads 0.
    DumpSounds();
    EXPECT_EQ(GetSoundSize(1), 0u);
    EXPECT_EQ(GetSoundSize(2), 2205u);
    EXPECT_EQ(GetSoundDuration(2), 100u);
    EXPECT_EQ(GetSoundSampleRate(), 22050u);
    EXPECT_EQ(GetSoundBitsPerSample(), 8);
    EXPECT_EQ(IsSoundStereo(), 0);
}

TEST_F(SoundTest, FlatApiRecordings)
{
    Start(kSounds);
    resMgr.Open(host.resPath);
    EXPECT_EQ(RecordedSoundExists(10), 0);
    EXPECT_EQ(RecordedSoundExists(1), 0); // sound data, not a recording
    EXPECT_EQ(RecordedSoundExists(-10), 0);
    EXPECT_EQ(CanRecordSound(), 0);
    host.canRecord = host.recordingAllowed = true;
    EXPECT_EQ(CanRecordSound(), 1);

    ASSERT_EQ(PlaySound(1, 1, 1), 1);
    EXPECT_EQ(RecordSound(10, 5000, "Record"), 1);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(std::filesystem::path(host.dialogs[0]), dir / "user" / "rec.snd");
    EXPECT_FALSE(IsSoundActive(1)); // the queue was emptied for the dialog
    EXPECT_FALSE(mgr->IsReleased());

    dir.write("user/rec.snd", "old");
    EXPECT_EQ(BackupRecordedSound(10), 1);
    dir.write("user/rec.snd", "new");
    EXPECT_EQ(RecordedSoundExists(10), 1);
    // The backup was taken while the file held "old", so that text replaces "new".
    EXPECT_EQ(RestoreRecordedSound(10), 1);
    EXPECT_EQ(kvtest::TempDir::read(dir / "user" / "rec.snd"), "old");
    EXPECT_EQ(BackupRecordedSound(1), 0);
}
