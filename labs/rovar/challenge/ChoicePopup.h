#pragma once

// A modal popup for choosing one group of a list: a panel with a title, a
// slider whose thumb steps through the groups, an optional list picture
// with the chosen group highlighted, OK and Cancel. While it is open it
// takes the module's click and key entries over; closing gives them back
// and reports the choice through a callback.

#include "engine/runtime/Geometry.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "labs/rovar/challenge/ChoiceLayout.h"

#include <cstdint>
#include <memory>
#include <vector>

class CCorAnim;

// chosen is 1 when the child confirmed a selection that was moved, with
// entry the first entry of the chosen group less one; otherwise chosen is
// 0 and entry the start entry less one.
using ChoiceCallback = void (*)(int16_t chosen, int16_t entry);

inline constexpr int16_t kChoiceDragSpot = 998;

class CChoicePopup
{
public:
    // Pictures are addressed from frameBase: the track, thumb, title, the
    // two slider labels, then from +11 the list picture, its highlight, and
    // the OK, Cancel and expand buttons (up and pressed each). colours are
    // the panel's five, or null for the defaults.
    CChoicePopup(ModuleJumpTable* table, ChoiceCallback callback, int16_t listId,
                 int16_t startEntry, int16_t frameBase, const uint8_t* colours,
                 int16_t openExpanded);
    ~CChoicePopup();
    CChoicePopup(const CChoicePopup&) = delete;
    CChoicePopup& operator=(const CChoicePopup&) = delete;

    // The module entries while a popup is open. With none open the click
    // entry answers 0 and the key entry does nothing.
    static int16_t OnAnimClicked(CCorAnim* anim, int16_t spriteId);
    static void OnKeyDown(int16_t key);

    void HandleClick(CCorAnim* anim);
    void HandleKey(int16_t key);

    bool IsDone() const { return mDone; }
    bool IsChosen() const { return mChosen; }
    bool IsExpanded() const { return mExpanded; }
    int16_t SelectedGroup() const { return mSelected; }
    int16_t LastGroup() const { return mList.LastGroup(); }
    // What the callback is given as entry.
    int16_t ReportedEntry() const;
    const CRect16& PanelRect() const { return mPanelRect; }
    const CRect16& GroupRect(int16_t group) const { return mGroupRects[size_t(group)]; }
    const CChoiceSlider& Slider() const { return *mSlider; }
    ChoiceCallback Callback() const { return mCallback; }

    CCorAnim* PanelAnim() const { return mPanel; }
    CCorAnim* TitleAnim() const { return mTitle; }
    CCorAnim* TrackAnim() const { return mTrack; }
    CCorAnim* ThumbAnim() const { return mThumb; }
    CCorAnim* ListAnim() const { return mListPicture; }
    CCorAnim* HighlightAnim() const { return mHighlight; }
    CCorAnim* OkAnim() const { return mOk; }
    CCorAnim* CancelAnim() const { return mCancel; }
    CCorAnim* ToggleAnim() const { return mToggle; }

private:
    int16_t Id(int offset) const { return int16_t(mBase + offset); }
    void LoadList(int16_t listId);
    void Build(bool openExpanded);
    void Select(int16_t group);
    void PlaceThumb();
    void ClipHighlight();
    // Shows the panel, the list and the buttons for the expanded flag.
    void ShowExpanded();
    int16_t ButtonTop() const;
    bool TrackButton(CCorAnim* button, int up, int pressed);
    void Finish(bool confirm);
    void DragThumb();
    void FollowPointerInList();
    // The drag's move callback; it finds its popup through the global.
    static int16_t ThumbMoved(int16_t h, int16_t v);

    CCorAnim* mPanel = nullptr;
    CCorAnim* mTitle = nullptr;
    CCorAnim* mTrack = nullptr;
    CCorAnim* mThumb = nullptr;
    CCorAnim* mLeftLabel = nullptr;
    CCorAnim* mRightLabel = nullptr;
    CCorAnim* mOk = nullptr;
    CCorAnim* mCancel = nullptr;
    CCorAnim* mToggle = nullptr;
    CCorAnim* mListPicture = nullptr;
    CCorAnim* mHighlight = nullptr;

    CChoiceList mList;
    CRect16 mPanelRect;
    CRect16 mListArea;
    std::vector<CRect16> mGroupRects;
    std::unique_ptr<CChoiceSlider> mSlider;
    int16_t mSelected = 0;
    int16_t mResultEntry = 1;
    int16_t mStartEntry = 1;
    int16_t mBase = 0;
    int16_t mExpandedHeight = 0;
    int16_t mCollapsedHeight = 0;
    int16_t mButtonHeight = 0;
    int16_t mOkX = 0;
    int16_t mCancelX = 0;
    int16_t mThumbTop = 0;
    int16_t mThumbWidth = 0;
    int16_t mCollapsedPicture = 0;
    int16_t mExpandedPicture = 0;
    uint8_t mColours[5] = {};
    bool mDone = false;
    bool mChosen = false;
    bool mExpanded = false;
    bool mTouched = false;
    // The thumb's centre and the pointer when a drag began.
    int16_t mDragCentre = 0;
    int16_t mDragPressX = 0;
    CJumpTableTakeover mTakeover;
    ChoiceCallback mCallback = nullptr;
};

// The open popup, or null.
extern CChoicePopup* g_ChoicePopup;

// Switches scanning off and opens a popup with start entry startEntry + 1.
// Nothing happens while another popup is open.
void ShowChoicePopup(ModuleJumpTable* table, ChoiceCallback callback, int16_t listId,
                     int16_t startEntry, int16_t frameBase, const uint8_t* colours,
                     int16_t openExpanded);

// Closes an open popup without reporting: the module's entries come back
// and scanning is switched on again. For a module that ends while the popup
// is up.
void DismissChoicePopup();
