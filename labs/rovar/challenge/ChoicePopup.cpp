/*
 * Runs a popup in which the user picks a group with a slider or in a list picture. Opening it
 * redirects the module's click and key entries to static functions, which find the popup through a
 * global and pass the event to its handlers. Handlers only change the selection or mark the popup
 * done; the static entry then closes it, so no member function is still running when the object is
 * deleted. Closing reads the result, deletes the popup, calls back and switches scanning on again.
 * Slider, highlight and reported entry all follow from the selected group.
 */
#include "labs/rovar/challenge/ChoicePopup.h"

#include "engine/media/ResTypes.h"
#include "engine/runtime/CDrag.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IntList.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/EResources.h"
#include "framework/ModalPanels.h"
#include "platform/events.h"

#include <algorithm>

CChoicePopup* g_ChoicePopup = nullptr;

namespace {

// Stands in for the list picture and the highlight while the popup is collapsed.
constexpr int16_t kBlankSprite = 2;
constexpr int kPreloadedPictures = 13; // the frame base up to the highlight

// Offsets from the frame base. Offsets 5 to 10 have no name here, yet the preload loop and its
// matching disposal cover them too, as both run from 0 to 12.
enum Picture : int {
    kTrack = 0,
    kThumb = 1,
    kTitle = 2,
    kLeftLabel = 3,
    kRightLabel = 4,
    kListPicture = 11,
    kHighlight = 12,
    kOkUp = 13,
    kOkPressed = 14,
    kCancelUp = 15,
    kCancelPressed = 16,
    kToggleUp = 17,
    kTogglePressed = 18,
};

CPoint16 SpriteSize(int16_t id)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(id, &w, &h);
    return CPoint16(w, h);
}

// Takes the pointer by reference so that the member is null afterwards; a null one, such as a
// toggle that was never made, is passed over.
void Dispose(CCorAnim*& anim)
{
    if (anim)
        DisposeAnim(anim);
    anim = nullptr;
}

// Reads the callback's arguments, deletes the popup and clears the global
// before the callback runs, so that the callback never meets a deleted
// popup through it and may open a new one.
void ClosePopup(bool report)
{
    CChoicePopup* popup = g_ChoicePopup;
    if (!popup)
        return;
    const ChoiceCallback callback = popup->Callback();
    const int16_t chosen = popup->IsChosen() ? 1 : 0;
    const int16_t entry = popup->ReportedEntry();
    delete popup;
    g_ChoicePopup = nullptr;
    if (report && callback)
        callback(chosen, entry);
    // Pairs with the EnableScanning(0) in ShowChoicePopup, and runs on a dismissal as well as on a
    // reported choice.
    EnableScanning(1);
}

} // namespace

CChoicePopup::CChoicePopup(ModuleJumpTable* table, ChoiceCallback callback, int16_t listId,
                           int16_t startEntry, int16_t frameBase, const uint8_t* colours,
                           int16_t openExpanded)
    : mStartEntry(std::max<int16_t>(1, startEntry)), mBase(frameBase), mCallback(callback)
{
    // The global is still null until the constructor returns, so a click or key arriving during
    // the build reaches entries that do nothing.
    mTakeover.Take(table, &CChoicePopup::OnAnimClicked, &CChoicePopup::OnKeyDown);
    StartWatchCursor();
    if (colours) {
        std::copy(colours, colours + 5, mColours);
    } else {
        const uint8_t defaults[5] = {5, 1, 7, GetDarkestPaletteIndex(), 255};
        std::copy(defaults, defaults + 5, mColours);
    }
    LoadList(listId);
    mResultEntry = mStartEntry;
    // A start entry beyond the list selects the last group. ReportedEntry still uses mStartEntry
    // unless a choice is confirmed, so cancelling gives back the entry as it was passed.
    mSelected = mList.GroupOfEntry(mStartEntry, &mResultEntry);
    for (int i = 0; i < kPreloadedPictures; ++i)
        PreLoadSprite(Id(i));
    Build(openExpanded != 0);
    Delay(0);
    StopWatchCursor();
}

