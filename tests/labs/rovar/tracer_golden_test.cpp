// The tracer's whole answer, bit for bit, over every table the lab ships (the
// example tables, the sample tables file, the challenges' layouts), the
// benchmark's busy and crowded tables and a set of scattered tables: every
// segment in order with its rays, the trace's status and steps, the targets'
// hits and the mixers' colours. Any change of a floating-point result, of
// the order of segments or of which element wins a tie shows here.
// KV_UPDATE_GOLDENS=1 writes the file from the code as it stands.

#include "../../../bench/tracer_tables.h"
#include "../../engine/runtime/runtime_fixture.h"
#include "optics_fixture.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/render/BeamRasterizer.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using namespace opticstest;

const std::string kGoldenFile = std::string(KV_TRACER_GOLDEN_DIR) + "/tracer_traces.txt";

class TracerGoldenTest : public ShippedOpticsTest
{
protected:
    TracerGoldenTest() : ShippedOpticsTest(KV_DATA_DIR) {}
};

std::string Hex(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

std::string Ray(const CRay& r)
{
    if (IsNoRay(r))
        return "-";
    return Hex(r.origin.x) + "," + Hex(r.origin.y) + ">" + Hex(r.direction.x) + "," +
           Hex(r.direction.y) + "#" + std::to_string(r.tag);
}

// The derived products of the rays are checked through one sum of their bits.
void Mix(uint64_t& h, uint64_t v)
{
    h ^= v;
    h *= 1099511628211ull;
}
void MixDouble(uint64_t& h, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Mix(h, bits);
}
void MixProducts(uint64_t& h, const CRay& r)
{
    for (double v :
         {r.originSquared.x, r.originSquared.y, r.directionSquared.x, r.directionSquared.y,
          r.originTimesDirection.x, r.originTimesDirection.y, r.originXY, r.directionXY, r.crossXY})
        MixDouble(h, v);
}

std::string ElementName(const CTableWizard& table, const CObstacle* e)
{
    const auto& objects = table.GetObjects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] == e)
            return "e" + std::to_string(i);
    const auto& walls = table.GetWalls();
    for (size_t i = 0; i < walls.size(); ++i)
        if (walls[i] == e)
            return "w" + std::to_string(i);
    return "?";
}

uint64_t SurfaceHash(const CTableWizard& table)
{
    uint64_t h = 14695981039346656037ull;
    const BeamSurface s = LockBeamSurface(table.GetSurfaceSprite());
    if (!s.bits)
        return 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            Mix(h, s.bits[size_t(y) * s.pitch + x]);
    ReleaseBeamSurface(table.GetSurfaceSprite());
    return h;
}

// One trace of the table as it stands, written out.
std::string Trace(CTableWizard& table)
{
    // The table's clearing leaves the margin the beams run into; a trace
    // is pinned from a blank surface.
    const BeamSurface s = LockBeamSurface(table.GetSurfaceSprite());
    for (int y = 0; y < s.height; ++y)
        std::memset(s.bits + size_t(y) * s.pitch, 0, size_t(s.width));
    ReleaseBeamSurface(table.GetSurfaceSprite());
    table.ClearRays();
    table.TraceRays(0);
    std::ostringstream out;
    uint64_t products = 14695981039346656037ull;
    out << "status " << g_TraceStatus << " steps " << table.GetTracedSteps() << " segments "
        << table.GetSegments().size() << " pending " << table.GetPendingRayCount() << " storage "
        << table.GetStorageBytes() << "\n";
    size_t n = 0;
    // A ray in that is the ray out of the segment before is written "^".
    std::string previousOut;
    for (const auto& s : table.GetSegments()) {
        const std::string in = Ray(s->GetRayIn());
        const std::string continuing = Ray(s->GetRayContinuing());
        out << n++ << " " << s->GetStart().x << "," << s->GetStart().y << " " << s->GetEnd().x
            << "," << s->GetEnd().y << " " << ElementName(table, s->GetElement()) << " side "
            << s->GetSideCode() << " in " << s->EntersElement() << " | "
            << (in == previousOut ? "^" : in) << " | " << continuing << " | "
            << Ray(s->GetRaySecond()) << "\n";
        previousOut = continuing;
        for (const CRay* r : {&s->GetRayIn(), &s->GetRayContinuing(), &s->GetRaySecond()})
            MixProducts(products, *r);
    }
    const auto& objects = table.GetObjects();
    for (size_t i = 0; i < objects.size(); ++i) {
        CObstacle* e = objects[i];
        if (e->GetClassCode() == int32_t(ClassCode::Target)) {
            auto* t = static_cast<CTargetObstacle*>(e);
            out << "target e" << i << " matching " << t->GetMatchingHits() << " wrong "
                << t->GetWrongHits() << " received " << int(t->GetReceivedColours())
                << " satisfied " << t->IsSatisfied() << " lit " << t->IsLit() << "\n";
        } else if (e->GetClassCode() == int32_t(ClassCode::Mixer)) {
            auto* m = static_cast<CMixerObstacle*>(e);
            out << "mixer e" << i << " collected " << int(m->GetCollectedColour()) << " emitted "
                << Ray(m->GetEmittedRay()) << "\n";
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "products %016" PRIx64 " surface %016" PRIx64 "\n", products,
                  SurfaceHash(table));
    out << buf;
    return out.str();
}

// Parts strewn over the table by a fixed sequence: overlaps, odd angles and
// sources inside the table included, which the tidy tables never show.
CLayout Scattered(uint32_t seed)
{
    uint32_t state = seed * 2654435761u + 12345u;
    auto next = [&state](uint32_t range) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    };
    using tracertables::Rec;
    struct Part
    {
        int16_t type, kind;
    };
    const Part sources[] = {{13, 1}, {14, 1}, {15, 1}, {21, 1}};
    const Part parts[] = {{9, 4}, {10, 4}, {11, 6}, {0, 5},  {16, 4}, {17, 6},
                          {4, 5}, {18, 4}, {12, 2}, {19, 4}, {2, 5},  {6, 5},
                          {8, 3}, {1, 5},  {3, 5},  {5, 5},  {7, 5},  {20, 4}};
    CLayout l;
    const int nSources = 1 + int(next(4));
    for (int i = 0; i < nSources; ++i) {
        const Part& p = sources[next(std::size(sources))];
        const bool rim = next(2) == 0;
        const int16_t x = rim ? int16_t(next(2) * 398) : int16_t(20 + next(360));
        const int16_t y = int16_t(20 + next(360));
        l.first.push_back(Rec(p.type, p.kind, int16_t(next(36000)), x, y, uint16_t(1 + next(7))));
    }
    const int nParts = 8 + int(next(30));
    for (int i = 0; i < nParts; ++i) {
        const Part& p = parts[next(std::size(parts))];
        l.second.push_back(Rec(p.type, p.kind, int16_t(next(36000)), int16_t(20 + next(360)),
                               int16_t(20 + next(360)), uint16_t(1 + next(7)),
                               p.kind == 2 ? uint16_t(1 + next(3)) : 0));
    }
    return l;
}

