/*
 * Mixes sounds in software: a fixed table of slots holds each sample's data, format, volume and
 * loop state, and Render turns the playing ones into signed 16-bit output for the device.
 * OpenOutput has to succeed before AllocateSample gives out a slot; the caller then sets its data,
 * starts it, and polls its status or gets a callback at the end. The recursive m_lock guards the
 * slots and the format, but is not taken around calls into the device, whose thread may be waiting
 * for it in Render. Calls such as StartSample first run CatchUp to bring the device up to the
 * present.
 */
#include "platform/audio.h"

#include "platform/audio_null.h"
#include "platform/audio_wave.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace platform {

// One slot of the table; a SampleHandle is its address. The data pointer refers either to the
// slot's own decoded buffer or to the caller's memory, which must then stay alive while the sample
// uses it.
struct AudioSample
{
    bool allocated = false;
    uint32_t status = kSampleFree;

    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<uint8_t> decoded; // owned 16-bit little-endian data of a compressed image
    uint16_t channels = 1;
    uint16_t bits = 8;
    bool isSigned = false;
    uint32_t rate = 22050;
    int volume = 100;

    uint32_t loopCount = 1;
    // 1 means the last pass, 0 means endless; Render counts down only values above 1.
    uint32_t loopsLeft = 1;
    // The upper half is the frame, the lower half the fraction: frame 1 and a half is 0x180000000.
    uint64_t position = 0; // in frames, 32.32 fixed point

    uintptr_t user[kSampleUserDataSlots] = {};
    SampleEndCallback callback = nullptr;

    unsigned FrameBytes() const { return channels * (bits / 8u); }
    // An incomplete last frame is left out: 10 bytes of 16-bit stereo are 2 frames.
    uint64_t Frames() const { return FrameBytes() ? size / FrameBytes() : 0; }

    int Value(uint64_t frame, unsigned channel) const
    {
        const uint8_t* p = data + frame * FrameBytes() + channel * (bits / 8u);
        // Each format is brought to the signed 16-bit range. Unsigned 8-bit 128 is silence and
        // becomes 0, 0 becomes -32768 and 255 becomes 32512.
        if (bits == 8)
            return isSigned ? static_cast<int8_t>(*p) * 256 : (static_cast<int>(*p) - 128) * 256;
        int v = static_cast<int16_t>(LoadU16LE(p));
        return isSigned ? v : static_cast<int>(LoadU16LE(p)) - 32768;
    }

    // One source channel value for output channel `out` of `outChannels`.
    int Mono(uint64_t frame, unsigned out, unsigned outChannels) const
    {
        if (channels == 1)
            return Value(frame, 0);
        if (outChannels == 2)
            return Value(frame, out);
        // Stereo data on a mono output is averaged, which also keeps the sum within range.
        return (Value(frame, 0) + Value(frame, 1)) / 2;
    }
};

namespace {

// Above 0 while this thread is inside Render, callbacks included; CatchUp checks it.
thread_local int t_renderDepth = 0;

AudioDeviceFactory g_defaultFactory;

} // namespace

// The whole table is made here and never moved, so handles stay fixed addresses. The clamped
// handle count only limits how many slots AllocateSample gives out.
AudioSystem::AudioSystem(AudioDeviceFactory device, bool silentFallback, int sampleHandles)
    : m_factory(std::move(device)), m_silentFallback(silentFallback),
      m_handleCount(std::clamp(sampleHandles, 0, kMaxSampleHandles)),
      m_samples(new AudioSample[kMaxSampleHandles])
{
}

AudioSystem::~AudioSystem()
{
    Shutdown();
}

void AudioSystem::Startup()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_defaultVolume = 100;
}

void AudioSystem::Shutdown()
{
    CloseOutput();
}

void AudioSystem::SetDefaultSampleVolume(int volume)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_defaultVolume = std::clamp(volume, 0, kMaxVolume);
}

