#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

namespace {

// What an output device's thread pulls through: the renderer, until the
// device lets go of it. Read and written under the device's own SDL lock.
struct DeviceLink
{
    AudioRenderer* renderer = nullptr;
    uint16_t channels = 1;
};

// Closes devices on a thread of its own. Closing a device waits for its
// thread to finish the buffer it is in, and quitting the audio subsystem
// with the last device waits longer still: the program's next step (after a
// movie, say) has no reason to wait with them.
class DeviceCloser
{
public:
    // Held while one of our own SDL audio calls runs: every close handed
    // over before has been made, so a new device finds the card free and no
    // call meets the subsystem half torn down.
    std::unique_lock<std::mutex> Calls()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
        return lock;
    }

    // `lock` is one that Calls gave.
    void Close(std::unique_lock<std::mutex>& lock, SDL_AudioDeviceID device, DeviceLink* link,
               bool quitSubsystem)
    {
        m_jobs.push_back(Job{device, link, quitSubsystem});
        if (!m_worker.joinable())
            m_worker = std::thread([this] { Run(); });
        lock.unlock();
        m_changed.notify_all();
    }

private:
    struct Job
    {
        SDL_AudioDeviceID device;
        DeviceLink* link;
        bool quitSubsystem;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_jobs.empty(); });
            const Job job = m_jobs.front();
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            if (job.device)
                SDL_CloseAudioDevice(job.device);
            delete job.link;
            if (job.quitSubsystem)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    std::thread m_worker;
};

// Never destroyed: devices that static objects hold close at the program's
// very end, after every destructor that could join the thread.
DeviceCloser& Closer()
{
    static DeviceCloser* closer = new DeviceCloser;
    return *closer;
}

class SdlAudioDevice final : public AudioDevice
{
public:
    ~SdlAudioDevice() override { Close(); }

    bool Open(const AudioFormat& format, AudioRenderer& renderer) override
    {
        Close();
        QuietSoundLibraries();
        auto calls = Closer().Calls();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_subsystem = true;
        m_format = format;
        m_renderer = &renderer;
        if (!OpenDevice()) {
            CloseDevice(calls, true);
            return false;
        }
        return true;
    }

    // Returns once the device's thread has let go of the renderer; the
    // device itself closes behind, on the closer's thread.
    void Close() override
    {
        if (!m_device && !m_subsystem)
            return;
        auto calls = Closer().Calls();
        CloseDevice(calls, true);
    }

    // Closing the device lets other programs open it; the mixer keeps every
    // sample as it was and carries on once we have it back.
    bool Release() override
    {
        if (!m_device)
            return false;
        auto calls = Closer().Calls();
        CloseDevice(calls, false);
        return true;
    }

    bool Reacquire() override
    {
        if (m_device)
            return true;
        auto calls = Closer().Calls();
        return m_subsystem && OpenDevice();
    }

    std::string Describe() const override
    {
        auto calls = Closer().Calls();
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string(driver ? driver : "audio") + ", " + std::to_string(m_format.rate) +
               " Hz, " + (m_format.channels == 2 ? "stereo" : "mono");
    }

private:
    // Under the closer's Calls.
    bool OpenDevice()
    {
        auto link = std::make_unique<DeviceLink>();
        link->renderer = m_renderer;
        link->channels = m_format.channels == 2 ? 2 : 1;
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(m_format.rate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(link->channels);
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = link.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to what the card takes, so the
        // mixer always renders the format the engine opened.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m_device)
            return false;
        m_link = link.release();
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    // Under the closer's Calls, which this hands on. The renderer is let go
    // of at once: SDL's device lock waits for a buffer being rendered, and
    // buffers after it are silence.
    void CloseDevice(std::unique_lock<std::mutex>& calls, bool quitSubsystem)
    {
        if (m_device) {
            SDL_LockAudioDevice(m_device);
            m_link->renderer = nullptr;
            SDL_UnlockAudioDevice(m_device);
        }
        quitSubsystem = quitSubsystem && m_subsystem;
        if (m_device || quitSubsystem)
            Closer().Close(calls, m_device, m_link, quitSubsystem);
        m_device = 0;
        m_link = nullptr;
        if (quitSubsystem) {
            m_subsystem = false;
            m_renderer = nullptr;
        }
    }

    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* link = static_cast<DeviceLink*>(userdata);
        if (!link->renderer) {
            std::memset(stream, 0, static_cast<size_t>(len));
            return;
        }
        size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * link->channels);
        link->renderer->Render(reinterpret_cast<int16_t*>(stream), frames);
    }

    AudioFormat m_format;
    AudioRenderer* m_renderer = nullptr;
    SDL_AudioDeviceID m_device = 0;
    DeviceLink* m_link = nullptr;
    bool m_subsystem = false;
};

// The ALSA library writes every failed look-up of a card to standard error
// unless it is given an error handler of its own.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

} // namespace

std::unique_lock<std::mutex> SdlAudioCalls()
{
    return Closer().Calls();
}

void QuietSoundLibraries()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Loaded by name, as SDL loads it, so both use the one copy; it stays
    // loaded for the handler to stay set.
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&IgnoreAlsaError);
}

std::unique_ptr<AudioDevice> MakeSdlAudioDevice()
{
    return std::make_unique<SdlAudioDevice>();
}

void UseSdlAudio()
{
    SetDefaultAudioDeviceFactory([] { return MakeSdlAudioDevice(); });
}

} // namespace platform
