/*
 * Plays a WAV file through SDL's audio queue and blocks the caller until it has drained; built
 * without SDL2, both functions do nothing. The audio subsystem starts with the first existing file
 * and stays up between sounds, while each sound opens and closes its own device. The start flags
 * have no lock, so calls belong on one thread.
 */
#include "ui/wave_player.h"

#include <filesystem>

#ifdef NIDORA_HAVE_SDL2
#include <SDL.h>
#endif
#ifdef NIDORA_HAVE_PLATFORM_SDL
#include "platform/sdl/audio_sdl.h"
#endif

#include <cstdio>

namespace nidora {

#ifdef NIDORA_HAVE_SDL2

namespace {

bool g_audioStarted = false;
// A failed start is remembered, even across ShutdownWavePlayer, so later sounds return at once.
bool g_audioFailed = false;

bool StartAudio()
{
    if (g_audioStarted)
        return true;
    if (g_audioFailed)
        return false;
#ifdef NIDORA_HAVE_PLATFORM_SDL
    platform::QuietSoundLibraries();
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_audioFailed = true;
        return false;
    }
    g_audioStarted = true;
    return true;
}

} // namespace

void PlayWaveAndWait(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || !StartAudio())
        return;
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length))
        return;
    // A small device buffer keeps the wait after the last sample short.
    format.samples = 1024;
    SDL_AudioSpec obtained{};
    // With no changes allowed, SDL converts to the hardware's format itself and the queued bytes
    // stay valid. The null callback is what permits SDL_QueueAudio.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &format, &obtained, 0);
    if (device != 0) {
        if (SDL_QueueAudio(device, buffer, length) == 0) {
            SDL_PauseAudioDevice(device, 0);
            // The queue empties into the device's own buffer; wait for that
            // too so the tail is heard before the device closes.
            Uint32 bytesPerSecond = static_cast<Uint32>(format.freq) * format.channels *
                                    (SDL_AUDIO_BITSIZE(format.format) / 8);
            // Playing time plus a second, so a stalled device cannot hang the caller: 44100 bytes
            // at 44100 bytes per second allow 2000 ms. The 64-bit product keeps files above 4 MB
            // from overflowing.
            Uint32 limit =
                SDL_GetTicks() + 1000 + (bytesPerSecond ? length * 1000ull / bytesPerSecond : 0);
            while (SDL_GetQueuedAudioSize(device) > 0 && SDL_GetTicks() < limit)
                SDL_Delay(5);
            // One device buffer's duration: 1024 samples at 22050 Hz are 46 ms.
            Uint32 tailMs = obtained.freq > 0
                                ? obtained.samples * 1000u / static_cast<Uint32>(obtained.freq)
                                : 0;
            SDL_Delay(tailMs + 10);
        }
        SDL_CloseAudioDevice(device);
    } else {
        static bool told = false;
        if (!told)
            std::fprintf(stderr, "No sound device can be opened: sounds are silent.\n");
        told = true;
    }
    SDL_FreeWAV(buffer);
}

void ShutdownWavePlayer()
{
    if (g_audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_audioStarted = false;
}

#else

void PlayWaveAndWait(const std::string&)
{
}
void ShutdownWavePlayer()
{
}

#endif

} // namespace nidora
