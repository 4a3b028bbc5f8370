/*
 * Checks the byte formats of the optics shape content and the tables that are loaded from them.
 * The format tests need no loaded content: they encode items or build raw bytes, then see that the
 * parsers take well-formed input and refuse short, over-long or uneven input with an error text.
 * The table tests put fixture content in place, load it, and look records up by type and side
 * until the tables are freed. The last test builds elements whose parameters are absent and sees
 * that they stay harmless to a ray.
 */
#include "optics_fixture.h"

#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/Side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace opticstest;

// Puts a little-endian length in front of a zeroed body. The length and the body size are separate
// arguments, so a test can make them disagree: WithLength(972, 486) claims twice what it holds.
std::vector<uint8_t> WithLength(uint16_t length, size_t bodySize)
{
    std::vector<uint8_t> item(2 + bodySize, 0);
    item[0] = uint8_t(length);
    item[1] = uint8_t(length >> 8);
    return item;
}

TEST(ShapeFormatTest, RecordItemsAreReadWithinTheirSize)
{
    std::vector<optics::ShapeRecord> out;
    std::string error;

    // Two records in 972 bytes.
    auto two = optics::EncodeShapeRecordItem(optics::BoxShapeRecords(10, 30, 3));
    // The box gives more than two records, so this cuts the item down to the prefix and two
    // records of 486 bytes. The prefix still holds the old length and has to be rewritten to
    // match: 972 is 0x03CC, stored as CC 03.
    two.resize(2 + 972);
    two[0] = uint8_t(972 & 0xFF);
    two[1] = uint8_t(972 >> 8);
    ASSERT_TRUE(optics::ParseShapeRecordItem(two.data(), two.size(), out, &error)) << error;
    EXPECT_EQ(out.size(), 2u);

    // 500 bytes are one record of 486 and 14 left over. 68 * 486 = 33048 is above 32767 and would
    // read as -32488 in a signed word; its body really is that long, so the limit alone must
    // refuse it.
    struct
    {
        std::vector<uint8_t> item;
        const char* why;
    } refused[] = {
        {{}, "empty"},
        {{0x10}, "no room for the length"},
        {WithLength(972, 486), "claims more than it holds"},
        {WithLength(500, 500), "not whole records"},
        {WithLength(0, 0), "no records"},
        // 68 records: a length that reads negative as a signed word.
        {WithLength(uint16_t(68 * 486), 68 * 486), "more than the signed limit"},
    };
    // `out` still holds the two records parsed above when the first case runs, so the check for an
    // empty `out` shows that a refusal clears earlier results.
    for (const auto& c : refused) {
        error.clear();
        EXPECT_FALSE(optics::ParseShapeRecordItem(c.item.data(), c.item.size(), out, &error))
            << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_TRUE(out.empty()) << c.why;
    }
}

TEST(ShapeFormatTest, RecordsAreBigEndianDoubles)
{
    optics::ShapeRecord r;
    r.type = 10;
    r.side = 3;
    r.perpendicular = 1;
    r.anchor[0] = {1.0, -2.5};
    r.end[7] = {1e-3, 397.75};
    uint8_t image[optics::kShapeRecordSize];
    optics::EncodeShapeRecord(r, image);
    // 1.0 as a double has the exponent bits 0x3FF and a zero fraction, so its high bytes are 3F
    // F0. Bytes in little-endian order would have them last and fail the comparison at offset 10.
    const uint8_t one[8] = {0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(image + 6 + 4, one, 8), 0) << "anchor 0 x is stored big-endian";
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[1], 10);
    EXPECT_EQ(image[3], 3);
    const optics::ShapeRecord back = optics::DecodeShapeRecord(image);
    EXPECT_EQ(back.type, 10);
    EXPECT_EQ(back.side, 3);
    EXPECT_EQ(back.perpendicular, 1);
    EXPECT_EQ(back.anchor[0].x, 1.0);
    EXPECT_EQ(back.anchor[0].y, -2.5);
    // Equality is exact on purpose. 1e-3 has no finite binary form, but a round trip that moves
    // the bits unchanged still gives the same double.
    EXPECT_EQ(back.end[7].x, 1e-3);
    EXPECT_EQ(back.end[7].y, 397.75);
}

