/*
 * Shows one cell of a grid picture through a fixed window by sliding the picture beneath it.
 * SetCell moves the picture and the effect rectangle together, and both press tracking and the
 * slide show go through it. StartShow stores the order, limits and cycle count; each idle turn
 * then steps from the strip's present cell, so a cell set elsewhere becomes the point the show
 * goes on from.
 */
#include "framework/EFilmStrip.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "framework/ECursorManager.h"
#include "framework/EDirector.h"
#include "framework/ModalTurn.h"

namespace {

// The column drives x and the row drives y: with cells of 40 by 30, row 2, column 1 gives (40,
// 60).
CPoint16 CellOffset(const EFilmStripSpec& spec, int16_t row, int16_t column)
{
    return CPoint16(static_cast<int16_t>(column * spec.cellWidth),
                    static_cast<int16_t>(row * spec.cellHeight));
}

} // namespace

// --- the strip ----------------------------------------------------------------------

EFilmStrip::EFilmStrip(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec, int16_t layer,
                       int16_t row, int16_t column, int16_t share, int16_t visible)
    : EAnimation(owner, window - CellOffset(spec, row, column), layer, spec.pictureId, share,
                 visible),
      m_Spec(spec), m_nRow(row), m_nColumn(column), m_SlideShow(owner, this)
{
    // Taken back from the base, so the spec names the picture actually held rather than the one
    // asked for.
    m_Spec.pictureId = GetPictureId();
    SetEffectRect(GetCellRect(row, column), 1);
}

EFilmStrip::~EFilmStrip()
{
    // Ends the show while the strip is still whole; the Stop in the show's own destructor then
    // returns at once.
    m_SlideShow.Stop();
}

CRect16 EFilmStrip::GetCellSizeRect() const
{
    return CRect16(0, 0, m_Spec.cellWidth, m_Spec.cellHeight);
}

CRect16 EFilmStrip::GetCellRect(int16_t row, int16_t column) const
{
    return GetCellSizeRect().OffsetBy(CellOffset(m_Spec, row, column));
}

void EFilmStrip::SetCell(int16_t row, int16_t column)
{
    SetEffectRect(GetCellRect(row, column), 0);
    // Going from column 1 to 2 with cells 40 wide moves the picture by 40 - 80 = -40 while the
    // rectangle's left edge grows by 40, so the window stays put. The old row and column are
    // needed here and may be overwritten only afterwards.
    MoveBy(CellOffset(m_Spec, m_nRow, m_nColumn) - CellOffset(m_Spec, row, column));
    m_nRow = row;
    m_nColumn = column;
}

int16_t EFilmStrip::SetPicture(int16_t pictureId, int16_t share)
{
    m_Spec.pictureId = EAnimation::SetPicture(pictureId, share);
    return m_Spec.pictureId;
}

void EFilmStrip::SetPosition(CPoint16 window)
{
    const CRect16& cell = GetEffectRect();
    // The base places the whole picture, so the shown cell's offset comes off: a window at (100,
    // 100) with the cell at (40, 60) puts the picture at (60, 40).
    EAnimation::SetPosition(window - CPoint16(cell.left, cell.top));
}

int16_t EFilmStrip::TrackCellWhilePressed(CPoint16, int16_t, int16_t insideRow,
                                          int16_t insideColumn, int16_t outsideRow,
                                          int16_t outsideColumn)
{
    return Track(nullptr, insideRow, insideColumn, outsideRow, outsideColumn);
}

int16_t EFilmStrip::TrackCellWhilePressedInRect(CPoint16, int16_t, const CRect16* rect,
                                                int16_t insideRow, int16_t insideColumn,
                                                int16_t outsideRow, int16_t outsideColumn)
{
    return Track(rect, insideRow, insideColumn, outsideRow, outsideColumn);
}

int16_t EFilmStrip::Track(const CRect16* rect, int16_t insideRow, int16_t insideColumn,
                          int16_t outsideRow, int16_t outsideColumn)
{
    int16_t inside = 1;
    SetCell(insideRow, insideColumn);
    Update();
    // With scanning engaged no button is waited for: the press succeeds at once and the inside
    // cell stays.
    if (IsScanningEngaged())
        return 1;
    ECursorManager* cursor = GetCursorManager();
    while (cursor->StillDown()) {
        const int16_t over =
            rect ? (rect->Contains(cursor->GetMousePosition()) ? 1 : 0) : (IsUnderCursor() ? 1 : 0);
        // The cell is set and redrawn only when the pointer crosses the edge, not on every turn.
        if (over != inside) {
            inside = over;
            if (inside)
                SetCell(insideRow, insideColumn);
            else
                SetCell(outsideRow, outsideColumn);
            Update();
        }
        if (EDirector* top = GetTopDirector())
            top->IdleIfAllowed();
        if (!FrameworkModalTurn()) {
            // If the pointer was already off the strip, the outside cell is showing and nothing
            // needs redrawing.
            if (inside) {
                SetCell(outsideRow, outsideColumn);
                Update();
            }
            return 0;
        }
        cursor = GetCursorManager();
    }
    return inside;
}

