/*
 * Runs a challenge series through its navigation modes, solve counting, saved position and stored
 * table. Navigate selects a record and a transform, CountSolve adds to the totals, and
 * ChooseNextMode turns those totals into the mode for the next Navigate call. Picks draw on the
 * engine's global random generator, so the tests seed it and compare exact results only where
 * chance plays no part. Most tests use one small table whose ids and order the expected values
 * depend on.
 */
#include "engine/runtime/CoreGlobals.h"
#include "labs/rovar/challenge/ChallengeSeries.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

SChallengeRecord Rec(int16_t id, int16_t topic, int16_t level, int16_t variant, int16_t kind,
                     int16_t hintAllowance = 1)
{
    SChallengeRecord r;
    r.id = id;
    r.topic = topic;
    r.level = level;
    r.variant = variant;
    r.transformKind = kind;
    r.hintAllowance = hintAllowance;
    return r;
}

// Topic 1 has three variants at level 1 and one at level 2, topic 2 has a single record, and
// topics 14, 15 and 22 supply the four review records. Topic 3 is absent so that a lookup can
// fail. The row order matters too, because mode 6 steps through it.
std::vector<SChallengeRecord> SampleTable()
{
    return {Rec(101, 1, 1, 1, 0),   Rec(102, 1, 1, 2, 1),   Rec(103, 1, 1, 3, 3),
            Rec(111, 1, 2, 1, 2),   Rec(201, 2, 1, 1, 0),   Rec(1401, 14, 1, 1, 0),
            Rec(1402, 14, 1, 2, 1), Rec(1501, 15, 1, 1, 0), Rec(2201, 22, 1, 1, 0)};
}

// Tells which transforms a first pick may have: kind 0 allows only 0, kinds 1 and 2 only their own
// number, and kind 3 allows 0 to 3. Later picks can differ, since a kind 1 variant also appears
// with transform 0.
bool TransformFitsKind(int16_t kind, int32_t transform)
{
    switch (kind) {
    case 0:
        return transform == 0;
    case 1:
    case 2:
        return transform == kind;
    default:
        return transform >= 0 && transform <= 3;
    }
}

class ChallengeSeriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CoreSeedRandom(1234);
        series.SetRecords(SampleTable());
    }
    // Mode 4 selects by id and leaves the transform at 0, even for record 111 of kind 2, which
    // gives tests a known starting point.
    void StartAt(int16_t id) { ASSERT_EQ(series.Navigate(4, -1, -1, id), 1); }

    CChallengeSeries series;
};

// These markers are negative so that they cannot be mistaken for a real id, topic or transform. As
// a transform, kAny still requires a value from 0 to 3.
constexpr int16_t kAny = -100;
constexpr int16_t kPool = -200; // any record of topics 14 and up
constexpr int32_t kFromKind = -300;

struct NavCase
{
    const char* name;
    int16_t startId; // 0: from a fresh series
    int16_t mode, topic, level, id;
    // The return value expected from Navigate. With 0 the series still has a current record: it
    // falls back to 101 with transform 0.
    int16_t found;
    int16_t topicAfter, levelAfter, idAfter;
    int32_t transform;
};

