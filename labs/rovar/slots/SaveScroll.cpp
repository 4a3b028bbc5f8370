/*
 * Builds and drives the dialog for saving a table into a slot, where pictures are carried between
 * a home place, the slots and a trash. There is no loop of its own: clicks, keys and scan points
 * come in from outside, and each method returns once its step is finished. A carry by mouse or by
 * scanning ends in m_dropTarget, which the same drop methods then act on. Those methods change
 * only the slot sprites, the name fields and the trash stack in memory. Save turns that state into
 * one SlotSave and hands it to CommitSlotSave, so cancelling leaves the file as it was.
 */
#include "labs/rovar/slots/SaveScroll.h"

#include "engine/media/CCorPalette.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefsPath.h"
#include "framework/CEditField.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/ModalPanels.h"
#include "framework/ToolboxText.h"
#include "platform/events.h"
#include "platform/msgbox.h"

#include <algorithm>

namespace {

// Texts of the error lists: what failed (986) and where (987).
enum : int16_t {
    kWhatSlotTable = 5,
    kWhatThrowAway = 7,
    kWhatNoFreePlace = 8,
    kWhatTable = 9,
};
enum : int16_t {
    kWhereSlotTable = 2,
    kWhereTrash = 3,
    kWhereTable = 4,
    kWhereNames = 5,
    kWhereSaving = 6,
};

// The small picture shown while a picture is over the trash.
constexpr int16_t kSmallWidth = 30;
constexpr int16_t kSmallHeight = 40;
constexpr int16_t kCaretOffset = 10;
constexpr int16_t kGlideSteps = 6;
// Background of a name while all of it is chosen, so typing replaces it.
constexpr int16_t kNameChosenColour = 134;

CPoint16 Centre(const CRect16& r)
{
    return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
}

struct ErrorText
{
    int16_t what;
    int16_t where;
};

// Chooses the pair of list entries for a failed step. A picture that found no free id has its own
// text; its other failures read the same as a failure of the table data.
ErrorText TextFor(const SaveOutcome& outcome)
{
    switch (outcome.failed) {
    case SaveStep::Throw:
        return {kWhatThrowAway, kWhereTrash};
    case SaveStep::Picture:
        return {outcome.status == kSlotNoFreeId ? kWhatNoFreePlace : kWhatTable, kWhereTable};
    case SaveStep::Data:
        return {kWhatTable, kWhereTable};
    case SaveStep::SlotTable:
        return {kWhatSlotTable, kWhereSlotTable};
    case SaveStep::Names:
        return {kWhatSlotTable, kWhereNames};
    default:
        return {kWhatTable, kWhereSaving};
    }
}

} // namespace

// Rows and columns are clamped before anything is measured. A caller who passes no result word
// gets the dialog's own, so the code can write through m_result without testing it.
CSaveScroll::CSaveScroll(int16_t rows, int16_t columns, int16_t pictureBase, int16_t moduleId,
                         int16_t tablePicture, bool ownsPicture, uint8_t frameColour,
                         const uint8_t* panelColours, const uint8_t* tableData, size_t tableSize,
                         uint16_t* result, FileButtonCallback callback, int16_t fontList,
                         int16_t fontSize, CResFile* file)
    : m_rows(std::clamp<int16_t>(rows, 0, kSlotMaxRows)),
      m_columns(std::clamp<int16_t>(columns, 0, kSlotMaxColumns)), m_base(pictureBase),
      m_moduleId(moduleId), m_frameColour(frameColour), m_result(result ? result : &m_ownResult),
      m_callback(callback), m_fields(std::make_unique<CEditFieldGroup>()), m_file(file)
{
    // The table is copied, so the caller's buffer need not outlive the constructor. With a null or
    // empty table m_table stays empty.
    if (tableData && tableSize)
        m_table.assign(tableData, tableData + tableSize);
    Init(panelColours, fontList, fontSize, tablePicture, ownsPicture);
}

