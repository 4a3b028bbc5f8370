/*
 * Plays sound records on a fixed set of channels, each with one sample of the audio system. A play
 * call only marks a record pending for a channel; ServiceSounds then starts it once the channel is
 * free, so it has to be called regularly. When a sample ends, its callback just files a report in
 * m_finished, and the next drain frees the channel. m_busy says which channels are taken,
 * m_playing which record each last started, and a serial per start keeps late reports from
 * touching a newer sound. Init must have succeeded before anything plays.
 */
#include "engine/media/CSoundMgr.h"

#include "engine/media/SoundHost.h"
#include "platform/audio_wave.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::AudioSystem;
using platform::SampleHandle;

namespace {

void Trace(const char* text)
{
    platform::Trace(platform::TraceArea::Sound, text);
}

} // namespace

// The memory may be refused, which leaves Data() null; callers test for that before they use the
// buffer.
CSoundBuffer::CSoundBuffer(size_t size)
    : m_data(static_cast<uint8_t*>(AudioSystem::AllocSampleMemory(size))), m_owns(true)
{
}

CSoundBuffer::~CSoundBuffer()
{
    // A buffer that only wraps another record's data must leave it alone, or the same memory would
    // be freed twice.
    if (m_owns && m_data)
        AudioSystem::FreeSampleMemory(m_data);
}

CSoundMgr::CSoundMgr() = default;

CSoundMgr::~CSoundMgr()
{
    // The sounds go first, while the audio system can still stop the channels that read their
    // data.
    PurgeAllSounds();
    DeleteBackupFiles();
    Shutdown();
}

void CSoundMgr::Shutdown()
{
    if (!m_audio)
        return;
    if (m_driver)
        m_audio->ReleaseOutput();
    m_audio->Shutdown();
    m_driver = false;
    m_initialised = 0;
    // SilenceChannel skips null handles, so it does nothing after a shutdown.
    for (auto& h : m_handles)
        h = nullptr;
}

int CSoundMgr::Init(const CSoundFormat* format)
{
    // A second Init starts afresh: all loaded sounds are dropped, including those not marked
    // dumpable.
    if (m_initialised) {
        PurgeAllSounds();
        Shutdown();
    }
    m_audio = &platform::GetAudioSystem();
    m_audio->Startup();
    m_driver = false;
    m_audio->SetDefaultSampleVolume(100);

    if (format) {
        m_sampleRate = format->samplesPerSec;
        m_audioChannels = format->channels;
    }
    auto open = [this] {
        platform::AudioFormat f;
        f.rate = m_sampleRate;
        f.channels = m_audioChannels;
        f.bits = m_bitsPerSample;
        m_driver = m_audio->OpenOutput(f);
        if (m_driver)
            Trace(("Sound output: " + m_audio->OutputDescription() + "\n").c_str());
    };
    // Off Win32s the output gets two attempts, the second only if the first failed; on Win32s
    // there is just one.
    if (!GetSoundHost().IsWin32s())
        open();
    if (!m_driver)
        open();
    if (!m_driver)
        return 0;

    // Allocation stops at the first refusal. Init then returns 0 even though the output is open,
    // since it counts as initialised only with all kHandles samples.
    int allocated = 0;
    for (; allocated < kHandles; ++allocated) {
        m_handles[allocated] = m_audio->AllocateSample();
        if (!m_handles[allocated])
            break;
    }
    if (format)
        m_bitsPerSample = format->bitsPerSample;
    std::fill(std::begin(m_busy), std::end(m_busy), 0);
    m_channelCount = kChannels;
    for (auto& entry : m_finished)
        entry.used.store(0, std::memory_order_release);
    m_reportsLost = false;
    m_released = 0;
    m_retryReacquire = 0;

    m_initialised = allocated == kHandles ? 1 : 0;
    return m_initialised;
}

