#pragma once

#include "platform/audio.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// An output device without sound hardware. It keeps the engine clock's time:
// each Advance renders, on its own thread, the frames the clock has moved on
// since the last one, and returns once they are mixed. The mixed frames can
// be kept for a listener. Time that passes while the device is released is
// not played.
class NullAudioDevice final : public AudioDevice
{
public:
    struct Options
    {
        bool failOpen = false;    // behaves as if there were no device
        bool heldByOther = false; // reacquiring fails while set
    };

    NullAudioDevice() : NullAudioDevice(Options{}) {}
    explicit NullAudioDevice(Options options);
    ~NullAudioDevice() override;

    bool Open(const AudioFormat& format, AudioRenderer& renderer) override;
    void Close() override;
    bool Release() override;
    bool Reacquire() override;
    void Advance(uint32_t nowMs) override;
    std::string Describe() const override;

    // Another program takes or gives up the device (UI thread).
    void SetHeldByOther(bool held) { m_options.heldByOther = held; }

    // Keeps every mixed frame from now on (interleaved, output channels).
    void SetCapture(bool on);
    std::vector<int16_t> TakeCaptured();
    uint64_t FramesRendered() const;
    std::thread::id RenderThreadId() const;

private:
    void Run();

    Options m_options;
    AudioFormat m_format;
    AudioRenderer* m_renderer = nullptr;
    bool m_open = false;
    bool m_released = false;
    uint32_t m_lastMs = 0;
    uint64_t m_playedMs = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_caughtUp;
    uint64_t m_targetFrames = 0;
    uint64_t m_renderedFrames = 0;
    bool m_quit = false;
    bool m_capture = false;
    std::vector<int16_t> m_captured;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace platform