bool AudioSystem::OpenOutput(const AudioFormat& format)
{
    CloseOutput();
    AudioFormat wanted = format;
    if (wanted.channels != 2)
        wanted.channels = 1;
    if (wanted.rate == 0)
        wanted.rate = 22050;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Set before the device is opened, so a device that renders at once finds its format.
        // Until m_open is true, Render gives it silence.
        m_format = wanted;
        m_released = false;
    }
    std::unique_ptr<AudioDevice> device = m_factory ? m_factory() : nullptr;
    if (!device || !device->Open(wanted, *this)) {
        const bool tried = m_factory != nullptr;
        device.reset();
        if (m_silentFallback) {
            static bool told = false;
            // Told once per process, and only if there was a factory to try.
            if (tried && !told) {
                std::fprintf(stderr, "No sound device can be opened: sounds are silent.\n");
                told = true;
            }
            device = std::make_unique<NullAudioDevice>();
            if (!device->Open(wanted, *this))
                device.reset();
        }
    }
    if (!device)
        return false;
    m_device = std::move(device);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_open = true;
    return true;
}

void AudioSystem::CloseOutput()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_open)
            return;
        // Cleared under the lock first: Render calls still under way on the device thread then
        // produce silence, and a second CloseOutput returns early.
        m_open = false;
    }
    // Closing waits for the device thread, which may be waiting for our lock.
    m_device->Close();
    m_device.reset();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The device is gone, so nothing renders while the slots are reset. Handles given out earlier
    // stop being valid until their slots are allocated again.
    for (int i = 0; i < kMaxSampleHandles; ++i)
        m_samples[i] = AudioSample{};
    m_released = false;
}

bool AudioSystem::HasOutput() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_open;
}

AudioFormat AudioSystem::OutputFormat() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_format;
}

std::string AudioSystem::OutputDescription() const
{
    return HasOutput() ? m_device->Describe() : std::string();
}

bool AudioSystem::ReleaseOutput()
{
    if (!HasOutput())
        return false;
    CatchUp();
    bool ok = m_device->Release();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (ok)
        m_released = true;
    return ok;
}

bool AudioSystem::ReacquireOutput()
{
    if (!HasOutput())
        return false;
    CatchUp();
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Output that was not released counts as reacquired, without asking the device.
        if (!m_released)
            return true;
    }
    bool ok = m_device->Reacquire();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (ok)
        m_released = false;
    return ok;
}

bool AudioSystem::IsReleased() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_released;
}

void AudioSystem::Serve()
{
    CatchUp();
}

// Tells the device the current time before the caller changes a sample, so that a device driven by
// the clock can render what has passed with the old settings. Call it before taking m_lock,
// because Advance is meant to run without it.
void AudioSystem::CatchUp() const
{
    // The device thread's own calls (from callbacks) must not wait for it.
    if (t_renderDepth > 0)
        return;
    AudioDevice* device = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // A released device is told the time as well, so that it can
        // leave out what passed meanwhile.
        if (m_open)
            device = m_device.get();
    }
    if (device)
        device->Advance(GetClock().Milliseconds());
}

bool AudioSystem::Valid(SampleHandle sample) const
{
    if (!sample)
        return false;
    // The address is checked as a number for range and slot boundary before it is dereferenced, so
    // a foreign pointer is turned away unread. Callers hold m_lock, as the allocated flag is read
    // here.
    auto first = reinterpret_cast<uintptr_t>(&m_samples[0]);
    auto at = reinterpret_cast<uintptr_t>(sample);
    if (at < first || at >= first + kMaxSampleHandles * sizeof(AudioSample) ||
        (at - first) % sizeof(AudioSample) != 0)
        return false;
    return sample->allocated;
}

// Gives the first free slot, or null when the output is closed or all permitted slots are taken.
// The sample starts with the output's rate and the default volume.
SampleHandle AudioSystem::AllocateSample()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_open)
        return nullptr;
    for (int i = 0; i < m_handleCount; ++i) {
        AudioSample& s = m_samples[i];
        if (!s.allocated) {
            s = AudioSample{};
            s.allocated = true;
            s.status = kSampleDone;
            s.rate = m_format.rate;
            s.volume = m_defaultVolume;
            return &s;
        }
    }
    return nullptr;
}

void AudioSystem::FreeSample(SampleHandle sample)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Valid(sample))
        *sample = AudioSample{};
}

