/*
 * Plays to no hardware: mixed frames are pulled from the renderer only as fast as the engine clock
 * advances. Open starts a worker thread running Run. Advance turns elapsed milliseconds into a
 * target frame count, wakes the worker and blocks until the rendered count reaches it. Both
 * counts, the quit flag and the capture buffer are shared under one mutex, while the clock
 * bookkeeping stays with the calling thread. Close must join the worker before the renderer goes
 * away.
 */
#include "platform/audio_null.h"

#include "platform/clock.h"

#include <algorithm>

namespace platform {

NullAudioDevice::NullAudioDevice(Options options) : m_options(options)
{
}

NullAudioDevice::~NullAudioDevice()
{
    Close();
}

bool NullAudioDevice::Open(const AudioFormat& format, AudioRenderer& renderer)
{
    if (m_options.failOpen)
        return false;
    Close();
    m_format = format;
    if (m_format.channels != 2)
        m_format.channels = 1;
    m_renderer = &renderer;
    m_lastMs = GetClock().Milliseconds();
    m_playedMs = 0;
    m_released = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_targetFrames = 0;
        m_renderedFrames = 0;
        m_quit = false;
    }
    m_thread = std::thread([this] { Run(); });
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_threadId = m_thread.get_id();
    }
    m_open = true;
    return true;
}

void NullAudioDevice::Close()
{
    if (!m_open)
        return;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // Run uses m_renderer without a lock, so the pointer is cleared only after the join.
    m_thread.join();
    m_open = false;
    m_renderer = nullptr;
}

bool NullAudioDevice::Release()
{
    if (!m_open)
        return false;
    m_released = true;
    return true;
}

bool NullAudioDevice::Reacquire()
{
    if (!m_open || m_options.heldByOther)
        return false;
    m_released = false;
    return true;
}

void NullAudioDevice::Advance(uint32_t nowMs)
{
    if (!m_open)
        return;
    uint32_t delta = nowMs - m_lastMs; // the clock wraps; differences do not
    // Updated before the released check, so time spent released is dropped and not played in a
    // burst after Reacquire.
    m_lastMs = nowMs;
    // A clock put back (a test's, or another clock installed) starts the count
    // afresh instead of playing most of 2^32 ms.
    if (m_released || delta == 0 || delta > 0x80000000u)
        return;
    m_playedMs += delta;
    // Computed from the running total so that rounding does not build up: at 22050 Hz, twenty 1 ms
    // steps reach 441 frames, where adding 22 per step would give 440.
    uint64_t target = m_playedMs * m_format.rate / 1000;
    std::unique_lock<std::mutex> guard(m_mutex);
    if (target <= m_targetFrames)
        return;
    m_targetFrames = target;
    m_wake.notify_all();
    m_caughtUp.wait(guard, [this] { return m_renderedFrames >= m_targetFrames; });
}

std::string NullAudioDevice::Describe() const
{
    return "silent output, " + std::to_string(m_format.rate) + " Hz, " +
           (m_format.channels == 2 ? "stereo" : "mono");
}

void NullAudioDevice::SetCapture(bool on)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_capture = on;
}

std::vector<int16_t> NullAudioDevice::TakeCaptured()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<int16_t> out;
    out.swap(m_captured);
    return out;
}

uint64_t NullAudioDevice::FramesRendered() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_renderedFrames;
}

std::thread::id NullAudioDevice::RenderThreadId() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_threadId;
}

void NullAudioDevice::Run()
{
    constexpr size_t kChunk = 512;
    std::vector<int16_t> buffer(kChunk * 2);
    std::unique_lock<std::mutex> guard(m_mutex);
    for (;;) {
        m_wake.wait(guard, [this] { return m_quit || m_renderedFrames < m_targetFrames; });
        if (m_quit)
            return;
        while (m_renderedFrames < m_targetFrames) {
            // A target 1102 frames ahead is rendered as 512, 512 and 78.
            size_t frames =
                static_cast<size_t>(std::min<uint64_t>(kChunk, m_targetFrames - m_renderedFrames));
            bool capture = m_capture;
            // The renderer takes the mixer's lock and may run callbacks;
            // never hold ours meanwhile.
            guard.unlock();
            m_renderer->Render(buffer.data(), frames);
            guard.lock();
            // Capture must be on both before and after the render, so a chunk during which it was
            // switched off is not kept.
            if (capture && m_capture)
                m_captured.insert(m_captured.end(), buffer.begin(),
                                  buffer.begin() +
                                      static_cast<ptrdiff_t>(frames * m_format.channels));
            // Counted after the capture copy, so once Advance returns, TakeCaptured already has
            // these frames.
            m_renderedFrames += frames;
        }
        m_caughtUp.notify_all();
    }
}

} // namespace platform
