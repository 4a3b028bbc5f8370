#pragma once

// The engine's sound manager: eight playback channels over the audio layer,
// the loaded sounds, the queue of sounds waiting for their channel, and the
// copies that protect a user's recordings while they are re-recorded.

#include "engine/media/ResTypes.h"
#include "platform/audio.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// The device format the application asks for.
struct CSoundFormat
{
    static constexpr uint16_t kPcm = 1;

    uint16_t formatTag = kPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 22050;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
    uint16_t extraSize = 0;
};

// A block of sound data the device thread may read.
class CSoundBuffer
{
public:
    // Owned memory of `size` bytes; Data() is null when it could not be had.
    explicit CSoundBuffer(size_t size);
    // Wraps memory someone else owns.
    explicit CSoundBuffer(uint8_t* existing) : m_data(existing), m_owns(false) {}
    virtual ~CSoundBuffer();
    CSoundBuffer(const CSoundBuffer&) = delete;
    CSoundBuffer& operator=(const CSoundBuffer&) = delete;

    uint8_t* Data() const { return m_data; }
    bool Owns() const { return m_owns; }

private:
    uint8_t* m_data = nullptr;
    bool m_owns = false;
};

struct CSoundFrame
{
    std::unique_ptr<CSoundBuffer> buffer;
    uint32_t size = 0;
    CSoundFrame* prev = nullptr;
    std::unique_ptr<CSoundFrame> next;
};

// One loaded sound.
struct CSoundRec
{
    int16_t id = 0; // negative: the reversed copy of sound -id
    uint32_t frameCount = 0;
    std::unique_ptr<CSoundFrame> frames;
    uint32_t size = 0;
    int16_t channel = -1;
    uint32_t pending = 0; // waits to be started on its channel
    uint32_t loop = 0;
    uint32_t copy = 0; // shares another record's data
    uint32_t dumpable = 1;
    uint32_t rate = 0;
    int16_t volume = 0;

    uint8_t* Data() const { return frames && frames->buffer ? frames->buffer->Data() : nullptr; }
    uint32_t DataSize() const { return frames ? frames->size : 0; }
};

// One finished one-shot sample, filed by the device thread. The thread fills
// the fields of a free entry and then sets `used` with release order; the UI
// thread reads an entry only after seeing `used` with acquire order and frees
// it last, so neither ever touches an entry the other is working on.
struct CFinishedSample
{
    std::atomic<uint32_t> used{0};
    uintptr_t manager = 0;
    uint32_t channel = 0;
    uintptr_t data = 0;
    uint64_t serial = 0; // which start of the channel ended
};

class CSoundMgr
{
public:
    static constexpr int kChannels = 8;
    static constexpr int kHandles = 9;
    static constexpr int kFinishedEntries = 12;

    // Sample user data slots.
    enum : int {
        kSlotManager = 0,
        kSlotData = 1,
        kSlotChannel = 2,
        kSlotSize = 3,
        kSlotStartTime = 4,
        kSlotPauseElapsed = 5,
        kSlotSerial = 6,
    };

    CSoundMgr();
    ~CSoundMgr();
    CSoundMgr(const CSoundMgr&) = delete;
    CSoundMgr& operator=(const CSoundMgr&) = delete;

    int Init(const CSoundFormat* format);
    bool IsInitialised() const { return m_initialised != 0; }

    // 0 gives the device to the system, 1 takes it back.
    void ReleaseToOS(uint32_t reacquire);
    void ReaquireFromOS() { ReleaseToOS(1); }
    void ShareDevice(uint32_t reacquire);
    bool IsReleased() const { return m_released != 0; }

    void ServiceSounds();
    // Something for ServiceSounds to follow: a sound plays (or is paused), waits
    // to start, has its end still to be reported, or the device is to be
    // taken back.
    bool HasWork() const;

    int16_t PlaySound(int16_t id, int16_t channel, uint32_t loop, uint32_t rate, int16_t volume);
    int16_t PlayConsecutiveSound(int16_t id, int16_t channel, uint32_t loop, uint32_t rate,
                                 int16_t volume);
    int16_t PlaySoundPitched(int16_t id, int16_t channel, uint32_t loop, int16_t semitones,
                             int16_t volume);
    void PlayAndWait(int16_t id, int16_t masterVolume);