void CSoundMgr::ReleaseToOS(uint32_t reacquire)
{
    if (!m_audio)
        return;
    // Zero gives the output away, anything else takes it back. m_retryReacquire notes that taking
    // it back is still owed, and ServiceSounds acts on it only while m_released is 0.
    if (!reacquire) {
        m_released = 1;
        m_retryReacquire = m_audio->ReleaseOutput() ? 1 : 0;
    } else {
        // A failed attempt leaves the retry flag set and m_released at 0, so each later
        // ServiceSounds tries again.
        m_retryReacquire = m_audio->ReacquireOutput() ? 0 : 1;
        m_released = 0;
    }
    m_audio->Serve();
}

void CSoundMgr::ShareDevice(uint32_t reacquire)
{
    // Before the device is given away, all channels are silenced and the dumpable sounds unloaded.
    if (!reacquire && m_initialised)
        EmptyQueue(0);
    ReleaseToOS(reacquire);
}

void CSoundMgr::ServiceSounds()
{
    if (!Active())
        return;
    // Lets a device that keeps the engine clock's time play up to now, so
    // that what ended meanwhile is reported before the drain.
    m_audio->Serve();
    if (!m_released && m_retryReacquire)
        ReleaseToOS(1);
    // Drained before starting, so a channel that has just ended can take its next pending sound in
    // the same call.
    DrainFinished();
    StartPending();
}

bool CSoundMgr::HasWork() const
{
    if (!Active())
        return false;
    if ((!m_released && m_retryReacquire) || m_reportsLost.load())
        return true;
    // A busy channel counts as work because its end still has to be noticed by a drain.
    if (std::any_of(m_busy, m_busy + kHandles, [](uint8_t b) { return b != 0; }))
        return true;
    for (const CFinishedSample& entry : m_finished)
        if (entry.used.load(std::memory_order_acquire))
            return true;
    return std::any_of(m_sounds.begin(), m_sounds.end(),
                       [](const std::unique_ptr<CSoundRec>& rec) { return rec->pending != 0; });
}

void CSoundMgr::DrainFinished()
{
    for (CFinishedSample& entry : m_finished) {
        // Pairs with the release store in FileFinishedSample: once used is seen as 1, the entry's
        // other fields are complete.
        if (!entry.used.load(std::memory_order_acquire))
            continue;
        uint32_t channel = entry.channel;
        // A report of an earlier start (the channel was silenced and reused
        // since) leaves the channel's current sound alone.
        if (channel < static_cast<uint32_t>(kHandles) && m_busy[channel] &&
            m_channelSerial[channel] == entry.serial) {
            // If channel 2 was started with serial 7, silenced and started again with serial 8, a
            // late report with 7 does not get here.
            m_busy[channel] = 0;
            ClearChannelSample(static_cast<int>(channel));
        }
        // The entry is handed back only after its fields were read, since from here on a new
        // report may overwrite them.
        entry.used.store(0, std::memory_order_release);
    }
    // The flag is cleared before the channels are checked, so a report lost during the check sets
    // it again and the next drain looks once more.
    if (m_reportsLost.exchange(false)) {
        // Reports that found no free entry: the samples' own status tells
        // which channels have ended.
        for (int c = 0; c < kHandles; ++c)
            if (m_busy[c] && m_handles[c] &&
                m_audio->SampleStatus(m_handles[c]) == platform::kSampleDone) {
                m_busy[c] = 0;
                ClearChannelSample(c);
            }
    }
}

void CSoundMgr::ClearChannelSample(int channel)
{
    SampleHandle h = m_handles[channel];
    if (!h)
        return;
    // With the slots at 0 the channel no longer matches in SilenceChannelsUsing, and an end
    // callback that still comes finds no manager and returns.
    for (int slot = 0; slot < platform::kSampleUserDataSlots; ++slot)
        m_audio->SetSampleUserData(h, slot, 0);
    m_audio->SetSampleEndCallback(h, nullptr);
}