void CSaveScroll::Init(const uint8_t* panelColours, int16_t fontList, int16_t fontSize,
                       int16_t tablePicture, bool ownsPicture)
{
    StartWatchCursor();
    m_alive = 1;
    *m_result = 0;
    m_done = 0;
    // Noted before the file is tried, so that the destructor also frees an owned picture when the
    // dialog closes at once.
    m_newPicture = tablePicture > 0 ? tablePicture : 0;
    m_ownsNewPicture = ownsPicture && m_newPicture;
    // The arrays hold kMaxSlots entries, so rows are cut until the grid fits: with 5 columns, to
    // kMaxSlots / 5 rounded down.
    if (m_rows * m_columns > kMaxSlots)
        m_rows = int16_t(kMaxSlots / std::max<int16_t>(m_columns, 1));
    if (!m_file) {
        m_ownedFile = OpenSavedWork(m_moduleId);
        m_file = m_ownedFile.get();
    }
    if (!m_file->IsFileOpen()) {
        // Nothing can be saved: said at once, and the dialog closes. Without
        // a folder for the user's work the user hears why in the words of
        // the start.
        m_status = m_file->GetLastStatus() ? m_file->GetLastStatus() : int16_t(kRscNotOpen);
        if (const std::string why = WorkCannotBeKeptText(); !why.empty())
            platform::MessageBox(why, "", platform::MB_OK | platform::MB_ICONEXCLAMATION);
        else
            ErrorAlert(m_status, kSlotErrorWhatList, kWhatTable, kSlotErrorWhereList, kWhereSaving);
        StopWatchCursor();
        m_done = 1;
        // Not alive makes the destructor skip the screen teardown, since no animation, font or
        // backdrop exists yet on this path.
        m_alive = 0;
        return;
    }

    // The panel changes a few colours; the table screen gets its own back.
    CCorPalette* palette = g_CoreApp ? g_CoreApp->GetPalette() : nullptr;
    // Remembers whether there were colours to save; the destructor writes m_palette back only in
    // that case.
    m_paletteSaved = palette && palette->GetPalId().IsCreated();
    if (m_paletteSaved)
        GetPaletteEntries8(0, platform::kPaletteSize, m_palette.data());
    for (int16_t id = m_base; id <= m_base + 27; ++id)
        PreLoadSprite(id);
    const CPoint16 slot = SlotSpriteSize(int16_t(m_base + 2));
    const CPoint16 trash = SlotSpriteSize(int16_t(m_base + 11));
    // The table's picture and the trash stand in a column left of the slots.
    const int16_t side = int16_t(std::max(slot.x, trash.x) + 24);
    const SlotGridLayout grid = SlotGridLayout::Measure(m_base, m_columns, side);
    m_rowPitch = grid.rowPitch;
    m_visibleRows = grid.visibleRows;
    const SlotPanel panel = SlotPanel::Show(grid, m_base, panelColours);
    m_dialogRect = panel.dialog;
    m_backdrop = panel.backdrop;
    m_title = panel.title;
    m_scrollArea = panel.scrollArea;
    const CRect16& d = m_dialogRect;
    m_dragArea = d;
    GrowRect16(&m_dragArea, -3);

    // A picture of another size than the slots' is shown and stored scaled.
    if (m_newPicture && SlotSpriteSize(m_newPicture) != slot) {
        // The scaled copy belongs to the dialog whoever owned the original, and the original is
        // freed only if it was handed over. If scaling fails the picture stays in its own size.
        const int16_t scaled = MapSpriteToRect(m_newPicture, slot.x, slot.y);
        if (scaled > 0) {
            if (m_ownsNewPicture)
                DisposeSprite(m_newPicture);
            m_newPicture = scaled;
            m_ownsNewPicture = true;
        }
    }

    m_font = std::make_unique<CTxtFont>(fontList, fontSize, 1);
    // Must come before the loop below, which takes each slot's picture from m_loaded and, through
    // MakeNameField, its name.
    LoadSlots(*m_file, m_moduleId, false, Slots(), m_loaded, slot);
    for (int n = 0; n < Slots(); ++n) {
        const CPoint16 at = grid.SlotAt(d, n, m_columns);
        const SlotEntry& e = m_loaded.table[size_t(n)];
        // From here on m_slotSprite tells whether a slot is taken, with 0 for empty. m_loaded
        // keeps the state as read from the file, which Save needs to find the records again.
        m_slotSprite[size_t(n)] = e.recordId ? e.sprite : int16_t(0);
        m_frames[size_t(n)] = NewAnim(at.x, at.y, int16_t(m_base + 2));
        // An empty slot gets an animation too, showing the blank sprite. Dropping a picture
        // therefore only changes sprites and never has to create an animation.
        m_pictures[size_t(n)] = NewAnim(
            at.x, at.y, m_slotSprite[size_t(n)] ? m_slotSprite[size_t(n)] : kSlotBlankSprite);
        m_slotRects[size_t(n)] =
            CRect16(at.x, at.y, int16_t(at.x + slot.x), int16_t(at.y + slot.y));
        MakeNameField(n, grid.NameAt(at));
    }

    m_home = CPoint16(int16_t(d.left + 20), int16_t(d.top + 20 + grid.title));
    m_newAnim = NewAnim(m_home.x, m_home.y, m_newPicture ? m_newPicture : kSlotBlankSprite);
    SetAnimClipRect(m_newAnim, &m_dragArea);
    // Centres the trash under the home place, 40 below it: with a slot 80 wide and a trash 60 wide
    // it starts 10 to the right of m_home.
    m_trashRect =
        CRect16(int16_t(m_home.x + (slot.x - trash.x) / 2), int16_t(m_home.y + slot.y + 40), 0, 0);
    m_trashRect.right = int16_t(m_trashRect.left + trash.x);
    m_trashRect.bottom = int16_t(m_trashRect.top + trash.y);
    m_trash = NewAnim(m_trashRect.left, m_trashRect.top, int16_t(m_base + 11));

    // Picture 0 is passed for the file button when there is no callback to ask.
    const SlotButtons buttons =
        SlotButtons::Make(grid, m_base, d, m_scrollArea, m_callback ? int16_t(m_base + 25) : 0);
    m_cancel = buttons.cancel;
    m_ok = buttons.ok;
    m_fileButton = buttons.file;

    m_scroller.Create(m_base, m_backdrop, d, m_scrollArea, grid.arrowWidth, m_rows, m_visibleRows,
                      m_rowPitch, false);
    // All rows exist from the start. Clipping to the scroll area hides those out of sight, carets
    // included, while MoveGrid shifts the whole grid.
    for (int n = 0; n < Slots(); ++n) {
        SetAnimClipRect(m_frames[size_t(n)], &m_scrollArea);
        SetAnimClipRect(m_pictures[size_t(n)], &m_scrollArea);
        CEditField* f = m_nameFields[size_t(n)];
        f->GetTextBox().SetClipRect(m_scrollArea);
        SetAnimClipRect(f->GetCaretAnim(), &m_scrollArea);
    }

    Delay(0);
    SetScanItems();
    StopWatchCursor();
}

