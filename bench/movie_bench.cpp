// Decoding one 320 x 240 movie frame and showing it through the palette in
// the 8-bit window, next to a memcpy of the same area; and the hand-off at a
// movie's end: the time from stopping a movie whose sound plays on the
// sound card to the movie being gone, which the step after the intro waits
// for. Run it with SDL_AUDIODRIVER=dummy (or a real card) to have a card.
#include "platform/clock.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/files.h"
#include "platform/null/null_display.h"
#include "platform/sdl/audio_sdl.h"
#include "tools/moviewriter/MovieWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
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
    // A tone as the sound track, so the movie has a sound to play.
    for (int i = 0; i < m.soundRate * kFrames / m.framesPerSecond; ++i)
        m.sound.push_back(int16_t(3000 * std::sin(i * 0.05)));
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

// Stop and close of a playing movie with its sound on the card, timed on the
// caller's thread alone. Argument 1: the engine's own sounds keep a device
// of their own open meanwhile; 0: the movie's device is the only one.
void BM_MovieHandOff(benchmark::State& state)
{
    static const std::string path = MakeMovie();
    platform::AudioSystem engineSound([] { return platform::MakeSdlAudioDevice(); }, false);
    engineSound.Startup();
    platform::AudioFormat format;
    format.rate = 22050;
    format.channels = 1;
    format.bits = 16;
    if (state.range(0) && !engineSound.OpenOutput(format)) {
        state.SkipWithError("no sound card (set SDL_AUDIODRIVER=dummy)");
        return;
    }
    auto movies = platform::MakeFfmpegMovies([] { return platform::MakeSdlAudioDevice(); });
    for (auto _ : state) {
        state.PauseTiming();
        uint32_t error = 0;
        auto movie = movies->Open(path, error);
        if (!movie) {
            state.SkipWithError("the movie did not open");
            return;
        }
        movie->Play(false, false, platform::kAnyWindow, 1);
        // The device thread is well into its buffers, as at a movie's end.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        state.ResumeTiming();
        movie->Stop();
        movie.reset();
    }
}
BENCHMARK(BM_MovieHandOff)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

} // namespace

BENCHMARK_MAIN();
