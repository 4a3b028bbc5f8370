/*
 * Runs the dialog in which a stored table is picked from a scrolling grid of thumbnails and handed
 * back to the caller. Init opens the resource file, lays out panel, slots and buttons, and loads
 * the pictures; clicks and keys then select a slot, and Commit reads its data into the caller's
 * vector. The outcome goes into *m_result, while m_done only says that the dialog is over, so the
 * owner has to look at both and then destroy it. One class serves the user's saved work and,
 * through COpenScrollLab, the sample tables, which differ in file, byte order and row count.
 */
#include "labs/rovar/slots/OpenScroll.h"

#include "labs/rovar/slots/SlotDialogParts.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/ModalPanels.h"
#include "framework/ToolboxText.h"
#include "platform/events.h"

#include <algorithm>
#include <cstdio>

// True for as long as a COpenScrollLab exists.
bool gLabFilesDialogOpen = false;

namespace {

// The last clicked slot and the tick until which a second click on it opens
// it; one pair for each dialog kind, kept from one dialog to the next.
struct LastClick
{
    // No slot has index -1, so the first click after a reset can never pass for a second one.
    int16_t slot = -1;
    uint32_t deadline = 0;
};
LastClick g_userClick;
LastClick g_labClick;

} // namespace

// The click pairs outlive a dialog, so without this a single click in a newly opened one could
// complete a double click begun in the last.
void ForgetSlotClicks()
{
    g_userClick = LastClick();
    g_labClick = LastClick();
}

// A null result pointer is replaced by m_ownResult, so the rest of the code can write *m_result
// without asking. A file passed in stays the caller's; with null, Init opens one that the dialog
// owns.
COpenScroll::COpenScroll(int16_t rows, int16_t columns, int16_t pictureBase, int16_t moduleId,
                         const uint8_t* panelColours, std::vector<uint8_t>* tableOut,
                         CResFile* file, uint16_t* result, int16_t fontList, int16_t fontSize,
                         FileButtonCallback callback)
    : m_rows(std::clamp<int16_t>(rows, 0, kSlotMaxRows)),
      m_columns(std::clamp<int16_t>(columns, 0, kSlotMaxColumns)), m_base(pictureBase),
      m_moduleId(moduleId), m_result(result ? result : &m_ownResult), m_tableOut(tableOut),
      m_callback(callback), m_file(file)
{
    Init(false, panelColours, fontList, fontSize);
}

// Leaves Init to the derived constructor and takes no row count, because Init works the rows out
// from the sample file.
COpenScroll::COpenScroll(LabTag, int16_t columns, int16_t pictureBase, int16_t moduleId,
                         const uint8_t*, std::vector<uint8_t>* tableOut, CResFile* file,
                         uint16_t* result, int16_t, int16_t)
    : m_columns(std::clamp<int16_t>(columns, 0, kSlotMaxColumns)), m_base(pictureBase),
      m_moduleId(moduleId), m_result(result ? result : &m_ownResult), m_tableOut(tableOut),
      m_file(file)
{
}