void CChoicePopup::LoadList(int16_t listId)
{
    // The words the count asks for, as many as the item holds.
    CResourceCopy copy(kResTypeIntList, listId);
    const IntList list = ParseIntList(static_cast<const uint8_t*>(copy.Data()), copy.Size());
    const std::span<const int16_t> words = list.Counted();
    // Parse copies the words, so the list may go out of scope when this function returns.
    mList.Parse(words.data(), static_cast<int>(words.size()));
}

// Measures the pictures, sizes the panel for both states, then places everything from top to
// bottom with a running y. The slider must exist before the thumb is placed, and mListArea before
// the group rectangles are worked out.
void CChoicePopup::Build(bool openExpanded)
{
    const CPoint16 track = SpriteSize(Id(kTrack));
    const CPoint16 thumb = SpriteSize(Id(kThumb));
    const CPoint16 title = SpriteSize(Id(kTitle));
    const CPoint16 leftLabel = SpriteSize(Id(kLeftLabel));
    const CPoint16 rightLabel = SpriteSize(Id(kRightLabel));
    const CPoint16 list = SpriteSize(Id(kListPicture));
    const CPoint16 highlight = SpriteSize(Id(kHighlight));
    const CPoint16 ok = SpriteSize(Id(kOkUp));
    const CPoint16 cancel = SpriteSize(Id(kCancelUp));
    const CPoint16 toggle = SpriteSize(Id(kToggleUp));

    // 18 pixels of border on each side. A track 300 wide and a list 320 wide give max(310, 320) +
    // 36 = 356.
    const int16_t width = int16_t(std::max<int>(track.x + 10, list.x) + 36);
    // The 76 is 18 above the title, gaps of 10, 2 and 10 down to the list, 18 between list and
    // buttons and 18 below them. The collapsed 66 drops the list and the 10 above it. A change to
    // the spacing below has to be matched in both sums.
    mExpandedHeight = int16_t(title.y + track.y + leftLabel.y + list.y + 76 + ok.y);
    mCollapsedHeight = int16_t(title.y + track.y + leftLabel.y + ok.y + 66);
    mButtonHeight = ok.y;
    mPanelRect = CRect16(0, 0, width, mExpandedHeight);
    CenterRectOnScreen(&mPanelRect);
    mPanel = MakeRaisedPanel(&mPanelRect, mColours);
    if (mPanel)
        mExpandedPicture = GetAnimSprite(mPanel);
    // Shares its top and side edges with the expanded panel, so only the lower edge differs when
    // the pictures are swapped.
    CRect16 collapsed(mPanelRect.left, mPanelRect.top, mPanelRect.right,
                      int16_t(mPanelRect.top + mCollapsedHeight));
    mCollapsedPicture = MakeSunkenPanel(&collapsed, mColours);
    if (mPanel && mCollapsedPicture)
        AnimAddSetSprite(mPanel, mCollapsedPicture);

    const int16_t left = int16_t(mPanelRect.left + 18);
    int16_t y = int16_t(mPanelRect.top + 18);
    mTitle = NewAnim(left, y, Id(kTitle));
    // A popup opened expanded has no toggle and cannot be collapsed. mToggle then stays null,
    // which HandleClick never matches because it returns on a null anim first.
    if (!openExpanded)
        mToggle = NewAnim(int16_t(mPanelRect.right - 18 - toggle.x), int16_t(y + 5), Id(kToggleUp));
    y = int16_t(y + title.y + 10);
    mTrack = NewAnim(left, y, Id(kTrack));
    mThumbTop = int16_t(y + track.y / 2 - thumb.y / 2);
    mThumbWidth = thumb.x;
    mSlider = std::make_unique<CChoiceSlider>(left, track.x, mList.ThumbMargin(), thumb.x,
                                              mList.LastGroup());
    mThumb = NewAnim(mSlider->ThumbX(0), mThumbTop, Id(kThumb));
    // The thumb's travel: every place the groups put it, within the track.
    const CRect16 travel(std::min(mSlider->ThumbX(0), left), mThumbTop,
                         std::max<int16_t>(int16_t(mSlider->ThumbX(mList.LastGroup()) + thumb.x),
                                           int16_t(left + track.x - mList.ThumbMargin())),
                         int16_t(mThumbTop + thumb.y));
    // The left edge comes out three pixels before the track, as ThumbX(0) is the track's left less
    // 3.
    NewSpot(kChoiceDragSpot, &travel);

    y = int16_t(y + track.y + 2);
    mLeftLabel = NewAnim(left, y, Id(kLeftLabel));
    mRightLabel = NewAnim(int16_t(left + track.x - rightLabel.x), y, Id(kRightLabel));
    y = int16_t(y + leftLabel.y + 10);
    const CPoint16 offset = mList.HighlightOffset();
    mListPicture = NewAnim(left, y, kBlankSprite);
    mHighlight = NewAnim(int16_t(left + offset.x), int16_t(y + offset.y), kBlankSprite);
    mListArea =
        CRect16(int16_t(left + offset.x), int16_t(y + offset.y),
                int16_t(left + offset.x + highlight.x), int16_t(y + offset.y + highlight.y));

    // mExpanded is still false here, so the buttons start at their collapsed height; ShowExpanded
    // moves them down when the popup opens expanded.
    const int16_t buttonTop = ButtonTop();
    mCancelX = int16_t(mPanelRect.right - 20 - cancel.x);
    mOkX = int16_t(mPanelRect.right - 50 - cancel.x - ok.x);
    mCancel = NewAnim(mCancelX, buttonTop, Id(kCancelUp));
    mOk = NewAnim(mOkX, buttonTop, Id(kOkUp));

    mGroupRects = mList.GroupRects(mListArea);
    PlaceThumb();
    SetClickRect(&mPanelRect);
    if (openExpanded) {
        // Set before the call, because ShowExpanded, ButtonTop and ClipHighlight all read the
        // flag.
        mExpanded = true;
        ShowExpanded();
    }
}