void CSoundMgr::StartPending()
{
    const uint32_t appRate = static_cast<uint32_t>(GetSoundHost().GetSampleRate());
    for (auto& owned : m_sounds) {
        CSoundRec& rec = *owned;
        // A record whose channel is busy stays pending. The list is walked front to back, so of
        // several records waiting for one channel the earliest in the list starts and the others
        // wait for a later pass.
        if (!rec.pending || rec.channel < 0 || rec.channel >= kChannels || m_busy[rec.channel])
            continue;
        const int c = rec.channel;
        SampleHandle h = m_handles[c];
        rec.pending = 0;
        m_audio->InitSample(h);
        uint8_t* data = rec.Data();
        const uint32_t size = rec.DataSize();

        platform::WaveInfo info;
        bool wave = platform::ParseWaveImage(data, size, info) && platform::IsPlayableWave(info);
        // A wave image that parses but is refused by the sample is played by the raw branch, like
        // data that is no wave at all.
        if (wave && m_audio->SetSampleFile(h, data, size)) {
            // Another rate than the application's is honoured only for a
            // file recorded at the application's rate; others keep their own.
            if (rec.rate != appRate && info.rate == appRate)
                m_audio->SetSamplePlaybackRate(h, rec.rate);
        } else {
            // Raw data carries no format of its own, so the manager's channel count and sample
            // size describe it. Setting the lowest bit turns an 8-bit type into its 16-bit one,
            // and only 16-bit data is marked signed.
            uint32_t type =
                (m_audioChannels == 2 ? platform::kSampleStereo8 : platform::kSampleMono8) |
                (m_bitsPerSample == 16 ? 1u : 0u);
            m_audio->SetSampleType(h, type, m_bitsPerSample == 16 ? platform::kSampleSigned : 0);
            m_audio->SetSampleAddress(h, data, size);
            m_audio->SetSamplePlaybackRate(h, rec.rate);
        }
        // The loop argument works as a switch, not as a number of repeats: every nonzero value
        // sets the same count.
        if (rec.loop)
            m_audio->SetSampleLoopCount(h, 0);
        m_audio->SetSampleVolume(h, rec.volume);
        m_audio->SetSampleEndCallback(h, &CSoundMgr::OnSampleEnd);
        // The serial is kept here and in the sample's slot; DrainFinished accepts a report only
        // when the two agree.
        const uint64_t serial = ++m_nextSerial;
        m_channelSerial[c] = serial;
        m_audio->SetSampleUserData(h, kSlotManager, reinterpret_cast<uintptr_t>(this));
        m_audio->SetSampleUserData(h, kSlotData, reinterpret_cast<uintptr_t>(data));
        m_audio->SetSampleUserData(h, kSlotChannel, static_cast<uintptr_t>(c));
        m_audio->SetSampleUserData(h, kSlotSize, size);
        m_audio->SetSampleUserData(h, kSlotStartTime, m_audio->Milliseconds());
        m_audio->SetSampleUserData(h, kSlotSerial, static_cast<uintptr_t>(serial));
        // All slots are filled before the start, because the end callback reads the manager,
        // channel, data and serial from them.
        m_audio->StartSample(h);
        // A sample that ends at once is not lost by setting this after the start: the callback
        // leaves m_busy alone, and its report waits for the next drain.
        m_busy[c] = 1;
        m_playing[c] = &rec;
    }
}

void CSoundMgr::OnSampleEnd(AudioSystem& audio, SampleHandle sample)
{
    if (audio.SampleLoopCount(sample) != 1)
        return;
    auto* mgr = reinterpret_cast<CSoundMgr*>(audio.SampleUserData(sample, kSlotManager));
    if (!mgr)
        return;
    // The callback changes no channel state itself. Everything is read from the sample's slots and
    // left for DrainFinished to apply.
    mgr->FileFinishedSample(static_cast<uint32_t>(audio.SampleUserData(sample, kSlotChannel)),
                            audio.SampleUserData(sample, kSlotData),
                            audio.SampleUserData(sample, kSlotSerial));
}