// --- the slide show -----------------------------------------------------------------

MSlideShow::MSlideShow(EDirector* owner, EFilmStrip* strip) : EIdler(owner, false), m_pStrip(strip)
{
}

MSlideShow::~MSlideShow()
{
    MSlideShow::Stop();
}

bool MSlideShow::StartShow(int32_t order, int16_t firstRow, int16_t lastRow, int16_t firstColumn,
                           int16_t lastColumn, int16_t cycles, int16_t showEndCell, int16_t rewind,
                           uint32_t interval)
{
    // Checked before a running show is touched. Counts below -1 are refused, which keeps -3 free
    // to mean not running. A count of 0 acts like 1, since the first wrap takes either below 1.
    if (order < 0 || order > 7 || cycles < kEndless)
        return false;
    // Starting stops a show that runs, which marks it as not running.
    EIdler::Start(interval, TickCount());
    m_nOrder = order;
    m_nFirstRow = firstRow;
    m_nLastRow = lastRow;
    m_nFirstColumn = firstColumn;
    m_nLastColumn = lastColumn;
    m_nCycles = cycles;
    m_bShowEndCell = showEndCell;
    m_bRewind = rewind;
    return true;
}

void MSlideShow::Stop()
{
    if (!IsRunning())
        return;
    EIdler::Stop();
    // The cycle count doubles as the running flag that IsRunning reads.
    m_nCycles = kNotRunning;
}

int16_t MSlideShow::Idle()
{
    int16_t r = m_pStrip->GetRow();
    int16_t c = m_pStrip->GetColumn();
    const int16_t rows = m_pStrip->GetRowCount();
    const int16_t columns = m_pStrip->GetColumnCount();
    const int16_t lowRow = m_nFirstRow == kNoLimit ? 0 : m_nFirstRow;
    const int16_t highRow = m_nLastRow == kNoLimit ? int16_t(rows - 1) : m_nLastRow;
    const int16_t lowColumn = m_nFirstColumn == kNoLimit ? 0 : m_nFirstColumn;
    const int16_t highColumn = m_nLastColumn == kNoLimit ? int16_t(columns - 1) : m_nLastColumn;

    bool wrapped = false;
    // Steps one coordinate; past its limit it goes back to the other end and
    // the carry goes on to the next one.
    auto up = [](int16_t& v, int16_t low, int16_t high) {
        // Only the limit in the direction of travel is tested, so a cell below the low limit walks
        // up into the range instead of jumping there.
        if (++v <= high)
            return false;
        v = low;
        return true;
    };
    auto down = [](int16_t& v, int16_t low, int16_t high) {
        if (--v >= low)
            return false;
        v = high;
        return true;
    };
    switch (m_nOrder) {
    case 0:
        // The && is the carry: the row steps only when the column wraps. In a grid of 2 rows and 3
        // columns, (0, 2) goes to (1, 0), and only (1, 2), going to (0, 0), counts as a wrap.
        wrapped = up(c, lowColumn, highColumn) && up(r, lowRow, highRow);
        break;
    case 1:
        wrapped = up(r, lowRow, highRow) && up(c, lowColumn, highColumn);
        break;
    case 2:
        wrapped = down(c, lowColumn, highColumn) && down(r, lowRow, highRow);
        break;
    case 3:
        wrapped = down(r, lowRow, highRow) && down(c, lowColumn, highColumn);
        break;
    case 4:
        wrapped = up(c, lowColumn, highColumn);
        break;
    case 5:
        wrapped = up(r, lowRow, highRow);
        break;
    case 6:
        wrapped = down(c, lowColumn, highColumn);
        break;
    default:
        wrapped = down(r, lowRow, highRow);
        break;
    }

    bool ended = false;
    // The endless test comes first so that -1 is never counted down. With 2 cycles the first wrap
    // leaves 1 and the show goes on; the second ends it.
    if (wrapped && m_nCycles != kEndless && --m_nCycles < 1) {
        m_nCycles = kNotRunning;
        ended = true;
    }
    if (ended) {
        // The step so far changed only local copies, so returning here leaves the last cell before
        // the wrap on show.
        if (!m_bShowEndCell)
            return 1;
        // Without rewind the end cell is the wrapped one, inside the limits; with it, the grid's
        // own edge. For order 4 with columns 2 to 5, that is column 2 or column 0.
        if (m_bRewind) {
            switch (m_nOrder) {
            case 0:
            case 1:
                r = 0;
                c = 0;
                break;
            case 2:
            case 3:
                r = static_cast<int16_t>(rows - 1);
                c = static_cast<int16_t>(columns - 1);
                break;
            case 4:
                c = 0;
                break;
            case 5:
                r = 0;
                break;
            case 6:
                c = static_cast<int16_t>(columns - 1);
                break;
            default:
                r = static_cast<int16_t>(rows - 1);
                break;
            }
        }
    }
    m_pStrip->SetCell(r, c);
    return ended ? 1 : 0;
}