// Puts an allocated sample back to its starting state. User data, end callback and loop count are
// lost too, but the handle stays valid.
void AudioSystem::InitSample(SampleHandle sample)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    *sample = AudioSample{};
    sample->allocated = true;
    sample->status = kSampleDone;
    sample->rate = m_format.rate;
    sample->volume = m_defaultVolume;
}

// Points the sample at a WAVE image. Uncompressed data is not copied, so the image must outlive
// its use; compressed data is decoded into the slot. On failure the sample is left as it was.
// Volume, loop count and callback are kept.
bool AudioSystem::SetSampleFile(SampleHandle sample, const void* image, size_t size)
{
    WaveInfo info;
    if (!ParseWaveImage(image, size, info) || !IsPlayableWave(info))
        return false;
    std::vector<uint8_t> decoded;
    if (info.formatTag == kWaveFormatImaAdpcm) {
        // Decoded before taking the lock: the device thread must not wait for it.
        std::vector<int16_t> pcm;
        if (!DecodeImaAdpcm(static_cast<const uint8_t*>(image) + info.dataOffset, info.dataSize,
                            info.channels, info.blockAlign, pcm))
            return false;
        // Two bytes per value, stored little-endian because Value reads them that way on every
        // machine.
        decoded.resize(pcm.size() * 2);
        for (size_t i = 0; i < pcm.size(); ++i)
            StoreU16LE(&decoded[2 * i], static_cast<uint16_t>(pcm[i]));
    }
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return false;
    sample->status = kSampleDone;
    sample->position = 0;
    sample->channels = info.channels;
    sample->rate = info.rate;
    if (info.formatTag == kWaveFormatImaAdpcm) {
        // Moved first, so that data and size are taken from the buffer the slot now owns.
        sample->decoded = std::move(decoded);
        sample->data = sample->decoded.data();
        sample->size = sample->decoded.size();
        sample->bits = 16;
        sample->isSigned = true;
    } else {
        sample->decoded.clear();
        sample->data = static_cast<const uint8_t*>(image) + info.dataOffset;
        sample->size = info.dataSize;
        sample->bits = info.bits;
        // WAVE stores 8-bit samples unsigned and 16-bit ones signed.
        sample->isSigned = info.bits == 16;
    }
    return true;
}

void AudioSystem::SetSampleType(SampleHandle sample, uint32_t type, uint32_t flags)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    // Bit 0 of type selects 16 bits, bit 1 stereo, so 3 is 16-bit stereo. The data itself is not
    // converted.
    sample->bits = (type & 1) ? 16 : 8;
    sample->channels = (type & 2) ? 2 : 1;
    sample->isSigned = (flags & kSampleSigned) != 0;
    // Positions count frames, and a new frame size would make the old one point elsewhere in the
    // data.
    sample->position = 0;
}

void AudioSystem::SetSampleAddress(SampleHandle sample, const void* data, size_t size)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    // This may empty the buffer data points to; Render cannot see that state, as the lock is held
    // until data and size are replaced.
    sample->decoded.clear();
    sample->data = static_cast<const uint8_t*>(data);
    sample->size = data ? size : 0;
    sample->position = 0;
}

void AudioSystem::SetSamplePlaybackRate(SampleHandle sample, uint32_t rate)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A rate of 0 is ignored: the step in Render would be 0 and the sample would never end.
    if (Valid(sample) && rate > 0)
        sample->rate = rate;
}

uint32_t AudioSystem::SamplePlaybackRate(SampleHandle sample) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return Valid(sample) ? sample->rate : 0;
}

void AudioSystem::SetSampleVolume(SampleHandle sample, int volume)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Valid(sample))
        sample->volume = std::clamp(volume, 0, kMaxVolume);
}

int AudioSystem::SampleVolume(SampleHandle sample) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return Valid(sample) ? sample->volume : 0;
}

void AudioSystem::SetSampleLoopCount(SampleHandle sample, uint32_t count)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    // Both are set, so a sample that is already playing follows the new count from its current
    // pass on.
    sample->loopCount = count;
    sample->loopsLeft = count;
}

// Reports the passes left, not the count that was set: of three passes it gives 3 during the first
// and 1 during the last.
uint32_t AudioSystem::SampleLoopCount(SampleHandle sample) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return Valid(sample) ? sample->loopsLeft : 0;
}