// On failure it returns with m_done set and m_alive cleared: the owner sees a finished dialog, the
// destructor skips the sprites that were never made, and m_fileStatus holds the reason.
void COpenScroll::Init(bool lab, const uint8_t* panelColours, int16_t fontList, int16_t fontSize)
{
    StartWatchCursor();
    m_alive = 1;
    m_lab = lab;
    m_selected = -1;
    *m_result = kOpenedNothing;
    m_done = 0;
    if (!m_file) {
        if (lab) {
            // Module 5, for example, gives "lab5.rsc".
            char name[32];
            std::snprintf(name, sizeof name, "lab%d.rsc", int(m_moduleId));
            m_ownedFile = std::make_unique<CResFile>(m_moduleId, name, 0, 0, 1);
        } else {
            m_ownedFile = OpenSavedWork(m_moduleId);
        }
        m_file = m_ownedFile.get();
    }
    if (!m_file->IsFileOpen()) {
        // Falls back to kRscNotOpen when the file itself reports zero, so a failed open still
        // leaves a reason.
        m_fileStatus = m_file->GetLastStatus() ? m_file->GetLastStatus() : int16_t(kRscNotOpen);
        StopWatchCursor();
        m_done = 1;
        m_alive = 0;
        return;
    }
    if (lab) {
        // The sample file is big-endian; its filled slots are packed at the
        // front, so the rows follow from their count.
        m_swap = true;
        const int count = CountFilledSlots(*m_file, m_moduleId, true);
        if (count == 0) {
            // A sample file without a single table is a damaged one: no
            // empty dialog, the creator tells why.
            m_fileStatus = kRscNoMap;
            StopWatchCursor();
            m_done = 1;
            m_alive = 0;
            return;
        }
        // Rounds up so that a partly filled last row counts: 7 tables in 3 columns give (7 + 2) /
        // 3 = 3 rows. Zero columns give zero rows and avoid the division.
        m_rows =
            m_columns
                ? int16_t(std::clamp((count + m_columns - 1) / m_columns, 0, int(kSlotMaxRows)))
                : 0;
    }
    // Whole rows are dropped until the slots fit: were the limit 50, 8 columns would keep 50 / 8 =
    // 6 rows, or 48 slots.
    if (m_rows * m_columns > kMaxSlots)
        m_rows = int16_t(kMaxSlots / std::max<int16_t>(m_columns, 1));

    // The dialog's pictures are numbered from m_base: a base of 100 loads 100 to 123, the last
    // being the file button's second picture.
    for (int16_t id = m_base; id <= m_base + 23; ++id)
        PreLoadSprite(id);
    const SlotGridLayout grid = SlotGridLayout::Measure(m_base, m_columns, 0);
    const CPoint16 slot = grid.slot;
    m_rowPitch = grid.rowPitch;
    m_visibleRows = grid.visibleRows;
    const SlotPanel panel = SlotPanel::Show(grid, m_base, panelColours);
    m_dialogRect = panel.dialog;
    m_backdrop = panel.backdrop;
    m_title = panel.title;
    m_scrollArea = panel.scrollArea;
    const CRect16& d = m_dialogRect;

    m_font = std::make_unique<CTxtFont>(fontList, fontSize, 1);
    const int slots = m_rows * m_columns;
    m_names.resize(size_t(slots));
    m_nameBoxes.resize(size_t(slots));
    for (int n = 0; n < slots; ++n) {
        const CPoint16 at = grid.SlotAt(d, n, m_columns);
        m_slotAnims[size_t(n)] = NewAnim(at.x, at.y, int16_t(m_base + 2));
        m_slotRects[size_t(n)] =
            CRect16(at.x, at.y, int16_t(at.x + slot.x), int16_t(at.y + slot.y));
        // Each string has its own allocation, so the address given to the text box stays valid; a
        // new text shows after the box's Refresh.
        m_names[size_t(n)] = std::make_unique<CEmbedableString>("");
        // The box stands under the picture; its rectangle is its own size.
        const CRect16 box(0, 0, int16_t(slot.x - 4), 15);
        m_nameBoxes[size_t(n)] =
            std::make_unique<CTextBox>(m_names[size_t(n)].get(), m_font.get(), grid.NameAt(at), box,
                                       uint8_t(textbox::kCentre | textbox::kTop));
    }

    // The sample dialog passes 0 as the file button's picture, and later code allows for
    // m_fileButton being null.
    const SlotButtons buttons =
        SlotButtons::Make(grid, m_base, d, m_scrollArea, lab ? int16_t(0) : int16_t(m_base + 22));
    m_cancel = buttons.cancel;
    m_ok = buttons.ok;
    m_fileButton = buttons.file;
    // The selection frame exists from the start but stays blank until a slot is clicked.
    m_frame = NewAnim(0, 0, kSlotBlankSprite);

    m_scroller.Create(m_base, m_backdrop, d, m_scrollArea, grid.arrowWidth, m_rows, m_visibleRows,
                      m_rowPitch, lab);
    // Slots and names are clipped to the scroll area, so rows scrolled out of it do not draw over
    // the rest of the panel.
    for (int n = 0; n < slots; ++n) {
        SetAnimClipRect(m_slotAnims[size_t(n)], &m_scrollArea);
        m_nameBoxes[size_t(n)]->SetClipRect(m_scrollArea);
    }
    SetAnimClipRect(m_frame, &m_scrollArea);

    LoadSlotPictures();
    Delay(0);
    SetScanItems();
    StopWatchCursor();
}

