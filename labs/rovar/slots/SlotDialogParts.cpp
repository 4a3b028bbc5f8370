/*
 * Turns the sizes of a dialog's pictures into a layout, builds the panel and buttons from it, and
 * scrolls the slots by rows. Measure has to come first, because Show and Make place their
 * animations with its numbers. Show returns a scroll area that still includes the frame and arrow
 * column, which is the form Create expects and then shrinks. The scroller keeps the arrows and the
 * first visible row, while the dialog's callback moves the items. The pixel margins in the layout
 * methods depend on one another, so a change to one must be carried through the others.
 */
#include "labs/rovar/slots/SlotDialogParts.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "framework/ModalPanels.h"

#include <algorithm>

namespace {

// Pixels per step when the grid glides; a row that is no multiple of 16 ends with a shorter step.
constexpr int16_t kScrollStep = 16;

} // namespace

CPoint16 SlotSpriteSize(int16_t id)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(id, &w, &h);
    return CPoint16(w, h);
}

void DisposeSlotAnim(CCorAnim*& anim)
{
    if (anim)
        DisposeAnim(anim);
    // Clearing the caller's pointer makes a second call do nothing.
    anim = nullptr;
}

bool SlotButtonHeld()
{
    CModalLoop::ServeWindow();
    // A waiting close counts as a release, so a loop that runs while the button is held comes to
    // an end.
    if (CModalLoop::CloseWaiting())
        return false;
    return IsMouseButtonDown() != 0;
}

void FlashSlotButton(CCorAnim* button, int16_t pressed, int16_t normal)
{
    AnimAddSetSprite(button, pressed);
    Delay(10);
    AnimAddSetSprite(button, normal);
    Delay(3);
}

CSlotWatchCursor::~CSlotWatchCursor()
{
    if (m_held)
        StopWatchCursor();
}

void CSlotWatchCursor::Hold()
{
    // Repeated calls start the watch once, which matches the single stop in the destructor.
    if (!m_held)
        StartWatchCursor();
    m_held = true;
}

void SetSlotScanHighlight(int16_t sprite)
{
    // The scanner puts the highlight's corner on the item's centre.
    const CPoint16 size = SlotSpriteSize(sprite);
    // A 40 by 30 picture gets the offsets -20 and -15.
    SetScanHighlight(sprite, int16_t(-size.x / 2), int16_t(-size.y / 2));
}

// --- the grid -----------------------------------------------------------------------------

SlotGridLayout SlotGridLayout::Measure(int16_t base, int16_t columns, int16_t sideWidth)
{
    SlotGridLayout g;
    g.slot = SlotSpriteSize(int16_t(base + 2));
    g.buttons = std::max(SlotSpriteSize(int16_t(base + 4)).y, SlotSpriteSize(int16_t(base + 6)).y);
    g.title = SlotSpriteSize(int16_t(base + 9)).y;
    g.arrowWidth = SlotSpriteSize(int16_t(base + 16)).x;
    g.sideWidth = sideWidth;
    // The 42 is 20 outside the scroll area on each side, 5 before the first slot and 5 after the
    // last, less the 8 that the last column's spacing already adds.
    g.width = int16_t(sideWidth + g.slot.x * columns + 8 * columns + 42 + g.arrowWidth);
    const int16_t chrome = int16_t(g.title + 40 + g.buttons);
    g.rowPitch = int16_t(g.slot.y + 25);
    // 487 less the 7 taken off below keeps the dialog within 480 rows whenever one row fits. With
    // a title of 30, buttons of 30 and slots 75 high, chrome is 100 and the pitch 100, so 387 /
    // 100 gives 3 rows and a height of 393. One row is shown even if it does not fit.
    g.visibleRows = int16_t(std::max(1, (487 - chrome) / std::max<int16_t>(g.rowPitch, 1)));
    g.height = int16_t(chrome - 7 + g.visibleRows * g.rowPitch);
    // The rows of either ring below the slot, centred as the dialogs centre it.
    int overhang = 0;
    for (int16_t ring : {int16_t(base + 1), int16_t(base + 15)}) {
        const int h = SlotSpriteSize(ring).y;
        // A slot 60 high with a ring of 66 gives 30 - 33 + 66 - 60 = 3, so the name starts 4 rows
        // below the slot. A ring smaller than the slot gives a negative value and leaves the
        // overhang at 0.
        overhang = std::max(overhang, g.slot.y / 2 - h / 2 + h - g.slot.y);
    }
    g.nameGap = int16_t(overhang + 1);
    return g;
}