void AudioSystem::StartSample(SampleHandle sample)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    sample->position = 0;
    // Playing counts this down, so each start needs the full number again.
    sample->loopsLeft = sample->loopCount;
    sample->status = kSamplePlaying;
}

void AudioSystem::StopSample(SampleHandle sample)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Valid(sample) && sample->status == kSamplePlaying)
        sample->status = kSampleStopped;
}

void AudioSystem::ResumeSample(SampleHandle sample)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Only a stopped sample goes on, from where StopSample left it; one that is done needs
    // StartSample.
    if (Valid(sample) && sample->status == kSampleStopped)
        sample->status = kSamplePlaying;
}

// Ends the sample at once with its position at the end of the data. The end callback is not
// called, as only Render does that.
void AudioSystem::EndSample(SampleHandle sample)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return;
    sample->status = kSampleDone;
    sample->position = sample->Frames() << 32;
}

uint32_t AudioSystem::SampleStatus(SampleHandle sample) const
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return Valid(sample) ? sample->status : kSampleFree;
}

uint32_t AudioSystem::SamplePosition(SampleHandle sample) const
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return 0;
    // The fraction is dropped and the frame turned into bytes: frame 100 of 16-bit stereo is byte
    // 400.
    uint64_t frame = std::min(sample->position >> 32, sample->Frames());
    return static_cast<uint32_t>(frame * sample->FrameBytes());
}

void AudioSystem::SetSamplePosition(SampleHandle sample, uint32_t bytes)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample) || sample->FrameBytes() == 0)
        return;
    // Rounds down to a whole frame, so byte 403 of 16-bit stereo means frame 100; anything past
    // the data means its end.
    uint64_t frame = std::min<uint64_t>(bytes / sample->FrameBytes(), sample->Frames());
    sample->position = frame << 32;
}

SampleDataFormat AudioSystem::SampleFormat(SampleHandle sample) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SampleDataFormat f;
    if (!Valid(sample))
        return f;
    f.rate = sample->rate;
    f.channels = sample->channels;
    f.bits = sample->bits;
    f.length = static_cast<uint32_t>(std::min<size_t>(sample->size, UINT32_MAX));
    return f;
}

void AudioSystem::SetSampleUserData(SampleHandle sample, int slot, uintptr_t value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Valid(sample) && slot >= 0 && slot < kSampleUserDataSlots)
        sample->user[slot] = value;
}

uintptr_t AudioSystem::SampleUserData(SampleHandle sample, int slot) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (Valid(sample) && slot >= 0 && slot < kSampleUserDataSlots)
        return sample->user[slot];
    return 0;
}

// Returns the callback that was set before, so that a caller can put it back. Callbacks run inside
// Render with m_lock held, on whichever thread called it.
SampleEndCallback AudioSystem::SetSampleEndCallback(SampleHandle sample, SampleEndCallback callback)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!Valid(sample))
        return nullptr;
    SampleEndCallback previous = sample->callback;
    sample->callback = callback;
    return previous;
}

uint32_t AudioSystem::Milliseconds() const
{
    return GetClock().Milliseconds();
}

int AudioSystem::MasterVolume() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_masterVolume;
}

void AudioSystem::SetMasterVolume(int volume)
{
    CatchUp();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_masterVolume = std::clamp(volume, 0, kMaxVolume);
}

void* AudioSystem::AllocSampleMemory(size_t size)
{
    // A size of 0 still asks for one byte, so null can only mean that memory ran out.
    return std::malloc(size ? size : 1);
}

void AudioSystem::FreeSampleMemory(void* memory)
{
    std::free(memory);
}