bool CSoundMgr::FileFinishedSample(uint32_t channel, uintptr_t data, uint64_t serial)
{
    for (CFinishedSample& entry : m_finished) {
        if (entry.used.load(std::memory_order_acquire))
            continue;
        entry.manager = reinterpret_cast<uintptr_t>(this);
        entry.data = data;
        entry.channel = channel;
        entry.serial = serial;
        // Written last and with release order, so that a drain that sees the entry in use also
        // sees the fields above.
        entry.used.store(1, std::memory_order_release);
        return true;
    }
    // With no free entry the report is dropped, but the flag makes the next drain ask the samples
    // for their status instead.
    m_reportsLost.store(true, std::memory_order_release);
    return false;
}

SampleHandle CSoundMgr::GetChannelHandle(int channel) const
{
    return channel >= 0 && channel < kHandles ? m_handles[channel] : nullptr;
}

// A valid channel number is returned as it is, even when busy; any other number asks for a choice.
// The result is kChannels while the output is released, and -1 when onlyDone is set and no channel
// is free.
int16_t CSoundMgr::ChooseChannel(int16_t channel, bool onlyDone)
{
    if (channel >= 0 && channel < kChannels)
        return channel;
    if (m_released)
        return kChannels;
    for (int c = 0; c < kChannels; ++c)
        if (m_audio->SampleStatus(m_handles[c]) == platform::kSampleDone)
            return static_cast<int16_t>(c);
    if (onlyDone)
        return -1;
    // With all channels in use, the one started last is given up: for start times 100, 900 and 400
    // the choice is channel 1. Older sounds play on.
    int best = 0;
    uintptr_t latest = m_audio->SampleUserData(m_handles[0], kSlotStartTime);
    for (int c = 1; c < kChannels; ++c) {
        uintptr_t start = m_audio->SampleUserData(m_handles[c], kSlotStartTime);
        if (start > latest) {
            latest = start;
            best = c;
        }
    }
    return static_cast<int16_t>(best);
}

int16_t CSoundMgr::PlaySound(int16_t id, int16_t channel, uint32_t loop, uint32_t rate,
                             int16_t volume)
{
    if (!Active())
        return -1;
    int16_t c = ChooseChannel(channel, false);
    if (c == kChannels)
        return c;
    // Loaded before the channel is silenced, so an id that cannot be loaded leaves the current
    // sound playing.
    CSoundRec* rec = ReadSoundResource(id);
    if (!rec)
        return -1;
    SilenceChannel(c);
    // Sounds still waiting for this channel are cancelled. The record itself may be among them, so
    // its own pending flag has to be set after this loop.
    for (auto& other : m_sounds)
        if (other->channel == c)
            other->pending = 0;
    rec->pending = 1;
    rec->loop = loop;
    rec->channel = c;
    // A rate of 0 means the manager's rate, and a volume of -1 the present master volume.
    rec->rate = rate ? rate : m_sampleRate;
    rec->volume = volume == -1 ? static_cast<int16_t>(m_audio->MasterVolume()) : volume;
    ServiceSounds();
    return c;
}

int16_t CSoundMgr::PlayConsecutiveSound(int16_t id, int16_t channel, uint32_t loop, uint32_t rate,
                                        int16_t volume)
{
    if (!Active())
        return -1;
    // Unlike PlaySound this never interrupts: a given channel that is busy makes the sound wait
    // its turn, and without a given channel a free one is required.
    int16_t c = ChooseChannel(channel, true);
    if (c == kChannels || c < 0)
        return c;
    // A record holds just one channel and one pending flag, so a sound already loaded is queued
    // through a copy. New records are appended, which makes sounds queued here for one channel
    // play in the order of the calls.
    CSoundRec* rec = FindSound(id);
    if (rec)
        rec = MakeCopyRecord(*rec);
    else
        rec = ReadSoundResource(id);
    if (!rec)
        return -1;
    rec->pending = 1;
    rec->loop = loop;
    rec->channel = c;
    rec->rate = rate ? rate : m_sampleRate;
    rec->volume = volume == -1 ? static_cast<int16_t>(m_audio->MasterVolume()) : volume;
    ServiceSounds();
    return c;
}

