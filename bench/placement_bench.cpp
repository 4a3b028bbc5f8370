// The table screen's per-drop and per-idle work on the lab's own content: the
// free-place search of a part dropped on a full table (75 parts, no free
// place, so every ring is searched and every candidate tested pixel by pixel
// against the parts), and the hover query over an empty spot of that table,
// which tests every part's handles and picture.
#include "lab_engine.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "platform/null/null_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Lets the benchmark hold the pointer still without the tour.
class Screen : public CUserTableWizard
{
public:
    void PointAt(CPoint16 p)
    {
        m_ghostOn = 1;
        m_ghostPos = p;
    }
};

CPlaneObstacle* Part(int16_t type, CPoint16 screen, float angle)
{
    auto* p = type == 11 ? new CFilterObstacle : new CPlaneObstacle;
    if (type == 11)
        static_cast<CFilterObstacle*>(p)->InitFilter(type, ScreenToTable(screen), angle, 22.5f, 3,
                                                     0);
    else
        p->Init(type, ScreenToTable(screen), angle, 22.5f, 0);
    p->ShowPlaced();
    p->PlaceHandles();
    return p;
}

// 75 mirrors, blocks and filters over the whole table, 45 pixels apart, so
// that no place is free for one more.
void FillTable(Screen& s)
{
    const int16_t types[] = {9, 10, 11, 16, 19};
    int n = 0;
    for (int16_t y = 44; y < 420 && n < kMaxTableParts; y += 45)
        for (int16_t x = 240; x < 617 && n < kMaxTableParts; x += 45, ++n)
            s.AddObject(std::unique_ptr<CObstacle>(
                Part(types[n % 5], CPoint16(x, y), float((n * 45) % 180))));
}

void BM_DropOnFullTable(benchmark::State& state)
{
    bench::LabEngine engine;
    if (!engine.ok) {
        state.SkipWithError("lab content missing");
        return;
    }
    Screen s;
    s.Init(kLabTableFrame);
    s.mGridPlacement = int16_t(state.range(0));
    FillTable(s);
    CPlaneObstacle* dropped = Part(10, CPoint16(420, 220), 0.0f);
    int16_t moved = 0;
    for (auto _ : state) {
        CPoint16 p = LabToScreen(dropped->GetPosition());
        moved = s.DropObject(dropped, &p);
        benchmark::DoNotOptimize(p);
    }
    state.counters["parts"] = double(s.GetObjects().size());
    state.counters["found"] = moved && g_TraceStatus == 0 ? 1 : 0;
    g_TraceStatus = 0;
    delete dropped;
}

void BM_HoverOnFullTable(benchmark::State& state)
{
    bench::LabEngine engine;
    if (!engine.ok) {
        state.SkipWithError("lab content missing");
        return;
    }
    Screen s;
    s.Init(kLabTableFrame);
    FillTable(s);
    // Between parts: every handle and every picture is tested and nothing hit.
    s.PointAt(CPoint16(600, 410));
    int16_t shape = 0, id = 0, hit = 0;
    for (auto _ : state) {
        hit = s.HoverQuery(1, &shape, &id);
        benchmark::DoNotOptimize(id);
    }
    state.counters["parts"] = double(s.GetObjects().size());
    state.counters["hit"] = hit;
}

double P95(const std::vector<double>& v)
{
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

BENCHMARK(BM_DropOnFullTable)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(100)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);
BENCHMARK(BM_HoverOnFullTable)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);

} // namespace

BENCHMARK_MAIN();
