/*
 * Keeps the challenge records and decides which one comes next and under which layout transform.
 * Load passes its records to SetRecords, which sorts them and clears all progress; Navigate then
 * moves to a record and resets the level's counts when the move needs it. CountSolve adds to those
 * counts, and ChooseNextMode turns them into a mode for the next Navigate call, so a solve must be
 * counted before the next mode is asked for.
 */
#include "labs/rovar/challenge/ChallengeSeries.h"

#include "engine/runtime/CoreApi.h"

#include <algorithm>

namespace {

int16_t WordAt(const uint8_t* p, int offset)
{
    return static_cast<int16_t>(p[offset] | (p[offset + 1] << 8));
}

// The number of transforms a record can be shown in. A one-mirror kind has two, the mirror and the
// stored layout, so a level whose variants weigh 1, 2 and 2 has five combinations.
int16_t Weight(int16_t kind)
{
    switch (kind) {
    case SChallengeRecord::kMayMirrorLeftRight:
    case SChallengeRecord::kMayMirrorTopBottom:
        return 2;
    case SChallengeRecord::kAnyTransform:
        return kLayoutTransforms;
    default:
        return 1;
    }
}

} // namespace

// A null table, a negative count or too few bytes for the count empties the series instead of
// keeping the earlier records. Bytes after the last counted record are ignored.
bool CChallengeSeries::Load(const uint8_t* data, size_t size)
{
    std::vector<SChallengeRecord> records;
    if (!data || size < 2) {
        SetRecords({});
        return false;
    }
    int16_t count = WordAt(data, 0);
    if (count < 0 || size < 2 + static_cast<size_t>(count) * SChallengeRecord::kBytes) {
        SetRecords({});
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = data + 2 + i * SChallengeRecord::kBytes;
        SChallengeRecord r;
        r.id = WordAt(p, 0);
        r.topic = WordAt(p, 2);
        r.level = WordAt(p, 4);
        r.variant = WordAt(p, 6);
        r.drawer = WordAt(p, 8);
        for (int k = 0; k < SChallengeRecord::kAllowances; ++k)
            r.allowances[k] = WordAt(p, 10 + 2 * k);
        r.grid = WordAt(p, 54);
        r.hintLayout = WordAt(p, 56);
        r.hintAllowance = WordAt(p, 58);
        r.topicPanelHint = WordAt(p, 60);
        r.transformKind = WordAt(p, 62);
        records.push_back(r);
    }
    SetRecords(std::move(records));
    return true;
}

void CChallengeSeries::SetRecords(std::vector<SChallengeRecord> records)
{
    // The counts and the variant offsets take the records of one topic and
    // level to lie together, in topic then level order.
    std::stable_sort(records.begin(), records.end(),
                     [](const SChallengeRecord& a, const SChallengeRecord& b) {
                         // Equal records keep their table order, and that order fixes a variant's
                         // offset, which is also its row in mUsed.
                         return a.topic != b.topic ? a.topic < b.topic : a.level < b.level;
                     });
    mRecords = std::move(records);
    mCurrent = 0;
    mTransform = kLayoutAsStored;
    mTopic = mLevel = mMaxLevel = mVariants = mCombinations = mDone = mGood = 0;
    mUsed.clear();
    mVariantPicker.Reset();
    mReviewPicker.Reset();
}

const SChallengeRecord* CChallengeSeries::Current() const
{
    // Once records are loaded, mCurrent is 0, so the first record is already current before any
    // Navigate call.
    if (mCurrent < 0 || mCurrent >= static_cast<int>(mRecords.size()))
        return nullptr;
    return &mRecords[mCurrent];
}

bool CChallengeSeries::IsUsed(int offset, int transform) const
{
    if (offset < 0 || offset >= static_cast<int>(mUsed.size()) || transform < 0 ||
        transform >= kLayoutTransforms)
        return false;
    return mUsed[offset][transform];
}

void CChallengeSeries::MarkUsed(int offset, int32_t transform)
{
    if (offset >= 0 && offset < static_cast<int>(mUsed.size()) && transform >= 0 &&
        transform < kLayoutTransforms)
        mUsed[offset][transform] = true;
}

void CChallengeSeries::InitTopicStats(int16_t topic)
{
    mTopic = topic;
    if (topic == kReviewTopic) {
        mMaxLevel = 1;
        return;
    }
    // Stays 0 for a topic without records, which makes ChooseNextMode pass on to the next topic.
    mMaxLevel = 0;
    for (const SChallengeRecord& r : mRecords)
        if (r.topic == topic)
            mMaxLevel = std::max(mMaxLevel, r.level);
}

