#pragma once

#include <string>

namespace nidora {

// Plays a WAV file to its end and only then returns. Missing files, files
// that are not WAV and a machine without sound output are silence.
void PlayWaveAndWait(const std::string& path);

// Releases the sound output, if it was ever opened.
void ShutdownWavePlayer();

} // namespace nidora
