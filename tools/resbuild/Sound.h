#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// The program's output format: 8-bit unsigned mono samples at 22050 Hz.
constexpr int kSampleRate = 22050;

// Synthesises a sound recipe into 8-bit samples. A recipe is a list of
// segments played one after another:
//   tone <hz> <ms> [to=<hz>] [wave=sine|square|triangle|saw] [vol=<0..1>]
//        [attack=<ms>] [release=<ms>]
//   chord <hz>+<hz>[+...] <ms> [wave=..] [vol=..] [attack=..] [release=..]
//   noise <ms> [vol=..] [attack=..] [release=..] [smooth=<0..0.99>]
//   rest <ms>
//   say <text>     (spoken by espeak-ng, see Speech.h)
// Throws BuildError naming the file and line.
std::vector<uint8_t> SynthesiseRecipe(const std::string& text, const std::string& file);

// A wave file image of 8-bit mono PCM at the output rate.
std::vector<uint8_t> MakeWaveImage(const std::vector<uint8_t>& samples);

// Checks that a wave file is one the program plays (PCM 8 or 16 bits, or IMA
// ADPCM) and returns its bytes unchanged.
std::vector<uint8_t> LoadWaveFile(const std::string& path);

} // namespace resbuild
