// The composition of a whole 640 x 480 screen with 50 animations and 20
// statics, and an idle turn with nothing to do, next to a memcpy of the same
// bytes as a full composition touches on the work page; and a second of
// nothing moving as the host spends it: a turn every 16 ms as it once did,
// resting once the engine says no turn has anything to do, and resting after
// a wake (a click that started nothing).
#include "bench/bench_engine.h"
#include "engine/media/CCorAnim.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/null/null_display.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using bench::kH;
using bench::kW;

// The bench engine with 20 statics and the given number of waiting
// animations on the headless display.
struct Engine
{
    Engine(int anims, int statics)
    {
        for (int i = 0; i < statics; ++i)
            NewStatic(4, int16_t((i * 97) % (kW - 64)), int16_t((i * 53) % (kH - 40)), 1);
        for (int i = 0; i < anims; ++i) {
            CCorAnim* anim =
                NewAnim(int16_t((i * 61) % (kW - 48)), int16_t((i * 37) % (kH - 48)), 3);
            AnimAddWait(anim, 30000);
        }
        engine.app.RefreshScreen();
    }

    platform::NullDisplay display{kW, kH};
    bench::Engine engine{display};
    bench::BenchApp& app = engine.app;
    platform::FakeClock& clock = engine.clock;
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

constexpr uint32_t kHostTickMs = 16;

// One simulated second of the host's turns; `rest`: the host stops turning
// once the engine needs no tick. Returns the turns taken.
int HostSecond(Engine& engine, bool rest)
{
    int turns = 0;
    for (uint32_t t = 0; t + kHostTickMs <= 1000; t += kHostTickMs) {
        if (rest && !engine.app.NeedsIdleTick())
            break;
        engine.clock.Advance(kHostTickMs);
        engine.app.IdleTask();
        ++turns;
    }
    return turns;
}

void BM_IdleSecondTicking(benchmark::State& state)
{
    Engine engine(0, 20);
    int turns = 0;
    for (auto _ : state)
        turns = HostSecond(engine, false);
    state.counters["turns"] = turns;
}
BENCHMARK(BM_IdleSecondTicking)->Unit(benchmark::kMicrosecond);

void BM_IdleSecondResting(benchmark::State& state)
{
    Engine engine(0, 20);
    HostSecond(engine, true);
    int turns = 0;
    for (auto _ : state)
        turns = HostSecond(engine, true);
    state.counters["turns"] = turns;
}
BENCHMARK(BM_IdleSecondResting)->Unit(benchmark::kMicrosecond);

void BM_IdleSecondAfterAWake(benchmark::State& state)
{
    Engine engine(0, 20);
    int turns = 0;
    for (auto _ : state) {
        engine.app.WakeIdle();
        turns = HostSecond(engine, true);
    }
    state.counters["turns"] = turns;
}
BENCHMARK(BM_IdleSecondAfterAWake)->Unit(benchmark::kMicrosecond);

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
