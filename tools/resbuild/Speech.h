#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// The speech program, its Debian package and the voice every spoken clip is
// made with. The settings are fixed so that the same text builds the same
// bytes.
inline constexpr const char* kSpeechProgram = "espeak-ng";
inline constexpr const char* kSpeechPackage = "espeak-ng";

// Speaks one line of text with the speech program and returns it as levels of
// -1..1 at the output rate, silence trimmed from both ends. Throws BuildError
// naming the file and line when the program is missing, fails or writes a
// wave file that is not plain PCM mono.
std::vector<double> SpeakText(const std::string& text, const std::string& file, int line);

// Reads a wave image as the speech program writes it (PCM, 8 or 16 bits,
// mono) and resamples it to the output rate; the levels are -1..1. Throws
// BuildError naming the file and line for anything else.
std::vector<double> ReadSpeechWave(const std::vector<uint8_t>& image, const std::string& file,
                                   int line);

} // namespace resbuild
