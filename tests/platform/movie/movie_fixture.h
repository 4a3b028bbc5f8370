#pragma once

// A tiny AVI made with our movie writer: 10 frames of 16 x 8 at 10 frames a
// second, frame n a solid colour whose red is 20 n, with a blue square in
// its top left corner, and a second of sound.

#include "support/temp_dir.h"
#include "tools/moviewriter/MovieWriter.h"

#include <cstdint>
#include <string>

namespace movietest {

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kFrames = 10;

inline uint8_t RedOf(int frame)
{
    return static_cast<uint8_t>(20 * frame);
}

inline std::string WriteTinyAvi(const kvtest::TempDir& dir, const std::string& name = "tiny.avi",
                                int width = kWidth, int height = kHeight)
{
    moviewriter::MovieSource m;
    m.width = width;
    m.height = height;
    m.framesPerSecond = 10;
    m.keyframeInterval = 4;
    for (int n = 0; n < kFrames; ++n) {
        std::vector<uint8_t> f(static_cast<size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &f[(static_cast<size_t>(y) * width + x) * 3];
                const bool square = x < 4 && y < 4;
                p[0] = square ? 255 : 0; // blue
                p[1] = 40;
                p[2] = square ? 0 : RedOf(n);
            }
        m.frames.push_back(std::move(f));
    }
    m.sound.assign(22050, 0);
    for (size_t i = 0; i < m.sound.size(); ++i)
        m.sound[i] = static_cast<int16_t>((i / 50) % 2 ? 8000 : -8000);
    const std::string path = (dir / name).string();
    std::string error;
    if (!moviewriter::WriteAvi(m, path, &error))
        return "cannot write: " + error;
    return path;
}

} // namespace movietest