// Relies on m_slotSprite[n] being set already, as it decides between the loaded name and an empty,
// inactive field. The field goes into the m_fields group, and m_nameFields keeps a plain pointer
// for access by slot number.
void CSaveScroll::MakeNameField(int n, CPoint16 at)
{
    const CPoint16 slot = SlotSpriteSize(int16_t(m_base + 2));
    CEditFieldSpec spec;
    spec.font = m_font.get();
    spec.position = at;
    spec.width = int16_t(slot.x - 4);
    spec.maxLength = int16_t(kMaxSlotNameLength);
    spec.flags = uint8_t(textbox::kCentre | textbox::kTop);
    spec.caretPicture = int16_t(m_base + kCaretOffset);
    spec.highlightColor = kNameChosenColour;
    auto* field = new CEditField(spec);
    m_fields->Add(field);
    m_nameFields[size_t(n)] = field;
    if (m_slotSprite[size_t(n)]) {
        field->SetText(m_loaded.names[size_t(n)].c_str());
    } else {
        field->SetText("");
        field->SetActive(0);
    }
}

CSaveScroll::~CSaveScroll()
{
    if (m_alive) {
        // The fields were made with a pointer to m_font, so they go before the font does.
        m_fields->RemoveAll(1);
        m_font.reset();
        m_ownedFile.reset();
        m_file = nullptr;
        m_scroller.Dispose();
        for (CCorAnim** a : {&m_title, &m_newAnim, &m_ok, &m_cancel, &m_trash, &m_fileButton})
            DisposeSlotAnim(*a);
        for (int n = 0; n < kMaxSlots; ++n) {
            DisposeSlotAnim(m_frames[size_t(n)]);
            DisposeSlotAnim(m_pictures[size_t(n)]);
        }
        if (m_backdrop)
            CloseModalSprite(m_backdrop);
        m_backdrop = nullptr;
        Delay(0);
        if (m_paletteSaved)
            SetPaletteEntries8(0, platform::kPaletteSize, m_palette.data());
        // Still set when a key ended the dialog while a picture was being carried by scanning,
        // because EndScanMove did not run then.
        if (m_scanHighlight > 0)
            DisposeSprite(m_scanHighlight);
        // Frees the pictures read from the file wherever they ended up, in a slot or in the trash,
        // since moves pass on only the sprite number. The new picture is not among them and is
        // freed below.
        DisposeSlotSprites(m_loaded);
    }
    // Matters for a dialog that closed at once; otherwise the file has been released above.
    m_ownedFile.reset();
    if (m_ownsNewPicture && m_newPicture > 0)
        DisposeSprite(m_newPicture);
}

std::string CSaveScroll::GetSlotName(int n) const
{
    const CEmbedableString& text = m_nameFields[size_t(n)]->GetText();
    return std::string(text.GetBuffer(), size_t(text.GetLength()));
}

// Once m_done is set, clicks, keys and scan points are turned away, while Save still works because
// it tests only m_alive. That is why callers may finish first and save afterwards.
void CSaveScroll::Finish()
{
    m_watch.Hold();
    m_done = 1;
}

// Works one way only: once a picture has changed place OK stays enabled, even if a later move
// restores the old arrangement.
void CSaveScroll::EnableOk()
{
    m_okEnabled = true;
    AnimAddSetSprite(m_ok, int16_t(m_base + 6));
}

void CSaveScroll::UpdateFileButton()
{
    // The button shows m_base + 25 while the new picture is at home and m_base + 27 after it has
    // left, when OnSpriteClick no longer accepts the button.
    if (m_fileButton)
        AnimAddSetSprite(m_fileButton, int16_t(m_newAtHome ? m_base + 25 : m_base + 27));
}

bool CSaveScroll::NewPictureCanMove() const
{
    // Once dropped into a slot the new picture is moved as that slot's picture, and its place at
    // home stays blank.
    return m_newPicture > 0 && m_newAtHome;
}

// --- clicks -------------------------------------------------------------------------------