int16_t CChoicePopup::ButtonTop() const
{
    return int16_t(mPanelRect.top + (mExpanded ? mExpandedHeight : mCollapsedHeight) -
                   mButtonHeight - 18);
}

// Undoes the one that ShowChoicePopup adds: a start entry of 4 is stored as 5 and reported as 4 on
// Cancel. A confirmed group whose first entry is 4 is reported as 3.
int16_t CChoicePopup::ReportedEntry() const
{
    return int16_t((mChosen ? mResultEntry : mStartEntry) - 1);
}

// mTouched is never cleared, so moving to another group and back still counts as a choice when OK
// is pressed.
void CChoicePopup::Select(int16_t group)
{
    if (group != mSelected) {
        mSelected = group;
        mTouched = true;
    }
    PlaceThumb();
    ClipHighlight();
}

void CChoicePopup::PlaceThumb()
{
    AnimAddMoveTo(mThumb, mSlider->ThumbX(mSelected), mThumbTop);
}

// One highlight picture covers the whole list area, and clipping it to the selected group's
// rectangle makes only that group look chosen. The index is in range because there is one
// rectangle for each group from 0 to the last.
void CChoicePopup::ClipHighlight()
{
    if (mExpanded)
        SetAnimClipRect(mHighlight, &mGroupRects[size_t(mSelected)]);
}