// Gives the place for an unscrolled grid; rows below the visible ones get positions under the
// scroll area. With 3 columns, slot 7 is in column 1 of row 2. Zero columns put each slot at the
// first place instead of dividing by zero.
CPoint16 SlotGridLayout::SlotAt(const CRect16& dialog, int n, int16_t columns) const
{
    const int column = columns ? n % columns : 0;
    const int row = columns ? n / columns : 0;
    return CPoint16(int16_t(dialog.left + sideWidth + 25 + column * (slot.x + 8)),
                    int16_t(dialog.top + 20 + title + row * rowPitch));
}

CPoint16 SlotGridLayout::NameAt(CPoint16 slotAt) const
{
    return CPoint16(int16_t(slotAt.x + 2), int16_t(slotAt.y + slot.y + nameGap));
}

CRect16 SlotGridLayout::ScrollArea(const CRect16& dialog) const
{
    // With the height from Measure this is visibleRows * rowPitch + 3 rows high; Create takes
    // those 3 off for the frame, so exactly whole rows remain.
    return CRect16(int16_t(dialog.left + sideWidth + 20), int16_t(dialog.top + 15 + title),
                   int16_t(dialog.right - 20), int16_t(dialog.bottom - 15 - buttons));
}

int16_t SlotGridLayout::CancelLeft(const CRect16& dialog, int16_t cancelWidth) const
{
    return int16_t(dialog.right - 27 - cancelWidth);
}

int16_t SlotGridLayout::ButtonTop(const CRect16& area, int16_t buttonHeight) const
{
    return int16_t(area.bottom + (buttons + 10 - buttonHeight) / 2);
}

SlotPanel SlotPanel::Show(const SlotGridLayout& grid, int16_t base, const uint8_t* colours)
{
    SlotPanel p;
    p.dialog = CRect16(0, 0, grid.width, grid.height);
    // The panel, title and scroll area all take their places from this rectangle, so it must be
    // centred before any of them is made.
    CenterRectOnScreen(&p.dialog);
    p.backdrop = MakeRaisedPanel(&p.dialog, colours);
    p.title = NewAnim(int16_t(p.dialog.left + 24), int16_t(p.dialog.top + 10), int16_t(base + 9));
    p.scrollArea = grid.ScrollArea(p.dialog);
    return p;
}

SlotButtons SlotButtons::Make(const SlotGridLayout& grid, int16_t base, const CRect16& dialog,
                              const CRect16& area, int16_t filePicture)
{
    SlotButtons b;
    const CPoint16 cancel = SlotSpriteSize(int16_t(base + 4));
    const CPoint16 ok = SlotSpriteSize(int16_t(base + 8));
    const int16_t cancelX = grid.CancelLeft(dialog, cancel.x);
    // With the dialog's right edge at 600, Cancel 60 wide and OK 50 wide, Cancel starts at 513 and
    // OK at 456.
    const int16_t okX = int16_t(cancelX - 7 - ok.x);
    b.cancel = NewAnim(cancelX, grid.ButtonTop(area, cancel.y), int16_t(base + 4));
    b.ok = NewAnim(okX, grid.ButtonTop(area, ok.y), int16_t(base + 8));
    if (filePicture) {
        const CPoint16 file = SlotSpriteSize(filePicture);
        // The top comes from OK's height, so the tops of the two buttons line up.
        b.file = NewAnim(int16_t(okX - 7 - file.x), grid.ButtonTop(area, ok.y), filePicture);
    }
    return b;
}

// --- the arrows ---------------------------------------------------------------------------