void COpenScroll::LoadSlotPictures()
{
    // Thumbnails are shown with the colours they were stored with; the save
    // dialog stores the table's picture unchanged.
    LoadSlots(*m_file, m_moduleId, m_swap, m_rows * m_columns, m_slots,
              SlotSpriteSize(int16_t(m_base + 2)));
    for (int n = 0; n < m_rows * m_columns; ++n) {
        const SlotEntry& e = m_slots.table[size_t(n)];
        // An empty slot keeps the placeholder picture and blank name that Init gave it.
        if (!e.recordId)
            continue;
        AnimAddSetSprite(m_slotAnims[size_t(n)], e.sprite);
        *m_names[size_t(n)] = m_slots.names[size_t(n)].c_str();
        m_nameBoxes[size_t(n)]->Refresh(0);
    }
}

COpenScroll::~COpenScroll()
{
    // Name boxes go before the strings and the font they point to, and the slot sprites go after
    // the animations that showed them.
    if (m_alive) {
        m_nameBoxes.clear();
        m_names.clear();
        m_font.reset();
        for (CCorAnim*& a : m_slotAnims)
            DisposeSlotAnim(a);
        m_scroller.Dispose();
        for (CCorAnim** a : {&m_title, &m_ok, &m_cancel, &m_frame, &m_fileButton})
            DisposeSlotAnim(*a);
        if (m_backdrop)
            CloseModalSprite(m_backdrop);
        m_backdrop = nullptr;
        Delay(0);
        DisposeSlotSprites(m_slots);
        // A borrowed file is only told to release its resources, as the caller goes on owning it;
        // an owned one is destroyed just below.
        if (!m_ownedFile && m_file)
            m_file->ReleaseAll();
    }
    m_ownedFile.reset();
    m_file = nullptr;
}

std::string COpenScroll::GetFilePath() const
{
    return m_file ? m_file->GetPath() : std::string();
}

// There is no range check: n must be at least 0 and below m_rows * m_columns.
CPoint16 COpenScroll::GetNamePosition(int n) const
{
    return m_nameBoxes[size_t(n)]->GetPosition();
}

bool COpenScroll::HasUsableSlot() const
{
    for (int n = 0; n < m_rows * m_columns; ++n)
        if (m_slots.table[size_t(n)].recordId && m_slots.usable[size_t(n)])
            return true;
    return false;
}

// OK counts as enabled only after a filled slot has been clicked.
bool COpenScroll::OkEnabled() const
{
    return m_ok && m_okEnabled;
}

// Takes nothing off the screen. It only sets the flag that makes OnSpriteClick and HandleKey
// ignore further input; the destructor removes the sprites.
void COpenScroll::Finish()
{
    m_watch.Hold();
    m_done = 1;
}