void CChoicePopup::ShowExpanded()
{
    // Without a collapsed picture the panel keeps the expanded one, so a sprite id of 0 is never
    // set.
    const int16_t collapsed = mCollapsedPicture ? mCollapsedPicture : mExpandedPicture;
    if (mPanel)
        AnimAddSetSprite(mPanel, mExpanded ? mExpandedPicture : collapsed);
    AnimAddSetSprite(mListPicture, mExpanded ? Id(kListPicture) : kBlankSprite);
    AnimAddSetSprite(mHighlight, mExpanded ? Id(kHighlight) : kBlankSprite);
    ClipHighlight();
    AnimAddMoveTo(mOk, mOkX, ButtonTop());
    AnimAddMoveTo(mCancel, mCancelX, ButtonTop());
    UpdateScreen(0);
}

// True only for a completed press. The wait lets the button's return to its up picture run before
// the caller acts, which may lead to the popup being deleted.
bool CChoicePopup::TrackButton(CCorAnim* button, int up, int pressed)
{
    if (!TrackAnimButton(button, Id(pressed), Id(up)))
        return false;
    AnimAddSetSprite(button, Id(up));
    WaitAnimDone(button);
    return true;
}

// Gives the module its entries back at once but leaves the deletion to the static entry. OK
// without a moved selection leaves mChosen false, so the callback gets the same values as for
// Cancel.
void CChoicePopup::Finish(bool confirm)
{
    mTakeover.Restore();
    mDone = true;
    if (confirm && mTouched) {
        mChosen = true;
        // With groups of 3 and 4 entries, choosing group 1 gives 1 + 3 = 4, that group's first
        // entry.
        mResultEntry = int16_t(1 + mList.EntriesBefore(mSelected));
    }
}

void CChoicePopup::HandleClick(CCorAnim* anim)
{
    if (mDone || !anim)
        return;
    if (anim == mOk) {
        if (TrackButton(mOk, kOkUp, kOkPressed))
            Finish(true);
    } else if (anim == mCancel) {
        if (TrackButton(mCancel, kCancelUp, kCancelPressed))
            Finish(false);
    } else if (anim == mToggle) {
        if (TrackButton(mToggle, kToggleUp, kTogglePressed)) {
            mExpanded = !mExpanded;
            ShowExpanded();
        }
    } else if (anim == mThumb) {
        DragThumb();
    } else if (anim == mTrack) {
        int16_t h = 0, v = 0;
        GetClickLocation(&h, &v);
        const int16_t thumbX = mSlider->ThumbX(mSelected);
        const CPoint16 thumb = SpriteSize(Id(kThumb));
        // A click can be reported for the track although it lies within the thumb's rectangle; it
        // then starts a drag rather than a jump.
        if (h >= thumbX && h < thumbX + thumb.x && v >= mThumbTop && v < mThumbTop + thumb.y) {
            DragThumb();
        } else {
            Select(mSlider->GroupAt(h));
            UpdateScreen(0);
        }
    } else if (anim == mListPicture || anim == mHighlight) {
        FollowPointerInList();
    }
}

void CChoicePopup::HandleKey(int16_t key)
{
    if (mDone)
        return;
    if (key == platform::VK_RETURN)
        Finish(true);
    else if (key == platform::VK_ESCAPE)
        Finish(false);
}

// Remembers the thumb's centre and the pointer at the press, which ThumbMoved measures from. The
// thumb may be let go between two groups, so PlaceThumb afterwards snaps it to the selected one.
void CChoicePopup::DragThumb()
{
    mDragPressX = GetMouseH();
    mDragCentre = int16_t(mSlider->ThumbX(mSelected) + mThumbWidth / 2);
    DragAnimObject(mThumb, kChoiceDragSpot, 0, kDragNeverHide, &CChoicePopup::ThumbMoved);
    PlaceThumb();
    UpdateScreen(0);
}

int16_t CChoicePopup::ThumbMoved(int16_t h, int16_t)
{
    CChoicePopup* popup = g_ChoicePopup;
    if (!popup)
        return 0;
    // The centre moves as far as the pointer has, wherever on the thumb it was pressed: centre
    // 147, press at 150 and pointer at 190 give x = 187.
    const int16_t x = int16_t(popup->mDragCentre + (h - popup->mDragPressX));
    const int16_t group = popup->mSlider->GroupAt(x);
    if (group != popup->mSelected) {
        // Does what Select does except for placing the thumb, which is being dragged at this
        // moment.
        popup->mSelected = group;
        popup->mTouched = true;
        popup->ClipHighlight();
    }
    return 1;
}