void CSlotScroller::Create(int16_t base, CCorAnim* backdrop, const CRect16& dialog, CRect16& area,
                           int16_t arrowWidth, int16_t rows, int16_t visibleRows, int16_t rowPitch,
                           bool wholeRows)
{
    m_base = base;
    m_rows = rows;
    m_visibleRows = visibleRows;
    m_rowPitch = rowPitch;
    m_wholeRows = wholeRows;
    m_firstRow = 0;

    const int16_t arrowLeft = int16_t(area.right - arrowWidth);
    // Without a panel picture the frame is left out, but the arrows are still made and the area
    // still shrinks.
    if (const int16_t panel = backdrop ? GetAnimSprite(backdrop) : int16_t(0); panel > 0) {
        uint8_t bevel[5];
        GetBevelColors(bevel, true);
        const uint8_t dark = bevel[1];
        const uint8_t light = bevel[4];
        // Lines are drawn in the panel picture's own coordinates, so the dialog's corner is
        // subtracted from the screen positions.
        const int16_t l = int16_t(area.left - dialog.left);
        const int16_t t = int16_t(area.top - dialog.top);
        const int16_t r = int16_t(area.right - dialog.left);
        const int16_t b = int16_t(area.bottom - dialog.top);
        const int16_t a = int16_t(arrowLeft - dialog.left);
        DrawSpriteLine(panel, l, t, r, t, dark);
        DrawSpriteLine(panel, l, t, l, b, dark);
        DrawSpriteLine(panel, l, int16_t(b - 1), r, int16_t(b - 1), light);
        DrawSpriteLine(panel, int16_t(r - 1), t, int16_t(r - 1), b, light);
        DrawSpriteLine(panel, int16_t(a - 1), t, int16_t(a - 1), b, dark);
        InvalidateAnim(backdrop);
    }

    area.right = arrowLeft;
    const CPoint16 down = SlotSpriteSize(int16_t(base + 19));
    m_up = NewAnim(area.right, area.top, int16_t(base + 18));
    m_down = NewAnim(area.right, int16_t(area.bottom - down.y),
                     int16_t(rows > visibleRows ? base + 19 : base + 21));
    // Takes off the frame and, at the right, the dividing line just before the arrows.
    area = CRect16(int16_t(area.left + 1), int16_t(area.top + 2), int16_t(area.right - 1),
                   int16_t(area.bottom - 1));
}

void CSlotScroller::Dispose()
{
    DisposeSlotAnim(m_up);
    DisposeSlotAnim(m_down);
}

bool CSlotScroller::Click(CCorAnim* anim, const MoveBy& move)
{
    // The null test matters because both arrows are null before Create and after Dispose, and a
    // null click would match them.
    if (!anim || (anim != m_up && anim != m_down))
        return false;
    const int16_t direction = anim == m_up ? -1 : 1;
    const int16_t lastRow = int16_t(std::max(0, m_rows - m_visibleRows));
    auto canMove = [&] { return direction < 0 ? m_firstRow > 0 : m_firstRow < lastRow; };
    const int16_t pressed = int16_t(direction < 0 ? m_base + 17 : m_base + 20);
    int16_t delay = 12;
    // Lets a short click move one row even if the button is already up when the loop first tests
    // it.
    bool first = true;
    // One row at least for each press, more while the button is held.
    while (canMove() && (first || SlotButtonHeld())) {
        first = false;
        const uint32_t start = TickCount();
        AnimAddSetSprite(anim, pressed);
        Step(direction, move);
        // Whole rows jump at once, so a wait paces them: 12 ticks for the first, then 10, 8, 6 and
        // 4 from there on, less the time the move itself took.
        if (m_wholeRows) {
            const uint32_t spent = TickCount() - start;
            if (spent < uint32_t(delay))
                Delay(uint32_t(delay) - spent);
            delay = int16_t(std::max(4, delay - 2));
        }
    }
    // Replaces the pressed picture and greys an arrow that has reached its end. A click on an
    // arrow that cannot move is still reported as handled.
    ShowArrows();
    return true;
}

void CSlotScroller::Step(int16_t direction, const MoveBy& move)
{
    int16_t left = m_rowPitch;
    while (left > 0) {
        // A pitch of 85 is moved as five steps of 16 and one of 5, so the steps add up to exactly
        // one row.
        const int16_t step = m_wholeRows ? left : std::min(kScrollStep, left);
        left = int16_t(left - step);
        // Scrolling down moves the items up, hence the minus sign. During these calls FirstRow
        // still gives the old row.
        move(int16_t(-direction * step));
        UpdateScreen(0);
    }
    m_firstRow = int16_t(m_firstRow + direction);
}

void CSlotScroller::ShowArrows()
{
    AnimAddSetSprite(m_up, int16_t(m_firstRow > 0 ? m_base + 16 : m_base + 18));
    AnimAddSetSprite(m_down,
                     int16_t(m_firstRow < m_rows - m_visibleRows ? m_base + 19 : m_base + 21));
    UpdateScreen(0);
}