// Mode 6 follows table order, so 103 leads to 111 and 2201 wraps to 101. Mode 7 from 111 stays on
// that record, the only one of its level, but moves from transform 0 to 2. Topic 23 draws from the
// review records, and the level asked for does not matter there: level 4 still gives a level 1
// record.
const NavCase kNavCases[] = {
    {"1 topic and level", 0, 1, 1, 1, -1, 1, 1, 1, kAny, kFromKind},
    {"1 review topic", 0, 1, 23, 4, -1, 1, kPool, 1, kAny, kAny},
    {"1 no such topic", 111, 1, 3, 1, -1, 0, 1, 1, 101, 0},
    {"2 chosen variant", 0, 2, 1, 1, 2, 1, 1, 1, 102, 0},
    {"2 missing variant", 0, 2, 1, 1, 9, 0, 1, 1, 101, 0},
    {"3 topic at level 1", 0, 3, 1, 5, -1, 1, 1, 1, kAny, kFromKind},
    {"3 review topic", 0, 3, 23, 1, -1, 1, kPool, 1, kAny, kAny},
    {"4 by id", 0, 4, -1, -1, 111, 1, 1, 2, 111, 0},
    {"4 unknown id", 0, 4, -1, -1, 999, 0, 1, 1, 101, 0},
    {"5 review", 0, 5, -1, -1, -1, 1, kPool, 1, kAny, kAny},
    {"6 next record", 103, 6, -1, -1, -1, 1, 1, 2, 111, kAny},
    {"6 wraps", 2201, 6, -1, -1, -1, 1, 1, 1, 101, kAny},
    {"7 same level", 111, 7, -1, -1, -1, 1, 1, 2, 111, 2},
    {"8 next level", 101, 8, -1, -1, -1, 1, 1, 2, 111, 2},
    {"8 past the top level", 111, 8, -1, -1, -1, 0, 1, 1, 101, 0},
    {"9 next topic", 102, 9, -1, -1, -1, 1, 2, 1, 201, 0},
    {"9 into the review", 2201, 9, -1, -1, -1, 1, kPool, 1, kAny, kAny},
};

TEST_F(ChallengeSeriesTest, NavigationModes)
{
    for (const NavCase& c : kNavCases) {
        SCOPED_TRACE(c.name);
        // Seeding and reloading for each case keeps its result independent of the cases before it.
        CoreSeedRandom(99);
        series.SetRecords(SampleTable());
        if (c.startId)
            StartAt(c.startId);
        ASSERT_EQ(series.Navigate(c.mode, c.topic, c.level, c.id), c.found);
        const SChallengeRecord* r = series.Current();
        ASSERT_NE(r, nullptr);
        if (c.topicAfter == kPool) {
            EXPECT_GE(r->topic, 14);
        } else {
            EXPECT_EQ(r->topic, c.topicAfter);
        }
        EXPECT_EQ(r->level, c.levelAfter);
        if (c.idAfter != kAny) {
            EXPECT_EQ(r->id, c.idAfter);
        }
        // The variant is picked at random here, so the transform is judged by the kind of the
        // record that came up: 101 must give 0, 102 must give 1.
        if (c.transform == kFromKind) {
            EXPECT_TRUE(TransformFitsKind(r->transformKind, series.Transform()));
        } else if (c.transform != kAny) {
            EXPECT_EQ(series.Transform(), c.transform);
        } else {
            EXPECT_TRUE(series.Transform() >= 0 && series.Transform() <= 3);
        }
    }
}

TEST_F(ChallengeSeriesTest, LevelStatisticsWeighTransformKinds)
{
    ASSERT_EQ(series.Navigate(1, 1, 1, -1), 1);
    EXPECT_EQ(series.Topic(), 1);
    EXPECT_EQ(series.Level(), 1);
    EXPECT_EQ(series.MaxLevel(), 2);
    EXPECT_EQ(series.Variants(), 3);
    // Kind 0 counts one combination, kind 1 two and kind 3 four, so the three variants make 7.
    EXPECT_EQ(series.Combinations(), 1 + 2 + 4);

    ASSERT_EQ(series.Navigate(1, 23, 1, -1), 1);
    EXPECT_EQ(series.MaxLevel(), 1);
    EXPECT_EQ(series.Variants(), 4); // every record of topics 14 and up
    // In the review the next mode is 5 even though nothing has been solved yet.
    EXPECT_EQ(series.ChooseNextMode(), 5);
}

