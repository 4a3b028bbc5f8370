// The whole path of a frame to the window: the background, 100 transparent
// 64 x 64 animations composed on the dirty rectangles, and the present
// through the Qt display painted into a window-sized picture (as a paint
// event paints the window's backing store), offscreen; the whole screen,
// one sprite moving and all of them moving. Next to each, the plain floor
// of the same work in the same run: a memcpy of the background, the blits
// written as the plain loop d = s ? s : d, and one 8 -> 32-bit look-up of
// the composed block, making the same picture.
#include "bench/bench_engine.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/COffScreen.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/qt/qt_display.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using bench::kH;
using bench::kW;

constexpr int kSprites = 100;
constexpr int kSide = 64;
constexpr uint32_t kSpriteId = 2005;
constexpr uint8_t kSpriteColour = 60;

std::vector<DibPoint> SpritePlaces()
{
    std::mt19937 rng(7);
    std::vector<DibPoint> at;
    for (int i = 0; i < kSprites; ++i)
        at.push_back({int(rng() % (kW - kSide)), int(rng() % (kH - kSide))});
    return at;
}

// The engine with the 100 animations, its Qt display and the window picture
// the display paints into.
struct Scene
{
    explicit Scene(QSize window)
        : windowPicture(window, QImage::Format_RGB32), places(SpritePlaces())
    {
        display.SetChangedHandler(
            [this](const QRect& part) { dirty |= display.AreaOf(windowPicture.rect(), part); });
        engine = std::make_unique<bench::Engine>(
            display, std::vector<bench::ExtraSprite>{
                         {kSpriteId, bench::Sprite(kSide, kSide, kSpriteColour, true)}});
        // The places are on the screen; the module's origin is not.
        for (const DibPoint& p : places) {
            CCorAnim* anim =
                NewAnim(engine->app.ToModuleH(int16_t(p.x)), engine->app.ToModuleV(int16_t(p.y)),
                        int16_t(kSpriteId - 2000));
            AnimAddWait(anim, 30000);
            anims.push_back(anim);
        }
        windowPicture.fill(Qt::black);
        engine->app.RefreshScreen();
        Paint();
    }

    // What the window's paint event does for the area the display asked for.
    void Paint()
    {
        if (dirty.isEmpty())
            return;
        QPainter painter(&windowPicture);
        display.Paint(painter, windowPicture.rect(), dirty);
        dirty = QRect();
    }

    platform::QtDisplay display{kW, kH};
    QImage windowPicture;
    QRect dirty;
    std::vector<DibPoint> places;
    std::unique_ptr<bench::Engine> engine;
    std::vector<CCorAnim*> anims;
};

// The floor's pictures: background, work page, the sprite, the frame in
// 32-bit colour and the table (the window's colours, given before it runs).
struct Floor
{
    Floor()
        : background(size_t(kW) * kH, 20), work(size_t(kW) * kH), sprite(size_t(kSide) * kSide),
          frame(size_t(kW) * kH), home(SpritePlaces()), places(home)
    {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                sprite[size_t(y) * kSide + x] = (x + y) % 5 == 0 ? 0 : kSpriteColour;
    }

    // Background, sprites and look-up of the block l, t, r, b (sprites cut
    // to it).
    void Compose(int l, int t, int r, int b)
    {
        for (int y = t; y < b; ++y)
            std::memcpy(&work[size_t(y) * kW + l], &background[size_t(y) * kW + l], size_t(r - l));
        for (const DibPoint& p : places) {
            const int x0 = std::max(p.x, l), x1 = std::min(p.x + kSide, r);
            const int y0 = std::max(p.y, t), y1 = std::min(p.y + kSide, b);
            if (x0 >= x1 || y0 >= y1)
                continue;
            for (int y = y0; y < y1; ++y) {
                const uint8_t* s = &sprite[size_t(y - p.y) * kSide + (x0 - p.x)];
                uint8_t* d = &work[size_t(y) * kW + x0];
                for (int x = 0; x < x1 - x0; ++x)
                    d[x] = s[x] ? s[x] : d[x];
            }
        }
        for (int y = t; y < b; ++y) {
            const uint8_t* s = &work[size_t(y) * kW + l];
            uint32_t* d = &frame[size_t(y) * kW + l];
            for (int x = 0; x < r - l; ++x)
                d[x] = table[s[x]];
        }
    }

    std::vector<uint8_t> background, work, sprite;
    std::vector<uint32_t> frame;
    std::array<uint32_t, 256> table{};
    const std::vector<DibPoint> home; // where the sprites start
    std::vector<DibPoint> places;
};

// The frames measured, each made by the engine and by the floor. A frame
// step moves sprites from their places by dx (3 or 0: to the right and
// back, one step a frame).

// The whole screen composed again.
void WholeFrame(Scene& scene, int)
{
    scene.engine->app.DrawScreen(&scene.display, nullptr, 0);
    scene.Paint();
}

void WholeFrame(Floor& floor, int)
{
    floor.Compose(0, 0, kW, kH);
}

// The first sprite moves: the dirty area is its old and new place.
void OneMoves(Scene& scene, int dx)
{
    CCorAnim* anim = scene.anims[0];
    anim->Invalidate();
    anim->SetPosition({scene.places[0].x + dx, scene.places[0].y});
    anim->Invalidate();
    scene.engine->app.RefreshScreen();
    scene.Paint();
}

void OneMoves(Floor& floor, int dx)
{
    const DibPoint home = floor.home[0];
    floor.places[0].x = home.x + dx;
    floor.Compose(home.x, home.y, std::min(home.x + 3 + kSide, kW), home.y + kSide);
}