bool CSaveScroll::OnSpriteClick(CCorAnim* anim, int16_t spriteId)
{
    if (!m_alive || m_done || !anim)
        return false;
    // A picked picture waits for its destination.
    if (m_scanMoving)
        return true;
    // The name fields are asked first; a click they take goes no further.
    if (m_fields->MouseDown(anim, spriteId))
        return true;

    bool taken = false;
    if (anim == m_ok && m_okEnabled) {
        taken = TrackAnimButton(m_ok, int16_t(m_base + 7), int16_t(m_base + 6)) != 0;
        // The dialog is done before the file is written, so it closes even if saving fails. The
        // result word then stays 0 and the user has seen the alert.
        if (taken) {
            Finish();
            Save(true);
        }
        return taken;
    }
    if (anim == m_cancel) {
        taken = TrackAnimButton(m_cancel, int16_t(m_base + 5), int16_t(m_base + 4)) != 0;
        if (taken)
            Finish();
        return taken;
    }
    if (anim == m_fileButton) {
        if (!m_newAtHome)
            return false;
        taken = TrackAnimButton(m_fileButton, int16_t(m_base + 26), int16_t(m_base + 25)) != 0;
        // A callback that returns 0 leaves the dialog open and unchanged. Otherwise the result
        // word becomes 2, and Save(false) does not touch it.
        if (taken && (!m_callback || m_callback(m_table.data(), m_table.size()) != 0)) {
            m_watch.Hold();
            *m_result = 2;
            m_done = 1;
            // The table went elsewhere; the moves and throw-aways still hold.
            Save(false);
        }
        return taken;
    }

    if (anim == m_newAnim && NewPictureCanMove()) {
        // Reset before each carry, so a target left from an earlier one cannot be acted on. The
        // new picture cannot go straight into the trash, hence m_trashIsTarget is false in this
        // branch.
        m_dropTarget = kDropNowhere;
        if (IsScanningOn()) {
            BeginScanMove(Picked::NewPicture, m_newAnim, m_newPicture, -1);
        } else {
            AnimBringToFront(m_newAnim);
            m_trashIsTarget = false;
            DragPicture(m_newAnim, m_newPicture, false);
            DropNewPicture();
        }
        taken = true;
    } else if (anim == m_trash && !m_trashStack.empty()) {
        // The entry leaves the stack before it is carried, so the trash already shows whether
        // anything remains in it. DropFromTrash pushes it back unless it lands in a slot.
        const TrashEntry entry = m_trashStack.back();
        m_trashStack.pop_back();
        SetTrashPicture(false);
        m_dropTarget = kDropNowhere;
        m_trashIsTarget = true;
        if (IsScanningOn()) {
            // Kept as a copy because the stack no longer holds the entry when the destination is
            // chosen, which happens in a later call to OnScanPoint.
            m_pickedEntry = entry;
            BeginScanMove(Picked::FromTrash, nullptr, entry.sprite, -1);
        } else {
            // A picture from the trash has no animation of its own, so a temporary one carries it.
            // It can go before the drop, since the slot shows the picture with its own animation.
            CCorAnim* carried = NewAnim(m_trashRect.left, m_trashRect.top, entry.sprite);
            DragPicture(carried, entry.sprite, true);
            DisposeAnim(carried);
            DropFromTrash(entry);
        }
        taken = true;
    } else if (anim == GetUpAnim() || anim == GetDownAnim()) {
        m_fields->SetFocus(nullptr);
        taken = m_scroller.Click(anim, [this](int16_t dy) { MoveGrid(dy); });
    } else {
        for (int n = 0; n < Slots(); ++n) {
            if (anim != m_pictures[size_t(n)] || !m_slotSprite[size_t(n)])
                continue;
            m_dropTarget = kDropNowhere;
            m_trashIsTarget = true;
            if (IsScanningOn()) {
                BeginScanMove(Picked::SlotPicture, anim, m_slotSprite[size_t(n)], n);
            } else {
                AnimBringToFront(anim);
                DragPicture(anim, m_slotSprite[size_t(n)], false);
                DropSlotPicture(n);
            }
            taken = true;
            break;
        }
    }
    if (taken) {
        UpdateFileButton();
        // While a picture is carried by scanning, the scan items are its destinations, and
        // SetScanItems would clear them.
        if (!m_scanMoving)
            SetScanItems();
    }
    return taken;
}

void CSaveScroll::HandleKey(int16_t key)
{
    if (!m_alive || m_done)
        return;
    // With OK still disabled, Return falls through to the name fields like an ordinary key.
    if (key == platform::VK_RETURN && m_okEnabled) {
        Finish();
        FlashSlotButton(m_ok, int16_t(m_base + 7), int16_t(m_base + 6));
        Save(true);
        return;
    }
    if (key == platform::VK_ESCAPE || (key == platform::VK_DELETE && IsAltKeyDown())) {
        Finish();
        FlashSlotButton(m_cancel, int16_t(m_base + 5), int16_t(m_base + 4));
        return;
    }
    if (!m_scanMoving)
        m_fields->KeyDown(key);
}

void CSaveScroll::MoveGrid(int16_t dy)
{
    // Rows out of sight move too, and the rectangles move together with the pictures, because drop
    // targets and scan points are worked out from m_slotRects.
    for (int n = 0; n < Slots(); ++n) {
        AnimAddMoveBy(m_frames[size_t(n)], 0, dy);
        AnimAddMoveBy(m_pictures[size_t(n)], 0, dy);
        CRect16& r = m_slotRects[size_t(n)];
        r.top = int16_t(r.top + dy);
        r.bottom = int16_t(r.bottom + dy);
        m_nameFields[size_t(n)]->MoveBy(0, dy);
    }
}

