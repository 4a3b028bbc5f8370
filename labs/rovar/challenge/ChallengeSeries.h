#pragma once

#include "engine/runtime/Geometry.h"
#include "labs/rovar/table/LayoutRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One challenge of the stored challenge table (64 bytes).
struct SChallengeRecord
{
    static constexpr int kBytes = 64;
    static constexpr int kAllowances = 22;
    // The layout transforms a record allows (`transformKind`): none, a
    // mirror left to right, one top to bottom, or any of them.
    static constexpr int16_t kFixedLayout = 0;
    static constexpr int16_t kMayMirrorLeftRight = 1;
    static constexpr int16_t kMayMirrorTopBottom = 2;
    static constexpr int16_t kAnyTransform = 3;

    int16_t id = 0;
    int16_t topic = 0;
    int16_t level = 0;
    int16_t variant = 0;
    int16_t drawer = 0;
    std::array<int16_t, kAllowances> allowances{};
    int16_t grid = 0;
    int16_t hintLayout = 0;
    int16_t hintAllowance = 0;
    int16_t topicPanelHint = -1;
    int16_t transformKind = 0;
};

// The position of a series of challenges: the challenge table, the current
// record and transform, and the statistics of the current topic and level
// that decide which challenge comes next.
class CChallengeSeries
{
public:
    static constexpr int16_t kReviewTopic = 23;
    static constexpr int16_t kFirstReviewPoolTopic = 14;

    // How Navigate chooses the record: a variant of the given topic and
    // level, the given variant of them, a variant of the topic's first
    // level, the record of the given challenge id, a review, the record after
    // the current one, a variant of the current level, one of the next level,
    // one of the next topic's first level.
    static constexpr int16_t kGoToTopicLevel = 1;
    static constexpr int16_t kGoToVariant = 2;
    static constexpr int16_t kGoToTopic = 3;
    static constexpr int16_t kGoToChallenge = 4;
    static constexpr int16_t kGoToReview = 5;
    static constexpr int16_t kGoToNextChallenge = 6;
    static constexpr int16_t kGoToSameLevel = 7;
    static constexpr int16_t kGoToNextLevel = 8;
    static constexpr int16_t kGoToNextTopic = 9;

    // Words of the product's preferences record.
    static constexpr int kSavedTopicWord = 13;
    static constexpr int kSavedLevelWord = 14;
    static constexpr int kScoreWord = 15;

    // The stored table: an i16 count and that many 64-byte records. False,
    // leaving the series empty, when the item is shorter than its count says.
    bool Load(const uint8_t* data, size_t size);
    void SetRecords(std::vector<SChallengeRecord> records);

    int16_t Navigate(int16_t mode, int16_t topic, int16_t level, int16_t id);
    int16_t ChooseNextMode() const;
    // Counts a solve: good when no hint above the record's allowance was
    // reached and the solve was not wrong.
    void CountSolve(int16_t highestHint, bool wrongSolve);

    // The saved position: the topic and level a new series starts at.
    static void ReadSavedPosition(const int16_t* prefs, uint16_t words, int16_t* topic,
                                  int16_t* level);
    void SavePosition(int16_t* prefs, uint16_t words) const;

    const SChallengeRecord* Current() const;
    int CurrentIndex() const { return mCurrent; }
    const std::vector<SChallengeRecord>& Records() const { return mRecords; }
    int32_t Transform() const { return mTransform; }
    int16_t Topic() const { return mTopic; }
    int16_t Level() const { return mLevel; }
    int16_t MaxLevel() const { return mMaxLevel; }
    int16_t Variants() const { return mVariants; }
    int16_t Combinations() const { return mCombinations; }
    int16_t Done() const { return mDone; }
    int16_t Good() const { return mGood; }
    bool IsUsed(int offset, int transform) const;

private:
    void InitTopicStats(int16_t topic);
    void InitLevelStats(int16_t topic, int16_t level);
    int FirstMatch(int16_t topic, int16_t level) const;
    bool PickVariant(int first, int* offset, int32_t* transform);
    int32_t PickFreeTransform(const SChallengeRecord& r, int offset);
    void MarkUsed(int offset, int32_t transform);

    std::vector<SChallengeRecord> mRecords;
    int mCurrent = 0;
    int32_t mTransform = kLayoutAsStored;
    int16_t mTopic = 0;
    int16_t mLevel = 0;
    int16_t mMaxLevel = 0;
    int16_t mVariants = 0;
    int16_t mCombinations = 0;
    int16_t mDone = 0;
    int16_t mGood = 0;
    // One row per variant of the current topic and level, one column per
    // transform.
    std::vector<std::array<bool, kLayoutTransforms>> mUsed;
    CRandomPicker mVariantPicker;
    CRandomPicker mReviewPicker;
};