// Every sprite moves, as a script's move does (its place made dirty before
// and after): the dirty list merges the old and new places of all of them.
void AllMove(Scene& scene, int dx)
{
    for (size_t i = 0; i < scene.anims.size(); ++i) {
        scene.anims[i]->Invalidate();
        scene.anims[i]->SetPosition({scene.places[i].x + dx, scene.places[i].y});
        scene.anims[i]->Invalidate();
    }
    scene.engine->app.RefreshScreen();
    scene.Paint();
}

// The plain program redraws the box around the old and new places.
void AllMove(Floor& floor, int dx)
{
    const std::vector<DibPoint>& home = floor.home;
    int l = kW, t = kH, r = 0, b = 0;
    for (size_t i = 0; i < home.size(); ++i) {
        floor.places[i].x = home[i].x + dx;
        l = std::min(l, home[i].x);
        t = std::min(t, home[i].y);
        r = std::max(r, home[i].x + 3 + kSide);
        b = std::max(b, home[i].y + kSide);
    }
    floor.Compose(l, t, std::min(r, kW), std::min(b, kH));
}

template <void (*Frame)(Scene&, int)> void Engine(benchmark::State& state)
{
    Scene scene(QSize(kW, kH));
    int step = 0;
    for (auto _ : state) {
        Frame(scene, (++step & 1) * 3);
        benchmark::ClobberMemory();
    }
}

// The floor does the engine's work only if it makes the engine's picture:
// before it is timed, a frame made both ways is compared.
template <void (*EngineFrame)(Scene&, int), void (*Frame)(Floor&, int)>
void Floor_(benchmark::State& state)
{
    Floor floor;
    {
        Scene scene(QSize(kW, kH));
        // The colours the window shows.
        const auto& palette = scene.display.State().Palette();
        for (int i = 0; i < 256; ++i)
            floor.table[size_t(i)] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
        floor.Compose(0, 0, kW, kH);
        EngineFrame(scene, 3);
        Frame(floor, 3);
        for (int y = 0; y < kH; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(scene.windowPicture.constScanLine(y));
            if (!std::equal(row, row + kW, floor.frame.begin() + ptrdiff_t(y) * kW)) {
                state.SkipWithError("the floor's picture is not the engine's");
                return;
            }
        }
    }
    int step = 0;
    for (auto _ : state) {
        Frame(floor, (++step & 1) * 3);
        benchmark::DoNotOptimize(floor.frame.data());
        benchmark::ClobberMemory();
    }
}

void BM_FullFrame(benchmark::State& state)
{
    Engine<WholeFrame>(state);
}
BENCHMARK(BM_FullFrame);

void BM_FullFrame_Floor(benchmark::State& state)
{
    Floor_<WholeFrame, WholeFrame>(state);
}
BENCHMARK(BM_FullFrame_Floor);

void BM_OneMovingSprite(benchmark::State& state)
{
    Engine<OneMoves>(state);
}
BENCHMARK(BM_OneMovingSprite);

void BM_OneMovingSprite_Floor(benchmark::State& state)
{
    Floor_<OneMoves, OneMoves>(state);
}
BENCHMARK(BM_OneMovingSprite_Floor);

void BM_HundredMovingSprites(benchmark::State& state)
{
    Engine<AllMove>(state);
}
BENCHMARK(BM_HundredMovingSprites);

void BM_HundredMovingSprites_Floor(benchmark::State& state)
{
    Floor_<AllMove, AllMove>(state);
}
BENCHMARK(BM_HundredMovingSprites_Floor);

// The present alone: the whole frame to a 640 x 480 window, and scaled to a
// 1920 x 1080 screen (twice the size, black borders).
void Present(benchmark::State& state, QSize window)
{
    Scene scene(window);
    COffScreen& page = *scene.engine->app.GetWorkPage();
    const platform::IndexedPixels pixels{page.GetRowPtr(0), page.GetWidth(), page.GetHeight(),
                                         page.RowStep()};
    for (auto _ : state) {
        scene.display.Present(pixels, 0, 0, kW, kH, 0, 0);
        scene.Paint();
        benchmark::ClobberMemory();
    }
}

void BM_Present_Window(benchmark::State& state)
{
    Present(state, QSize(kW, kH));
}
BENCHMARK(BM_Present_Window);

void BM_Present_FullScreen(benchmark::State& state)
{
    Present(state, QSize(1920, 1080));
}
BENCHMARK(BM_Present_FullScreen);

// The floor of the present: the same pixels of the window picture filled
// with one colour by a plain loop, as fast as the picture's memory takes
// them. The scaled present writes four times the bytes of the unscaled one,
// so its ratio to the unscaled present cannot drop far below the ratio of
// these two floors.
void PresentFloor(benchmark::State& state, QSize window)
{
    QImage picture(window, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QRect target = platform::QtDisplay::TargetRect(window, QSize(kW, kH));
    uchar* bits = picture.bits();
    uint32_t colour = 0;
    for (auto _ : state) {
        ++colour;
        for (int y = target.top(); y <= target.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bits + y * picture.bytesPerLine());
            std::fill(row + target.left(), row + target.left() + target.width(), colour);
        }
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
}

void BM_Present_Window_Fill(benchmark::State& state)
{
    PresentFloor(state, QSize(kW, kH));
}
BENCHMARK(BM_Present_Window_Fill);

void BM_Present_FullScreen_Fill(benchmark::State& state)
{
    PresentFloor(state, QSize(1920, 1080));
}
BENCHMARK(BM_Present_FullScreen_Fill);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
