/*
 * Sets up sound tests that need no real device or clock, and builds the bytes they load. SoundTest
 * installs a fake clock, an audio system on a silent device and a host that answers the manager's
 * questions. Start writes the resource file and creates the manager, so it comes before Run, Heard
 * or the use of null. Run then moves time and services the manager, and Heard takes what came out.
 */
#pragma once

#include "engine/media/CResMgr.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundHost.h"
#include "platform/audio.h"
#include "platform/audio_null.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace soundtest {

// Writes an engine resource file holding 'SND' items.
inline std::string WriteSoundFile(const kvtest::TempDir& dir, const std::string& name,
                                  const std::map<int, std::vector<uint8_t>>& items)
{
    // The file is an 8-byte header, the items' bytes, then a directory of 16-byte entries. The
    // directory's offset is known only after the data, so a 0 is written at offset 2 and patched
    // later. With no items the directory is empty and starts at 8.
    platform::ByteWriter w;
    w.PutU16LE(CResMgr::kMagic);
    w.PutU32LE(0);
    w.PutU16LE(0);
    std::vector<std::pair<uint32_t, uint32_t>> places;
    for (const auto& [id, bytes] : items) {
        places.emplace_back(static_cast<uint32_t>(w.Size()), static_cast<uint32_t>(bytes.size()));
        w.PutBytes(bytes.data(), bytes.size());
    }
    w.PatchU32LE(2, static_cast<uint32_t>(w.Size()));
    size_t i = 0;
    for (const auto& [id, bytes] : items) // a map: sorted by id
    {
        // PutString adds no terminator, so the zero byte after it fills the type up to four bytes.
        w.PutString(std::string("SND", 3));
        w.PutU8(0);
        w.PutU16LE(static_cast<uint16_t>(id));
        w.PutU32LE(places[i].first);
        w.PutU32LE(places[i].second);
        w.PutU16LE(0);
        ++i;
    }
    auto path = dir.write(name, std::string(w.Data().begin(), w.Data().end()));
    return path.string();
}

inline std::vector<uint8_t> Constant8(size_t frames, uint8_t value)
{
    return std::vector<uint8_t>(frames, value);
}

// Builds an item that names a recording file instead of holding samples. Without terminate the
// name ends only where the item does.
inline std::vector<uint8_t> RecordingReference(const std::string& name, bool terminate = true)
{
    platform::ByteWriter w;
    w.PutString("FE");
    w.PutU16LE(0);
    w.PutString(name);
    if (terminate)
        w.PutU8(0);
    return w.Take();
}

inline std::vector<uint8_t> MakeWave(uint32_t rate, uint16_t channels, uint16_t bits,
                                     const std::vector<uint8_t>& samples, uint16_t tag = 1,
                                     uint16_t blockAlign = 0)
{
    // 0 asks for the plain frame size: 2 channels of 16 bits give 4 bytes.
    if (!blockAlign)
        blockAlign = static_cast<uint16_t>(channels * bits / 8);
    platform::ByteWriter w;
    w.PutString("RIFF");
    // The size counts what follows this field: 36 more header bytes and the samples.
    w.PutU32LE(static_cast<uint32_t>(36 + samples.size()));
    w.PutString("WAVEfmt ");
    w.PutU32LE(16);
    w.PutU16LE(tag);
    w.PutU16LE(channels);
    w.PutU32LE(rate);
    w.PutU32LE(rate * blockAlign);
    w.PutU16LE(blockAlign);
    w.PutU16LE(bits);
    w.PutString("data");
    w.PutU32LE(static_cast<uint32_t>(samples.size()));
    w.PutBytes(samples.data(), samples.size());
    return w.Take();
}

// Host whose answers are set through its fields and which counts or notes some of the calls it
// gets. The pointers are borrowed, and clock must be set before WaitStep, which dereferences it.
class TestSoundHost : public CSoundHost
{
public:
    int rate = 22050;
    CResMgr* resMgr = nullptr;
    std::string resPath;
    std::string userFolder;
    int opens = 0;
    int closes = 0;
    int waitSteps = 0;
    int clickAfterSteps = -1; // -1: never
    platform::FakeClock* clock = nullptr;
    CSoundMgr* soundMgr = nullptr;
    bool canRecord = false;
    bool recordingAllowed = false;
    std::vector<std::string> dialogs; // the files the recording dialog was run on