// Returns true when the click was used. A button pressed but let go outside gives false and
// changes nothing, and so does an empty slot.
bool COpenScroll::OnSpriteClick(CCorAnim* anim, int16_t)
{
    if (!m_alive || m_done || !anim)
        return false;
    if (anim == m_ok && OkEnabled()) {
        const bool inside = TrackAnimButton(m_ok, int16_t(m_base + 7), int16_t(m_base + 6)) != 0;
        if (inside) {
            AnimAddSetSprite(m_ok, int16_t(m_base + 6));
            WaitAnimDone(m_ok);
            // The dialog ends even if Commit cannot read the slot; *m_result then still holds the
            // kOpenedNothing from Init.
            Finish();
            Commit();
        }
        return inside;
    }
    if (anim == m_cancel) {
        const bool inside =
            TrackAnimButton(m_cancel, int16_t(m_base + 5), int16_t(m_base + 4)) != 0;
        if (inside) {
            AnimAddSetSprite(m_cancel, int16_t(m_base + 4));
            WaitAnimDone(m_cancel);
            Finish();
        }
        return inside;
    }
    if (anim == m_fileButton && m_fileButton) {
        const bool inside =
            TrackAnimButton(m_fileButton, int16_t(m_base + 23), int16_t(m_base + 22)) != 0;
        // The callback can refuse: when it returns 0 the dialog stays open. With no callback or no
        // output vector the button closes the dialog directly.
        if (inside && (!m_callback || !m_tableOut || m_callback(m_tableOut) != 0)) {
            m_watch.Hold();
            *m_result = kOpenedThroughFile;
            m_done = 1;
        }
        return inside;
    }
    if (m_scroller.Click(anim, [this](int16_t dy) { MoveGrid(dy); }))
        return true;
    for (int n = 0; n < m_rows * m_columns; ++n) {
        if (anim != m_slotAnims[size_t(n)])
            continue;
        if (!m_slots.table[size_t(n)].recordId)
            return false;
        m_selected = int16_t(n);
        m_selectedId = m_slots.table[size_t(n)].recordId;
        const CPoint16 frame = SlotSpriteSize(int16_t(m_base + 1));
        // The frame is centred on the slot's present rectangle, which MoveGrid keeps up to date. A
        // slot from 100 to 180 and a frame 90 wide give 100 + 40 - 45 = 95 as its left edge.
        const CRect16& r = m_slotRects[size_t(n)];
        AnimAddSetSprite(m_frame, int16_t(m_base + 1));
        AnimAddMoveTo(m_frame, int16_t(r.left + (r.right - r.left) / 2 - frame.x / 2),
                      int16_t(r.top + (r.bottom - r.top) / 2 - frame.y / 2));
        AnimAddSetSprite(m_ok, int16_t(m_base + 6));
        m_okEnabled = true;
        LastClick& last = m_lab ? g_labClick : g_userClick;
        const uint32_t now = TickCount();
        // The second click must hit the same slot before the deadline: with a span of 30 ticks, a
        // click at 1000 lets one at 1029 open the table, but one at 1030 only starts a new pair.
        if (last.slot == n && now < last.deadline) {
            // The pair is used up here, since it is kept for the next dialog and would otherwise
            // still be running there.
            last.slot = -1;
            Commit();
            Finish();
        } else {
            last.slot = int16_t(n);
            last.deadline = now + kSlotDoubleClickTicks;
        }
        // The scan list depends on whether a slot is selected, so it is rebuilt after each
        // selection.
        SetScanItems();
        return true;
    }
    return false;
}

void COpenScroll::HandleKey(int16_t key)
{
    if (!m_alive || m_done)
        return;
    // Return does nothing until a slot is selected; Escape and Alt+Delete act as Cancel.
    if (key == platform::VK_RETURN && OkEnabled()) {
        FlashSlotButton(m_ok, int16_t(m_base + 7), int16_t(m_base + 6));
        Finish();
        Commit();
    } else if (key == platform::VK_ESCAPE || (key == platform::VK_DELETE && IsAltKeyDown())) {
        FlashSlotButton(m_cancel, int16_t(m_base + 5), int16_t(m_base + 4));
        Finish();
    }
}

