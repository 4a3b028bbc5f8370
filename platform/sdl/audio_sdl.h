#pragma once

#include "platform/audio.h"

#include <memory>

namespace platform {

// An output device on the system's sound card; opening it fails when there is
// none (the audio system then falls back to its silent device).
std::unique_ptr<AudioDevice> MakeSdlAudioDevice();

// Makes MakeSdlAudioDevice the device of the engine's default audio system.
void UseSdlAudio();

// Keeps the sound libraries' own complaints about a missing card off
// standard error; the program says once, itself, that it plays silently.
void QuietSoundLibraries();

} // namespace platform
