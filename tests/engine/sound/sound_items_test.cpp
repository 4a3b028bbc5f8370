/*
 * Follows sound items from their stored bytes to samples and records: plain, compressed and
 * reversed data, wave files and references to recordings in the user's folder, along with
 * replacing, holding and dumping loaded data. The tests write items with Start, load them through
 * the manager and compare the loaded bytes, the samples heard or the records left. The last ones
 * cover backup copies of the user's files; they use BackupTest, which sends temporary files to a
 * folder of its own so that the copies can be listed.
 */
#include "sound_fixture.h"

#include "platform/audio_wave.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace soundtest;

namespace {

// Rising values that start at silence, so a skipped, repeated or reversed sample shows. One byte
// holds them for up to 128 frames.
std::vector<uint8_t> Ramp(int frames)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < frames; ++i)
        v.push_back(static_cast<uint8_t>(128 + i));
    return v;
}

// Packs data as a compressed item: the mark, a zero byte, the plain size, the packed size and the
// zlib stream.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& data, const std::string& mark)
{
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(length);
    EXPECT_EQ(compress(packed.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
    // compressBound gave only an upper limit; compress has since put the real length in its place.
    packed.resize(length);
    platform::ByteWriter w;
    w.PutString(mark);
    w.PutU8(0);
    w.PutU32LE(static_cast<uint32_t>(data.size()));
    w.PutU32LE(static_cast<uint32_t>(packed.size()));
    w.PutBytes(packed.data(), packed.size());
    return w.Take();
}

std::vector<uint8_t> Bytes(const uint8_t* p, uint32_t n)
{
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{};
}

std::string ReadText(const std::filesystem::path& p)
{
    return kvtest::TempDir::read(p);
}

} // namespace

TEST_F(SoundTest, ItemFormsDecodeToTheirSamples)
{
    const auto ramp = Ramp(120);
    // Starts like a recording reference, but the word after FE is 1 and not 0, so all eight bytes
    // are samples.
    std::vector<uint8_t> notReference = {'F', 'E', 1, 0, 140, 141, 142, 143};
    std::vector<uint8_t> tiny = {129, 130, 131, 132, 133}; // shorter than the probe
    // Both spellings of the mark must load, so the double M in 1003 has to stay. It also moves the
    // sizes one byte further on.
    Start({{1001, ramp},
           {1002, Compressed(ramp, "ZLIB COMPRESSED DATA FILE")},
           {1003, Compressed(ramp, "ZLIB COMMPRESSED DATA FILE")},
           {1004, notReference},
           {1005, tiny}});
    struct Case
    {
        int16_t id;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {1001, ramp}, {1002, ramp}, {1003, ramp}, {1004, notReference}, {1005, tiny}};
    for (const Case& c : cases) {
        mgr->PreLoadSound(c.id);
        EXPECT_EQ(Bytes(mgr->GetSoundData(c.id), mgr->GetSoundSize(c.id)), c.expected) << c.id;
    }
    // And what is heard is the samples.
    ASSERT_EQ(mgr->PlaySound(1002, 0, 0, 0, -1), 0);
    Run(10);
    auto heard = Heard();
    for (int i = 0; i < 120; ++i)
        ASSERT_EQ(heard[i], Level(ramp[i])) << i;
    EXPECT_EQ(mgr->GetSoundSize(1999), 0u);
}

TEST_F(SoundTest, DamagedCompressedItemsFailToLoad)
{
    auto ramp = Ramp(100);
    auto cut = Compressed(ramp, "ZLIB COMPRESSED DATA FILE");
    cut.resize(cut.size() - 10); // the stream claims more than the item holds
    auto garbled = Compressed(ramp, "ZLIB COMPRESSED DATA FILE");
    // The stream starts at 34: 25 characters of mark, the zero byte and two 4-byte sizes. The
    // header stays intact, so it is the unpacking that fails.
    for (size_t i = 34; i < garbled.size(); ++i)
        garbled[i] ^= 0x5A;
    Start({{1001, cut}, {1002, garbled}});
    EXPECT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), -1);
    EXPECT_EQ(mgr->PlaySound(1002, 0, 0, 0, -1), -1);
    EXPECT_TRUE(mgr->Sounds().empty());
}

TEST_F(SoundTest, ReversedSoundsPlayBackwardsAsTheirOwnRecords)
{
    Start({{1001, Ramp(8)}});
    ASSERT_EQ(mgr->PlaySound(-1001, 0, 0, 0, -1), 0);
    Run(10);
    auto heard = Heard();
    // The negative id plays the ramp from its end: frame 0 is the last value, 135, heard as 7 *
    // 256.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(heard[i], (7 - i) * 256) << i;
    mgr->PreLoadSound(-1001);
    EXPECT_EQ(mgr->Sounds().size(), 1u);
    mgr->PreLoadSound(1001);
    // The forward sound gets a record of its own with the samples in their stored order, untouched
    // by the reversal.
    ASSERT_EQ(mgr->Sounds().size(), 2u);
    EXPECT_EQ(Bytes(mgr->GetSoundData(1001), 8), Ramp(8));
}

