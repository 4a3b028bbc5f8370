/*
 * Follows a table layout from records to bytes and back, then on to live elements and a traced
 * picture. The record tests write a layout to a byte image, reorder, cut or alter it, and parse it
 * again. The table tests pass a layout to BuildFromLayout and read the elements back, or show and
 * trace them and compare the result with a stored hash and picture. Apart from the record checks,
 * the tests start from one five-element sample, so its content and order feed the expected
 * numbers.
 */
#include "optics_fixture.h"

#include "../../engine/surfaces/surface_support.h"

#include "labs/rovar/BeamSegment.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/render/BeamRasterizer.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableWizard.h"

#include <gtest/gtest.h>

namespace {

using namespace opticstest;

constexpr uint32_t kGoldenHash = 18612781u;

// Angles are hundredths of a degree, so 4500 is built as 45.0. The mode field is not set here.
CLayoutRecord Rec(int16_t type, int16_t kind, int16_t angle, int16_t x, int16_t y,
                  uint16_t colour = 0, uint16_t label = 0, uint16_t hits = 0)
{
    CLayoutRecord r;
    r.type = type;
    r.classKind = kind;
    r.angle = angle;
    r.x = x;
    r.y = y;
    r.colour = colour;
    r.label = label;
    r.requiredHits = hits;
    return r;
}

// Tests index the second list by position: 0 carries label 2, 1 is the target, 3 is the mixer with
// label 3 and no stored angle. Reordering or adding records shifts those checks, the 18 * 5 sizes
// and both golden results.
CLayout Sample()
{
    CLayout l;
    l.first = {Rec(13, 1, 0, 0, 200, 7)};
    l.second = {Rec(10, 4, 4500, 200, 200, 0, 2), Rec(12, 2, 0, 200, 350, 7, 0, 1),
                Rec(11, 6, 9000, 100, 200, 3), Rec(8, 3, kMissingAngle, 300, 100, 0, 3)};
    return l;
}

class LayoutTest : public OpticsTest
{
protected:
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};

    LayoutTest()
    {
        LoadWithPictures();
        table = std::make_unique<CTableWizard>();
        table->Init(kLabTableFrame);
    }
    ~LayoutTest() override { table.reset(); }

    std::unique_ptr<CTableWizard> table;
};

TEST(LayoutRecordsTest, ByteOrdersAndTags)
{
    const auto image = WriteSavedTable(Sample());
    EXPECT_EQ(image[0], 0x4C);
    EXPECT_EQ(image[1], 0x54);
    EXPECT_EQ(image.size(), 4u + 4 + 18 * 5);
    CLayout little, big;
    std::string error;
    ASSERT_TRUE(ParseSavedTable(image.data(), image.size(), little, &error)) << error;
    std::vector<uint8_t> twin = image;
    for (size_t i = 4; i + 1 < twin.size(); i += 2)
        std::swap(twin[i], twin[i + 1]);
    twin[0] = 0x4C;
    twin[1] = 0x49;
    twin[2] = 0x54;
    twin[3] = 0x4C;
    ASSERT_TRUE(ParseSavedTable(twin.data(), twin.size(), big, &error)) << error;
    ASSERT_EQ(big.second.size(), little.second.size());
    for (size_t i = 0; i < big.second.size(); ++i) {
        EXPECT_EQ(big.second[i].type, little.second[i].type);
        EXPECT_EQ(big.second[i].angle, little.second[i].angle);
        EXPECT_EQ(big.second[i].colour, little.second[i].colour);
    }
    // Swapping the big-endian block gives the little-endian one.
    std::vector<uint8_t> block(twin.begin() + 4, twin.end());
    ASSERT_TRUE(SwapLayoutWords(block.data(), block.size()));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), image.begin() + 4));
    // The block is 2 + 18 + 2 + 72 = 94 bytes. With 93, the second count still promises four
    // records and the last one is a byte short.
    std::vector<uint8_t> shortTwin(twin.begin() + 4, twin.end() - 1);
    EXPECT_FALSE(SwapLayoutWords(shortTwin.data(), shortTwin.size())) << "counts past the end";

    const std::vector<uint8_t> wrongTag = {'N', 'O', 'P', 'E', 0, 0, 0, 0};
    EXPECT_FALSE(ParseSavedTable(wrongTag.data(), wrongTag.size(), little, &error));
    EXPECT_NE(error.find("not a saved table"), std::string::npos);
}