TEST_F(ChallengeSeriesTest, SeededPicksRepeatAndCoverEveryVariant)
{
    auto run = [&] {
        CoreSeedRandom(777);
        series.SetRecords(SampleTable());
        std::vector<std::pair<int16_t, int32_t>> picks;
        series.Navigate(1, 1, 1, -1);
        picks.emplace_back(series.Current()->id, series.Transform());
        // Two more picks after the first match the three variants of this level, so the ids can
        // only form the full set if no variant repeats.
        for (int i = 0; i < 2; ++i) {
            series.CountSolve(5, true);
            series.Navigate(7, -1, -1, -1);
            picks.emplace_back(series.Current()->id, series.Transform());
        }
        return picks;
    };
    auto first = run();
    // The second run seeds and reloads again, so ids and transforms must match pick by pick.
    EXPECT_EQ(first, run());
    std::set<int16_t> ids;
    for (auto& p : first)
        ids.insert(p.first);
    EXPECT_EQ(ids, (std::set<int16_t>{101, 102, 103}));
}

TEST_F(ChallengeSeriesTest, MirroredFirstThenPlainOnceAllVariantsShown)
{
    // A single variant of kind 1 has two combinations, which makes the order visible: transform 1
    // comes first, then 0.
    series.SetRecords({Rec(300, 3, 1, 1, 1)});
    ASSERT_EQ(series.Navigate(1, 3, 1, -1), 1);
    EXPECT_EQ(series.Transform(), 1);
    series.CountSolve(9, false);
    ASSERT_EQ(series.Navigate(7, -1, -1, -1), 1);
    EXPECT_EQ(series.Transform(), 0);
    // The first argument is the variant's position counted from 0, the second the transform.
    EXPECT_TRUE(series.IsUsed(0, 0));
    EXPECT_TRUE(series.IsUsed(0, 1));
    // Every pair shown: the layout comes back as it stands.
    series.CountSolve(9, false);
    ASSERT_EQ(series.Navigate(7, -1, -1, -1), 1);
    EXPECT_EQ(series.Transform(), 0);
}

TEST_F(ChallengeSeriesTest, MoreVariantsThanTheOldUsedTableHeld)
{
    std::vector<SChallengeRecord> many;
    for (int16_t v = 1; v <= 9; ++v)
        many.push_back(Rec(static_cast<int16_t>(500 + v), 5, 1, v, 0));
    series.SetRecords(many);
    std::set<int16_t> ids;
    ASSERT_EQ(series.Navigate(1, 5, 1, -1), 1);
    ids.insert(series.Current()->id);
    // Starts at 1 because the first pick was made above. Nine picks must give nine different ids,
    // so no variant may return before all have been shown.
    for (int i = 1; i < 9; ++i) {
        series.CountSolve(0, false);
        ASSERT_EQ(series.Navigate(7, -1, -1, -1), 1);
        ids.insert(series.Current()->id);
    }
    EXPECT_EQ(ids.size(), 9u);
    for (int o = 0; o < 9; ++o)
        EXPECT_TRUE(series.IsUsed(o, 0)) << o;
}

TEST_F(ChallengeSeriesTest, NextModeAfterSolves)
{
    // The counts decide the mode: enough good solves lead to a higher level if there is one, and
    // at the top level the topic is left once its combinations are done. Record 201 is alone in
    // its topic and has one combination, so a single solve already gives 9.
    struct Case
    {
        int16_t startId;
        int solves;
        int goodSolves;
        int16_t mode;
    } cases[] = {
        {101, 2, 2, 8}, // 3 variants, 2 good: on to the next level
        {101, 2, 1, 7}, // 1 good: another challenge of this level
        {111, 1, 0, 7}, // top level, 1 of 2 combinations done
        {111, 2, 0, 9}, // top level, every combination done: next topic
        {201, 1, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startId);
        series.SetRecords(SampleTable());
        StartAt(c.startId);
        for (int i = 0; i < c.solves; ++i)
            series.CountSolve(i < c.goodSolves ? 1 : 2, false);
        EXPECT_EQ(series.Good(), c.goodSolves);
        EXPECT_EQ(series.ChooseNextMode(), c.mode);
    }
}

TEST_F(ChallengeSeriesTest, WrongSolveIsNotGood)
{
    StartAt(101);
    // A first argument of 0 raises the done count but not the good count.
    series.CountSolve(0, true);
    EXPECT_EQ(series.Done(), 1);
    EXPECT_EQ(series.Good(), 0);
}

