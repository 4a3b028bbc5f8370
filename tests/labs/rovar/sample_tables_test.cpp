// The tables the lab ships for the child to look at: the sample tables with
// their pictures in the Samples dialog, and the example tables the example
// button steps through. Each picture shows the table it opens, and each
// table does what its name promises once the light is on.

#include "optics_fixture.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "labs/rovar/table/TableWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace opticstest;

// The table keeps light sources apart from its other parts; this joins them, sources first. The
// pointers are borrowed and go stale when the table is reset.
std::vector<CObstacle*> PartsOf(const CTableWizard& table)
{
    std::vector<CObstacle*> parts(table.GetSources().begin(), table.GetSources().end());
    parts.insert(parts.end(), table.GetObjects().begin(), table.GetObjects().end());
    return parts;
}

std::vector<CTargetObstacle*> TargetsOf(const CTableWizard& table)
{
    std::vector<CTargetObstacle*> targets;
    for (CObstacle* e : table.GetObjects())
        if (e->GetClassCode() == int32_t(ClassCode::Target))
            targets.push_back(static_cast<CTargetObstacle*>(e));
    return targets;
}

// Returns null when the table has no part of that class, so callers check before use.
CObstacle* FirstOfClass(const CTableWizard& table, ClassCode code)
{
    for (CObstacle* e : PartsOf(table))
        if (e->GetClassCode() == int32_t(code))
            return e;
    return nullptr;
}

// True when some traced segment names this part as its element. It means something only after
// Trace() has run for the table now loaded.
bool Touched(const CTableWizard& table, const CObstacle* e)
{
    for (const auto& s : table.GetSegments())
        if (s->GetElement() == e)
            return true;
    return false;
}

// Where the lines of two rays cross; false when they run parallel.
bool Crossing(const CRay& a, const CRay& b, CVector& at)
{
    // The cross product of the directions, which is 0 for parallel lines; the caller's point is
    // then left as it was.
    const double d = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
    if (std::fabs(d) < 1e-9)
        return false;
    // Solves for the distance along a. With a from (0, 0) towards (1, 0) and b from (10, 5)
    // towards (0, -1), d is -1 and t is 10, so they cross at (10, 0). A negative t is accepted
    // too: these are whole lines, not rays that start at their origin.
    const double t =
        ((b.origin.x - a.origin.x) * b.direction.y - (b.origin.y - a.origin.y) * b.direction.x) / d;
    at = CVector{a.origin.x + t * a.direction.x, a.origin.y + t * a.direction.y};
    return true;
}

// What each table is for, checked on the traced table. The example tables
// are the same tables in the same order.
struct Effect
{
    const char* name;
    // Runs after the trace. A failed ASSERT inside it leaves only this function, and the test goes
    // on to the next table.
    std::function<void(const CTableWizard&)> check;
};

// The position counts: entry n is checked against sample slot n and example layout
// kFirstExampleLayout + n. A table added, removed or moved in the shipped data needs the same
// change here.
const Effect kEffects[] = {
    {"Mirror maze",
     [](const CTableWizard& table) {
         for (CObstacle* e : table.GetObjects())
             if (e->GetClassCode() == int32_t(ClassCode::Plane)) {
                 EXPECT_TRUE(Touched(table, e)) << "every mirror folds the beam";
             }
         const auto targets = TargetsOf(table);
         ASSERT_EQ(targets.size(), 1u);
         EXPECT_TRUE(targets[0]->IsSatisfied());
     }},
    {"Lens focus",
     [](const CTableWizard& table) {
         const CObstacle* lens = FirstOfClass(table, ClassCode::Lens);
         ASSERT_NE(lens, nullptr);
         const auto targets = TargetsOf(table);
         ASSERT_EQ(targets.size(), 1u);
         const CPoint16 focus = targets[0]->GetPosition();
         const CPoint16 at = lens->GetPosition();
         // The rays that leave the lens's far face.
         std::vector<CRay> out;
         // Light is taken to run towards greater x. A ray has left the lens when it starts less
         // than 15 to the right of the lens's centre and ends on something else; one that ends on
         // the lens is still inside it. With the lens at x = 100, a start at 108 counts and one at
         // 115 does not.
         for (const auto& s : table.GetSegments()) {
             const CRay& r = s->GetRayIn();
             if (r.origin.x > at.x && r.origin.x < at.x + 15 && std::fabs(r.origin.y - at.y) < 35 &&
                 s->GetElement() != lens)
                 out.push_back(r);
         }
         ASSERT_GE(out.size(), 3u) << "a broad beam crosses the lens";
         // Each pair that crosses crosses behind the lens, on the target.
         int crossings = 0;
         for (size_t i = 0; i < out.size(); ++i)
             for (size_t j = i + 1; j < out.size(); ++j) {
                 CVector p{0, 0};
                 if (!Crossing(out[i], out[j], p))
                     continue;
                 // Parallel pairs are skipped, so without this count a lens that left all rays
                 // parallel would pass the loop with nothing checked.
                 ++crossings;
                 EXPECT_GT(p.x, at.x + 15) << "the rays meet behind the lens";
                 EXPECT_LT(std::hypot(p.x - focus.x, p.y - focus.y), 12.0)
                     << "the rays meet at the target, (" << p.x << ", " << p.y << ")";
             }
         EXPECT_GT(crossings, 0) << "the lens bends the rays together";
         EXPECT_TRUE(targets[0]->IsSatisfied()) << "every ray reaches the target";
     }},
    {"Colour mixing",
     [](const CTableWizard& table) {
         const auto* mixer =
             static_cast<const CMixerObstacle*>(FirstOfClass(table, ClassCode::Mixer));
         ASSERT_NE(mixer, nullptr);
         // Colours are sets of bits: red is 1, and 7 has all three bits set. The const_cast is
         // there to call the getter through a const pointer.
         EXPECT_EQ(int(const_cast<CMixerObstacle*>(mixer)->GetCollectedColour()), 7)
             << "red, green and blue meet";
         const auto targets = TargetsOf(table);
         ASSERT_EQ(targets.size(), 1u);
         EXPECT_TRUE(targets[0]->IsSatisfied()) << "white leaves the mixer";
     }},
    {"Filters",
     [](const CTableWizard& table) {
         // The counts prove that both kinds of target were met; with no targets at all, the loop
         // would check nothing.
         int red = 0, blue = 0;
         for (CTargetObstacle* t : TargetsOf(table)) {
             if (t->GetColour() == 1) {
                 ++red;
                 EXPECT_TRUE(t->IsSatisfied()) << "red light reaches the red target";
             } else {
                 ++blue;
                 EXPECT_EQ(int(t->GetReceivedColours()), 0) << "the other target stays dark";
             }
         }
         EXPECT_EQ(red, 1);
         EXPECT_EQ(blue, 1);
     }},
    {"Target puzzle",
     [](const CTableWizard& table) {
         const auto targets = TargetsOf(table);
         ASSERT_EQ(targets.size(), 2u);
         for (CTargetObstacle* t : targets)
             EXPECT_TRUE(t->IsSatisfied()) << "colour " << int(t->GetColour());
     }},
};