// Every prefix of a valid image is refused, and nothing is read past it.
TEST(LayoutRecordsTest, TruncationSweep)
{
    const auto image = WriteSavedTable(Sample());
    for (size_t n = 0; n < image.size(); ++n) {
        std::vector<uint8_t> prefix(image.begin(), image.begin() + long(n));
        CLayout out;
        std::string error;
        EXPECT_FALSE(ParseSavedTable(prefix.data(), prefix.size(), out, &error)) << n;
        EXPECT_FALSE(error.empty()) << n;
        // A failed parse must not hand back a part. At n = 30 the whole first list has arrived (4
        // + 2 + 18 = 24 bytes), yet out.first must still be empty.
        EXPECT_TRUE(out.first.empty() && out.second.empty()) << n;
    }
}

TEST(LayoutRecordsTest, RecordsAreChecked)
{
    // Each record goes alone into the second list, even the class 1 kind that Sample keeps in the
    // first. Several cases sit on both sides of a rule: 6 required hits fail and 5 pass, type 22
    // passes with class 4 and fails with class 5. A message need only be part of the error text.
    struct
    {
        CLayoutRecord record;
        const char* message; // null: accepted
    } cases[] = {
        {Rec(10, 1, 0, 0, 0, 7), "not of class"},
        {Rec(13, 1, 0, 0, 0, 0), "not a light colour"},
        {Rec(11, 6, 0, 0, 0, 9), "not a light colour"},
        {Rec(12, 2, 0, 0, 0, 8, 0, 6), "more than 5"},
        {Rec(10, 4, 0, 0, 0, 0, 11), "label 11"},
        {Rec(22, 4, 0, 0, 0), nullptr}, // a plane
        {Rec(22, 5, 0, 0, 0), "not of class"},
        {Rec(20, 4, 0, 0, 0), "not of class"},
        {Rec(12, 2, 0, 0, 0, 8, 0, 5), nullptr},
        {Rec(10, 9, 0, 0, 0), nullptr}, // left out
    };
    for (const auto& c : cases) {
        CLayout l;
        l.second = {c.record};
        const auto image = WriteSavedTable(l);
        CLayout out;
        std::string error;
        const bool ok = ParseSavedTable(image.data(), image.size(), out, &error);
        if (c.message) {
            EXPECT_FALSE(ok) << c.message;
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        } else {
            EXPECT_TRUE(ok) << error;
        }
    }
    CLayout l;
    l.second = {Rec(10, 9, 0, 0, 0), Rec(10, 4, 0, 5, 5)};
    const auto image = WriteSavedTable(l);
    CLayout out;
    ASSERT_TRUE(ParseSavedTable(image.data(), image.size(), out, nullptr));
    EXPECT_EQ(out.second.size(), 1u) << "an unknown class kind is skipped";
}

TEST_F(LayoutTest, BuildSaveAndBuildAgain)
{
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    EXPECT_EQ(table->GetSources().size(), 1u);
    EXPECT_EQ(table->GetObjects().size(), 4u);
    EXPECT_EQ(table->GetMixerCount(), 1);
    EXPECT_EQ(table->GetTargetCount(), 1);
    // The mixer's record has kMissingAngle, which the table turns into 337.5. Saving has to give
    // kMissingAngle again, since 33750 hundredths would not fit an int16_t, whose limit is 32767.
    EXPECT_EQ(table->GetObjects()[3]->GetAngle(), 337.5f);
    EXPECT_EQ(table->GetObjects()[0]->GetLabel(), 2);
    EXPECT_EQ(table->GetSources()[0]->GetPosition().x, 0) << "the lamp sits on its wall";

    const CLayout saved = table->SaveLayout();
    EXPECT_EQ(table->GetLayoutSize(), 4u + 18 * 5);
    EXPECT_EQ(saved.second[3].angle, kMissingAngle);
    EXPECT_EQ(saved.second[2].colour, 3);
    EXPECT_EQ(saved.second[1].requiredHits, 1);
    const auto image = WriteSavedTable(saved);
    CLayout back;
    ASSERT_TRUE(ParseSavedTable(image.data(), image.size(), back, nullptr));
    CTableWizard again;
    again.Init(kLabTableFrame);
    again.BuildFromLayout(back, 0, nullptr, 0);
    EXPECT_EQ(WriteSavedTable(again.SaveLayout()), image);
}