void CChoicePopup::FollowPointerInList()
{
    // The first rectangle holding the pointer, edges included, while the
    // button stays down. The window's own events carry the release.
    CModalLoop loop(CModalLoop::kStepAnimations | CModalLoop::kEndOnClose |
                    CModalLoop::kServeWindow);
    for (;;) {
        int16_t h = 0, v = 0;
        GetMouse(&h, &v);
        // A pointer outside all rectangles leaves the selection as it is.
        for (size_t g = 0; g < mGroupRects.size(); ++g) {
            if (!PtInRectInclusive(h, v, &mGroupRects[g]))
                continue;
            if (int16_t(g) != mSelected) {
                Select(int16_t(g));
                UpdateScreen(0);
            }
            break;
        }
        // Tested after the selection step, so even a click already released on entry is looked up
        // once.
        if (!IsMouseButtonDown() || !loop.Turn())
            break;
    }
}

int16_t CChoicePopup::OnAnimClicked(CCorAnim* anim, int16_t)
{
    CChoicePopup* popup = g_ChoicePopup;
    if (!popup)
        return 0;
    popup->HandleClick(anim);
    // After ClosePopup the local pointer is dead and must not be used again.
    if (popup->IsDone())
        ClosePopup(true);
    return 1;
}

void CChoicePopup::OnKeyDown(int16_t key)
{
    CChoicePopup* popup = g_ChoicePopup;
    if (!popup)
        return;
    popup->HandleKey(key);
    if (popup->IsDone())
        ClosePopup(true);
}

CChoicePopup::~CChoicePopup()
{
    StartWatchCursor();
    // Needed when the popup is dismissed from outside; after Finish the entries are already back
    // and this does nothing.
    mTakeover.Restore();
    // The panel's last picture change has to have run before it is closed
    // with whatever it shows.
    if (mPanel)
        WaitAnimDone(mPanel);
    for (CCorAnim** a : {&mTitle, &mTrack, &mThumb, &mLeftLabel, &mRightLabel, &mOk, &mCancel,
                         &mToggle, &mListPicture, &mHighlight})
        Dispose(*a);
    // The picture on show is left to CloseModalSprite, and only the one not on show is disposed of
    // here, so neither is released twice by this code.
    const int16_t onShow = mPanel ? GetAnimSprite(mPanel) : int16_t(0);
    for (int16_t picture : {mCollapsedPicture, mExpandedPicture})
        if (picture && picture != onShow)
            DisposeSprite(picture);
    if (mPanel)
        CloseModalSprite(mPanel);
    mPanel = nullptr;
    Delay(0);
    for (int i = 0; i < kPreloadedPictures; ++i)
        DisposeSprite(Id(i));
    DeleteSpot(kChoiceDragSpot);
    StopWatchCursor();
}

void ShowChoicePopup(ModuleJumpTable* table, ChoiceCallback callback, int16_t listId,
                     int16_t startEntry, int16_t frameBase, const uint8_t* colours,
                     int16_t openExpanded)
{
    if (g_ChoicePopup || !table)
        return;
    EnableScanning(0);
    // Stays at INT16_MAX rather than wrapping to a negative entry. The constructor raises anything
    // below 1 to 1, so a start of -5 opens, and is reported on Cancel, as 0.
    const int16_t first = startEntry < INT16_MAX ? int16_t(startEntry + 1) : INT16_MAX;
    g_ChoicePopup =
        new CChoicePopup(table, callback, listId, first, frameBase, colours, openExpanded);
}

void DismissChoicePopup()
{
    ClosePopup(false);
}