class SampleTablesTest : public ShippedOpticsTest
{
protected:
    SampleTablesTest() : ShippedOpticsTest(KV_DATA_DIR)
    {
        table.Init(kLabTableFrame);
        // The colour the pictures draw each class of part in.
        std::ifstream list(KV_SAMPLES_LIST);
        std::string line;
        while (std::getline(list, line)) {
            std::istringstream words(line);
            std::string word;
            int kind = 0, colour = 0;
            // A line "kind 3 17" gives class code 3 the colour index 17. Lines that start with
            // other words are passed over, apart from the thumbnail line.
            if (words >> word && word == "kind" && words >> kind >> colour)
                kindColours[kind] = uint8_t(colour);
            else if (word == "thumbnail") {
                std::string size, what;
                int back = 0, frame = 0;
                // The background is the third word after "thumbnail" and the frame colour the
                // fifth; the words between them are read into what and dropped.
                words >> size >> what >> back >> what >> frame;
                background = uint8_t(back);
                frameColour = uint8_t(frame);
            }
        }
    }
    ~SampleTablesTest() override { table.Reset(); }

    // Must follow each load and come before the effect check, which reads the segments. The old
    // rays are cleared first so that only this trace is seen.
    void Trace()
    {
        table.ShowAllPlaced();
        table.ClearRays();
        table.TraceRays(0);
    }