int16_t CSoundMgr::PlaySoundPitched(int16_t id, int16_t channel, uint32_t loop, int16_t semitones,
                                    int16_t volume)
{
    // Each semitone multiplies the rate by the twelfth root of two: from 22050, 12 semitones up
    // give 44100 and 12 down give 11025.
    double rate = m_sampleRate * std::pow(2.0, semitones / 12.0);
    // The lower bound keeps the rate from becoming 0, which PlaySound would take as the default
    // rate; the upper bound keeps the conversion to 32 bits in range.
    rate = std::clamp(rate, 1.0, 4294967295.0);
    return PlaySound(id, channel, loop, static_cast<uint32_t>(rate), volume);
}

void CSoundMgr::PlayAndWait(int16_t id, int16_t masterVolume)
{
    if (!Active())
        return;
    SilenceChannel(-1);
    // Set before the sound is played, since the volume -1 below picks up the master volume. It is
    // not put back afterwards.
    SetMasterVolume(masterVolume);
    int16_t c = PlaySound(id, 0, 0, m_sampleRate, -1);
    // Nothing started: there is no channel whose end could end the wait.
    if (c < 0 || c >= kChannels || !m_busy[c])
        return;
    CSoundHost& host = GetSoundHost();
    // ServiceSounds is what clears m_busy here, so the loop has to keep calling it. When WaitStep
    // ends the wait early, the sound is left playing.
    while (m_busy[c]) {
        if (host.WaitStep())
            break;
        ServiceSounds();
    }
}

void CSoundMgr::EmptyQueue(uint32_t /*flag*/)
{
    if (!m_initialised)
        return;
    SilenceChannel(-1);
    // One at a time: unloading a sound unloads the copies of its data too.
    for (;;) {
        // The search starts anew after each removal, because one removal can erase several records
        // and leaves iterators unusable. Records with dumpable at 0 are not picked.
        auto it =
            std::find_if(m_sounds.begin(), m_sounds.end(),
                         [](const std::unique_ptr<CSoundRec>& r) { return r->dumpable != 0; });
        if (it == m_sounds.end())
            break;
        RemoveRecord(it->get());
    }
}

void CSoundMgr::PurgeAllSounds()
{
    // Channels are stopped before the records, and with them the sample memory, are freed. Without
    // an audio system, as when Init never ran, there is nothing to stop.
    if (m_audio)
        SilenceChannel(-1);
    std::fill(std::begin(m_playing), std::end(m_playing), nullptr);
    m_sounds.clear();
}

void CSoundMgr::SetDumpable(int16_t id, uint32_t dumpable)
{
    // Goes through the whole list, since copies of the sound share its id.
    for (auto& rec : m_sounds)
        if (rec->id == id)
            rec->dumpable = dumpable;
}

bool CSoundMgr::IsSoundPlaying(int16_t channel)
{
    if (!Active())
        return false;
    // Serviced first, so a sound that has just ended no longer counts as playing and a waiting one
    // may already have started.
    ServiceSounds();
    if (channel < 0)
        return std::any_of(m_busy, m_busy + kChannels, [](uint8_t b) { return b != 0; });
    return channel < kHandles && m_busy[channel];
}

bool CSoundMgr::IsSoundInQueue(int16_t channel)
{
    if (!Active())
        return false;
    ServiceSounds();
    // Pending means waiting and not yet started; a sound that is playing is not counted. A
    // negative channel asks about all of them.
    for (auto& rec : m_sounds)
        if (rec->pending && (channel < 0 || rec->channel == channel))
            return true;
    return false;
}

bool CSoundMgr::TestInputDevice()
{
    return GetSoundHost().CanRecordInput();
}

int CSoundMgr::GetMasterVolume()
{
    return m_audio && m_driver ? m_audio->MasterVolume() : 0;
}

