/*
 * Plays and records raw PCM blocks, with one SDL device behind each wave object handed out. The
 * service builds the object, opens its device and returns it only when that worked. Callers queue
 * blocks from their own thread, and SDL's device thread runs the callback, which moves bytes
 * between the stream and the front blocks. The two sides share the block queue and the running
 * flag under m_mutex.
 */
#include "platform/sdl/wave_sdl.h"

#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Sample frames asked for per callback: at 22050 Hz about 46 ms of sound.
constexpr int kDeviceSamples = 1024;

// One SDL device of either direction with its block queue.
class SdlWaveDevice
{
public:
    SdlWaveDevice(bool capture, WindowId window)
        : m_capture(capture), m_queue(window, capture ? MM_WIM_DATA : MM_WOM_DONE)
    {
    }
    // The device closes before the queue and mutex members are destroyed, because closing waits
    // for a callback that may still be using them. Blocks still queued get no message here; Reset
    // is what posts them.
    ~SdlWaveDevice()
    {
        auto calls = SdlAudioCalls();
        if (m_device)
            SDL_CloseAudioDevice(m_device);
        if (m_initialised)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    WaveResult Open(const WaveFormat& format)
    {
        if ((format.bits != 8 && format.bits != 16) ||
            (format.channels != 1 && format.channels != 2) || format.rate == 0)
            return WaveResult::BadFormat;
        QuietSoundLibraries();
        auto calls = SdlAudioCalls();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return WaveResult::BadDevice;
        // Set before the device is opened, so the destructor gives the subsystem back even when
        // that open fails.
        m_initialised = true;
        SDL_AudioSpec want{};
        want.freq = int(format.rate);
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = uint8_t(format.channels);
        want.samples = kDeviceSamples;
        want.callback = &SdlWaveDevice::Callback;
        want.userdata = this;
        // Unsigned 8-bit samples rest at 0x80, signed 16-bit ones at 0.
        m_silence = format.bits == 8 ? 0x80 : 0;
        // SDL converts from and to what the card takes.
        m_device = SDL_OpenAudioDevice(nullptr, m_capture ? 1 : 0, &want, nullptr, 0);
        // An id of 0 means failure. A new device starts paused, so no callback comes before Add or
        // Run unpauses it.
        return m_device ? WaveResult::Ok : WaveResult::BadDevice;
    }

    WaveResult Add(WaveBlock* block)
    {
        if (!block || !block->data)
            return WaveResult::InvalidHandle;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.Add(block);
        }
        // Not under the lock: the device thread holds SDL's lock while it
        // waits for ours.
        if (!m_capture)
            SDL_PauseAudioDevice(m_device, 0);
        return WaveResult::Ok;
    }
    // Pausing takes SDL's own lock, so it stays outside m_mutex, as in Add. A stop posts the front
    // block even if it is only partly filled; a second stop finds m_running false and posts
    // nothing.
    WaveResult Run(bool on)
    {
        SDL_PauseAudioDevice(m_device, on ? 0 : 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!on && m_running)
            m_queue.FinishFront();
        m_running = on;
        return WaveResult::Ok;
    }
    WaveResult Reset()
    {
        SDL_PauseAudioDevice(m_device, 1);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_queue.FinishAll();
        return WaveResult::Ok;
    }
    // Only tells whether blocks are left; the SDL device itself closes in the destructor.
    WaveResult Close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queue.Empty() ? WaveResult::Ok : WaveResult::StillPlaying;
    }

private:
    // Input arriving while not running is dropped. Output has to fill the whole stream: if the
    // queue gives 300 of 1024 bytes, the other 724 become silence.
    static void SDLCALL Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<SdlWaveDevice*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (self->m_capture) {
            if (self->m_running)
                self->m_queue.Fill(stream, size_t(length));
            return;
        }
        const size_t given = self->m_queue.Drain(stream, size_t(length));
        std::memset(stream + given, self->m_silence, size_t(length) - given);
    }

    bool m_capture;
    WaveBlockQueue m_queue;
    std::mutex m_mutex;
    SDL_AudioDeviceID m_device = 0;
    bool m_initialised = false;
    bool m_running = false;
    uint8_t m_silence = 0x80;
};

class SdlWaveIn final : public WaveIn
{
public:
    explicit SdlWaveIn(WindowId window) : device(true, window) {}
    WaveResult AddBuffer(WaveBlock* block) override { return device.Add(block); }
    WaveResult Start() override { return device.Run(true); }
    WaveResult Stop() override { return device.Run(false); }
    WaveResult Reset() override { return device.Reset(); }
    WaveResult Close() override { return device.Close(); }
    SdlWaveDevice device;
};

class SdlWaveOut final : public WaveOut
{
public:
    explicit SdlWaveOut(WindowId window) : device(false, window) {}
    WaveResult Write(WaveBlock* block) override { return device.Add(block); }
    WaveResult Reset() override { return device.Reset(); }
    WaveResult Close() override { return device.Close(); }
    SdlWaveDevice device;
};

} // namespace

std::unique_ptr<WaveIn> SdlWaveService::OpenIn(const WaveFormat& format, WindowId window,
                                               WaveResult& result)
{
    auto in = std::make_unique<SdlWaveIn>(window);
    result = in->device.Open(format);
    return result == WaveResult::Ok ? std::move(in) : nullptr;
}

std::unique_ptr<WaveOut> SdlWaveService::OpenOut(const WaveFormat& format, WindowId window,
                                                 WaveResult& result)
{
    auto out = std::make_unique<SdlWaveOut>(window);
    result = out->device.Open(format);
    return result == WaveResult::Ok ? std::move(out) : nullptr;
}

} // namespace platform
