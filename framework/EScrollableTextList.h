#pragma once

// A window of text rows over a longer list of lines, with a vertical scroll
// bar beside it and one selectable line. Each row is a graphic text that
// shows one line, shortened with an ellipsis (character 201) when it is too
// wide; the selected line is drawn on the module's highlight colour.

#include "framework/CString2.h"
#include "framework/EGraphicText.h"
#include "framework/EScrollbar.h"
#include "framework/NPtrArray.h"

#include <cstdint>

class EAnimation;
class EScrollableTextList;

// One row: a left-aligned graphic text that keeps its leading spaces and is
// hit anywhere in its rectangle, empty or not.
class ETextListItem : public EGraphicText
{
public:
    static constexpr char kEllipsis = static_cast<char>(201);

    ETextListItem(EScrollableTextList* list, CPoint16 position, int16_t layer, int16_t width,
                  int16_t height, int16_t fontId);

    int16_t HitTestForLayer(CPoint16 point, int16_t tolerant) override;
    // Shows a line of the list (not owned), shortened to fit; nothing happens
    // when the row shows that line already.
    void SetLine(const CString2* line);
    void Clear();
    void SetHighlight(int16_t on);
    const CString2* GetLine() const { return m_pLine; }

private:
    const CString2* m_pLine = nullptr;
};

// The list's bar: its nine content operations go to the list.
class ETextListScrollBar : public EScrollbar
{
public:
    // The arrows at the top and bottom of the height H beside the list, the
    // track between them, inset on every side.
    ETextListScrollBar(EScrollableTextList* list, int16_t layer, CPoint16 position, int16_t height,
                       const uint8_t colours[4], const EFilmStripSpec& firstArrowSpec,
                       const EFilmStripSpec& secondArrowSpec, CPoint16 inset);

    int16_t IsAtStart() override;
    int16_t IsAtEnd() override;
    void LineBack() override;
    void LineForward() override;
    void PageBack() override;
    void PageForward() override;
    void ScrollToThumb(int16_t thumbOffset) override;
    int16_t GetThumbTarget() override;
    double GetScale() override;

    EScrollableTextList* GetList() const { return m_pList; }
    double GetTrackFactor() const { return m_dTrackFactor; }
    int16_t ContentToThumb(int32_t content);
    int32_t ThumbToContent(int16_t thumb);

private:
    EScrollableTextList* m_pList;
    double m_dTrackFactor;
};

class EScrollableTextList : public EDirector
{
public:
    // Colours: track, thumb edge, face and shadow (palette indexes). With the
    // frame flag a framed panel (colour numbers 14 and 15) lies behind the
    // rows and the bar.
    EScrollableTextList(EDirector* parent, CPoint16 position, int16_t rowWidth, int16_t rowCount,
                        int16_t fontId, int16_t layer, const uint8_t colours[4],
                        const EFilmStripSpec& firstArrowSpec, const EFilmStripSpec& secondArrowSpec,
                        CPoint16 inset, int16_t frame);
    ~EScrollableTextList() override;

    // A click on a row selects its line; on an empty row it clears the
    // selection.
    int16_t ItemClicked(CPoint16 point, EEventSource* source, int16_t modifiers) override;
    virtual void SelectionChanged(int16_t /*line*/) {}

    // Adopts the line; -1 (or any index past the end) appends. Returns the
    // index used. The rows are not redrawn.
    int16_t InsertLine(CString2* line, int16_t index);
    // Entries 1 .. count of the string list as lines from the index on (-1:
    // appended), then the rows and the bar are brought up to date.
    void LoadStringList(int16_t listId, int16_t index);
    void RefreshRows();
    // The line moves keep the top line inside the list.
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void ScrollToOffset(int32_t pixels);
    int32_t GetTopOffset() const;
    int16_t IsAtTop() const;
    int16_t IsAtBottom() const;
    int16_t Select(int16_t line);
    int16_t ClearSelection();
    void SetLineHighlight(int16_t line, int16_t on);

    int16_t GetTopLine() const { return m_nTopLine; }
    int16_t GetSelectedLine() const { return m_nSelectedLine; }
    int16_t GetLineCount() const { return static_cast<int16_t>(m_Lines.GetCount()); }
    int16_t GetRowCount() const { return static_cast<int16_t>(m_Rows.GetCount()); }
    int16_t GetRowHeight() const { return m_nRowHeight; }
    const CString2* GetLine(int16_t index) const;
    ETextListItem* GetRow(int16_t index) const;
    ETextListScrollBar* GetScrollBar() const { return m_pScrollBar; }
    EAnimation* GetFrame() const { return m_pFrame; }

private:
    // The top line in 0 .. lines - 1, or -1 without lines.
    void ClampTopLine();

    EAnimation* m_pFrame = nullptr;
    ETextListScrollBar* m_pScrollBar = nullptr;
    int16_t m_nTopLine = -1;
    int16_t m_nSelectedLine = -1;
    NPtrArray<ETextListItem> m_Rows;
    NPtrArray<CString2> m_Lines;
    int16_t m_nRowHeight = 0;
};
