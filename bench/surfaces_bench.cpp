// Surface copies, sprite blits and the dirty list, each next to a plain
// memcpy of the same number of bytes in the same run.
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

std::unique_ptr<COffScreen> MakePage(uint8_t seed)
{
    auto page = std::make_unique<COffScreen>();
    page->Create(kScreenW, kScreenH, nullptr);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < page->GetImageSize(); ++i)
        page->GetBits()[i] = uint8_t(rng());
    return page;
}

void MemcpyBytes(benchmark::State& state, size_t bytes)
{
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_FullScreenCopy(benchmark::State& state)
{
    auto background = MakePage(1);
    auto work = MakePage(2);
    for (auto _ : state) {
        work->CopyRect(*background, {0, 0}, {0, 0}, {kScreenW, kScreenH});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenW * kScreenH);
}
BENCHMARK(BM_FullScreenCopy);

void BM_FullScreenCopy_Memcpy(benchmark::State& state)
{
    MemcpyBytes(state, size_t(kScreenW) * kScreenH);
}
BENCHMARK(BM_FullScreenCopy_Memcpy);

constexpr int kSprites = 100;
constexpr int kSpriteSide = 64;

// A page, a 64 x 64 sprite about a third see-through and 100 places on the
// page; the engine's blit and the plain loop use the same ones.
struct SpriteScene
{
    SpriteScene() : work(MakePage(3)), sprite(4000)
    {
        std::vector<uint8_t> bits(kSpriteSide * kSpriteSide);
        std::mt19937 rng(4);
        for (auto& b : bits)
            b = (rng() % 3 == 0) ? 0 : uint8_t(1 + rng() % 255);
        sprite.CreateFromBits(bits.data(), kSpriteSide, kSpriteSide);
        sprite.SetTransparent(true);
        for (int i = 0; i < kSprites; ++i)
            at.push_back(
                {int(rng() % (kScreenW - kSpriteSide)), int(rng() % (kScreenH - kSpriteSide))});
    }

    std::unique_ptr<COffScreen> work;
    CSprite sprite;
    std::vector<DibPoint> at;
};

void BM_TransparentSprites(benchmark::State& state)
{
    SpriteScene scene;
    for (auto _ : state) {
        for (const DibPoint& p : scene.at)
            scene.work->BltSprite(scene.sprite, p, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSprites * kSpriteSide * kSpriteSide);
}
BENCHMARK(BM_TransparentSprites);

// The same blits as the plain loop d = s ? s : d over the sprite's own bits.
void BM_TransparentSprites_PlainLoop(benchmark::State& state)
{
    SpriteScene scene;
    const uint8_t* bits = scene.sprite.GetBits();
    const int stride = scene.sprite.GetRowBytes();
    for (auto _ : state) {
        for (const DibPoint& p : scene.at)
            for (int y = 0; y < kSpriteSide; ++y) {
                const uint8_t* s = bits + size_t(y) * stride;
                uint8_t* d = scene.work->GetRowPtr(p.y + y) + p.x;
                for (int x = 0; x < kSpriteSide; ++x)
                    d[x] = s[x] ? s[x] : d[x];
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSprites * kSpriteSide * kSpriteSide);
}
BENCHMARK(BM_TransparentSprites_PlainLoop);

void BM_TransparentSprites_Memcpy(benchmark::State& state)
{
    MemcpyBytes(state, size_t(kSprites) * kSpriteSide * kSpriteSide);
}
BENCHMARK(BM_TransparentSprites_Memcpy);

void BM_StretchCopy(benchmark::State& state)
{
    auto work = MakePage(5);
    COffScreen half;
    half.Create(kScreenW / 2, kScreenH / 2, nullptr);
    half.Fill(17);
    for (auto _ : state) {
        work->StretchCopy(half, 0, 0, kScreenW, kScreenH, 0, 0, kScreenW / 2, kScreenH / 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScreenW * kScreenH);
}
BENCHMARK(BM_StretchCopy);

void BM_StretchCopy_Memcpy(benchmark::State& state)
{
    MemcpyBytes(state, size_t(kScreenW) * kScreenH);
}
BENCHMARK(BM_StretchCopy_Memcpy);

constexpr int kRects = 200;

// Sprite-sized areas at random places: they overlap and merge, as in a busy
// frame (most of them end up in a few large rectangles).
std::vector<DibRect> OverlappingRects()
{
    std::mt19937 rng(6);
    std::vector<DibRect> rects;
    for (int i = 0; i < kRects; ++i) {
        const int x = int(rng() % (kScreenW - 40));
        const int y = int(rng() % (kScreenH - 40));
        rects.push_back({x, y, x + 8 + int(rng() % 32), y + 8 + int(rng() % 32)});
    }
    return rects;
}

// One small rectangle in each cell of a 20 x 10 grid: nothing merges, so
// every add walks the whole list (the worst case of the merge walk).
std::vector<DibRect> DisjointRects()
{
    std::vector<DibRect> rects;
    for (int i = 0; i < kRects; ++i) {
        const int x = (i % 20) * 32;
        const int y = (i / 20) * 48;
        rects.push_back({x + 2, y + 2, x + 30, y + 40});
    }
    return rects;
}

void RunDirtyList(benchmark::State& state, const std::vector<DibRect>& rects)
{
    size_t kept = 0;
    for (auto _ : state) {
        CDirtyRectList list;
        for (const DibRect& r : rects)
            list.AddRect(&r);
        kept = list.GetCount();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["rects_kept"] = double(kept);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRects * int64_t(sizeof(DibRect)));
}

void BM_DirtyList200_Overlapping(benchmark::State& state)
{
    RunDirtyList(state, OverlappingRects());
}
BENCHMARK(BM_DirtyList200_Overlapping);

void BM_DirtyList200_Disjoint(benchmark::State& state)
{
    RunDirtyList(state, DisjointRects());
}
BENCHMARK(BM_DirtyList200_Disjoint);

void BM_DirtyList200_Memcpy(benchmark::State& state)
{
    MemcpyBytes(state, size_t(kRects) * sizeof(DibRect));
}
BENCHMARK(BM_DirtyList200_Memcpy);

} // namespace

BENCHMARK_MAIN();
