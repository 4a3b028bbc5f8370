#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Digital audio output: one output device, a fixed pool of sample handles and
// our own mixer. Every operation is called on the UI thread, except that the
// end-of-sample callback runs on the device's own thread and may read the
// sample it was given (status, loop count, user data).

namespace platform {

struct AudioFormat
{
    uint32_t rate = 22050;
    uint16_t channels = 1; // 1 or 2
    uint16_t bits = 16;    // 8 or 16
};

// Sample status values.
constexpr uint32_t kSampleFree = 1; // not allocated
constexpr uint32_t kSampleDone = 2; // allocated, not playing (also after init)
constexpr uint32_t kSamplePlaying = 4;
constexpr uint32_t kSampleStopped = 8; // paused by StopSample

// Raw sample types: bit 0 set = 16-bit, bit 1 set = stereo.
constexpr uint32_t kSampleMono8 = 0;
constexpr uint32_t kSampleMono16 = 1;
constexpr uint32_t kSampleStereo8 = 2;
constexpr uint32_t kSampleStereo16 = 3;
// Sample type flag: the data is signed (8-bit data is unsigned without it).
constexpr uint32_t kSampleSigned = 1;

constexpr int kSampleUserDataSlots = 8;
constexpr int kMaxSampleHandles = 16;
constexpr int kMaxVolume = 127;

struct AudioSample;
using SampleHandle = AudioSample*;
class AudioSystem;
// Runs on the device's thread when a sample reaches its natural end.
using SampleEndCallback = void (*)(AudioSystem& system, SampleHandle sample);

// What a sample plays from: positions count bytes of this data.
struct SampleDataFormat
{
    uint32_t rate = 0; // current playback rate
    uint16_t channels = 1;
    uint16_t bits = 8;
    uint32_t length = 0; // bytes
};

// The mixer side a device pulls from.
class AudioRenderer
{
public:
    virtual ~AudioRenderer() = default;
    // Fills `frames` interleaved signed 16-bit frames in the opened format.
    virtual void Render(int16_t* out, size_t frames) = 0;
};

// An output device. It calls the renderer from a thread of its own.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;
    virtual bool Open(const AudioFormat& format, AudioRenderer& renderer) = 0;
    virtual void Close() = 0;
    // Lets other programs have the output, and takes it back. Reacquiring
    // fails while someone else holds the device.
    virtual bool Release() = 0;
    virtual bool Reacquire() = 0;
    // Devices that keep time by the engine clock catch up to `nowMs` here and
    // return when everything up to it has been rendered. Real devices keep
    // their own time and ignore it.
    virtual void Advance(uint32_t /*nowMs*/) {}
    virtual std::string Describe() const = 0;
};

using AudioDeviceFactory = std::function<std::unique_ptr<AudioDevice>()>;

// The program's audio output.
class AudioSystem final : private AudioRenderer
{
public:
    // `device` makes the output device; without one, or when it cannot be
    // opened and `silentFallback` is set, a silent device that keeps the
    // engine clock's time stands in, so sounds still start and end. At most
    // `sampleHandles` (up to kMaxSampleHandles) samples can be allocated.
    explicit AudioSystem(AudioDeviceFactory device = {}, bool silentFallback = true,
                         int sampleHandles = kMaxSampleHandles);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void Startup();
    // Closes the output and frees every sample.
    void Shutdown();

    // Volume given to samples by InitSample (0-127; 100 at start).
    void SetDefaultSampleVolume(int volume);

    bool OpenOutput(const AudioFormat& format);
    void CloseOutput();
    bool HasOutput() const;
    AudioFormat OutputFormat() const;
    std::string OutputDescription() const;
    AudioDevice* Device() const { return m_device.get(); }

    bool ReleaseOutput();
    bool ReacquireOutput();
    bool IsReleased() const;
    // Catches a clock-driven device up with the engine clock.
    void Serve();

    // Null when no output is open or every handle is taken.
    SampleHandle AllocateSample();
    void FreeSample(SampleHandle sample);

    // Stops the sample without a report and resets it: no data, loop count 1,
    // the default volume, the output rate, no callback, user data 0.
    void InitSample(SampleHandle sample);
    // Plays a wave file image (PCM 8/16-bit or IMA ADPCM 4-bit); false when the
    // image cannot be played. PCM data is played in place and must outlive
    // the sample's use of it.
    bool SetSampleFile(SampleHandle sample, const void* image, size_t size);
    void SetSampleType(SampleHandle sample, uint32_t type, uint32_t flags);
    // Raw data, played in place.
    void SetSampleAddress(SampleHandle sample, const void* data, size_t size);
    void SetSamplePlaybackRate(SampleHandle sample, uint32_t rate);
    uint32_t SamplePlaybackRate(SampleHandle sample) const;
    void SetSampleVolume(SampleHandle sample, int volume);
    int SampleVolume(SampleHandle sample) const;
    // 0 repeats without end; n plays the data n times.
    void SetSampleLoopCount(SampleHandle sample, uint32_t count);
    // The passes still to play, the current one included: 1 on the last pass
    // (and so in the end-of-sample callback of a one-shot), 0 when endless.
    uint32_t SampleLoopCount(SampleHandle sample) const;

    void StartSample(SampleHandle sample);  // from the beginning
    void StopSample(SampleHandle sample);   // pauses
    void ResumeSample(SampleHandle sample); // continues a paused sample
    void EndSample(SampleHandle sample);    // finishes at once, without a report
    uint32_t SampleStatus(SampleHandle sample) const;
    uint32_t SamplePosition(SampleHandle sample) const;
    void SetSamplePosition(SampleHandle sample, uint32_t bytes);
    SampleDataFormat SampleFormat(SampleHandle sample) const;

    void SetSampleUserData(SampleHandle sample, int slot, uintptr_t value);
    uintptr_t SampleUserData(SampleHandle sample, int slot) const;
    // Returns the previous callback. Null unregisters.
    SampleEndCallback SetSampleEndCallback(SampleHandle sample, SampleEndCallback callback);

    // The engine clock in milliseconds.
    uint32_t Milliseconds() const;

    int MasterVolume() const;
    void SetMasterVolume(int volume);

    // Memory for sample data the device thread may read. Null on failure.
    static void* AllocSampleMemory(size_t size);
    static void FreeSampleMemory(void* memory);

private:
    void Render(int16_t* out, size_t frames) override;
    void CatchUp() const;
    bool Valid(SampleHandle sample) const;

    AudioDeviceFactory m_factory;
    bool m_silentFallback;
    int m_handleCount;
    std::unique_ptr<AudioDevice> m_device;
    bool m_open = false;
    bool m_released = false;
    AudioFormat m_format;
    int m_defaultVolume = 100;
    int m_masterVolume = kMaxVolume;
    std::unique_ptr<AudioSample[]> m_samples;
    std::vector<int32_t> m_mix; // the device thread's mixing buffer
    // Guards the samples and the output state against the device thread. It
    // is recursive because end-of-sample callbacks run under it and may read
    // the sample. Device calls that wait for the device thread (open, close,
    // release, reacquire, advance) are never made while holding it.
    mutable std::recursive_mutex m_lock;
};

// The audio system the engine uses: the installed one, else a default one
// whose device is made by the installed factory (silent when there is none).
AudioSystem& GetAudioSystem();
// The programs install their real device's factory before the engine starts.
void SetDefaultAudioDeviceFactory(AudioDeviceFactory factory);

} // namespace platform
