// Any bytes as a recorded sound and the item that refers to it: the item's
// name (a file of the user's folder, never outside it) and the file it names
// are read and played to the end on the silent device.
#include "engine/media/CResMgr.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/Hosts.h"
#include "engine/media/SoundHost.h"
#include "platform/audio.h"
#include "platform/audio_null.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Serves one resource manager for the whole run, and whichever sound manager the current input has
// set; between inputs that pointer is null.
class FuzzSoundHost final : public CSoundHost
{
public:
    CResMgr resMgr;
    std::string resPath = fuzzing::ScratchFile("Zudur1.res");
    std::string userFolder = fuzzing::ScratchFile("user");
    CSoundMgr* soundMgr = nullptr;
    platform::FakeClock* clock = nullptr;

    CSoundMgr* GetSoundMgr() override { return soundMgr; }
    CResMgr* GetResMgr(int) override { return &resMgr; }
    bool OpenResourceFile(int) override { return resMgr.Open(resPath) == 1; }
    void CloseResourceFile(int) override { resMgr.Close(); }
    bool GetCurrentUserFolder(std::string& folder) override
    {
        folder = userFolder;
        return true;
    }
    bool WaitStep() override
    {
        // Moves the fake clock on, so that a wait measured by it passes without real time.
        clock->Advance(10);
        return false;
    }
};

// A resource file of one 'SND' item, id 1001.
std::vector<uint8_t> SoundFile(const std::vector<uint8_t>& item)
{
    // The layout is an 8-byte header, the item, then one 16-byte directory entry. The directory's
    // offset is known only after the item is written, so it goes in as 0 and is patched at byte 2:
    // a 6-byte item at 8 puts the directory at 14.
    platform::ByteWriter w;
    w.PutU16LE(CResMgr::kMagic);
    w.PutU32LE(0);
    w.PutU16LE(0);
    const uint32_t at = uint32_t(w.Size());
    w.PutBytes(item.data(), item.size());
    w.PatchU32LE(2, uint32_t(w.Size()));
    w.PutString(std::string("SND", 3));
    w.PutU8(0);
    w.PutU16LE(1001);
    w.PutU32LE(at);
    w.PutU32LE(uint32_t(item.size()));
    w.PutU16LE(0);
    return w.Take();
}

struct World
{
    World()
        : scopedClock(clock),
          audio([] { return std::make_unique<platform::NullAudioDevice>(); }, false),
          scopedAudio(platform::WithService(&platform::Services::audio, &audio)), scopedHost(host)
    {
        host.clock = &clock;
        std::filesystem::create_directories(host.userFolder);
    }

    // Declaration order matters: the clock, audio system and host are each built before the scoped
    // object that registers them, and destroyed after it.
    platform::FakeClock clock{5000};
    platform::ScopedClock scopedClock;
    platform::AudioSystem audio;
    platform::ScopedServices scopedAudio;
    FuzzSoundHost host;
    ScopedMediaHosts scopedHost;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static World world;
    // The first byte says how long the name is; the rest is the recording.
    const size_t nameLength = std::min<size_t>(data[0], size - 1);
    // Four fixed bytes, the name, then a closing zero. A first byte of 200 in a 5-byte input is
    // cut to a 4-byte name, which leaves the recording empty.
    std::vector<uint8_t> item{'F', 'E', 0, 0};
    item.insert(item.end(), data + 1, data + 1 + nameLength);
    item.push_back(0);
    const std::vector<uint8_t> file = SoundFile(item);
    fuzzing::WriteScratch(world.host.resPath, file.data(), file.size());
    // The recording always has this file name, whatever name the item carries.
    fuzzing::WriteScratch(world.host.userFolder + "/rec.snd", data + 1 + nameLength,
                          size - 1 - nameLength);

    CSoundMgr mgr;
    CSoundFormat format;
    format.samplesPerSec = 22050;
    format.bitsPerSample = 8;
    if (mgr.Init(&format) != 1)
        return 0;
    // Set only after Init succeeds, so the early return above leaves no pointer to a destroyed
    // manager.
    world.host.soundMgr = &mgr;
    std::string path;
    mgr.GetRecordingPath(1001, path);
    // At most 50 turns of 100 clock units are served, so a long recording cannot hold up the run;
    // silencing the channel ends what is left.
    if (mgr.PlaySound(1001, 0, 0, 0, -1) == 0)
        for (int turn = 0; turn < 50 && mgr.IsSoundPlaying(0); ++turn) {
            world.clock.Advance(100);
            mgr.ServiceSounds();
        }
    mgr.SilenceChannel(0);
    // The host outlives this call but the manager does not, so the pointer is cleared before the
    // manager goes out of scope.
    world.host.soundMgr = nullptr;
    world.host.resMgr.Close();
    return 0;
}
