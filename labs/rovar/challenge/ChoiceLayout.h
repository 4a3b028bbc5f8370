#pragma once

#include "engine/runtime/Geometry.h"
#include "engine/runtime/ModuleJumpTable.h"

#include <cstdint>
#include <vector>

// The list of a paged choice: groups of entries, numbered from 1 across the
// groups in order.
class CChoiceList
{
public:
    // The words after the list item's leading count word; words the item
    // does not hold read as 0.
    void Parse(const int16_t* words, int count);

    int16_t LastGroup() const { return mLastGroup; }
    int16_t RowHeight() const { return mRowHeight; }
    CPoint16 HighlightOffset() const { return CPoint16(mHighlightX, mHighlightY); }
    int16_t ThumbMargin() const { return mThumbMargin; }
    int16_t Rows(int group) const;
    int16_t Entries(int group) const;
    int16_t EntriesBefore(int group) const;

    // The group that holds `entry`; beyond the groups, the last group, and
    // `*resultEntry` then is the number of entries before it. Otherwise
    // `*resultEntry` is `entry`.
    int16_t GroupOfEntry(int16_t entry, int16_t* resultEntry) const;

    // One rectangle per group within the list area: a left column, then a
    // right one once a group would end below the area; the full width when
    // every group fits in the left column.
    std::vector<CRect16> GroupRects(CRect16 area) const;

private:
    int16_t Word(int i) const;

    std::vector<int16_t> mWords;
    int16_t mLastGroup = 1;
    int16_t mRowHeight = 0;
    int16_t mHighlightX = 0;
    int16_t mHighlightY = 0;
    int16_t mThumbMargin = 0;
};

// The slider whose thumb steps through the groups 0 to `lastGroup`.
class CChoiceSlider
{
public:
    CChoiceSlider(int16_t trackLeft, int16_t trackWidth, int16_t margin, int16_t thumbWidth,
                  int16_t lastGroup);

    float Scale() const { return mScale; }
    int16_t TrackLeft() const { return mTrackLeft; }
    int16_t TrackRight() const { return mTrackRight; }
    int16_t ThumbX(int16_t group) const;
    int16_t GroupAt(int16_t x) const;

private:
    int16_t mTrackLeft;
    int16_t mTrackRight;
    int16_t mMargin;
    int16_t mThumbWidth;
    int16_t mLastGroup;
    float mScale;
};

// Takes a module's click and key entries over while a popup is open and
// switches its idle and mouse-down entries off; Restore writes back all 20
// entries exactly as they were.
class CJumpTableTakeover
{
public:
    void Take(ModuleJumpTable* live, int16_t (*onAnimClicked)(CCorAnim*, int16_t),
              void (*onKeyDown)(int16_t));
    void Restore();
    bool IsTaken() const { return mLive != nullptr; }

private:
    ModuleJumpTable mSaved{};
    ModuleJumpTable* mLive = nullptr;
};
