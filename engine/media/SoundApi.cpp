/*
 * Puts flat functions in front of the sound manager and the sound host. The manager is fetched
 * anew through the host on each call, so a host installed later takes effect at once, and without
 * a manager the calls do nothing or give a neutral value. MapSoundId and ToSoundChannel translate
 * ids and channels on the way in, FromResult translates played channels on the way out. The
 * recording functions first turn an id into a file path with RecordingFile, whose success also
 * proves that a manager exists.
 */
#include "engine/media/SoundApi.h"

#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundHost.h"
#include "platform/files.h"

#include <string>

namespace {

CSoundMgr* Mgr()
{
    return GetSoundHost().GetSoundMgr();
}

// The manager's channels count from 0 and a negative one means failure: 0 becomes 1, -1 becomes 0.
int16_t FromResult(int16_t channel)
{
    return channel < 0 ? 0 : FromSoundChannel(channel);
}

// The recording file named by the sound item id (not mapped as a sound: a
// negative id names no recording).
bool RecordingFile(int16_t id, std::string& path)
{
    CSoundMgr* mgr = Mgr();
    if (!mgr)
        return false;
    int16_t resolved = GetSoundHost().ResolveResourceId(id, kResTypeSound);
    return mgr->GetRecordingPath(resolved, path);
}

} // namespace

int16_t MapSoundId(int16_t id)
{
    CSoundHost& host = GetSoundHost();
    // The sign is taken off for the lookup and put back after it: if the host maps 5 to 2005, -5
    // becomes -2005. INT16_MIN has no positive counterpart in 16 bits, so it goes to the host as
    // it is.
    if (id < 0 && id != INT16_MIN)
        return static_cast<int16_t>(
            -host.ResolveResourceId(static_cast<int16_t>(-id), kResTypeSound));
    return host.ResolveResourceId(id, kResTypeSound);
}

int16_t ToSoundChannel(int16_t channel)
{
    // Channels 1 to 8 become 0 to 7; 0 and -1 both become the manager's -1.
    return channel == 0 || channel == -1 ? -1 : static_cast<int16_t>(channel - 1);
}

int16_t FromSoundChannel(int16_t channel)
{
    return static_cast<int16_t>(channel + 1);
}

int16_t PlaySound(int16_t id, int16_t channel, int16_t loop)
{
    CSoundMgr* mgr = Mgr();
    // Id 0 is refused here, before any mapping; PlayConsecutiveSound passes it on.
    if (id == 0 || !mgr)
        return 0;
    return FromResult(mgr->PlaySound(MapSoundId(id), ToSoundChannel(channel), loop != 0,
                                     mgr->GetSampleRate(), -1));
}

int16_t PlayConsecutiveSound(int16_t id, int16_t channel, int16_t loop)
{
    CSoundMgr* mgr = Mgr();
    if (!mgr)
        return 0;
    return FromResult(mgr->PlayConsecutiveSound(MapSoundId(id), ToSoundChannel(channel), loop != 0,
                                                mgr->GetSampleRate(), -1));
}

void PreLoadSound(int16_t id)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->PreLoadSound(MapSoundId(id));
}

CSoundRec* LoadSoundFromMemory(int16_t id, const void* data, uint32_t size)
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->LoadSoundFromMemory(MapSoundId(id), data, size) : nullptr;
}

void HoldSoundInMemory(int16_t id)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->SetDumpable(MapSoundId(id), 0);
}

void DumpSounds()
{
    if (CSoundMgr* mgr = Mgr())
        mgr->EmptyQueue(0);
}

void PurgeAllSounds()
{
    if (CSoundMgr* mgr = Mgr())
        mgr->PurgeAllSounds();
}

int16_t IsSoundActive(int16_t channel)
{
    CSoundMgr* mgr = Mgr();
    if (!mgr)
        return 0;
    int16_t c = ToSoundChannel(channel);
    // A sound still waiting in the queue counts as active too.
    return mgr->IsSoundPlaying(c) || mgr->IsSoundInQueue(c) ? 1 : 0;
}

void StopSound(int16_t channel)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->SilenceChannel(ToSoundChannel(channel));
}

void PauseSound(int16_t channel)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->PauseChannel(ToSoundChannel(channel));
}

void ResumeSound(int16_t channel)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->ResumeChannel(ToSoundChannel(channel));
}