TEST_F(SoundTest, ABlockFileOpenedForALoadStaysOpenOnlyWhenItWorked)
{
    Start({{1001, Ramp(10)}});
    EXPECT_FALSE(resMgr.IsOpen());
    EXPECT_EQ(mgr->PlaySound(1999, 0, 0, 0, -1), -1);
    // The failed load had to open the file, so it closed it again. The next load opens it a second
    // time and leaves it open.
    EXPECT_EQ(host.opens, 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    EXPECT_EQ(host.opens, 2);
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(resMgr.IsOpen());
}

TEST_F(SoundTest, RecordingReferencesStayInTheUsersFolder)
{
    dir.write("user/rec1.snd", std::string(100, static_cast<char>(140)));
    dir.write("user/unterminated", std::string(10, static_cast<char>(150)));
    // This file and the nested one exist, so their references fail because of the path in the name
    // and not for want of a file.
    dir.write("outside.snd", std::string(10, static_cast<char>(160)));
    std::filesystem::create_directories(dir / "user" / "nested");
    dir.write("user/nested/rec.snd", std::string(10, static_cast<char>(170)));
    Start({{1001, RecordingReference("rec1.snd")},
           {1002, RecordingReference("../outside.snd")},
           {1003, RecordingReference("nested/rec.snd")},
           {1004, RecordingReference("..\\outside.snd")},
           {1005, RecordingReference("unterminated", false)},
           {1006, RecordingReference("none.snd")},
           {1007, RecordingReference("")},
           {1008, Ramp(10)}});

    EXPECT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    EXPECT_EQ(Bytes(mgr->GetSoundData(1001), mgr->GetSoundSize(1001)),
              std::vector<uint8_t>(100, 140));
    std::string path;
    ASSERT_TRUE(mgr->GetRecordingPath(1001, path));
    EXPECT_EQ(std::filesystem::path(path), dir / "user" / "rec1.snd");

    for (int16_t id : {1002, 1003, 1004, 1006, 1007})
        EXPECT_EQ(mgr->PlaySound(id, 0, 0, 0, -1), -1) << id;
    // A name without its end is bounded by the item.
    EXPECT_EQ(mgr->PlaySound(1005, 0, 0, 0, -1), 0);
    EXPECT_EQ(mgr->GetSoundSize(1005), 10u);

    EXPECT_FALSE(mgr->GetRecordingPath(1008, path));
    EXPECT_FALSE(mgr->GetRecordingPath(-1001, path));
    // Without a current user there is no folder to look in, so even a good name gives no path.
    host.userFolder.clear();
    EXPECT_FALSE(mgr->GetRecordingPath(1001, path));
}

TEST_F(SoundTest, ReplacingDataNeverLeavesAnyoneReadingTheOldData)
{
    Start({{1001, Constant8(22050, 158)}});
    ASSERT_EQ(mgr->PlaySound(1001, 0, 0, 0, -1), 0);
    ASSERT_EQ(mgr->PlayConsecutiveSound(1001, 1, 0, 0, -1), 1); // a copy sharing the data
    const uint8_t* old = mgr->GetSoundData(1001);
    auto fresh = Constant8(100, 200);
    mgr->ReplaceSoundData(1001, fresh.data(), 100);

    // Both channels were reading the old data, so both have to be silent before it goes. The two
    // records stay and share the new block.
    EXPECT_FALSE(mgr->IsSoundPlaying(0));
    EXPECT_FALSE(mgr->IsSoundPlaying(1));
    ASSERT_EQ(mgr->Sounds().size(), 2u);
    const uint8_t* now = mgr->GetSoundData(1001);
    EXPECT_NE(now, old);
    EXPECT_EQ(mgr->Sounds()[1]->Data(), now);
    EXPECT_EQ(mgr->Sounds()[0]->size, 100u);
    EXPECT_EQ(mgr->Sounds()[1]->DataSize(), 100u);
    Heard();
    ASSERT_EQ(mgr->PlayConsecutiveSound(1001, 2, 0, 0, -1), 2);
    Run(10);
    EXPECT_EQ(Heard()[0], Level(200));

    // Dumping the sounds takes the copies with them.
    mgr->EmptyQueue(0);
    EXPECT_TRUE(mgr->Sounds().empty());
}

TEST_F(SoundTest, DumpKeepsHeldSoundsAndMemorySoundsKeepTheirFirstData)
{
    Start({{1001, Ramp(10)}, {1002, Ramp(20)}});
    mgr->SetDumpable(1001, 0); // not loaded yet: nothing to hold
    mgr->PreLoadSound(1001);
    mgr->PreLoadSound(1002);
    mgr->SetDumpable(1002, 0);
    auto first = Constant8(5, 1), second = Constant8(7, 2);
    CSoundRec* rec = mgr->LoadSoundFromMemory(1500, first.data(), 5);
    ASSERT_NE(rec, nullptr);
    // An id already loaded keeps its record and its 5 bytes; the second buffer is ignored.
    EXPECT_EQ(mgr->LoadSoundFromMemory(1500, second.data(), 7), rec);
    EXPECT_EQ(mgr->GetSoundSize(1500), 5u);
    // 1001 and 1500 go, while 1002 was marked as held. PurgeAllSounds then takes held sounds as
    // well.
    mgr->EmptyQueue(0);
    ASSERT_EQ(mgr->Sounds().size(), 1u);
    EXPECT_EQ(mgr->Sounds()[0]->id, 1002);
    mgr->PurgeAllSounds();
    EXPECT_TRUE(mgr->Sounds().empty());
}

TEST_F(SoundTest, DurationsFollowEachSoundsOwnFormat)
{
    Start({{1001, Constant8(11025, 130)}});
    mgr->PreLoadSound(1001);
    std::vector<uint8_t> stereo16(11025 * 4, 0); // 1 s at 11025 Hz, 16-bit stereo
    auto wave = MakeWave(11025, 2, 16, stereo16);
    mgr->LoadSoundFromMemory(1500, wave.data(), static_cast<uint32_t>(wave.size()));
    struct Case
    {
        int16_t id;
        uint32_t ms, frames;
    };
    // 11025 frames last 500 ms at the output's 22050 Hz, but 1000 ms at the wave's 11025 Hz, whose
    // 44100 bytes are 4 to a frame.
    const Case cases[] = {{1001, 500, 11025}, {1500, 1000, 11025}, {1999, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(mgr->GetSoundDuration(c.id), c.ms) << c.id;
        EXPECT_EQ(mgr->GetSoundFrames(c.id), c.frames) << c.id;
    }
    // The playing wave's position counts in its own frames too.
    ASSERT_EQ(mgr->PlaySound(1500, 0, 0, 0, -1), 0);
    Run(400);
    EXPECT_NEAR(mgr->GetChannelPosition(0), 400, 1);
}

// TMPDIR belongs to the whole process, so its old value, or its absence, is kept and put back for
// later tests.
class BackupTest : public SoundTest
{
protected:
    BackupTest()
    {
        const char* old = std::getenv("TMPDIR");
        // Copied because setenv below may invalidate the pointer from getenv.
        if (old)
            savedTmp = old;
        hadTmp = old != nullptr;
        std::filesystem::create_directories(dir / "tmp");
        setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        Start({});
    }
    ~BackupTest() override
    {
        if (hadTmp)
            setenv("TMPDIR", savedTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::vector<std::filesystem::path> Copies()
    {
        // Lists everything in the folder, so the count is right only while nothing but backups is
        // written there.
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(dir / "tmp"))
            out.push_back(e.path());
        return out;
    }
    std::string savedTmp;
    bool hadTmp = false;
};

TEST_F(BackupTest, RestoringAllGoesBackToTheFirstBackup)
{
    auto file = dir.write("user/rec.snd", "one");
    mgr->BackupFile(file.string());
    dir.write("user/rec.snd", "two");
    mgr->BackupFile(file.string());
    dir.write("user/rec.snd", "three");
    EXPECT_EQ(Copies().size(), 2u);
    // Two copies exist, of "one" and of "two"; the file must end up with the older.
    mgr->RestoreAllFiles();
    EXPECT_EQ(ReadText(file), "one");
    EXPECT_TRUE(Copies().empty());

    // A file that did not exist when it was backed up goes again.
    auto fresh = dir / "user" / "new.snd";
    // There is nothing to copy, yet the call matters: it notes that the file was absent, which is
    // why restoring deletes it.
    mgr->BackupFile(fresh.string());
    dir.write("user/new.snd", "recorded");
    mgr->RestoreFile(fresh.string());
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST_F(BackupTest, TheUsersFileStaysWhenItsCopyIsGone)
{
    auto file = dir.write("user/rec.snd", "before");
    mgr->BackupFile(file.string());
    dir.write("user/rec.snd", "after");
    for (auto& copy : Copies())
        std::filesystem::remove(copy);
    // A lost copy must not be taken for a file that never existed, or the user's recording would
    // be deleted.
    mgr->RestoreFile(file.string());
    EXPECT_EQ(ReadText(file), "after");

    // Restoring what was never backed up does nothing.
    mgr->RestoreFile((dir / "user" / "other.snd").string());
    EXPECT_EQ(ReadText(file), "after");

    mgr->BackupFile(file.string());
    EXPECT_EQ(Copies().size(), 1u);
    mgr->DeleteBackupFiles();
    EXPECT_TRUE(Copies().empty());
    // With the copies deleted there is nothing to go back to, so the file keeps its text.
    mgr->RestoreAllFiles();
    EXPECT_EQ(ReadText(file), "after");
}
