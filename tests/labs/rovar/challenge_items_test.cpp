/*
 * Checks how stored challenge items, built from little-endian 16-bit words, are decoded, and what
 * happens when an item is shorter than it claims. The label and topic tests describe an item as
 * words, turn it into bytes, load it and read the values back. The integer list test writes raw
 * bytes instead, so that it can also supply half a word or nothing. The phrase test needs no item
 * and checks a plain mapping from two numbers.
 */
#include "labs/rovar/challenge/ChallengeContent.h"
#include "labs/rovar/challenge/ChallengeItems.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The low byte goes first, so 258 becomes 02 01. Negative words keep their two's complement bytes:
// -4 becomes FC FF.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& words)
{
    std::vector<uint8_t> out;
    for (int16_t w : words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return out;
}

// The count word and the number of entries written are independent, so an item can claim more or
// fewer entries than it holds. Entry 2 is written as 200, 2, -2, 1.
std::vector<int16_t> HintWords(int16_t count, int entriesHeld)
{
    std::vector<int16_t> w = {7, 8, count};
    for (int i = 0; i < entriesHeld; ++i) {
        int16_t n = static_cast<int16_t>(i + 1);
        w.insert(w.end(), {static_cast<int16_t>(100 * n), n, static_cast<int16_t>(-n), 1});
    }
    return w;
}

TEST(ChallengeLabelsTest, HintItemsFillTheLabelTable)
{
    EXPECT_EQ(HintItemId(12, 1), 4121);
    struct
    {
        const char* name;
        int16_t count;
        int held;
        // The smallest of the count, the entries held and the table's ten, with a negative count
        // taken as zero.
        int filled;
    } cases[] = {
        {"three of ten", 3, 3, 3},
        {"count above ten", 12, 12, 10},
        {"count beyond the item", 3, 2, 2},
        {"negative count", -4, 3, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Bytes(HintWords(c.count, c.held));
        SChallengeLabels labels;
        // A wrong count does not make loading fail; the table just takes what is there.
        ASSERT_TRUE(labels.Load(bytes.data(), bytes.size()));
        EXPECT_EQ(labels.lead[0], 7);
        EXPECT_EQ(labels.lead[1], 8);
        for (int i = 0; i < SChallengeLabels::kEntries; ++i) {
            const int16_t* e = labels.Table() + 4 * i;
            if (i < c.filled) {
                EXPECT_EQ(e[0], 100 * (i + 1)) << i;
                EXPECT_EQ(e[2], -(i + 1)) << i;
                EXPECT_EQ(e[3], 1) << i;
            } else {
                for (int w = 0; w < 4; ++w)
                    EXPECT_EQ(e[w], -1) << i;
            }
        }
    }
    SChallengeLabels labels;
    // Two words end before the count word, so the load is refused and the table still reads -1.
    auto shortItem = Bytes({1, 2});
    EXPECT_FALSE(labels.Load(shortItem.data(), shortItem.size()));
    EXPECT_EQ(labels.Table()[0], -1);
}

TEST(ChallengeTopicsTest, TopicsWithoutEntriesHaveNoPanel)
{
    // After the count come four words per topic, in topic order starting at 1. The accessors
    // return the second word as the clip, the third as the panel and the fourth as the name index.
    // Topic 3 has -1 for its panel, which is reported as panel 1.
    std::vector<int16_t> words = {13};
    for (int16_t t = 1; t <= 13; ++t)
        words.insert(words.end(),
                     {0, static_cast<int16_t>(4100 + t),
                      static_cast<int16_t>(t == 3 ? -1 : 820 + t), static_cast<int16_t>(t - 1)});
    auto bytes = Bytes(words);
    CChallengeTopics topics;
    ASSERT_TRUE(topics.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(topics.Clip(1), 4101);
    EXPECT_EQ(topics.NameIndex(13), 12);
    EXPECT_EQ(topics.GetTopicPanelId(2), 822);
    EXPECT_EQ(topics.GetTopicPanelId(3), 1);
    for (int16_t t : {int16_t{0}, int16_t{14}, int16_t{23}}) {
        EXPECT_FALSE(topics.Has(t)) << t;
        EXPECT_EQ(topics.Clip(t), -1) << t;
        EXPECT_EQ(topics.GetTopicPanelId(t), 1) << t;
    }
    // One byte short of 2 + 13 * 8 = 106 is refused, and the topics loaded before are gone as
    // well.
    EXPECT_FALSE(topics.Load(bytes.data(), bytes.size() - 1));
    EXPECT_FALSE(topics.Has(1));
}

TEST(ChallengePhrasesTest, TaskPhraseBaseByPartsAndTargets)
{
    EXPECT_EQ(TaskPhraseBase(1, 1), 4280);
    EXPECT_EQ(TaskPhraseBase(2, 1), 4283);
    EXPECT_EQ(TaskPhraseBase(1, 2), 4286);
    EXPECT_EQ(TaskPhraseBase(2, 2), 4289);
    // 4289 is also the result for larger numbers and for a zero in either argument.
    EXPECT_EQ(TaskPhraseBase(5, 3), 4289);
    EXPECT_EQ(TaskPhraseBase(0, 1), 4289);
    EXPECT_EQ(TaskPhraseBase(1, 0), 4289);
}

TEST(IntListBodyTest, TheTableFollowsTheItemsWordCount)
{
    // The offset is 2 because the count word comes first, and the size is twice the count. A count
    // of 3 needs 8 bytes, so a 6-byte item fails.
    struct Case
    {
        std::vector<uint8_t> item;
        bool ok;
        size_t offset;
        size_t size;
    };
    const Case cases[] = {
        {{2, 0, 1, 0, 9, 0}, true, 2, 4},
        {{1, 0, 1, 0, 9, 0}, true, 2, 2}, // bytes past the count are not the table's
        {{0, 0}, true, 2, 0},
        {{3, 0, 1, 0, 9, 0}, false, 0, 0}, // the count reaches past the item
        {{0xFF, 0xFF, 1, 0}, false, 0, 0},
        {{2}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* body = nullptr;
        // No case expects 99, so the size must be written even on failure, where it becomes 0.
        size_t size = 99;
        EXPECT_EQ(IntListBody(c.item.data(), c.item.size(), &body, &size), c.ok) << c.item.size();
        // On success the body points into the caller's item and is not a copy, so the item must
        // outlive it.
        EXPECT_EQ(body, c.ok ? c.item.data() + c.offset : nullptr);
        EXPECT_EQ(size, c.size);
    }
}

} // namespace