TEST_F(LayoutTest, LabelTablesOffsetsAndTransforms)
{
    // Four values a row, and row n, counted from 1, belongs to label n. The second and third
    // values move the element in steps of 20: (200, 200) with 1 and -2 becomes (220, 160).
    // Elements with label 0, the target among them, have no row and stay.
    const int16_t labels[] = {0,    0, 0,  0,  // label 1
                              -100, 1, -2, 0,  // label 2: no turn, moved
                              -1,   0, 0,  0}; // label 3: left out
    table->BuildFromLayout(Sample(), 0, labels, 3);
    ASSERT_EQ(table->GetObjects().size(), 3u) << "the mixer with label 3 is left out";
    EXPECT_EQ(table->GetObjects()[0]->GetPosition(), CPoint16(220, 160));
    EXPECT_EQ(table->GetObjects()[0]->GetAngle(), 45.0f);

    table->Reset();
    CLayout mixer;
    mixer.second = {Rec(8, 3, 4500, 100, 50)};
    // With 3 as the second argument the mixer ends up as after a half turn: 398 - 100 = 298, 396 -
    // 50 = 346, and 45 + 180 = 225 degrees.
    table->BuildFromLayout(mixer, 3, nullptr, 0);
    EXPECT_EQ(table->GetObjects()[0]->GetPosition(), CPoint16(298, 346));
    EXPECT_EQ(table->GetObjects()[0]->GetAngle(), 225.0f);

    table->Reset();
    CLayout crafted;
    // 30 degrees lies between the steps 22.5 and 45 and goes to the nearer one, 22.5; 10 degrees
    // goes to 0. An x of 900 is cut to 398 and a y of -40 to 0.
    crafted.second = {Rec(10, 4, 3000, 900, -40), Rec(8, 3, 1000, 10, 10)};
    table->BuildFromLayout(crafted, 0, nullptr, 0);
    EXPECT_EQ(table->GetObjects()[0]->GetAngle(), 22.5f) << "angles snap to the element's step";
    EXPECT_EQ(table->GetObjects()[0]->GetPosition(), CPoint16(398, 0)) << "kept on the table";
    EXPECT_EQ(table->GetObjects()[1]->GetAngle(), 0.0f);

    // A plane of a kind the content gives no shape is left out; the rest
    // still load.
    table->Reset();
    // The parser accepts type 22 with class 4, so the build can meet such a record. It must drop
    // that one alone and keep the element after it.
    CLayout unshaped;
    unshaped.second = {Rec(22, 4, 0, 100, 100), Rec(10, 4, 0, 200, 200)};
    table->BuildFromLayout(unshaped, 0, nullptr, 0);
    ASSERT_EQ(table->GetObjects().size(), 1u);
    EXPECT_EQ(table->GetObjects()[0]->GetType(), 10);
}