int CSoundMgr::SetMasterVolume(int volume)
{
    // Here 0 means success and 1 means there is no output, the reverse of Init.
    if (!m_audio || !m_driver)
        return 1;
    m_audio->SetMasterVolume(volume);
    return 0;
}

// --- channels ----------------------------------------------------------------

void CSoundMgr::SilenceChannel(int16_t channel)
{
    if (!m_audio)
        return;
    // A negative number stands for all channels.
    if (channel < 0) {
        for (int16_t c = 0; c < kChannels; ++c)
            SilenceChannel(c);
        return;
    }
    if (channel >= kChannels || !m_handles[channel])
        return;
    // Cleared before the sample is ended: a report filed for this start then finds the channel
    // free, or after a restart a different serial, and is ignored.
    m_busy[channel] = 0;
    m_audio->EndSample(m_handles[channel]);
    ClearChannelSample(channel);
}

void CSoundMgr::PauseChannel(int16_t channel)
{
    if (!Active())
        return;
    for (int c = 0; c < kChannels; ++c) {
        if ((channel >= 0 && c != channel) || !m_handles[c])
            continue;
        SampleHandle h = m_handles[c];
        // The unsigned subtraction gives the right span even when the millisecond counter has
        // wrapped between start and pause. m_busy stays set, so a paused channel is not taken for
        // a waiting sound.
        uint32_t elapsed = m_audio->Milliseconds() -
                           static_cast<uint32_t>(m_audio->SampleUserData(h, kSlotStartTime));
        m_audio->StopSample(h);
        m_audio->SetSampleUserData(h, kSlotPauseElapsed, elapsed);
    }
}

void CSoundMgr::ResumeChannel(int16_t channel)
{
    if (!Active())
        return;
    for (int16_t c = 0; c < kChannels; ++c) {
        if (channel >= 0 && c != channel)
            continue;
        // Channels that were not playing may also have been given a pause time; they are cleaned
        // up here instead of being resumed.
        if (GetChannelSound(c) == 0) {
            SilenceChannel(c);
            continue;
        }
        // The length of what the sample plays (a wave image's samples, not
        // its header), in the units of its positions.
        uint32_t length = m_audio->SampleFormat(m_handles[c]).length;
        ResumeChannelAt(c, length, m_audio->Milliseconds());
    }
}

void CSoundMgr::ResumeChannelAt(int16_t channel, uint32_t length, uint32_t now)
{
    if (!Active() || channel < 0 || channel >= kChannels || !m_handles[channel])
        return;
    SampleHandle h = m_handles[channel];
    uint32_t elapsed = static_cast<uint32_t>(m_audio->SampleUserData(h, kSlotPauseElapsed));
    // The start time is moved forward by the length of the pause, so that now minus start is again
    // the time played and a second pause measures correctly.
    m_audio->SetSampleUserData(h, kSlotStartTime, now - elapsed);
    platform::SampleDataFormat f = m_audio->SampleFormat(h);
    uint64_t bytesPerSecond = uint64_t{f.rate} * f.channels * (f.bits / 8u);
    // At 22050 Hz, mono and 8 bits, 1500 ms become byte 33075. The product is formed in 64 bits
    // because it soon exceeds 32.
    uint64_t offset = uint64_t{elapsed} * bytesPerSecond / 1000;
    // Rounding down to a whole frame keeps channels and sample bytes in step: with 4-byte frames,
    // offset 117570 becomes 117568. A frame size of 0 or 1 skips the division.
    uint32_t frame = f.channels * (f.bits / 8u);
    if (frame > 1)
        offset -= offset % frame;
    if (offset < length) {
        m_audio->SetSamplePosition(h, static_cast<uint32_t>(offset));
        m_audio->ResumeSample(h);
    } else {
        SilenceChannel(channel);
    }
}

// Returns 0 when the channel is free or when its record was removed while it played; ResumeChannel
// silences such channels.
int16_t CSoundMgr::GetChannelSound(int16_t channel)
{
    // The sound the channel last started: records that played there before
    // keep their channel number and must not answer for it.
    if (channel < 0 || channel >= kChannels || !m_busy[channel] || !m_playing[channel])
        return 0;
    return m_playing[channel]->id;
}

