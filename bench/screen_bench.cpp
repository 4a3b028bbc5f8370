// The composition of a whole 640 x 480 screen with 50 animations and 20
// statics, and an idle turn with nothing to do, next to a memcpy of the same
// bytes as a full composition touches on the work page.
#include "engine/media/CCorAnim.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_display.h"
#include "platform/null/null_events.h"
#include "tools/reswriter/ResWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

std::vector<uint8_t> Sprite(int width, int height, uint8_t colour, bool holes)
{
    const int rowBytes = (width + 3) & ~3;
    std::vector<uint8_t> item(12 + size_t(rowBytes) * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            item[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, uint32_t(width));
    put32(4, uint32_t(height));
    put32(8, uint32_t(rowBytes * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            item[12 + size_t(y) * rowBytes + x] = holes && (x + y) % 5 == 0 ? 0 : colour;
    return item;
}

std::vector<uint8_t> Palette()
{
    std::vector<uint8_t> item{0, 1};
    for (int i = 0; i < 256; ++i)
        item.insert(item.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    return item;
}

class BenchApp : public CCoreApp
{
public:
    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Bench"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override {}
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int) override { return &table; }
    void QuitApplication() override {}
    int16_t ExecuteAdultSection() override { return -1; }
    BOOL GetCurrentUserAndPath(char*, int, char*, int) override { return 0; }
    void GetScreenSize(int* width, int* height) override
    {
        *width = kW;
        *height = kH;
    }
    void Start() { m_bStarted = 1; }

    ModuleJumpTable table{};
};

// One engine with block 0 and module 2 in a temporary folder.
struct Engine
{
    Engine(int anims, int statics)
    {
        ResetCoreGlobals();
        folder =
            std::filesystem::temp_directory_path() / ("screen_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        reswriter::ResFileWriter block0, block2;
        block0.Add("PAL", 0, Palette());
        block2.Add("PAL", 2000, Palette());
        block2.Add("SPR", 2000, Sprite(kW, kH, 20, false));
        block2.Add("SPR", 2003, Sprite(48, 48, 40, true));
        block2.Add("SPR", 2004, Sprite(64, 40, 41, true));
        block0.Write((folder / "Zudur0.res").string());
        block2.Write((folder / "Zudur2.res").string());
        app.SetResourcePath(folder.string() + "/");
        app.SetProgramDir(folder.string() + "/");
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.Start();
        app.EnterModule(2, 1);
        for (int i = 0; i < statics; ++i)
            NewStatic(4, int16_t((i * 97) % (kW - 64)), int16_t((i * 53) % (kH - 40)), 1);
        for (int i = 0; i < anims; ++i) {
            CCorAnim* anim =
                NewAnim(int16_t((i * 61) % (kW - 48)), int16_t((i * 37) % (kH - 48)), 3);
            AnimAddWait(anim, 30000);
        }
        app.RefreshScreen();
    }
    ~Engine()
    {
        app.ShutdownCore();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        ResetCoreGlobals();
    }

    platform::FakeClock clock{1000};
    platform::ScopedClock scopedClock{clock};
    platform::ScriptedMessageBox box;
    platform::ScopedMessageBoxHandler scopedBox{box};
    platform::NullEventQueue queue;
    platform::ScopedEventQueue scopedQueue{queue};
    platform::NullDisplay display{kW, kH};
    platform::ScopedDisplay scopedDisplay{display};
    std::filesystem::path folder;
    BenchApp app;
};

void BM_DrawScreenFull(benchmark::State& state)
{
    Engine engine(50, 20);
    for (auto _ : state) {
        engine.app.DrawScreen(&engine.display, nullptr, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_DrawScreenFull);

void BM_IdleTurnNothingToDo(benchmark::State& state)
{
    Engine engine(0, 0);
    for (auto _ : state) {
        engine.clock.Advance(17); // a new tick: the module's idle entry is due
        engine.app.IdleTask();
    }
}
BENCHMARK(BM_IdleTurnNothingToDo);

void BM_MemcpyScreenBytes(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(kW) * kH, 1), to(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH);
}
BENCHMARK(BM_MemcpyScreenBytes);

} // namespace

BENCHMARK_MAIN();