    void PreLoadSound(int16_t id);
    CSoundRec* LoadSoundFromMemory(int16_t id, const void* data, uint32_t size);
    CSoundRec* AddMemorySound(int16_t id, const void* data, uint32_t size);
    CSoundRec* ReadSoundResource(int16_t id);
    void ReplaceSoundData(int16_t id, const void* data, uint32_t size);
    void FreeSoundResource(CSoundRec* rec);
    uint8_t* GetSoundData(int16_t id);
    uint32_t GetSoundSize(int16_t id);

    void EmptyQueue(uint32_t flag);
    void PurgeAllSounds();
    void SetDumpable(int16_t id, uint32_t dumpable);

    bool IsSoundPlaying(int16_t channel);
    bool IsSoundInQueue(int16_t channel);
    bool TestInputDevice();

    int GetMasterVolume();
    int SetMasterVolume(int volume);

    bool IsStereo() const { return m_audioChannels == 2; }
    uint16_t GetBitsPerSample() const { return m_bitsPerSample; }
    uint32_t GetSampleRate() const { return m_sampleRate; }

    // Channels.
    void SilenceChannel(int16_t channel);
    void PauseChannel(int16_t channel);
    void ResumeChannel(int16_t channel);
    void ResumeChannelAt(int16_t channel, uint32_t length, uint32_t now);
    int16_t GetChannelSound(int16_t channel);
    uint32_t GetChannelPosition(int16_t channel);
    void SetChannelPosition(int16_t channel, uint32_t ms);
    uint32_t GetSoundDuration(int16_t id);
    uint32_t GetSoundFrames(int16_t id);

    // Recording backups.
    void BackupFile(const std::string& path);
    void RestoreFile(const std::string& path);
    void RestoreAllFiles();
    void DeleteBackupFiles();

    // The end-of-sample callback, on the device thread.
    static void OnSampleEnd(platform::AudioSystem& audio, platform::SampleHandle sample);
    // Files a finished sample as the callback does; false when every entry
    // still waits to be drained (the report is then recovered from the
    // sample's status at the next drain).
    bool FileFinishedSample(uint32_t channel, uintptr_t data, uint64_t serial);

    // The recording file a sound item names, in the current user's folder;
    // false when the item is no recording reference or names no safe file.
    bool GetRecordingPath(int16_t id, std::string& path);

    // The channel's sample handle (channels 0-8), for the audio layer's own
    // queries.
    platform::SampleHandle GetChannelHandle(int channel) const;
    const std::vector<std::unique_ptr<CSoundRec>>& Sounds() const { return m_sounds; }

private:
    struct Backup
    {
        std::string path;
        std::string backupPath; // empty: no copy
        bool existed = false;   // the file was there when it was backed up
    };

    // How a loaded sound plays: for positions and lengths.
    struct PlayFormat
    {
        uint32_t rate = 0;
        uint32_t frameBytes = 1;
        uint64_t frames = 0;
    };

    bool Active() const { return m_initialised && m_audio; }
    void Shutdown();
    void DrainFinished();
    void StartPending();
    CSoundRec* FindSound(int16_t id) const;
    CSoundRec* MakeCopyRecord(const CSoundRec& original);
    std::unique_ptr<CSoundRec> NewRecord(int16_t id, uint32_t size);
    void RemoveRecord(CSoundRec* rec);
    void SilenceChannelsUsing(const uint8_t* data);
    PlayFormat FormatOf(const CSoundRec& rec) const;
    void ClearChannelSample(int channel);
    int16_t ChooseChannel(int16_t channel, bool onlyDone);
    bool LoadRecording(CSoundRec& rec, const std::vector<uint8_t>& item);

    uint32_t m_initialised = 0;
    std::vector<std::unique_ptr<CSoundRec>> m_sounds;
    std::list<Backup> m_backups;

    platform::AudioSystem* m_audio = nullptr;
    bool m_driver = false;
    uint32_t m_released = 0;
    uint32_t m_retryReacquire = 0;
    platform::SampleHandle m_handles[kHandles] = {};
    uint8_t m_busy[kHandles] = {};
    // The record each channel last started; records leave it when unloaded.
    CSoundRec* m_playing[kHandles] = {};
    uint64_t m_channelSerial[kHandles] = {};
    uint64_t m_nextSerial = 0;
    CFinishedSample m_finished[kFinishedEntries];
    std::atomic<bool> m_reportsLost{false};

    uint32_t m_sampleRate = 22050;
    uint16_t m_channelCount = 8;
    uint16_t m_audioChannels = 1;
    uint16_t m_bitsPerSample = 16;
};