// --- dragging -----------------------------------------------------------------------------

int16_t CSaveScroll::MakeSmallPicture(int16_t sprite) const
{
    // Returns 0 if no small picture can be made, and DragPicture then goes on with the full one.
    // The caller must dispose of the sprite returned.
    const int16_t small = MapSpriteToRect(sprite, kSmallWidth, kSmallHeight);
    if (small <= 0)
        return 0;
    const CRect16 all(0, 0, kSmallWidth, kSmallHeight);
    FrameSpriteRect(small, &all, m_frameColour);
    return small;
}

void CSaveScroll::DragPicture(CCorAnim* anim, int16_t sprite, bool startsOverTrash)
{
    // Follows the mouse until the button is released and leaves the result in m_dropTarget. It
    // does not put the picture anywhere; the drop method called next does.
    CPoint16 click(0, 0);
    GetClickLocation(&click.x, &click.y);
    CPoint16 at(0, 0);
    GetAnimLocation(anim, &at.x, &at.y);
    const CPoint16 size = SlotSpriteSize(sprite);
    const CPoint16 fullGrab(int16_t(click.x - at.x), int16_t(click.y - at.y));
    // Scales the point where the picture is held, so the small one hangs from the pointer at the
    // same relative place: held 45 from the left of a picture 90 wide, it is 45 * 30 / 90 = 15 in
    // the small one.
    const CPoint16 smallGrab(int16_t(size.x ? fullGrab.x * kSmallWidth / size.x : 0),
                             int16_t(size.y ? fullGrab.y * kSmallHeight / size.y : 0));
    // Lets the picture leave the rows and travel over the whole dialog. A slot's picture gets its
    // old clip back in PutBackInSlot.
    SetAnimClipRect(anim, &m_dragArea);
    int16_t small = 0;
    bool showingSmall = false;
    bool overTrash = startsOverTrash;
    CPoint16 m = click;
    // One step at least, so that a quick press and release lands where it ends.
    do {
        GetMouse(&m.x, &m.y);
        // Only a picture that may go into the trash shrinks over it.
        overTrash = m_trashIsTarget && PtInRectInclusive(m.x, m.y, &m_trashRect);
        if (overTrash && !showingSmall) {
            // Made the first time the trash is reached and kept for further passes over it until
            // the drag ends.
            if (!small)
                small = MakeSmallPicture(sprite);
            if (small) {
                AnimAddSetSprite(anim, small);
                showingSmall = true;
            }
        } else if (!overTrash && showingSmall) {
            AnimAddSetSprite(anim, sprite);
            showingSmall = false;
        }
        const CPoint16 grab = showingSmall ? smallGrab : fullGrab;
        const CPoint16 shown = showingSmall ? CPoint16(kSmallWidth, kSmallHeight) : size;
        // Keeps the picture inside the dialog. The inner max keeps the upper bound from falling
        // below the lower one, which std::clamp requires, should the picture be larger than the
        // dialog.
        const int16_t x = std::clamp<int16_t>(
            int16_t(m.x - grab.x), m_dialogRect.left,
            int16_t(std::max<int>(m_dialogRect.left, m_dialogRect.right - shown.x)));
        const int16_t y = std::clamp<int16_t>(
            int16_t(m.y - grab.y), m_dialogRect.top,
            int16_t(std::max<int>(m_dialogRect.top, m_dialogRect.bottom - shown.y)));
        AnimAddMoveTo(anim, x, y);
        // The pointer decides the target, not the edges of the picture.
        TrackDropTarget(m);
        UpdateScreen(0);
    } while (SlotButtonHeld());
    if (showingSmall && !overTrash && !startsOverTrash)
        m_dropTarget = kDropNowhere;
    // A picture that goes nowhere comes back whole.
    if (m_dropTarget == kDropInTrash)
        AnimAddSetSprite(anim, kSlotBlankSprite);
    else if (showingSmall)
        AnimAddSetSprite(anim, sprite);
    if (small) {
        // The animation must have let go of the small picture first.
        WaitAnimDone(anim);
        DisposeSprite(small);
    }
}

void CSaveScroll::LightSlot(int n, bool lit)
{
    // Called for every slot at every step of a drag, so a frame's picture is changed only when its
    // state does.
    if (m_frameLit[size_t(n)] == lit)
        return;
    m_frameLit[size_t(n)] = lit;
    AnimAddSetSprite(m_frames[size_t(n)], int16_t(lit ? m_base + 3 : m_base + 2));
}