    int GetSampleRate() override { return rate; }
    CSoundMgr* GetSoundMgr() override { return soundMgr; }
    // Ids below 1000 belong to the current module, 1.
    int16_t ResolveResourceId(int16_t id, uint32_t) override
    {
        // 1 becomes 1001; 0, negative ids and those from 1000 up pass unchanged.
        return id > 0 && id < 1000 ? static_cast<int16_t>(id + 1000) : id;
    }
    bool CanRecordInput() override { return canRecord; }
    bool IsRecordingAllowed() override { return recordingAllowed; }
    int16_t RunRecordDialog(const std::string&, const std::string& path, uint32_t) override
    {
        dialogs.push_back(path);
        return 1;
    }
    CResMgr* GetResMgr(int) override { return resMgr; }
    bool OpenResourceFile(int) override
    {
        ++opens;
        return resMgr && resMgr->Open(resPath) == 1;
    }
    void CloseResourceFile(int) override
    {
        ++closes;
        if (resMgr)
            resMgr->Close();
    }
    bool GetCurrentUserFolder(std::string& folder) override
    {
        folder = userFolder;
        return !userFolder.empty();
    }
    bool WaitStep() override
    {
        // Counted before the comparison, so a clickAfterSteps of 2 gives the click on the third
        // call.
        ++waitSteps;
        if (clickAfterSteps >= 0 && waitSteps > clickAfterSteps)
            return true;
        // The fake clock does not move by itself, so without this a waited-for sound would never
        // end.
        clock->Advance(10);
        return false;
    }
};

// A sound manager on the silent device, an engine clock that moves only when
// told, and a resource file of sounds. Output: 22050 Hz, 8-bit mono.
class SoundTest : public ::testing::Test
{
protected:
    SoundTest()
        : scopedClock(clock),
          audio(
              [this] {
                  auto device = std::make_unique<platform::NullAudioDevice>(options);
                  // The audio system owns the device; this pointer just lets tests reach it, and
                  // stays null until the factory has run.
                  null = device.get();
                  return device;
              },
              false),
          scopedAudio(platform::WithService(&platform::Services::audio, &audio)), scopedHost(host)
    {
        host.clock = &clock;
        host.resMgr = &resMgr;
        host.userFolder = (dir / "user").string();
        std::filesystem::create_directories(host.userFolder);
    }

    ~SoundTest() override
    {
        // Cleared first so that the host cannot hand out a manager that is being destroyed.
        host.soundMgr = nullptr;
        mgr.reset();
    }

    void Start(const std::map<int, std::vector<uint8_t>>& items)
    {
        host.resPath = WriteSoundFile(dir, "Zudur1.res", items);
        mgr = std::make_unique<CSoundMgr>();
        CSoundFormat format;
        format.samplesPerSec = 22050;
        format.bitsPerSample = 8;
        ASSERT_EQ(mgr->Init(&format), 1);
        host.soundMgr = mgr.get();
        null->SetCapture(true);
    }

    // Moves the clock on in idle turns of 10 ms.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 10) {
            // The last step is cut to what is left: 25 ms runs as 10, 10 and 5.
            clock.Advance(std::min<uint32_t>(10, ms - t));
            mgr->ServiceSounds();
        }
    }

    // Takes the samples out of the device, so a second call returns only what was played since.
    std::vector<int16_t> Heard() { return null->TakeCaptured(); }

    kvtest::TempDir dir;
    platform::FakeClock clock{5000};
    platform::ScopedClock scopedClock;
    platform::NullAudioDevice::Options options;
    platform::NullAudioDevice* null = nullptr;
    platform::AudioSystem audio;
    platform::ScopedServices scopedAudio;
    TestSoundHost host;
    ScopedMediaHosts scopedHost;
    CResMgr resMgr;
    std::unique_ptr<CSoundMgr> mgr;
};

// The level an unsigned 8-bit value is heard at, at full volume.
inline int16_t Level(uint8_t value)
{
    // 128 is silence and 138 gives 2560; the ends 0 and 255 give -32768 and 32512, so the cast
    // loses nothing.
    return static_cast<int16_t>((value - 128) * 256);
}

} // namespace soundtest
