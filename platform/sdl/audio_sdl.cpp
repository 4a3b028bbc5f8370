#include "platform/sdl/audio_sdl.h"

#include <SDL.h>

#include <dlfcn.h>
#include <string>

namespace platform {

namespace {

class SdlAudioDevice final : public AudioDevice
{
public:
    ~SdlAudioDevice() override { Close(); }

    bool Open(const AudioFormat& format, AudioRenderer& renderer) override
    {
        Close();
        QuietSoundLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_subsystem = true;
        m_format = format;
        m_renderer = &renderer;
        if (!OpenDevice()) {
            Close();
            return false;
        }
        return true;
    }

    void Close() override
    {
        CloseDevice();
        if (m_subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
        m_renderer = nullptr;
    }

    // Closing the device lets other programs open it; the mixer keeps every
    // sample as it was and carries on once we have it back.
    bool Release() override
    {
        if (!m_device)
            return false;
        CloseDevice();
        return true;
    }

    bool Reacquire() override
    {
        if (m_device)
            return true;
        return m_subsystem && OpenDevice();
    }

    std::string Describe() const override
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string(driver ? driver : "audio") + ", " + std::to_string(m_format.rate) +
               " Hz, " + (m_format.channels == 2 ? "stereo" : "mono");
    }

private:
    bool OpenDevice()
    {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(m_format.rate);
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(m_format.channels == 2 ? 2 : 1);
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to what the card takes, so the
        // mixer always renders the format the engine opened.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!m_device)
            return false;
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void CloseDevice()
    {
        if (m_device)
            SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        size_t frames =
            static_cast<size_t>(len) / (sizeof(int16_t) * (self->m_format.channels == 2 ? 2 : 1));
        self->m_renderer->Render(reinterpret_cast<int16_t*>(stream), frames);
    }

    AudioFormat m_format;
    AudioRenderer* m_renderer = nullptr;
    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
};

// The ALSA library writes every failed look-up of a card to standard error
// unless it is given an error handler of its own.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

} // namespace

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
