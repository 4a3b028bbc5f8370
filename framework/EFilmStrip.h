#pragma once

// A picture cut into a grid of equal cells, shown one cell at a time through
// a window of one cell's size. Changing the cell moves the picture and the
// effect rectangle together; the window stays where it is, and GetPosition
// answers the window's top-left for every cell.

#include "framework/EAnimation.h"
#include "framework/EIdler.h"

#include <cstdint>

struct EFilmStripSpec
{
    constexpr EFilmStripSpec() = default;
    constexpr EFilmStripSpec(int16_t picture, int16_t rowCount, int16_t columnCount, int16_t width,
                             int16_t height)
        : pictureId(picture), rows(rowCount), columns(columnCount), cellWidth(width),
          cellHeight(height)
    {
    }

    int16_t pictureId = kNoPicture;
    int16_t rows = 0;
    int16_t columns = 0;
    int16_t cellWidth = 0;
    int16_t cellHeight = 0;
};

class EFilmStrip;

// Steps a film strip through its cells in one of eight orders.
class MSlideShow : public EIdler
{
public:
    static constexpr int16_t kEndless = -1;
    static constexpr int16_t kNotRunning = -3;
    static constexpr int16_t kNoLimit = -1;

    MSlideShow(EDirector* owner, EFilmStrip* strip);
    ~MSlideShow() override;

    // Orders 0-3 walk the whole grid (0: along rows, 1: down columns, 2 and 3
    // the same backwards); 4-7 step one coordinate only (4: right, 5: down,
    // 6: left, 7: up). Limits of -1 are the grid's edges; `cycles` is the
    // number of wraps (-1 endless). False for an order outside 0-7.
    bool StartShow(int32_t order, int16_t firstRow, int16_t lastRow, int16_t firstColumn,
                   int16_t lastColumn, int16_t cycles, int16_t showEndCell, int16_t rewind,
                   uint32_t interval);
    int16_t IsRunning() const { return m_nCycles != kNotRunning ? 1 : 0; }
    void Stop() override;
    // One step; nonzero when the show has ended.
    int16_t Idle() override;

private:
    EFilmStrip* m_pStrip;
    int32_t m_nOrder = 0;
    int16_t m_nFirstRow = kNoLimit;
    int16_t m_nLastRow = kNoLimit;
    int16_t m_nFirstColumn = kNoLimit;
    int16_t m_nLastColumn = kNoLimit;
    int16_t m_nCycles = kNotRunning;
    int16_t m_bShowEndCell = 0;
    int16_t m_bRewind = 0;
};

class EFilmStrip : public EAnimation
{
public:
    EFilmStrip(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec, int16_t layer,
               int16_t row, int16_t column, int16_t share, int16_t visible);
    ~EFilmStrip() override;

    CRect16 GetCellSizeRect() const;
    // In picture coordinates.
    CRect16 GetCellRect(int16_t row, int16_t column) const;
    void SetCell(int16_t row, int16_t column);
    int16_t GetRow() const { return m_nRow; }
    int16_t GetColumn() const { return m_nColumn; }
    int16_t GetRowCount() const { return m_Spec.rows; }
    int16_t GetColumnCount() const { return m_Spec.columns; }
    const EFilmStripSpec& GetSpec() const { return m_Spec; }
    MSlideShow& GetSlideShow() { return m_SlideShow; }

    int16_t SetPicture(int16_t pictureId, int16_t share) override;
    // The window's top-left.
    void SetPosition(CPoint16 window) override;

    // Shows the inside cell while the button is held over the strip and the
    // outside cell while it is not; 1 when the button came up over the
    // strip. A loop that has to end (the window closes) counts as a release
    // outside.
    int16_t TrackCellWhilePressed(CPoint16 point, int16_t unused, int16_t insideRow,
                                  int16_t insideColumn, int16_t outsideRow, int16_t outsideColumn);
    // The same, the pointer counting as over the strip while `rect` (screen
    // coordinates) holds it.
    int16_t TrackCellWhilePressedInRect(CPoint16 point, int16_t unused, const CRect16* rect,
                                        int16_t insideRow, int16_t insideColumn, int16_t outsideRow,
                                        int16_t outsideColumn);

private:
    int16_t Track(const CRect16* rect, int16_t insideRow, int16_t insideColumn, int16_t outsideRow,
                  int16_t outsideColumn);

    EFilmStripSpec m_Spec;
    int16_t m_nRow;
    int16_t m_nColumn;
    MSlideShow m_SlideShow;
};