// Pictures, rectangles, names and frame must all shift by the same dy; a rectangle left behind
// would put the frame in the wrong place at the next selection.
void COpenScroll::MoveGrid(int16_t dy)
{
    for (int n = 0; n < m_rows * m_columns; ++n) {
        AnimAddMoveBy(m_slotAnims[size_t(n)], 0, dy);
        CRect16& r = m_slotRects[size_t(n)];
        r.top = int16_t(r.top + dy);
        r.bottom = int16_t(r.bottom + dy);
        m_nameBoxes[size_t(n)]->MoveBy(0, dy);
    }
    AnimAddMoveBy(m_frame, 0, dy);
}

void COpenScroll::SetScanItems()
{
    if (!IsScanningOn())
        return;
    ClearScanItems();
    // With a slot selected the buttons come ahead of the slots, so OK is reached first on the way.
    // Without one the slots lead, Cancel comes last, and OK and the file button are left out.
    if (m_selected >= 0) {
        AddScanAnim(-1, m_cancel, 0, 0, 0, 1);
        AddScanAnim(-1, m_ok, 0, 0, 0, 1);
        if (m_fileButton)
            AddScanAnim(-1, m_fileButton, 0, 0, 0, 1);
    }
    for (int n = 0; n < m_rows * m_columns; ++n)
        if (m_slots.table[size_t(n)].recordId)
            AddScanAnim(-1, m_slotAnims[size_t(n)], 0, 0, 0, 1);
    if (m_selected < 0)
        AddScanAnim(-1, m_cancel, 0, 0, 0, 1);
    SetSlotScanHighlight(int16_t(m_base + 15));
}

// Reads the selected slot and delivers it, returning true only when the data came through whole. A
// missing record and an unreadable one get different status codes, and both are shown in an alert.
bool COpenScroll::CommitSelected(bool lab)
{
    (void)lab;
    if (!m_alive || !m_file->IsFileOpen() || m_selected < 0)
        return false;
    // Read into a local vector first, so a failed read leaves the caller's table untouched.
    std::vector<uint8_t> data;
    // A slot whose saved table does not read whole is not opened.
    if (!m_file->HasResource(kRscTypeData, int16_t(m_selectedId)))
        m_status = kRscNotFound;
    else if (!ReadSlotTableData(*m_file, m_selectedId, data))
        m_status = kRscBadHandle;
    else
        m_status = kRscOk;
    if (m_status != kRscOk) {
        ErrorAlert(m_status, kSlotErrorWhatList, 1, kSlotErrorWhereList, 1);
        return false;
    }
    if (m_tableOut)
        *m_tableOut = std::move(data);
    *m_result = kOpenedTable;
    return true;
}

void COpenScroll::Commit()
{
    CommitSelected(false);
}

COpenScrollLab::COpenScrollLab(int16_t columns, int16_t pictureBase, int16_t moduleId,
                               const uint8_t* panelColours, std::vector<uint8_t>* tableOut,
                               CResFile* file, uint16_t* result, int16_t fontList, int16_t fontSize,
                               CString2* tableName)
    : COpenScroll(LabTag{}, columns, pictureBase, moduleId, panelColours, tableOut, file, result,
                  fontList, fontSize),
      m_tableName(tableName)
{
    gLabFilesDialogOpen = true;
    // Called here and not in the base constructor, so the open flag is already set while the
    // dialog is being built.
    Init(true, panelColours, fontList, fontSize);
}

COpenScrollLab::~COpenScrollLab()
{
    // Derived destructors run first, so the flag is already false while the base class takes the
    // dialog down.
    gLabFilesDialogOpen = false;
}

bool COpenScrollLab::OnSpriteClick(CCorAnim* anim, int16_t spriteId)
{
    return COpenScroll::OnSpriteClick(anim, spriteId);
}

void COpenScrollLab::Commit()
{
    // The name is copied only after a successful read, which also guarantees that m_selected is
    // not negative when used as an index.
    if (CommitSelected(true) && m_tableName)
        *m_tableName = m_slots.names[size_t(m_selected)].c_str();
}