void CSaveScroll::TrackDropTarget(CPoint16 point)
{
    int16_t target = kDropNowhere;
    // Rows scrolled out of sight keep rectangles above or below the scroll area. Without this test
    // a picture could be dropped into a slot the user cannot see.
    const bool inRows = point.y >= m_scrollArea.top && point.y <= m_scrollArea.bottom;
    for (int n = 0; n < Slots(); ++n) {
        // Only empty slots count. A slot's own picture still marks it as taken during the drag, so
        // letting go over the slot it came from counts as nowhere.
        const bool hit = inRows && !m_slotSprite[size_t(n)] &&
                         PtInRectInclusive(point.x, point.y, &m_slotRects[size_t(n)]);
        // The first slot hit wins, so at most one frame is lit even if inclusive edges touch.
        if (hit && target == kDropNowhere)
            target = int16_t(n);
        LightSlot(n, hit && target == n);
    }
    const bool trash = m_trashIsTarget && PtInRectInclusive(point.x, point.y, &m_trashRect);
    if (trash)
        target = kDropInTrash;
    if (trash != m_trashHover)
        SetTrashPicture(trash);
    m_dropTarget = target;
}

void CSaveScroll::SetTrashPicture(bool hover)
{
    m_trashHover = hover;
    // Four pictures in a row: m_base + 11 empty, + 12 empty with a picture over it, + 13 filled, +
    // 14 filled with a picture over it.
    const int16_t picture =
        int16_t((m_trashStack.empty() ? m_base + 11 : m_base + 13) + (hover ? 1 : 0));
    const CPoint16 size = SlotSpriteSize(picture);
    const CPoint16 c = Centre(m_trashRect);
    // The pictures may differ in size, so the rectangle is rebuilt around its centre. Centred on
    // 100, a picture 41 wide spans 80 to 121, whose centre is again 100, so repeated changes do
    // not make the trash drift.
    m_trashRect = CRect16(int16_t(c.x - size.x / 2), int16_t(c.y - size.y / 2),
                          int16_t(c.x - size.x / 2 + size.x), int16_t(c.y - size.y / 2 + size.y));
    AnimAddFrameMoveTo(m_trash, picture, m_trashRect.left, m_trashRect.top);
}

void CSaveScroll::GlideTo(CCorAnim* anim, CPoint16 to)
{
    CPoint16 from(0, 0);
    GetAnimLocation(anim, &from.x, &from.y);
    for (int step = 1; step <= kGlideSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly: from 10 to 22 the x values
        // are 12, 14, 16, 18, 20 and 22.
        AnimAddMoveTo(anim, int16_t(from.x + (to.x - from.x) * step / kGlideSteps),
                      int16_t(from.y + (to.y - from.y) * step / kGlideSteps));
        UpdateScreen(0);
    }
}

void CSaveScroll::PutBackInSlot(int n)
{
    CCorAnim* anim = m_pictures[size_t(n)];
    AnimAddMoveTo(anim, m_slotRects[size_t(n)].left, m_slotRects[size_t(n)].top);
    // A drag widened the clip to the dialog. Left that way, the picture would show outside the
    // rows once the grid scrolls.
    SetAnimClipRect(anim, &m_scrollArea);
}

// --- dropping -----------------------------------------------------------------------------

void CSaveScroll::ShowInSlot(int n, int16_t sprite, const std::string& name)
{
    // Marks the slot as taken, puts out the light left by the drag, and gives the name field the
    // focus so that the name can be typed at once.
    m_slotSprite[size_t(n)] = sprite;
    CCorAnim* anim = m_pictures[size_t(n)];
    AnimAddSetSprite(anim, sprite);
    AnimBringToFront(anim);
    LightSlot(n, false);
    CEditField* field = m_nameFields[size_t(n)];
    field->SetText(name.c_str());
    field->SetActive(1);
    m_fields->SetFocus(field);
}

void CSaveScroll::DropNewPicture()
{
    // Real slots are numbered from 0, so the negative codes all mean that no slot was hit.
    if (m_dropTarget < 0) {
        GlideTo(m_newAnim, m_home);
        return;
    }
    // The picture's own animation goes home blank, and the slot's animation shows the sprite from
    // now on.
    AnimAddFrameMoveTo(m_newAnim, kSlotBlankSprite, m_home.x, m_home.y);
    m_newAtHome = false;
    ShowInSlot(m_dropTarget, m_newPicture, kUntitledName);
    EnableOk();
    PlaySound(kSoundIntoSlot, 0, 0);
    Delay(0);
}

void CSaveScroll::DropSlotPicture(int source)
{
    const int16_t target = m_dropTarget;
    const int16_t sprite = m_slotSprite[size_t(source)];
    if (target == kDropNowhere) {
        CCorAnim* anim = m_pictures[size_t(source)];
        GlideTo(anim, CPoint16(m_slotRects[size_t(source)].left, m_slotRects[size_t(source)].top));
        PutBackInSlot(source);
        if (IsScanningOn())
            PlaySound(kSoundIntoSlot, 0, 0);
        return;
    }
    // Comes up with scanning, which offers the slot of origin as a destination. Nothing has
    // changed, so OK is not enabled.
    if (target == source) {
        PutBackInSlot(source);
        return;
    }
    CEditField* from = m_nameFields[size_t(source)];
    // Read before either field is changed, because the name travels with the picture.
    const std::string name = GetSlotName(source);
    PutBackInSlot(source);
    AnimAddSetSprite(m_pictures[size_t(source)], kSlotBlankSprite);
    m_slotSprite[size_t(source)] = 0;
    if (target == kDropInTrash) {
        m_fields->SetFocus(nullptr);
        from->SetText("");
        from->SetActive(0);
        // The name is kept with the sprite, so a picture taken out of the trash again gets its old
        // name back.
        m_trashStack.push_back({sprite, name});
        SetTrashPicture(false);
        PlaySound(kSoundIntoTrash, 0, 0);
    } else {
        // The two fields exchange their texts, and the source, now empty, is made inactive.
        const std::string former = GetSlotName(target);
        from->SetText(former.c_str());
        from->SetActive(0);
        ShowInSlot(target, sprite, name);
        PlaySound(kSoundIntoSlot, 0, 0);
    }
    EnableOk();
}

