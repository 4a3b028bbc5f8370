// The beam rasterizer: one beam on the table surface per iteration, by
// length and slope, beside a plain fill of the same number of pixels and a
// plain fill, row by row, of the very pixels the beam covers. BM_DrawBeam
// draws each beam over the one before it (every pixel a mix);
// BM_DrawBeamOnFreshPixels over pixels of no beam.
#include "labs/rovar/render/BeamRasterizer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 418;
constexpr int kHeight = 416;

struct Slope
{
    const char* name;
    double m;
    bool steep;
};

constexpr Slope kSlopes[] = {{"0", 0.0, false},   {"0.3", 0.3, false}, {"0.69", 0.69, false},
                             {"0.7", 0.7, false}, {"1", 1.0, false},   {"steep", 0.3, true}};

struct Beam
{
    CPoint16 from, to;
};

Beam BeamOf(int length, const Slope& slope)
{
    const int major = length;
    const int minor = int(slope.m * length + 0.5);
    return {CPoint16(5, 5), CPoint16(int16_t(5 + (slope.steep ? minor : major)),
                                     int16_t(5 + (slope.steep ? major : minor)))};
}

void BM_DrawBeam(benchmark::State& state)
{
    const int length = int(state.range(0));
    const Slope& slope = kSlopes[state.range(1)];
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 0);
    BeamSurface surface{pixels.data(), kWidth, kWidth, kHeight};
    const auto [from, to] = BeamOf(length, slope);
    int16_t width = 0;
    int colour = 0;
    for (auto _ : state) {
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), from, to, surface, colour,
                 &width);
        colour = (colour + 1) % 7;
        benchmark::DoNotOptimize(pixels.data());
    }
    const int64_t perBeam = int64_t(length + 1) * width;
    state.SetItemsProcessed(state.iterations() * perBeam);
    state.SetLabel(std::string("slope ") + slope.name);
}

void BM_FillSamePixels(benchmark::State& state)
{
    const int length = int(state.range(0));
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 0);
    const size_t count = size_t(length + 1) * 4;
    for (auto _ : state) {
        std::memset(pixels.data(), 27, count);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
}

// The runs of the rows that one beam covers, as (first pixel, length).
std::vector<std::pair<size_t, size_t>> RunsOfBeam(int length, const Slope& slope)
{
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 0);
    BeamSurface surface{pixels.data(), kWidth, kWidth, kHeight};
    const auto [from, to] = BeamOf(length, slope);
    int16_t width = 0;
    DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), from, to, surface, 0, &width);
    std::vector<std::pair<size_t, size_t>> runs;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth;) {
            const size_t at = size_t(y) * kWidth + x;
            if (!pixels[at]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < kWidth && pixels[size_t(y) * kWidth + end])
                ++end;
            runs.emplace_back(at, size_t(end - x));
            x = end;
        }
    return runs;
}

void BM_FillSameSpans(benchmark::State& state)
{
    const int length = int(state.range(0));
    const Slope& slope = kSlopes[state.range(1)];
    const auto runs = RunsOfBeam(length, slope);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 0);
    int64_t covered = 0;
    for (const auto& run : runs)
        covered += int64_t(run.second);
    uint8_t colour = 27;
    for (auto _ : state) {
        for (const auto& [at, count] : runs)
            std::memset(pixels.data() + at, colour, count);
        colour = uint8_t(27 + (colour + 1) % 7);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * covered);
    state.SetLabel(std::string("slope ") + slope.name);
}

// The same beam over pixels of no beam, as on a freshly cleared table,
// where every pixel takes its shade instead of a mix. The pixels are
// cleared before each beam by the very fill BM_FillSameSpans times, so
// this figure less that one is the beam's own cost.
void BM_DrawBeamOnFreshPixels(benchmark::State& state)
{
    const int length = int(state.range(0));
    const Slope& slope = kSlopes[state.range(1)];
    const auto runs = RunsOfBeam(length, slope);
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight, 0);
    BeamSurface surface{pixels.data(), kWidth, kWidth, kHeight};
    const auto [from, to] = BeamOf(length, slope);
    int colour = 0;
    for (auto _ : state) {
        for (const auto& [at, count] : runs)
            std::memset(pixels.data() + at, 0, count);
        DrawBeam(BeamShadeProfile, BeamWidthForSlope, CPoint16(0, 0), from, to, surface, colour,
                 nullptr);
        colour = (colour + 1) % 7;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string("slope ") + slope.name + ", with the fill");
}

BENCHMARK(BM_DrawBeam)->ArgsProduct({{10, 100, 400}, {0, 1, 2, 3, 4, 5}});
BENCHMARK(BM_FillSameSpans)->ArgsProduct({{10, 100, 400}, {0, 1, 2, 3, 4, 5}});
BENCHMARK(BM_DrawBeamOnFreshPixels)->ArgsProduct({{100, 400}, {0, 1, 2, 3, 4, 5}});
BENCHMARK(BM_FillSamePixels)->Arg(10)->Arg(100)->Arg(400);

} // namespace

BENCHMARK_MAIN();
