#pragma once

// An AVI movie from frames in memory: the video losslessly coded (DOSBox's
// ZMBV screen codec), the sound as 16-bit PCM.

#include <cstdint>
#include <string>
#include <vector>

namespace moviewriter {

struct MovieSource
{
    int width = 0;
    int height = 0;
    int framesPerSecond = 15;
    int keyframeInterval = 10;
    // Each frame: height rows of width blue, green, red bytes, top row first.
    std::vector<std::vector<uint8_t>> frames;
    // Mono signed 16-bit samples; none: no sound track.
    std::vector<int16_t> sound;
    int soundRate = 22050;
};

// False with a reason when the movie cannot be written.
bool WriteAvi(const MovieSource& movie, const std::string& path, std::string* error = nullptr);

} // namespace moviewriter