void CSaveScroll::DropFromTrash(const TrashEntry& entry)
{
    if (m_dropTarget < 0) {
        m_trashStack.push_back(entry);
        if (m_dropTarget == kDropInTrash || IsScanningOn())
            PlaySound(kSoundIntoTrash, 0, 0);
    } else {
        ShowInSlot(m_dropTarget, entry.sprite, entry.name);
        if (entry.sprite == m_newPicture)
            m_newAtHome = false;
        EnableOk();
        PlaySound(kSoundIntoSlot, 0, 0);
    }
    // Comes after the push, so that the picture matches the stack as it now is.
    SetTrashPicture(false);
}

// --- switch-access scanning ---------------------------------------------------------------

void CSaveScroll::BeginScanMove(Picked kind, CCorAnim* anim, int16_t sprite, int source)
{
    m_scanMoving = true;
    m_pickedKind = kind;
    m_pickedAnim = anim;
    m_pickedSprite = sprite;
    m_pickedSource = source;
    m_pickedAt =
        kind == Picked::FromTrash ? CPoint16(m_trashRect.left, m_trashRect.top) : CPoint16(0, 0);
    // The picked picture is moved 640 to the right, out of its place, while the highlight stands
    // in for it. OnScanPoint returns it to m_pickedAt before the drop methods run.
    if (anim) {
        GetAnimLocation(anim, &m_pickedAt.x, &m_pickedAt.y);
        AnimAddMoveTo(anim, int16_t(m_pickedAt.x + 640), m_pickedAt.y);
    }
    // The highlight carries the picture to its destination.
    if (m_scanHighlight > 0)
        DisposeSprite(m_scanHighlight);
    m_scanHighlight = NewBlankSprite(1);
    if (m_scanHighlight > 0) {
        const CPoint16 picture = SlotSpriteSize(sprite);
        const CPoint16 ring = SlotSpriteSize(int16_t(m_base + 15));
        // Picture and ring are both centred in the larger of their sizes: a picture 60 wide in a
        // ring 80 wide is added at 10, the ring at 0.
        const CPoint16 outer(std::max(picture.x, ring.x), std::max(picture.y, ring.y));
        AddToSprite(m_scanHighlight, sprite, int16_t((outer.x - picture.x) / 2),
                    int16_t((outer.y - picture.y) / 2));
        AddToSprite(m_scanHighlight, int16_t(m_base + 15), int16_t((outer.x - ring.x) / 2),
                    int16_t((outer.y - ring.y) / 2));
    }
    SetScanDestinations();
}

void CSaveScroll::SetScanDestinations()
{
    ClearScanItems();
    m_destinations.clear();
    if (m_pickedKind == Picked::NewPicture) {
        const CPoint16 size = SlotSpriteSize(m_newPicture);
        m_destinations.push_back(
            {CPoint16(int16_t(m_home.x + size.x / 2), int16_t(m_home.y + size.y / 2)),
             kDropBackHome});
    } else {
        m_destinations.push_back({Centre(m_trashRect), kDropInTrash});
    }
    // Only slots in sight: the grid does not scroll while a picture is carried.
    const int first = m_scroller.FirstRow() * m_columns;
    // With 4 columns, 3 visible rows and row 2 on top, slots 8 to 19 are offered, or fewer if the
    // grid ends sooner.
    const int last = std::min(Slots(), first + m_visibleRows * m_columns);
    for (int n = first; n < last; ++n)
        if (!m_slotSprite[size_t(n)])
            m_destinations.push_back({Centre(m_slotRects[size_t(n)]), int16_t(n)});
    // The slot of origin still counts as taken, so the loop passes it over; adding it here lets
    // the user put the picture back.
    if (m_pickedKind == Picked::SlotPicture)
        m_destinations.push_back(
            {Centre(m_slotRects[size_t(m_pickedSource)]), int16_t(m_pickedSource)});
    for (const Destination& d : m_destinations)
        AddScanPoint(-1, d.at.x, d.at.y, 0, 1);
    SetSlotScanHighlight(m_scanHighlight > 0 ? m_scanHighlight : int16_t(m_base + 15));
}

