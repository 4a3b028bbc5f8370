// A full-screen text object in the engine's font file: rendering it and
// drawing it onto the work page, next to a memcpy of the same area.
#include "engine/media/COffScreen.h"
#include "engine/media/CText.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/null/null_fonts.h"
#include "platform/services.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Members are destroyed in reverse order, so the scoped registration goes away before the fonts
// whose raw pointer it was given. Swapping the two declarations would leave it holding a dead
// pointer.
struct Fonts
{
    Fonts()
    {
        fonts = platform::MakeFreeTypeFonts();
        if (!fonts->AddFontFile(KV_FONT_FILE)) {
            // Without the built font file, the headless faces stand in.
            fonts = platform::MakeNullFonts();
            fonts->AddFontFile(__FILE__);
        }
        installed.emplace(platform::WithService(&platform::Services::fonts, fonts.get()));
    }
    std::unique_ptr<platform::Fonts> fonts;
    std::optional<platform::ScopedServices> installed;
};

// Whole sentences of 76 characters are added until 2400 is reached: 31 make 2356, so a 32nd brings
// the text to 2432. It is built once, on the first call, and then shared by both text benchmarks.
const std::string& Paragraphs()
{
    static const std::string text = [] {
        std::string t;
        while (t.size() < 2400)
            t += "Light travels in straight lines until it meets a mirror, a lens or a prism. ";
        return t;
    }();
    return text;
}

void BM_MemcpyScreen(benchmark::State& state)
{
    std::vector<uint8_t> from(kW * kH, 1), to(kW * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_MemcpyScreen);

void BM_TextDrawFullScreen(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the font file is loaded only on the first call, outside the timed loop.
    static Fonts fonts;
    CText text(Paragraphs().c_str(), kW, kH, 0, 0, kTextAlignLeft | kTextAlignTop);
    COffScreen page;
    page.Create(kW, kH, nullptr);
    for (auto _ : state) {
        text.Draw(page, nullptr);
        benchmark::ClobberMemory();
    }
    // Counts the area of the text box, one byte a pixel, not the bytes really written, so the rate
    // compares directly with the memcpy's.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_TextDrawFullScreen);

void BM_TextRenderFullScreen(benchmark::State& state)
{
    static Fonts fonts;
    CText text(Paragraphs().c_str(), kW, kH, 0, 0, kTextAlignLeft | kTextAlignTop);
    for (auto _ : state) {
        text.Render(3, 9);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_TextRenderFullScreen);

} // namespace

BENCHMARK_MAIN();
