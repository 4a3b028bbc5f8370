// The ray tracer on the lab's own element content: a whole trace (clear,
// trace, draw) of a crowded table, a busy one and a small one, and the
// geometry of the crowded and the busy table alone, per kept segment and per traced step,
// the busy table's also when traced again.
#include "lab_engine.h"
#include "tracer_tables.h"

#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableWizard.h"
#include "platform/null/null_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using tracertables::Busy;
using tracertables::Small;
using tracertables::WorstCase;

// Without its surface the table traces and keeps segments but draws nothing.
class Table : public CTableWizard
{
public:
    explicit Table(bool draw)
    {
        Init(kLabTableFrame);
        if (!draw) {
            mKept = mSurfaceSprite;
            mSurfaceSprite = -1;
        }
    }
    ~Table() override { mSurfaceSprite = mKept < 0 ? mSurfaceSprite : mKept; }

private:
    int16_t mKept = -1;
};

void Report(benchmark::State& state, const Table& table)
{
    state.counters["segments"] = double(table.GetSegments().size());
    state.counters["status"] = g_TraceStatus;
    state.counters["parts"] = double(table.GetObjects().size() + table.GetSources().size());
}

void RunTrace(benchmark::State& state, const CLayout& layout, bool draw)
{
    bench::LabEngine engine;
    if (!engine.ok) {
        state.SkipWithError("lab content missing");
        return;
    }
    Table table(draw);
    table.BuildFromLayout(layout, 0, nullptr, 0);
    table.ShowAllPlaced();
    size_t segments = 0, steps = 0;
    for (auto _ : state) {
        table.ClearRays();
        table.TraceRays(0);
        segments += table.GetSegments().size();
        steps += table.GetTracedSteps();
    }
    Report(state, table);
    state.counters["steps"] = double(table.GetTracedSteps());
    if (!draw) {
        state.counters["per_segment"] = benchmark::Counter(
            double(segments), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        // Every traced step costs the same geometry, kept or not (silent mixer
        // passes keep nothing), so this is the like-for-like figure.
        state.counters["per_step"] = benchmark::Counter(
            double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    state.SetItemsProcessed(int64_t(segments));
}

void BM_TraceAndDraw_WorstCase(benchmark::State& state)
{
    RunTrace(state, WorstCase(), true);
}
void BM_TraceAndDraw_Small(benchmark::State& state)
{
    RunTrace(state, Small(), true);
}
void BM_TraceGeometry_WorstCase(benchmark::State& state)
{
    RunTrace(state, WorstCase(), false);
}
void BM_TraceAndDraw_Busy(benchmark::State& state)
{
    RunTrace(state, Busy(), true);
}
void BM_TraceGeometry_Busy(benchmark::State& state)
{
    RunTrace(state, Busy(), false);
}

// The busy table traced again as it stands, as when a child traces twice:
// its grid is kept and the caches are warm, unlike a trace of a table just
// built in a freshly made engine above.
void BM_TraceGeometry_BusyAgain(benchmark::State& state)
{
    bench::LabEngine engine;
    if (!engine.ok) {
        state.SkipWithError("lab content missing");
        return;
    }
    Table table(false);
    table.BuildFromLayout(Busy(), 0, nullptr, 0);
    table.ShowAllPlaced();
    for (auto _ : state) {
        table.ClearRays();
        table.TraceRays(0);
    }
    Report(state, table);
}
BENCHMARK(BM_TraceGeometry_BusyAgain)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One trace per repetition, so that the median and p95 are of single traces.
double P95(const std::vector<double>& v)
{
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, size_t(0.95 * double(s.size())))];
}

BENCHMARK(BM_TraceAndDraw_WorstCase)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);
BENCHMARK(BM_TraceAndDraw_Small)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);
BENCHMARK(BM_TraceGeometry_WorstCase)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);
BENCHMARK(BM_TraceAndDraw_Busy)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);
BENCHMARK(BM_TraceGeometry_Busy)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("p95", P95);

} // namespace

BENCHMARK_MAIN();