// Fills out with frames times channels interleaved values, silence included, so the device can use
// the whole buffer even when the output is closed or released.
void AudioSystem::Render(int16_t* out, size_t frames)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ++t_renderDepth;
    const unsigned outChannels = m_format.channels;
    // Kept between calls: the device thread should not allocate per buffer.
    std::vector<int32_t>& mix = m_mix;
    mix.assign(frames * outChannels, 0);
    // A sample that ends leaves its loop and is noted once, so one place per slot is enough.
    SampleHandle ended[kMaxSampleHandles];
    int endedCount = 0;

    if (m_open && !m_released) {
        const int64_t master = m_masterVolume;
        for (int i = 0; i < kMaxSampleHandles; ++i) {
            AudioSample& s = m_samples[i];
            if (!s.allocated || s.status != kSamplePlaying)
                continue;
            const uint64_t total = s.Frames();
            if (total == 0) {
                // Nothing to play: a one-shot ends at once, an endless one
                // stays silent.
                if (s.loopsLeft != 0) {
                    s.status = kSampleDone;
                    ended[endedCount++] = &s;
                }
                continue;
            }
            // Source frames per output frame in 32.32 fixed point: 11025 on a 22050 output gives
            // 0x80000000, half a frame. The divisor is not 0, because OpenOutput replaces a rate
            // of 0.
            const uint64_t step = (static_cast<uint64_t>(s.rate) << 32) / m_format.rate;
            // The product of two volumes, hence the division by kMaxVolume twice below; with both
            // at the maximum the value passes unchanged.
            const int64_t gain = static_cast<int64_t>(s.volume) * master;
            // At the end of a pass: go round again, or end. False when the
            // sample has ended.
            auto passEnd = [&]() {
                if ((s.position >> 32) < total)
                    return true;
                if (s.loopsLeft == 1) {
                    s.status = kSampleDone;
                    s.position = total << 32;
                    ended[endedCount++] = &s;
                    return false;
                }
                if (s.loopsLeft > 1)
                    --s.loopsLeft;
                // Keeps the overshoot so that loops stay in time: with 100 frames, 101.25 becomes
                // 1.25. The remainder also covers a step longer than the whole sample. An endless
                // sample, with loopsLeft 0, arrives here every time.
                s.position %= total << 32;
                return true;
            };
            // SetSamplePosition can leave a playing sample at its very end, where reading a frame
            // would run past the data.
            if (!passEnd())
                continue;
            for (size_t f = 0; f < frames; ++f) {
                const uint64_t frame = s.position >> 32;
                const uint32_t frac = static_cast<uint32_t>(s.position);
                uint64_t next = frame + 1;
                // The frame after the last is the first one if another pass follows, which joins
                // the loop smoothly; on the last pass the last frame is held.
                if (next >= total)
                    next = s.loopsLeft == 1 ? frame : 0;
                for (unsigned c = 0; c < outChannels; ++c) {
                    int64_t a = s.Mono(frame, c, outChannels);
                    int64_t b = s.Mono(next, c, outChannels);
                    // Linear interpolation: from 100 to 200 with frac 0x40000000, a quarter, gives
                    // 125. The product needs 64 bits.
                    int64_t v = a + (((b - a) * frac) >> 32);
                    mix[f * outChannels + c] +=
                        static_cast<int32_t>(v * gain / (kMaxVolume * kMaxVolume));
                }
                s.position += step;
                if (!passEnd())
                    break;
            }
        }
    }
    // Limited only after everything is summed: two samples at 20000 make 40000, which becomes
    // 32767 instead of wrapping to a negative value.
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));

    // Called after mixing, with the status already done, so a callback may restart its sample and
    // be heard from the next Render on. The recursive lock lets it call back into this class. The
    // callback is looked up here because an earlier one may have freed this sample and so cleared
    // it.
    for (int i = 0; i < endedCount; ++i)
        if (ended[i]->callback)
            ended[i]->callback(*this, ended[i]);
    --t_renderDepth;
}

AudioSystem& GetAudioSystem()
{
    // An installed service comes first and is looked up at each call; the fallback is made only
    // when first needed.
    if (AudioSystem* installed = GetServices().audio)
        return *installed;
    // Never destroyed: the engine's own objects shut it down, and some of
    // them are static objects that outlive any local static.
    static AudioSystem* fallback = new AudioSystem([]() -> std::unique_ptr<AudioDevice> {
        // The factory is read at each OpenOutput, so one set after the fallback was made still
        // takes effect at the next opening.
        return g_defaultFactory ? g_defaultFactory() : nullptr;
    });
    return *fallback;
}

void SetDefaultAudioDeviceFactory(AudioDeviceFactory factory)
{
    g_defaultFactory = std::move(factory);
}

} // namespace platform