    // The picture against the table: every part is drawn where it stands,
    // a stroke along the part's length for mirrors, lenses and filters, and
    // nothing is drawn where no part stands.
    void ExpectPictureShowsTable(int16_t sprite, const std::string& name)
    {
        int16_t w = 0, h = 0;
        GetSpriteSize(sprite, &w, &h);
        ASSERT_GT(w, 16);
        // The caller releases these bits, so a failed ASSERT that leaves this function early does
        // not skip the release.
        const uint8_t* bits = GetSpriteBits(sprite);
        const int16_t row = GetSpriteRowBytes(sprite);
        // Outside the picture this gives -1, which equals no colour index. Rows are row bytes
        // apart, which may be more than w.
        auto at = [&](int x, int y) -> int {
            return x < 0 || y < 0 || x >= w || y >= h ? -1 : bits[row * y + x];
        };
        const double size = kLabTableSize.x;
        std::vector<std::pair<int, int>> places;
        for (CObstacle* e : PartsOf(table)) {
            const int kind = e->GetClassCode();
            const uint8_t colour = kindColours[kind];
            const CPoint16 p = e->GetPosition();
            // Table positions are scaled into the picture with three pixels left free at each
            // side: at a width of 57, the table's left edge, middle and right edge fall on columns
            // 3, 28 and 53. Rows count down while table y counts up, hence size minus y. Positions
            // off the table are clamped to its edge.
            const int x = 3 + int(std::clamp<double>(p.x, 0, size) * (w - 7) / size);
            const int y = 3 + int((size - std::clamp<double>(p.y, 0, size)) * (h - 7) / size);
            places.emplace_back(x, y);
            const std::string what = name + ": type " + std::to_string(e->GetType()) + " at (" +
                                     std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
            if (kind == int(ClassCode::Target)) {
                EXPECT_EQ(at(x + 2, y), colour) << what << " is a ring";
                EXPECT_EQ(at(x, y), background) << what << " is a ring";
                continue;
            }
            EXPECT_EQ(at(x, y), colour) << what;
            // Class codes below Plane get only the centre check, so this depends on the order of
            // the ClassCode values.
            if (kind < int(ClassCode::Plane))
                continue;
            // The part's length: the two ends of its sides farthest apart.
            std::vector<CVector> ends;
            for (int slot = 0; slot < kMaxSides; ++slot)
                if (CSide* s = e->GetSide(slot)) {
                    ends.push_back(s->StartOnTable());
                    ends.push_back(s->EndOnTable());
                }
            ASSERT_GE(ends.size(), 2u) << what;
            CVector a = ends[0], b = ends[1];
            // Tries all pairs of ends, since the longest line through a part may join ends of two
            // different sides.
            for (const CVector& u : ends)
                for (const CVector& v : ends)
                    if (std::hypot(u.x - v.x, u.y - v.y) > std::hypot(a.x - b.x, a.y - b.y)) {
                        a = u;
                        b = v;
                    }
            // A unit vector along the part, in picture directions. A part from (0, 0) to (30, 40)
            // has len 50, ux 0.6 and uy -0.8, so the pixel checked along it is 2 right and 2 up,
            // and the one across it 2 right and 2 down.
            const double len = std::hypot(a.x - b.x, a.y - b.y);
            // Down the picture is up the table.
            const double ux = (b.x - a.x) / len, uy = -(b.y - a.y) / len;
            // Both signs are tried, so it does not matter which end became a.
            for (int sign : {-1, 1}) {
                EXPECT_EQ(
                    at(x + int(std::lround(3 * sign * ux)), y + int(std::lround(3 * sign * uy))),
                    colour)
                    << what << " is drawn along its length";
                EXPECT_NE(
                    at(x + int(std::lround(-3 * sign * uy)), y + int(std::lround(3 * sign * ux))),
                    colour)
                    << what << " is not drawn across it";
            }
        }
        // The outermost pixels belong to the frame and are skipped. Any other pixel that is not
        // background must lie within 7 columns and 7 rows of some part's centre.
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x) {
                if (at(x, y) == background)
                    continue;
                const bool near = std::any_of(places.begin(), places.end(), [&](const auto& c) {
                    return std::abs(c.first - x) <= 7 && std::abs(c.second - y) <= 7;
                });
                EXPECT_TRUE(near) << name << ": a mark at (" << x << ", " << y
                                  << ") where the table has no part";
                // One stray mark is enough; going on could report a failure for each pixel of it.
                if (!near)
                    return;
            }
        EXPECT_EQ(at(0, 0), frameColour) << name;
    }

    CTableWizard table;
    std::map<int, uint8_t> kindColours;
    uint8_t background = 0, frameColour = 0;
};

// The example tables are the sample tables in the same order, so each
// example is held against its sample's picture too.
TEST_F(SampleTablesTest, EachPictureShowsItsTableAndEachTableDoesWhatItsNameSays)
{
    ASSERT_TRUE(loaded) << error;
    // The constructor does not report a list file it could not read; the map then stays empty and
    // the test stops here.
    ASSERT_EQ(kindColours.size(), 6u);
    CResFile samples(4000, "lab4000.rsc", 0, 0, 1);
    ASSERT_TRUE(samples.IsFileOpen());
    LoadedSlots slots;
    const int count = CountFilledSlots(samples, 4000, true);
    // One index n runs over the effects, the sample slots and the example layouts, so the three
    // counts must agree before the loop.
    ASSERT_EQ(count, int(std::size(kEffects)));
    ASSERT_EQ(CountExampleLayouts(), count);
    LoadSlots(samples, 4000, true, count, slots);
    for (int n = 0; n < count; ++n) {
        const Effect& effect = kEffects[n];
        EXPECT_EQ(slots.names[size_t(n)], effect.name);
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadSlotTableData(samples, slots.table[size_t(n)].recordId, image));
        for (const bool example : {false, true}) {
            const std::string name = std::string(example ? "example " : "sample ") + effect.name;
            SCOPED_TRACE(name);
            // Both ways of loading start from an empty table, so no parts are left from the table
            // before.
            table.Reset();
            if (example) {
                ASSERT_TRUE(table.LoadLayoutResource(int16_t(kFirstExampleLayout + n), 0, nullptr,
                                                     0, &error))
                    << error;
            } else {
                ASSERT_TRUE(RestoreTableImage(table, image.data(), image.size(), &error)) << error;
            }
            // A failed ASSERT in there does not stop this loop, so the sprite's bits are still
            // released and the effect is still checked.
            ExpectPictureShowsTable(slots.table[size_t(n)].sprite, name);
            ReleaseSpriteBits(slots.table[size_t(n)].sprite);
            Trace();
            effect.check(table);
        }
    }
    DisposeSlotSprites(slots);
}

} // namespace