TEST_F(TracerGoldenTest, EveryTableTracesAsPinned)
{
    ASSERT_TRUE(loaded) << error;
    CTableWizard table;
    table.Init(kLabTableFrame);
    std::ostringstream all;
    // The same table traced again answers the same: nothing of one trace
    // leaks into the next.
    auto record = [&](const std::string& name) {
        table.ShowAllPlaced();
        const std::string first = Trace(table);
        EXPECT_EQ(Trace(table), first) << name;
        all << "table " << name << " parts " << table.GetObjects().size() << "\n" << first;
    };

    const int16_t examples = CountExampleLayouts();
    ASSERT_GE(examples, 5);
    for (int16_t i = 0; i < examples; ++i) {
        table.Reset();
        ASSERT_TRUE(
            table.LoadLayoutResource(int16_t(kFirstExampleLayout + i), 0, nullptr, 0, &error))
            << error;
        record("example " + std::to_string(i));
    }

    CResFile samples(4000, "lab4000.rsc", 0, 0, 1);
    ASSERT_TRUE(samples.IsFileOpen());
    SlotTable slots;
    const int filled = ReadSlotTable(samples, 4000, true, kMaxSlots, slots);
    int sampleCount = 0;
    for (int n = 0; n < filled; ++n) {
        std::vector<uint8_t> image;
        if (slots[size_t(n)].recordId == 0 ||
            !ReadSlotTableData(samples, slots[size_t(n)].recordId, image))
            continue;
        table.Reset();
        ASSERT_TRUE(RestoreTableImage(table, image.data(), image.size(), &error)) << error;
        record("sample " + std::to_string(n));
        ++sampleCount;
    }
    EXPECT_GE(sampleCount, 5);

    // The challenges' tables and their answers, and the introduction's.
    for (int16_t id : {10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 450}) {
        table.Reset();
        ASSERT_TRUE(table.LoadLayoutResource(id, 0, nullptr, 0, &error)) << error;
        record("challenge " + std::to_string(id));
    }

    const std::pair<const char*, CLayout> fixed[] = {{"busy", tracertables::Busy()},
                                                     {"worst", tracertables::WorstCase()},
                                                     {"small", tracertables::Small()}};
    for (const auto& [name, layout] : fixed) {
        table.Reset();
        table.BuildFromLayout(layout, 0, nullptr, 0);
        record(name);
    }

    // Moving and turning a part between traces moves what the tracer sees.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        table.Reset();
        table.BuildFromLayout(Scattered(seed), 0, nullptr, 0);
        record("scattered " + std::to_string(seed));
        CObstacle* moved = table.GetObjects().back();
        moved->MoveAndSetAngle(CPoint16(int16_t(40 + seed * 13 % 320), int16_t(60 + seed * 7)),
                               float(seed * 15 % 360));
        record("scattered " + std::to_string(seed) + " moved");
    }
    table.Reset();

    const std::string text = all.str();
    const char* update = std::getenv("KV_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        std::string why;
        ASSERT_TRUE(platform::WriteFileAtomic(kGoldenFile,
                                              std::vector<uint8_t>(text.begin(), text.end()), &why))
            << why;
        return;
    }
    std::ifstream in(kGoldenFile, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << kGoldenFile;
    std::stringstream expected;
    expected << in.rdbuf();
    // Line by line, so that a failure names the first line that differs.
    std::istringstream want(expected.str()), got(text);
    std::string a, b;
    int line = 0;
    while (true) {
        const bool moreWant = bool(std::getline(want, a));
        const bool moreGot = bool(std::getline(got, b));
        ++line;
        if (!moreWant && !moreGot)
            break;
        ASSERT_EQ(b, a) << "line " << line << " of " << kGoldenFile;
    }
}

} // namespace
