/*
 * Turns the flat word list of a paged choice into geometry: which group an entry belongs to, where
 * each group's rectangle lies, and where a slider thumb stands for a group. Parse has to run
 * first, since the group queries read the words it copies, and the slider is then built from the
 * resulting thumb margin and last group. Separately, a takeover object swaps entries of a live
 * jump table and keeps the old ones until they are restored.
 */
#include "labs/rovar/challenge/ChoiceLayout.h"

#include <algorithm>
#include <cmath>

void CChoiceList::Parse(const int16_t* words, int count)
{
    mWords.assign(words, words + std::max(0, count));
    // At least 1, so there are always two or more groups and the slider's division by the last
    // group never meets zero.
    mLastGroup = std::max<int16_t>(1, Word(0));
    mRowHeight = Word(1);
    mHighlightX = Word(2);
    mHighlightY = Word(3);
    mThumbMargin = Word(4);
}

int16_t CChoiceList::Word(int i) const
{
    return i >= 0 && i < static_cast<int>(mWords.size()) ? mWords[i] : int16_t{0};
}

int16_t CChoiceList::Rows(int group) const
{
    // Rows and entry counts alternate from word 5: group 0 uses words 5 and 6, group 1 words 7 and
    // 8.
    return std::max<int16_t>(0, Word(5 + 2 * group));
}

int16_t CChoiceList::Entries(int group) const
{
    return std::max<int16_t>(0, Word(6 + 2 * group));
}

int16_t CChoiceList::EntriesBefore(int group) const
{
    int total = 0;
    for (int g = 0; g < group && g <= mLastGroup; ++g)
        total += Entries(g);
    return static_cast<int16_t>(std::min(total, 0x7FFF));
}

int16_t CChoiceList::GroupOfEntry(int16_t entry, int16_t* resultEntry) const
{
    entry = std::max<int16_t>(1, entry);
    int last = 0;
    for (int16_t g = 0; g <= mLastGroup; ++g) {
        // With 3 and 4 entries, entry 5 passes group 0 (last = 3) and falls in group 1 (last = 7).
        // A group without entries is never returned from inside the loop.
        last += Entries(g);
        if (entry <= last) {
            *resultEntry = entry;
            return g;
        }
    }
    *resultEntry = EntriesBefore(mLastGroup);
    return mLastGroup;
}

std::vector<CRect16> CChoiceList::GroupRects(CRect16 area) const
{
    std::vector<CRect16> rects;
    const int16_t mid = static_cast<int16_t>(area.left + (area.right - area.left) / 2);
    bool rightColumn = false;
    int top = area.top;
    for (int g = 0; g <= mLastGroup; ++g) {
        const int height = Rows(g) * mRowHeight - 1;
        // The first group stays left however tall it is, and there is only one change of column,
        // so later groups may run below the area.
        if (!rightColumn && g > 0 && top + height > area.bottom) {
            rightColumn = true;
            top = area.top;
        }
        CRect16 r;
        r.left = rightColumn ? mid : area.left;
        r.right = rightColumn ? area.right : mid;
        r.top = static_cast<int16_t>(top);
        r.bottom = static_cast<int16_t>(top + height);
        rects.push_back(r);
        top += height + 1;
    }
    if (!rightColumn)
        for (CRect16& r : rects)
            r.right = area.right;
    return rects;
}

CChoiceSlider::CChoiceSlider(int16_t trackLeft, int16_t trackWidth, int16_t margin,
                             int16_t thumbWidth, int16_t lastGroup)
    : mTrackLeft(trackLeft), mTrackRight(static_cast<int16_t>(trackLeft + trackWidth)),
      mMargin(margin), mThumbWidth(thumbWidth), mLastGroup(std::max<int16_t>(1, lastGroup)),
      mScale(static_cast<float>(trackWidth - margin) / static_cast<float>(mLastGroup))
{
}

int16_t CChoiceSlider::ThumbX(int16_t group) const
{
    // The last group's thumb is centred in the margin at the track's end instead of following the
    // scale.
    if (group >= mLastGroup)
        return static_cast<int16_t>(mTrackRight - mMargin / 2 - mThumbWidth / 2);
    return static_cast<int16_t>(static_cast<int>(std::trunc(group * mScale + mTrackLeft)) - 3);
}

int16_t CChoiceSlider::GroupAt(int16_t x) const
{
    x = std::max(x, mTrackLeft);
    if (x > mTrackRight - mMargin)
        return mLastGroup;
    // A track no wider than the thumb has no travel: every position left of
    // its end is the first group.
    if (mScale <= 0.0f)
        return 0;
    // With track left 100, width 200, margin 40 and last group 4, the scale is 40, so x = 185
    // gives trunc(85 / 40) = group 2.
    int g = static_cast<int>(std::trunc((x - mTrackLeft) / mScale));
    return static_cast<int16_t>(std::clamp(g, 0, static_cast<int>(mLastGroup)));
}

void CJumpTableTakeover::Take(ModuleJumpTable* live, int16_t (*onAnimClicked)(CCorAnim*, int16_t),
                              void (*onKeyDown)(int16_t))
{
    // A second Take is ignored while one is held; otherwise the saved copy would be overwritten
    // with the takeover's own entries.
    if (!live || mLive)
        return;
    mSaved = *live;
    mLive = live;
    live->AnimClicked = onAnimClicked;
    live->KeyDown = onKeyDown;
    live->Idle = nullptr;
    live->MouseDown = nullptr;
}

void CJumpTableTakeover::Restore()
{
    if (!mLive)
        return;
    *mLive = mSaved;
    mLive = nullptr;
}
