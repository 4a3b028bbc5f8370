#pragma once

// What the slot dialogs share: the grid measured from the dialog pictures,
// the sunken frame drawn into the backdrop, the arrows that scroll the grid
// by rows, and small helpers for buttons, the pointer and the scanner.

#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <functional>

class CCorAnim;

inline constexpr int16_t kSlotPictureBase = 850;
inline constexpr int16_t kSlotMaxRows = 50;
inline constexpr int16_t kSlotMaxColumns = 5;
inline constexpr int16_t kSlotErrorWhatList = 986;
inline constexpr int16_t kSlotErrorWhereList = 987;
inline constexpr int16_t kSlotBlankSprite = 2;

CPoint16 SlotSpriteSize(int16_t id);
void DisposeSlotAnim(CCorAnim*& anim);
// Whether the mouse button is still held; the window's own events are
// served, so a release made outside the engine's loops arrives too.
bool SlotButtonHeld();
// A button pressed by a key: shown pressed for 10 ticks, then normal for 3.
void FlashSlotButton(CCorAnim* button, int16_t pressed, int16_t normal);
// The watch cursor a finished dialog shows until it is deleted: taken once,
// given back on destruction only when it was taken.
class CSlotWatchCursor
{
public:
    CSlotWatchCursor() = default;
    ~CSlotWatchCursor();
    CSlotWatchCursor(const CSlotWatchCursor&) = delete;
    CSlotWatchCursor& operator=(const CSlotWatchCursor&) = delete;
    void Hold();

private:
    bool m_held = false;
};
// The scanner's highlight centred on the item it lies over.
void SetSlotScanHighlight(int16_t sprite);

// The grid of slots as the dialog pictures from `base` on size it, with
// `sideWidth` pixels of room on the left for anything else.
struct SlotGridLayout
{
    CPoint16 slot;          // size of the empty-slot picture
    int16_t buttons = 0;    // height of the button row's pictures
    int16_t title = 0;      // height of the title
    int16_t arrowWidth = 0; // width of the arrow column
    int16_t sideWidth = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t rowPitch = 0;
    int16_t visibleRows = 1;
    // Rows from a slot picture's bottom to its name: the selection frame and
    // the scanner's highlight, centred on the slot and larger than it, end
    // above the name.
    int16_t nameGap = 1;

    static SlotGridLayout Measure(int16_t base, int16_t columns, int16_t sideWidth);
    // Top-left of slot n's picture in a dialog at `dialog`.
    CPoint16 SlotAt(const CRect16& dialog, int n, int16_t columns) const;
    // Top-left of the name of the slot whose picture is at `slotAt`.
    CPoint16 NameAt(CPoint16 slotAt) const;
    // The slots' area with the arrow column, before the frame is taken off.
    CRect16 ScrollArea(const CRect16& dialog) const;
    // Left edge of a button row laid out right to left from Cancel: Cancel,
    // then each next button `gap` pixels left of the one before.
    int16_t CancelLeft(const CRect16& dialog, int16_t cancelWidth) const;
    // Top of a button of that height centred in the button band.
    int16_t ButtonTop(const CRect16& area, int16_t buttonHeight) const;
};

// A dialog's panel, centred on the screen, with its title.
struct SlotPanel
{
    CRect16 dialog;
    CCorAnim* backdrop = nullptr;
    CCorAnim* title = nullptr;
    CRect16 scrollArea; // before the frame and the arrow column are taken off

    static SlotPanel Show(const SlotGridLayout& grid, int16_t base, const uint8_t* colours);
};

// Cancel and OK (disabled) right-aligned on the button row below `area`,
// and, with a picture, the file button left of OK.
struct SlotButtons
{
    CCorAnim* cancel = nullptr;
    CCorAnim* ok = nullptr;
    CCorAnim* file = nullptr;

    static SlotButtons Make(const SlotGridLayout& grid, int16_t base, const CRect16& dialog,
                            const CRect16& area, int16_t filePicture);
};

// The two arrows of a slot grid and the row it shows first. Moving the
// grid's items is the dialog's: the scroller says by how much.
class CSlotScroller
{
public:
    using MoveBy = std::function<void(int16_t dy)>;

    // Draws a sunken frame around `area` and a line before the arrow column
    // into the backdrop's picture and puts the arrows in that column at the
    // right; `area` becomes the inside of the frame left of the column.
    // wholeRows moves a row at a time, else in 16-pixel steps.
    void Create(int16_t base, CCorAnim* backdrop, const CRect16& dialog, CRect16& area,
                int16_t arrowWidth, int16_t rows, int16_t visibleRows, int16_t rowPitch,
                bool wholeRows);
    void Dispose();
    // True when the click was on an arrow (the grid moved while it was held).
    bool Click(CCorAnim* anim, const MoveBy& move);

    CCorAnim* Up() const { return m_up; }
    CCorAnim* Down() const { return m_down; }
    int16_t FirstRow() const { return m_firstRow; }
    int16_t VisibleRows() const { return m_visibleRows; }

private:
    void Step(int16_t direction, const MoveBy& move);
    void ShowArrows();

    CCorAnim* m_up = nullptr;
    CCorAnim* m_down = nullptr;
    int16_t m_base = 0;
    int16_t m_rows = 0;
    int16_t m_visibleRows = 1;
    int16_t m_rowPitch = 0;
    int16_t m_firstRow = 0;
    bool m_wholeRows = false;
};