void CChallengeSeries::InitLevelStats(int16_t topic, int16_t level)
{
    const bool review = topic == kReviewTopic;
    mVariants = mCombinations = 0;
    for (const SChallengeRecord& r : mRecords) {
        // Review pools the records of every topic from kFirstReviewPoolTopic up, whatever their
        // level.
        if (review ? r.topic >= kFirstReviewPoolTopic : (r.topic == topic && r.level == level)) {
            ++mVariants;
            mCombinations = static_cast<int16_t>(mCombinations + Weight(r.transformKind));
        }
    }
    mTopic = topic;
    mLevel = level;
    mDone = mGood = 0;
    // One row per variant offset with all flags clear. Review skips this because it draws its
    // transform without consulting mUsed.
    if (!review)
        mUsed.assign(mVariants, {});
    CRandomPicker& picker = review ? mReviewPicker : mVariantPicker;
    if (picker.isSet)
        picker.Reset();
    picker.SetRange(0, mVariants, mVariants);
}

int CChallengeSeries::FirstMatch(int16_t topic, int16_t level) const
{
    for (size_t i = 0; i < mRecords.size(); ++i)
        if (mRecords[i].topic == topic && mRecords[i].level == level)
            return static_cast<int>(i);
    return -1;
}

int32_t CChallengeSeries::PickFreeTransform(const SChallengeRecord& r, int offset)
{
    // A kind that allows one mirror names that mirror's transform.
    switch (r.transformKind) {
    case SChallengeRecord::kMayMirrorLeftRight:
    case SChallengeRecord::kMayMirrorTopBottom:
        // The mirrored form is offered before the stored one.
        if (!IsUsed(offset, r.transformKind))
            return r.transformKind;
        if (!IsUsed(offset, kLayoutAsStored))
            return kLayoutAsStored;
        return -1;
    case SChallengeRecord::kAnyTransform:
        // Random draws can miss a free transform, so -1 here means none was found in 100 tries,
        // not that none is left.
        for (int i = 0; i < 100; ++i) {
            int32_t t = RandomRange(kLayoutTransforms);
            if (!IsUsed(offset, t))
                return t;
        }
        return -1;
    default:
        return -1;
    }
}

bool CChallengeSeries::PickVariant(int first, int* offset, int32_t* transform)
{
    // Keeps first + offset inside mRecords even if the counts belong to another level: with 12
    // records, first = 10 and three variants, only offsets 0 and 1 can result.
    const int available = static_cast<int>(mRecords.size()) - first;
    auto pick = [&] {
        int o = mVariantPicker.Pick();
        return std::clamp(o, 0, std::max(0, std::min<int>(mVariants, available) - 1));
    };
    int o = 0;
    int32_t t = 0;
    // mDone counts solves, not showings, so this branch lasts until there have been as many solves
    // as variants. After that, the search below looks for pairs of variant and transform not yet
    // used.
    if (mDone < mVariants) {
        o = pick();
        const SChallengeRecord& r = mRecords[first + o];
        const bool oneMirror = r.transformKind == SChallengeRecord::kMayMirrorLeftRight ||
                               r.transformKind == SChallengeRecord::kMayMirrorTopBottom;
        t = r.transformKind == SChallengeRecord::kAnyTransform ? RandomRange(kLayoutTransforms)
            : oneMirror                                        ? r.transformKind
                                                               : kLayoutAsStored;
    } else {
        t = -1;
        // The search is bounded because the picker may keep returning variants with no free
        // transform; a level with five combinations gets at most five tries.
        for (int tries = 0; tries < mCombinations && t < 0; ++tries) {
            o = pick();
            t = PickFreeTransform(mRecords[first + o], o);
        }
        // Every pair shown already: the picked layout as it stands.
        if (t < 0)
            t = 0;
    }
    MarkUsed(o, t);
    *offset = o;
    *transform = t;
    return true;
}

