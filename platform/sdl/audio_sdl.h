#pragma once

#include "platform/audio.h"

#include <memory>
#include <mutex>

namespace platform {

// An output device on the system's sound card; opening it fails when there is
// none (the audio system then falls back to its silent device).
std::unique_ptr<AudioDevice> MakeSdlAudioDevice();

// Held around a call of SDL's audio subsystem made outside the devices
// above: output devices close on a thread of their own, and this waits for
// the closes handed over so far and keeps the next one from overlapping.
std::unique_lock<std::mutex> SdlAudioCalls();

// Makes MakeSdlAudioDevice the device of the engine's default audio system.
void UseSdlAudio();

// Keeps the sound libraries' own complaints about a missing card off
// standard error; the program says once, itself, that it plays silently.
void QuietSoundLibraries();

} // namespace platform