TEST(ShapeFormatTest, ParameterAndRowItemsNeedTheirValues)
{
    std::string error;
    optics::ShapeParams p = FixtureContent::Params(1);
    p.defaultAngle100 = 9000;
    auto item = optics::EncodeShapeParamsItem(p);
    optics::ShapeParams back;
    // The fourth argument sets how much the block must provide: the same bytes pass with 8 and are
    // refused with 16.
    ASSERT_TRUE(optics::ParseShapeParamsItem(item.data(), item.size(), 8, back, &error));
    EXPECT_EQ(back.behaviour, 1);
    EXPECT_EQ(back.defaultAngle100, 9000);
    EXPECT_EQ(back.frames[7].sprite, 507);
    // The mixer's longer block is not in an ordinary record.
    EXPECT_FALSE(optics::ParseShapeParamsItem(item.data(), item.size(), 16, back, &error));
    // A count that promises more than the item holds.
    item.resize(item.size() - 2);
    EXPECT_FALSE(optics::ParseShapeParamsItem(item.data(), item.size(), 8, back, &error));
    // The first parse left behaviour 1 in `back`. Reading -1 now shows that a refusal overwrites
    // the caller's struct instead of leaving usable old values.
    EXPECT_EQ(back.behaviour, -1) << "a refused block answers no ray";

    std::vector<optics::ConicRow> rows;
    auto rowItem = optics::EncodeConicRowItem({{1, 0, 0, 0, 150, 0}, {1, 0, 0, 0, -150, 0}});
    EXPECT_FALSE(optics::ParseConicRowItem(rowItem.data(), rowItem.size(), rows, &error))
        << "lenses need four rows";
    rowItem = optics::EncodeConicRowItem(std::vector<optics::ConicRow>(4, {1, 2, 3, 4, 5, 0}));
    ASSERT_TRUE(optics::ParseConicRowItem(rowItem.data(), rowItem.size(), rows, &error));
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][4], 5);
    rowItem[0] = 25; // not whole rows
    EXPECT_FALSE(optics::ParseConicRowItem(rowItem.data(), rowItem.size(), rows, &error));

    std::vector<std::pair<int16_t, int16_t>> pairs;
    // The leading word counts single values, not pairs: 3 announces the values 1, 2, 3, which
    // leave one without a partner. The even item announces 2 values and so holds the one pair (5,
    // 9).
    const std::vector<uint8_t> odd = {3, 0, 1, 0, 2, 0, 3, 0};
    EXPECT_FALSE(optics::ParseShortPairItem(odd.data(), odd.size(), pairs, &error));
    const std::vector<uint8_t> even = {2, 0, 5, 0, 9, 0};
    ASSERT_TRUE(optics::ParseShortPairItem(even.data(), even.size(), pairs, &error));
    // The first value of a pair is the key and the second the answer. A key that is not there
    // gives -1.
    EXPECT_EQ(LookupShortPair(pairs, 5), 9);
    EXPECT_EQ(LookupShortPair(pairs, 6), -1);
}

// The generated entries put each side's geometry at the angle of its own
// rotation index, which for an end face is the element angle plus or minus
// a right angle.
TEST(ShapeFormatTest, RotatedRecordsFollowTheSidesOwnIndex)
{
    // The value expected for start[2].x is -(30 + 3) * 0.70710678 = -23.3345, which is the point
    // (-30, 3) turned by 45 degrees.
    const auto box = optics::BoxShapeRecords(10, 30, 3);
    // Long face: entry 2 is the element at 45 degrees.
    EXPECT_NEAR(box[0].start[2].x, -30 * std::cos(M_PI / 4) - 3 * std::sin(M_PI / 4), 1e-5);
    // End face: entry 0 is the element at 90 degrees, entry 4 the element at 0.
    EXPECT_NEAR(box[2].anchor[4].x, 30, 1e-9);
    EXPECT_NEAR(box[2].anchor[4].y, 0, 1e-9);
    // The tolerance is wider here than for entry 4, as this entry lies at a right angle: a cosine
    // off by 4.37e-8 moves a length of 30 by 1.3e-6, which 1e-9 would not allow.
    EXPECT_NEAR(box[2].anchor[0].x, 0, 1e-5);
    EXPECT_NEAR(box[2].anchor[0].y, 30, 1e-5);
    // An end face adds or subtracts 90 so that the element angle stays below 180: entry 1 is 22.5
    // + 90 = 112.5, entry 5 is 112.5 - 90 = 22.5. SideAngleFor goes the other way, from element to
    // side.
    EXPECT_EQ(optics::ElementAngleForEntry(1, true, 22.5), 112.5);
    EXPECT_EQ(optics::ElementAngleForEntry(5, true, 22.5), 22.5);
    EXPECT_EQ(optics::SideAngleFor(112.5, true), 22.5);
}

class ShapeTablesTest : public OpticsTest
{
};