int16_t CChallengeSeries::Navigate(int16_t mode, int16_t topic, int16_t level, int16_t id)
{
    // The position is copied out here because the cases below overwrite mTopic, mLevel and
    // mCurrent.
    const SChallengeRecord* cur = Current();
    const int16_t curTopic = cur ? cur->topic : mTopic;
    const int16_t curLevel = cur ? cur->level : mLevel;
    const int16_t curId = cur ? cur->id : 0;

    // After a failure Current() still gives the first record if there is one, so only the returned
    // 0 tells the caller that the move failed.
    auto fail = [&] {
        mCurrent = 0;
        return int16_t{0};
    };
    auto review = [&](bool withStats) -> int16_t {
        // Plain review moves keep the running picker and counts; they are set up again only on
        // entering review or when asked.
        if (withStats || !mReviewPicker.isSet || mTopic != kReviewTopic) {
            InitTopicStats(kReviewTopic);
            InitLevelStats(kReviewTopic, 1);
        }
        int first = -1;
        // Sorting puts the review pool in one run at the end of mRecords, so its first index plus
        // a pick reaches any record in it. The run is found by a record of exactly
        // kFirstReviewPoolTopic; without one, review fails.
        for (size_t i = 0; i < mRecords.size(); ++i)
            if (mRecords[i].topic == kFirstReviewPoolTopic) {
                first = static_cast<int>(i);
                break;
            }
        if (first < 0 || mVariants <= 0)
            return fail();
        int index = first + mReviewPicker.Pick();
        if (index >= static_cast<int>(mRecords.size()))
            return fail();
        mCurrent = index;
        mTransform = RandomRange(kLayoutTransforms);
        return 1;
    };
    // Expects the level's counts and picker to be set up already, since PickVariant draws from
    // them.
    auto variant = [&](int16_t t, int16_t l) -> int16_t {
        int first = FirstMatch(t, l);
        if (first < 0)
            return fail();
        int offset = 0;
        int32_t transform = 0;
        PickVariant(first, &offset, &transform);
        mCurrent = first + offset;
        mTransform = transform;
        return 1;
    };
    auto byId = [&](int16_t wanted) -> int {
        for (size_t i = 0; i < mRecords.size(); ++i)
            if (mRecords[i].id == wanted)
                return static_cast<int>(i);
        return -1;
    };
    auto topicAndLevel = [&](int16_t t, int16_t l) {
        InitTopicStats(t);
        InitLevelStats(t, l);
    };

    switch (mode) {
    case kGoToTopicLevel:
    case kGoToTopic:
    case kGoToNextTopic: {
        int16_t t = mode == kGoToNextTopic ? static_cast<int16_t>(curTopic + 1) : topic;
        int16_t l = mode == kGoToTopicLevel ? level : int16_t{1};
        // Stepping on from the topic just before kReviewTopic also lands here, so review begins
        // with fresh counts.
        if (t == kReviewTopic)
            return review(true);
        topicAndLevel(t, l);
        return variant(t, l);
    }
    case kGoToVariant: {
        topicAndLevel(topic, level);
        for (size_t i = 0; i < mRecords.size(); ++i) {
            const SChallengeRecord& r = mRecords[i];
            if (r.topic == topic && r.level == level && r.variant == id) {
                mCurrent = static_cast<int>(i);
                mTransform = kLayoutAsStored;
                return 1;
            }
        }
        return fail();
    }
    case kGoToChallenge:
    case kGoToNextChallenge: {
        int found = byId(mode == kGoToChallenge ? id : curId);
        if (found < 0)
            return fail();
        // Wraps round: with 10 records, index 9 is followed by index 0. The step follows sorted
        // order, so it can cross into another level or topic.
        if (mode == kGoToNextChallenge)
            found = (found + 1) % static_cast<int>(mRecords.size());
        mCurrent = found;
        topicAndLevel(mRecords[found].topic, mRecords[found].level);
        mTransform = mode == kGoToChallenge ? kLayoutAsStored : RandomRange(kLayoutTransforms);
        return 1;
    }
    case kGoToReview:
        return review(false);
    case kGoToSameLevel:
        // The counts are left alone on purpose: resetting them would clear mUsed and the solve
        // totals that ChooseNextMode depends on.
        return variant(curTopic, curLevel);
    case kGoToNextLevel:
        // The topic is unchanged, so mMaxLevel still holds and only the level's counts start
        // again.
        InitLevelStats(curTopic, static_cast<int16_t>(curLevel + 1));
        return variant(curTopic, static_cast<int16_t>(curLevel + 1));
    default:
        return fail();
    }
}

int16_t CChallengeSeries::ChooseNextMode() const
{
    if (mTopic == kReviewTopic)
        return kGoToReview;
    const SChallengeRecord* cur = Current();
    const int16_t level = cur ? cur->level : mLevel;
    const int16_t up = level < mMaxLevel ? kGoToNextLevel : kGoToNextTopic;
    // Every combination has been matched by a solve, so the level ends even if few of the solves
    // were good.
    if (mDone == mCombinations)
        return up;
    // More than half of the variants solved well is enough: five variants need 5 / 2 + 1 = 3 good
    // solves, and one variant needs 1.
    if (mGood >= mVariants / 2 + 1)
        return up;
    return kGoToSameLevel;
}

void CChallengeSeries::CountSolve(int16_t highestHint, bool wrongSolve)
{
    ++mDone;
    const SChallengeRecord* cur = Current();
    // A good solve stays within the record's hint allowance and has no wrong attempt flagged;
    // other solves still count as done.
    if (cur && highestHint <= cur->hintAllowance && !wrongSolve)
        ++mGood;
}

void CChallengeSeries::ReadSavedPosition(const int16_t* prefs, uint16_t words, int16_t* topic,
                                         int16_t* level)
{
    // The topic is stored one lower than its number, so missing or zeroed preferences read as
    // topic 1, level 1.
    int16_t savedTopic = prefs && words > kSavedTopicWord ? prefs[kSavedTopicWord] : 0;
    int16_t savedLevel = prefs && words > kSavedLevelWord ? prefs[kSavedLevelWord] : 0;
    *topic = static_cast<int16_t>(savedTopic + 1);
    *level = savedLevel == 0 ? int16_t{1} : savedLevel;
}

void CChallengeSeries::SavePosition(int16_t* prefs, uint16_t words) const
{
    if (!prefs || words <= kSavedLevelWord)
        return;
    // Mirrors ReadSavedPosition: topic 3 is stored as 2 and read back as 3, while the level is
    // stored unchanged.
    prefs[kSavedTopicWord] = static_cast<int16_t>(mTopic - 1);
    prefs[kSavedLevelWord] = mLevel;
}