TEST_F(ChallengeSeriesTest, SavedPositionRoundTrip)
{
    int16_t prefs[17] = {};
    // The topic is stored counting from 0, so 4 reads back as topic 5. The level is stored as it
    // is, and a stored 0 reads as level 1.
    prefs[CChallengeSeries::kSavedTopicWord] = 4;
    int16_t topic = 0, level = 0;
    CChallengeSeries::ReadSavedPosition(prefs, 17, &topic, &level);
    EXPECT_EQ(topic, 5);
    EXPECT_EQ(level, 1);

    StartAt(111);
    series.SavePosition(prefs, 17);
    EXPECT_EQ(prefs[CChallengeSeries::kSavedTopicWord], 0);
    EXPECT_EQ(prefs[CChallengeSeries::kSavedLevelWord], 2);
    CChallengeSeries::ReadSavedPosition(prefs, 17, &topic, &level);
    EXPECT_EQ(topic, 1);
    EXPECT_EQ(level, 2);

    // A record too short for the position is neither read nor written.
    int16_t shortPrefs[10] = {};
    series.SavePosition(shortPrefs, 10);
    // Reading falls back to topic 1 and level 1. The level was 2 before, so this shows that the
    // outputs are overwritten, not left alone.
    CChallengeSeries::ReadSavedPosition(shortPrefs, 10, &topic, &level);
    EXPECT_EQ(topic, 1);
    EXPECT_EQ(level, 1);
    CChallengeSeries::ReadSavedPosition(nullptr, 0, &topic, &level);
    EXPECT_EQ(topic, 1);
}

// Writes a table as Load expects it: a count word, then the fields of each record in this fixed
// order, low byte first. A record is 32 words, ten single fields and 22 allowances, which gives
// the 64 bytes checked below.
std::vector<uint8_t> Encode(const std::vector<SChallengeRecord>& records)
{
    std::vector<uint8_t> out;
    auto put = [&](int16_t w) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    };
    put(static_cast<int16_t>(records.size()));
    for (const SChallengeRecord& r : records) {
        put(r.id);
        put(r.topic);
        put(r.level);
        put(r.variant);
        put(r.drawer);
        for (int16_t a : r.allowances)
            put(a);
        put(r.grid);
        put(r.hintLayout);
        put(r.hintAllowance);
        put(r.topicPanelHint);
        put(r.transformKind);
    }
    return out;
}

TEST_F(ChallengeSeriesTest, LoadsStoredTableAndKeepsTopicOrder)
{
    SChallengeRecord a = Rec(201, 2, 1, 1, 0);
    SChallengeRecord b = Rec(101, 1, 1, 1, 3);
    b.drawer = 1;
    // Index 21 is the last allowance, so a wrong allowance count in the reader would shift this
    // value and the fields after it.
    b.allowances[21] = 7;
    b.grid = 1;
    b.hintLayout = 404;
    b.topicPanelHint = 2;
    // Topic 2 is written first on purpose: after loading, the record of topic 1 must lead.
    std::vector<uint8_t> bytes = Encode({a, b});
    ASSERT_EQ(bytes.size(), 2u + 2 * 64);
    ASSERT_TRUE(series.Load(bytes.data(), bytes.size()));
    ASSERT_EQ(series.Records().size(), 2u);
    const SChallengeRecord& first = series.Records()[0];
    EXPECT_EQ(first.id, 101);
    EXPECT_EQ(first.allowances[21], 7);
    EXPECT_EQ(first.hintLayout, 404);
    EXPECT_EQ(first.topicPanelHint, 2);
    EXPECT_EQ(first.transformKind, 3);

    // A table one byte short is refused and the earlier records are dropped. With no records there
    // is nothing to fall back to, so Navigate returns 0 and Current is null.
    EXPECT_FALSE(series.Load(bytes.data(), bytes.size() - 1));
    EXPECT_TRUE(series.Records().empty());
    EXPECT_EQ(series.Navigate(1, 1, 1, -1), 0);
    EXPECT_EQ(series.Current(), nullptr);
}

} // namespace