TEST_F(ShapeTablesTest, LoadsFindsAndFrees)
{
    LoadStandard();
    ASSERT_NE(kObstacleShapeRecords, nullptr);
    ASSERT_NE(kObstacleShapeRows, nullptr);
    EXPECT_EQ(kObstacleShapeRows->rows.size(), 4u);
    const int16_t index = FindShapeRecord(18, 2);
    ASSERT_GE(index, 0);
    const optics::ShapeRecord* r = GetShapeRecord(index);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, 18);
    EXPECT_EQ(r->side, 2);
    // While tables are loaded an unknown pair gives index 0, and -1 is kept for no tables at all.
    // A caller cannot tell an unknown pair from the first record by the index.
    EXPECT_EQ(FindShapeRecord(99, 0), 0) << "an unknown pair reads the first record";
    // An index equal to the count is one past the end. The record and row getters answer null
    // there.
    EXPECT_EQ(GetShapeRecord(int16_t(kObstacleShapeRecords->records.size())), nullptr);
    EXPECT_EQ(GetConicRow(4), nullptr);
    FreeObstacleShapes();
    EXPECT_EQ(kObstacleShapeRecords, nullptr);
    EXPECT_EQ(FindShapeRecord(18, 2), -1) << "nothing loaded";
}

TEST_F(ShapeTablesTest, RefusesIncompleteOrCorruptTables)
{
    struct
    {
        const char* why;
        std::function<void(FixtureContent&)> spoil;
        const char* message;
    } cases[] = {
        {"a side is missing",
         [](FixtureContent& c) {
             c.records.erase({17, 3});
         },
         "no shape record for type 17 side 3"},
        {"three conic rows", [](FixtureContent& c) { c.rows.pop_back(); }, "conic rows"},
        {"no shape records at all", [](FixtureContent& c) { c.records.clear(); }, "shape records"},
    };
    // Each case spoils a fresh copy of the standard content in one place, so the message it looks
    // for comes from that one fault.
    for (const auto& c : cases) {
        FixtureContent content = FixtureContent::Standard();
        c.spoil(content);
        reswriter::ResFileWriter w;
        content.Write(w);
        WriteBlock(4, w);
        app.SetCurrentModule(4);
        ASSERT_TRUE(app.OpenResourceFile(4, 0));
        std::string error;
        EXPECT_FALSE(LoadObstacleShapes(&error)) << c.why;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.why << ": " << error;
        // A refused load leaves no partly filled table behind.
        EXPECT_EQ(kObstacleShapeRecords, nullptr) << c.why;
        // The next case writes block 4 again, so the file is closed first.
        app.CloseResourceFile(4);
    }
}

TEST(AllowanceIndexTest, KindsAndColours)
{
    // Colour is not a plain offset within a type: 11/1 gives 10, but 11/6 gives 13 and 11/3 gives
    // 15. Type 17 lies 6 above type 11 for the same colour, as 16 and 21 show. Types without an
    // entry and colours out of range, such as 0 or 7 here, give -1.
    struct
    {
        int16_t type, colour, index;
    } cases[] = {{10, 0, 0},  {4, 5, 1},   {8, 0, 9},   {3, 0, 8},   {11, 1, 10}, {11, 6, 13},
                 {11, 3, 15}, {17, 1, 16}, {17, 3, 21}, {17, 7, -1}, {11, 0, -1}, {12, 0, -1},
                 {9, 1, -1},  {20, 0, -1}, {21, 0, -1}, {-1, 0, -1}, {22, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AllowanceIndex(c.type, c.colour), c.index) << c.type << "/" << c.colour;
}

TEST_F(ShapeTablesTest, AnElementWithoutParametersAnswersNoRay)
{
    FixtureContent content = FixtureContent::Standard();
    content.params.erase(10);
    Load(content);
    CPlaneObstacle mirror;
    mirror.Init(10, CPoint16(200, 200), 0.0f, 22.5f, 0);
    // Init has no result to test here; a failure is read afterwards from HasShape and
    // GetShapeError.
    EXPECT_FALSE(mirror.HasShape());
    EXPECT_NE(mirror.GetShapeError().find("element type 10"), std::string::npos);
    // The ray starts 100 below the mirror's centre and heads straight at it, so the answer 0 comes
    // from the absent parameters and not from a miss.
    const CRay ray = MakeRay(CVector(200, 300), CVector(0, -1), 7);
    CRay out1, out2;
    CVector hit;
    int16_t side = -1;
    EXPECT_EQ(mirror.InteractWithRay(&ray, &out1, &out2, &hit, &side, 0), 0);

    CPlaneObstacle unknown;
    unknown.Init(22, CPoint16(100, 100), 0.0f, 22.5f, 0);
    EXPECT_FALSE(unknown.HasShape());
}

} // namespace