uint32_t CSoundMgr::GetChannelPosition(int16_t channel)
{
    // Only a single playing channel has a position.
    if (!Active() || channel < 0 || channel >= kChannels)
        return 0;
    SampleHandle h = m_handles[channel];
    platform::SampleDataFormat f = m_audio->SampleFormat(h);
    uint64_t bytesPerSecond = uint64_t{f.rate} * f.channels * (f.bits / 8u);
    // A sample without a usable format would otherwise cause a division by zero.
    if (bytesPerSecond == 0)
        return 0;
    // Turns a byte position into milliseconds: 33075 bytes at 22050 bytes per second give 1500.
    return static_cast<uint32_t>(uint64_t{m_audio->SamplePosition(h)} * 1000 / bytesPerSecond);
}

void CSoundMgr::SetChannelPosition(int16_t channel, uint32_t ms)
{
    if (!Active() || channel < 0 || channel >= kChannels)
        return;
    SampleHandle h = m_handles[channel];
    platform::SampleDataFormat f = m_audio->SampleFormat(h);
    uint64_t bytesPerSecond = uint64_t{f.rate} * f.channels * (f.bits / 8u);
    uint64_t bytes = uint64_t{ms} * bytesPerSecond / 1000;
    // Capped at the largest 32-bit value, so a very large time does not wrap round to an early
    // position.
    m_audio->SetSamplePosition(h, static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
}

// Works out rate and frame count by the same choice as StartPending, so lengths agree with what is
// heard. The rate given to the last play call counts too.
CSoundMgr::PlayFormat CSoundMgr::FormatOf(const CSoundRec& rec) const
{
    PlayFormat f;
    const uint32_t appRate = static_cast<uint32_t>(GetSoundHost().GetSampleRate());
    platform::WaveInfo info;
    if (platform::ParseWaveImage(rec.Data(), rec.DataSize(), info) &&
        platform::IsPlayableWave(info)) {
        f.rate = info.rate;
        // With an application rate of 22050, a 22050 file played at 11025 is counted at 11025 and
        // lasts twice as long, while a 44100 file keeps 44100. A record that has no rate yet uses
        // the file's.
        if (rec.rate && rec.rate != appRate && info.rate == appRate)
            f.rate = rec.rate;
        f.frames = platform::WaveFrameCount(info);
        // Formats other than PCM are counted with 2 bytes per channel in each frame.
        f.frameBytes =
            info.channels * (info.formatTag == platform::kWaveFormatPcm ? info.bits / 8u : 2u);
        return f;
    }
    f.rate = rec.rate ? rec.rate : m_sampleRate;
    // At least 1 byte per channel, so the division below never has a zero divisor. In 16-bit
    // stereo a frame has 4 bytes, and 1000 bytes make 250 frames.
    f.frameBytes = (m_audioChannels == 2 ? 2u : 1u) * std::max(1u, m_bitsPerSample / 8u);
    f.frames = rec.DataSize() / f.frameBytes;
    return f;
}

uint32_t CSoundMgr::GetSoundDuration(int16_t id)
{
    // Nothing is loaded here, so a sound that is not in memory has a duration of 0.
    CSoundRec* rec = FindSound(id);
    if (!rec)
        return 0;
    PlayFormat f = FormatOf(*rec);
    if (f.rate == 0)
        return 0;
    // The result is in milliseconds, rounded down: 33075 frames at 22050 per second give 1500.
    return static_cast<uint32_t>(f.frames * 1000 / f.rate);
}

uint32_t CSoundMgr::GetSoundFrames(int16_t id)
{
    // Counts frames, not bytes or single samples, and like the duration gives 0 for a sound that
    // is not loaded.
    CSoundRec* rec = FindSound(id);
    return rec ? static_cast<uint32_t>(FormatOf(*rec).frames) : 0;
}
