// Decoding one 320 x 240 movie frame and showing it through the palette in
// the 8-bit window, next to a memcpy of the same area.
#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/files.h"
#include "platform/null/null_display.h"
#include "tools/moviewriter/MovieWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr int kFrames = 60;

// Flat shapes that move, as our movies have them.
std::string MakeMovie()
{
    moviewriter::MovieSource m;
    m.width = kW;
    m.height = kH;
    m.framesPerSecond = 15;
    m.keyframeInterval = 15;
    for (int n = 0; n < kFrames; ++n) {
        std::vector<uint8_t> f(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &f[(size_t(y) * kW + x) * 3];
                const bool disc = (x - 4 * n) * (x - 4 * n) + (y - 120) * (y - 120) < 2500;
                const int band = (x + y + n * 3) / 40 % 6;
                p[0] = disc ? 40 : uint8_t(band * 40);
                p[1] = disc ? 200 : uint8_t(200 - band * 30);
                p[2] = disc ? 240 : uint8_t(60 + band * 20);
            }
        m.frames.push_back(std::move(f));
    }
    const std::string path = platform::TempDirectory() + "/kv_movie_bench.avi";
    moviewriter::WriteAvi(m, path);
    return path;
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint8_t> from(kW * kH, 1), to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_MemcpyFrame);

void BM_DecodeAndShowFrame(benchmark::State& state)
{
    static const std::string path = MakeMovie();
    auto movies = platform::MakeFfmpegMovies();
    uint32_t error = 0;
    auto movie = movies->Open(path, error);
    if (!movie) {
        state.SkipWithError("the movie did not open");
        return;
    }
    platform::PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    movie->SetPalette(palette);
    platform::NullDisplay display(640, 480);
    uint32_t frame = 0;
    for (auto _ : state) {
        movie->Seek(frame);
        movie->Show(display);
        frame = (frame + 1) % kFrames;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_DecodeAndShowFrame);

} // namespace

BENCHMARK_MAIN();