uint32_t GetSoundPosition(int16_t channel)
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetChannelPosition(ToSoundChannel(channel)) : 0;
}

void SetSoundPosition(int16_t channel, uint32_t ms)
{
    if (CSoundMgr* mgr = Mgr())
        mgr->SetChannelPosition(ToSoundChannel(channel), ms);
}

uint32_t GetSoundDuration(int16_t id)
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetSoundDuration(MapSoundId(id)) : 0;
}

uint8_t* GetSoundData(int16_t id)
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetSoundData(MapSoundId(id)) : nullptr;
}

uint32_t GetSoundSize(int16_t id)
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetSoundSize(MapSoundId(id)) : 0;
}

int16_t IsSoundStereo()
{
    CSoundMgr* mgr = Mgr();
    return mgr && mgr->IsStereo() ? 1 : 0;
}

uint16_t GetSoundBitsPerSample()
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetBitsPerSample() : 0;
}

uint32_t GetSoundSampleRate()
{
    CSoundMgr* mgr = Mgr();
    return mgr ? mgr->GetSampleRate() : 0;
}

int16_t GetMasterVolume()
{
    CSoundMgr* mgr = Mgr();
    // Scales the manager's 0 to 127 down to 0 to 7, rounding down: 127 gives 7, 64 gives 3.
    return mgr ? static_cast<int16_t>(mgr->GetMasterVolume() * 7 / 127) : 0;
}

int16_t SetMasterVolume(int16_t level)
{
    CSoundMgr* mgr = Mgr();
    // Level 7 becomes 127 and level 3 becomes 54. The manager answers 0 for success, which turns
    // into 1 here.
    return mgr && mgr->SetMasterVolume(level * 127 / 7) == 0 ? 1 : 0;
}

void PlaySoundAndWait(int16_t id, int16_t level)
{
    // The level is scaled as in SetMasterVolume, while the id is handed over without MapSoundId.
    if (CSoundMgr* mgr = Mgr())
        mgr->PlayAndWait(id, static_cast<int16_t>(level * 127 / 7));
}

int16_t VolumeSupported()
{
    // Asks the host directly, so the answer does not depend on a manager.
    return GetSoundHost().OutputVolumeSupported() ? 1 : 0;
}

int16_t GetSoundsOn()
{
    return GetSoundHost().GetSoundsOn();
}

int16_t CanRecordSound()
{
    CSoundMgr* mgr = Mgr();
    // The input device is tested first; the host's permission is asked only when that succeeds.
    return mgr && mgr->TestInputDevice() && GetSoundHost().IsRecordingAllowed() ? 1 : 0;
}

int16_t RecordSound(int16_t id, uint32_t maxMs, const char* title)
{
    std::string path;
    if (!RecordingFile(id, path))
        return 0;
    CSoundMgr* mgr = Mgr();
    // The dialog runs between the two ShareDevice calls, so a return added in between would leave
    // out the second one.
    mgr->ShareDevice(0);
    // A null title must become an empty text, since a std::string cannot be built from null.
    int16_t result = GetSoundHost().RunRecordDialog(title ? title : "", path, maxMs);
    mgr->ShareDevice(1);
    return result;
}

int16_t RecordedSoundExists(int16_t id)
{
    std::string path;
    return RecordingFile(id, path) && platform::FileExists(path) ? 1 : 0;
}

int16_t BackupRecordedSound(int16_t id)
{
    std::string path;
    if (!RecordingFile(id, path))
        return 0;
    // The manager needs no null test after RecordingFile succeeded. The 1 returned says that the
    // id led to a path; the outcome of the backup itself is not looked at.
    Mgr()->BackupFile(path);
    return 1;
}

int16_t RestoreRecordedSound(int16_t id)
{
    std::string path;
    if (!RecordingFile(id, path))
        return 0;
    // As with the backup, 1 means only that a path was found.
    Mgr()->RestoreFile(path);
    return 1;
}

void RestoreRecordedSounds()
{
    if (CSoundMgr* mgr = Mgr())
        mgr->RestoreAllFiles();
}

void DeleteRecordedSoundBackups()
{
    if (CSoundMgr* mgr = Mgr())
        mgr->DeleteBackupFiles();
}

void ReservedSoundCall()
{
}

int16_t ReservedSoundQuery1()
{
    return 0;
}

int16_t ReservedSoundQuery2()
{
    return 0;
}