TEST_F(LayoutTest, OldResourcesAndTheirTargets)
{
    CLayout l = Sample();
    std::vector<uint8_t> v2 = {0x32, 0x76, 0x54, 0x4C};
    auto image = WriteSavedTable(l);
    v2.insert(v2.end(), image.begin() + 4, image.end());
    CLayout parsed;
    ASSERT_TRUE(ParseLayoutResource(v2.data(), v2.size(), parsed, nullptr));
    EXPECT_EQ(parsed.recordSize, 18u);
    EXPECT_EQ(parsed.second[1].colour, 7);

    // The same records as 16-byte ones, without the tag.
    std::vector<uint8_t> old;
    // Eight little-endian words a record; requiredHits, the ninth, is left out. The high byte of a
    // count is written as 0, which holds for lists shorter than 256.
    for (const auto* list : {&l.first, &l.second}) {
        old.push_back(uint8_t(list->size()));
        old.push_back(0);
        for (const auto& r : *list)
            for (int16_t w : {r.type, r.classKind, r.angle, r.x, r.y, r.mode, int16_t(r.colour),
                              int16_t(r.label)}) {
                old.push_back(uint8_t(w & 0xFF));
                old.push_back(uint8_t((uint16_t(w) >> 8) & 0xFF));
            }
    }
    ASSERT_TRUE(ParseLayoutResource(old.data(), old.size(), parsed, nullptr));
    EXPECT_EQ(parsed.recordSize, 16u);
    table->BuildFromLayout(parsed, 0, nullptr, 0);
    auto* target = static_cast<CTargetObstacle*>(table->GetObjects()[1]);
    // The stored colour is 7 and no hit count is stored. Built from a 16-byte record, the target
    // comes out with colour 1 and one required hit.
    EXPECT_EQ(target->GetColour(), 1);
    EXPECT_EQ(target->GetRequiredHits(), 1);
}

// A table from a layout, traced: the segments and the surface are the same
// every time (a fold of their bytes).
TEST_F(LayoutTest, TracedLayoutIsDeterministic)
{
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    // An element has empty bounds until it is shown placed, as LooksTest checks for a mirror, so
    // this comes before tracing.
    table->ShowAllPlaced();
    table->TraceRays(0);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    // The start value and prime of FNV-1a, but each step takes in a whole value instead of one
    // byte, so the order of the mix calls matters too.
    uint32_t hash = 2166136261u;
    auto mix = [&](uint32_t v) {
        hash ^= v;
        hash *= 16777619u;
    };
    for (const auto& s : table->GetSegments()) {
        // The cast holds a negative coordinate to 16 bits: -1 is mixed as 65535, not as
        // 4294967295.
        mix(uint16_t(s->GetStart().x));
        mix(uint16_t(s->GetStart().y));
        mix(uint16_t(s->GetEnd().x));
        mix(uint16_t(s->GetEnd().y));
        mix(s->GetColour());
    }
    const BeamSurface surface = LockBeamSurface(table->GetSurfaceSprite());
    ASSERT_NE(surface.bits, nullptr);
    size_t lit = 0;
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            const uint8_t p = surface.bits[size_t(y) * surface.pitch + x];
            mix(p);
            lit += p != 0;
            // EXPECT and not ASSERT, since leaving the test here would skip the release below.
            EXPECT_TRUE(p == 0 || (p >= 26 && p <= 67));
        }
    ReleaseBeamSurface(table->GetSurfaceSprite());
    EXPECT_GT(lit, 0u);
    EXPECT_EQ(hash, kGoldenHash) << std::hex << hash;
}

// The same table's surface, byte for byte, against a stored picture.
TEST_F(LayoutTest, TracedLayoutMatchesGoldenPicture)
{
    table->BuildFromLayout(Sample(), 0, nullptr, 0);
    table->ShowAllPlaced();
    table->TraceRays(0);
    ASSERT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    const BeamSurface surface = LockBeamSurface(table->GetSurfaceSprite());
    ASSERT_NE(surface.bits, nullptr);
    // A tight copy of width * height bytes without row padding, so the comparison can run after
    // the surface is released.
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(surface.width) * surface.height);
    for (int y = 0; y < surface.height; ++y)
        pixels.insert(pixels.end(), surface.bits + size_t(y) * surface.pitch,
                      surface.bits + size_t(y) * surface.pitch + surface.width);
    const int width = surface.width;
    const int height = surface.height;
    ReleaseBeamSurface(table->GetSurfaceSprite());
    std::string why;
    EXPECT_TRUE(surftest::MatchesGolden("traced_layout.pgm", width, height, pixels, &why)) << why;
}

} // namespace