bool CSaveScroll::OnScanPoint()
{
    if (!m_alive || m_done || !m_scanMoving)
        return false;
    CPoint16 click(0, 0);
    GetClickLocation(&click.x, &click.y);
    const Destination* chosen = nullptr;
    // Scan points are recognised by their exact position, so the click must equal the coordinates
    // given to AddScanPoint. With no match the picture stays picked up.
    for (const Destination& d : m_destinations)
        if (d.at == click)
            chosen = &d;
    if (!chosen)
        return false;
    // Going home becomes kDropNowhere, which makes DropNewPicture glide the picture back. The code
    // is read here because chosen points into m_destinations, which EndScanMove clears.
    m_dropTarget = chosen->code == kDropBackHome ? kDropNowhere : chosen->code;
    if (m_pickedAnim)
        AnimAddMoveTo(m_pickedAnim, m_pickedAt.x, m_pickedAt.y);
    const Picked kind = m_pickedKind;
    const int source = m_pickedSource;
    m_scanMoving = false;
    switch (kind) {
    case Picked::NewPicture:
        DropNewPicture();
        break;
    case Picked::FromTrash:
        DropFromTrash(m_pickedEntry);
        break;
    case Picked::SlotPicture:
        DropSlotPicture(source);
        break;
    }
    EndScanMove();
    return true;
}

void CSaveScroll::EndScanMove()
{
    m_pickedAnim = nullptr;
    m_destinations.clear();
    UpdateFileButton();
    // With scanning on, this sets the plain ring as the highlight again before the combined sprite
    // is disposed of.
    SetScanItems();
    if (m_scanHighlight > 0)
        DisposeSprite(m_scanHighlight);
    m_scanHighlight = 0;
}

void CSaveScroll::SetScanItems()
{
    if (!IsScanningOn())
        return;
    ClearScanItems();
    // The new picture is offered only if some slot is empty, as it would otherwise have nowhere to
    // go but home.
    const bool room = std::any_of(m_slotSprite.begin(), m_slotSprite.begin() + Slots(),
                                  [](int16_t s) { return s == 0; });
    if (NewPictureCanMove() && room)
        AddScanAnim(-1, m_newAnim, 0, 0, 0, 1);
    for (int n = 0; n < Slots(); ++n)
        if (m_slotSprite[size_t(n)])
            AddScanAnim(-1, m_pictures[size_t(n)], 0, 0, 0, 1);
    if (!m_trashStack.empty())
        AddScanAnim(-1, m_trash, 0, 0, 0, 1);
    AddScanAnim(-1, m_cancel, 0, 0, 0, 1);
    if (m_okEnabled)
        AddScanAnim(-1, m_ok, 0, 0, 0, 1);
    if (m_newAtHome && m_fileButton)
        AddScanAnim(-1, m_fileButton, 0, 0, 0, 1);
    SetSlotScanHighlight(int16_t(m_base + 15));
}

// --- saving -------------------------------------------------------------------------------

bool CSaveScroll::Save(bool placeNewPicture)
{
    if (!m_alive || !m_file)
        return false;
    SlotSave save;
    save.moduleId = m_moduleId;
    save.slots = Slots();
    // Finds the record a picture was loaded from. The sprite number identifies it wherever it has
    // been moved, because m_loaded is left as it was read; 0 means no record.
    auto recordOf = [&](int16_t sprite) -> uint16_t {
        for (int n = 0; n < Slots(); ++n)
            if (m_loaded.table[size_t(n)].recordId && m_loaded.table[size_t(n)].sprite == sprite)
                return m_loaded.table[size_t(n)].recordId;
        return 0;
    };
    for (int n = 0; n < Slots(); ++n) {
        const int16_t sprite = m_slotSprite[size_t(n)];
        if (!sprite)
            continue;
        save.names[size_t(n)] = GetSlotName(n);
        // The new picture has no record yet, so it is reported through newSlot instead of the
        // table.
        if (sprite == m_newPicture) {
            if (placeNewPicture)
                save.newSlot = n;
            continue;
        }
        save.table[size_t(n)] = {sprite, recordOf(sprite)};
    }
    // Only pictures with a record in the file need removing there. A new picture that ended in the
    // trash was never stored and is left out.
    for (const TrashEntry& e : m_trashStack)
        if (const uint16_t id = e.sprite != m_newPicture ? recordOf(e.sprite) : uint16_t(0))
            save.thrown.push_back(id);
    save.newPicture = m_newPicture;
    // Points into m_table without copying, so m_table must stay unchanged until CommitSlotSave has
    // returned.
    save.tableData = m_table.data();
    save.tableSize = m_table.size();

    const SaveOutcome outcome = CommitSlotSave(*m_file, save);
    m_status = outcome.status;
    if (outcome.status != kRscOk) {
        const ErrorText text = TextFor(outcome);
        ErrorAlert(outcome.status, kSlotErrorWhatList, text.what, kSlotErrorWhereList, text.where,
                   m_file->GetPath());
        // When the dialog ended through the file button, the word keeps its 2 even if the moves
        // could not be saved.
        if (placeNewPicture)
            *m_result = 0;
        return false;
    }
    // Saved means the table went into a slot; moves alone leave the word.
    if (placeNewPicture && save.newSlot >= 0)
        *m_result = 1;
    return true;
}
