#include "framework/EScrollableTextList.h"

#include "engine/runtime/CoreApi.h"
#include "framework/CEmbedableString.h"
#include "framework/EAnimation.h"
#include "framework/FontRegistry.h"
#include "framework/SpriteGlue.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kArrowDelay = 6;
constexpr uint32_t kArrowInterval = 3;
constexpr int16_t kFrameFill = 14;
constexpr int16_t kFrameOutline = 15;

int16_t ArrowWidth(const EFilmStripSpec& a, const EFilmStripSpec& b)
{
    return std::max(a.cellWidth, b.cellWidth);
}

uint8_t Colour(const uint8_t colours[4], int i)
{
    return colours ? colours[i] : 0;
}

// The track between the arrows, inset on every side; at least one pixel
// tall so that the bar's mapping never divides by zero.
int16_t TrackHeight(int16_t height, const EFilmStripSpec& first, const EFilmStripSpec& second,
                    CPoint16 inset)
{
    return static_cast<int16_t>(
        std::max(1, height - (first.cellHeight + second.cellHeight) - 2 * inset.y));
}

} // namespace

// --- rows ---------------------------------------------------------------------------

ETextListItem::ETextListItem(EScrollableTextList* list, CPoint16 position, int16_t layer,
                             int16_t width, int16_t height, int16_t fontId)
    : EGraphicText(list, position, layer, width, height, fontId, 1, 0, CPoint16(0, 0), -1, -1)
{
    SetDrawFlag(1);
}

int16_t ETextListItem::HitTestForLayer(CPoint16 point, int16_t)
{
    CRect16 r;
    GetScreenRect(&r);
    return r.Contains(point) ? 1 : 0;
}

void ETextListItem::SetLine(const CString2* line)
{
    if (line == m_pLine)
        return;
    m_pLine = line;
    if (!line) {
        ClearText();
        return;
    }
    CEmbedableString copy(*line);
    const int16_t font = GetFontId();
    const int16_t width = GetBoxWidth();
    if (GetTextWidth(font, copy) > width) {
        // The last character gives way to the ellipsis, then the characters
        // before it one by one until the line fits.
        int32_t count = CEmbedableString::GetCharCount(copy);
        int32_t last = count - 1;
        copy.CharIndexToOffset(last);
        copy.Delete(last, copy.GetLength() - last);
        copy.Append(&kEllipsis, 1);
        while (count > 1 && GetTextWidth(font, copy) > width) {
            int32_t from = count - 2;
            int32_t to = count - 1;
            copy.CharIndexToOffset(from);
            copy.CharIndexToOffset(to);
            copy.Delete(from, to - from);
            --count;
        }
    }
    SetEmbeddedText(copy);
}

void ETextListItem::Clear()
{
    m_pLine = nullptr;
    ClearText();
}

void ETextListItem::SetHighlight(int16_t on)
{
    SetColor(on ? GetDefaultTextColor() : 0, 0);
}

// --- the bar ------------------------------------------------------------------------

ETextListScrollBar::ETextListScrollBar(EScrollableTextList* list, int16_t layer, CPoint16 position,
                                       int16_t height, const uint8_t colours[4],
                                       const EFilmStripSpec& firstArrowSpec,
                                       const EFilmStripSpec& secondArrowSpec, CPoint16 inset)
    : EScrollbar(list, kVertical, layer,
                 CPoint16(static_cast<int16_t>(position.x + inset.x),
                          static_cast<int16_t>(position.y + firstArrowSpec.cellHeight + inset.y)),
                 static_cast<int16_t>(ArrowWidth(firstArrowSpec, secondArrowSpec) - 2 * inset.x),
                 TrackHeight(height, firstArrowSpec, secondArrowSpec, inset), Colour(colours, 0),
                 Colour(colours, 1), Colour(colours, 2), Colour(colours, 3), position,
                 firstArrowSpec,
                 CPoint16(position.x,
                          static_cast<int16_t>(position.y + height - secondArrowSpec.cellHeight)),
                 secondArrowSpec, kArrowDelay, kArrowInterval),
      m_pList(list),
      m_dTrackFactor(double(height) / TrackHeight(height, firstArrowSpec, secondArrowSpec, inset))
{
}

int16_t ETextListScrollBar::IsAtStart()
{
    return m_pList->IsAtTop();
}

int16_t ETextListScrollBar::IsAtEnd()
{
    return m_pList->IsAtBottom();
}

void ETextListScrollBar::LineBack()
{
    m_pList->LineUp();
}

void ETextListScrollBar::LineForward()
{
    m_pList->LineDown();
}

void ETextListScrollBar::PageBack()
{
    m_pList->PageUp();
}

void ETextListScrollBar::PageForward()
{
    m_pList->PageDown();
}

void ETextListScrollBar::ScrollToThumb(int16_t thumbOffset)
{
    m_pList->ScrollToOffset(ThumbToContent(thumbOffset));
}

int16_t ETextListScrollBar::GetThumbTarget()
{
    return ContentToThumb(m_pList->GetTopOffset());
}

double ETextListScrollBar::GetScale()
{
    const int16_t rows = m_pList->GetRowCount();
    const int16_t lines = m_pList->GetLineCount();
    return rows > 0 && lines > rows ? double(lines) / rows : 1.0;
}

int16_t ETextListScrollBar::ContentToThumb(int32_t content)
{
    const double per = GetScale() * m_dTrackFactor;
    if (!(per > 0))
        return 0;
    return ClampShort(INT16_MIN, static_cast<int32_t>(std::trunc(content / per)), INT16_MAX);
}

int32_t ETextListScrollBar::ThumbToContent(int16_t thumb)
{
    const double v = std::trunc(GetScale() * m_dTrackFactor * thumb);
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// --- the list -----------------------------------------------------------------------

EScrollableTextList::EScrollableTextList(EDirector* parent, CPoint16 position, int16_t rowWidth,
                                         int16_t rowCount, int16_t fontId, int16_t layer,
                                         const uint8_t colours[4],
                                         const EFilmStripSpec& firstArrowSpec,
                                         const EFilmStripSpec& secondArrowSpec, CPoint16 inset,
                                         int16_t frame)
    : EDirector(parent), m_Rows(0, std::max<int16_t>(rowCount, 1)), m_Lines(0, 5)
{
    rowCount = std::max<int16_t>(rowCount, 0);
    m_nRowHeight = GetFontLineHeight(fontId);
    const int16_t height = static_cast<int16_t>(m_nRowHeight * rowCount);
    if (frame) {
        const CRect16 rect(static_cast<int16_t>(position.x - 1),
                           static_cast<int16_t>(position.y - 1),
                           static_cast<int16_t>(position.x + rowWidth +
                                                ArrowWidth(firstArrowSpec, secondArrowSpec) + 1),
                           static_cast<int16_t>(position.y + height + 1));
        const int16_t w = static_cast<int16_t>(rect.right - rect.left);
        const int16_t h = static_cast<int16_t>(rect.bottom - rect.top);
        const int16_t sprite = CreateBlankSprite(w, h, 0);
        if (sprite >= 0) {
            FillSprite(sprite, kFrameFill, true);
            OutlineSpriteRect(sprite, CRect16(0, 0, w, h), kFrameOutline, true);
            m_pFrame = new EAnimation(this, CPoint16(rect.left, rect.top), layer, sprite, 0, 1);
        }
    }
    for (int16_t i = 0; i < rowCount; ++i)
        m_Rows.Insert(
            i, new ETextListItem(
                   this, CPoint16(position.x, static_cast<int16_t>(position.y + i * m_nRowHeight)),
                   layer, rowWidth, m_nRowHeight, fontId));
    m_pScrollBar = new ETextListScrollBar(
        this, layer, CPoint16(static_cast<int16_t>(position.x + rowWidth), position.y), height,
        colours, firstArrowSpec, secondArrowSpec, inset);
}

EScrollableTextList::~EScrollableTextList()
{
    delete m_pScrollBar;
    m_pScrollBar = nullptr;
    m_Rows.RemoveAll();
    m_Lines.RemoveAll();
    delete m_pFrame;
}

const CString2* EScrollableTextList::GetLine(int16_t index) const
{
    return index >= 0 && index < m_Lines.GetCount() ? m_Lines.GetAt(index) : nullptr;
}

ETextListItem* EScrollableTextList::GetRow(int16_t index) const
{
    return index >= 0 && index < m_Rows.GetCount() ? m_Rows.GetAt(index) : nullptr;
}

int16_t EScrollableTextList::InsertLine(CString2* line, int16_t index)
{
    if (!line)
        return -1;
    const int32_t count = m_Lines.GetCount();
    if (index < 0 || index > count)
        index = static_cast<int16_t>(count);
    m_Lines.Insert(index, line);
    if (m_nSelectedLine != -1 && m_nSelectedLine >= index)
        ++m_nSelectedLine;
    if (m_nTopLine == -1)
        m_nTopLine = 0;
    else if (index <= m_nTopLine)
        ++m_nTopLine;
    return index;
}

void EScrollableTextList::LoadStringList(int16_t listId, int16_t index)
{
    const int16_t count = CountIndexedStrings(listId);
    for (int16_t i = 1; i <= count; ++i) {
        const int16_t at = InsertLine(new CString2(listId, i), index);
        if (index != -1)
            index = static_cast<int16_t>(at + 1);
    }
    RefreshRows();
    m_pScrollBar->Relayout();
}

void EScrollableTextList::ClampTopLine()
{
    const int32_t count = m_Lines.GetCount();
    if (count < 1)
        m_nTopLine = -1;
    else
        m_nTopLine = static_cast<int16_t>(std::clamp<int32_t>(m_nTopLine, 0, count - 1));
}

void EScrollableTextList::RefreshRows()
{
    ClampTopLine();
    const int32_t count = m_Lines.GetCount();
    int32_t line = m_nTopLine;
    for (int32_t i = 0; i < m_Rows.GetCount(); ++i) {
        ETextListItem* row = m_Rows.GetAt(i);
        if (line == -1) {
            row->Clear();
            row->SetHighlight(0);
            continue;
        }
        row->SetLine(m_Lines.GetAt(line));
        row->SetHighlight(line == m_nSelectedLine ? 1 : 0);
        if (++line >= count)
            line = -1;
    }
    for (int32_t i = 0; i < m_Rows.GetCount(); ++i)
        m_Rows.GetAt(i)->Render();
}

void EScrollableTextList::LineUp()
{
    if (m_nTopLine > 0)
        --m_nTopLine;
    RefreshRows();
}

void EScrollableTextList::LineDown()
{
    if (m_nTopLine != -1 && m_nTopLine < m_Lines.GetCount() - 1)
        ++m_nTopLine;
    RefreshRows();
}

void EScrollableTextList::PageUp()
{
    if (m_nTopLine != -1)
        m_nTopLine = static_cast<int16_t>(std::max(0, m_nTopLine - (GetRowCount() - 1)));
    RefreshRows();
}

void EScrollableTextList::PageDown()
{
    if (m_nTopLine != -1)
        m_nTopLine = static_cast<int16_t>(
            std::max(0, std::min(m_nTopLine + GetRowCount() - 1, GetLineCount() - GetRowCount())));
    RefreshRows();
}

void EScrollableTextList::ScrollToOffset(int32_t pixels)
{
    if (m_Lines.GetCount() < 1)
        m_nTopLine = -1;
    else
        m_nTopLine = static_cast<int16_t>(std::clamp<int32_t>(
            m_nRowHeight > 0 ? pixels / m_nRowHeight : 0, 0, m_Lines.GetCount() - 1));
    RefreshRows();
}

int32_t EScrollableTextList::GetTopOffset() const
{
    return m_nTopLine == -1 ? 0 : int32_t(m_nTopLine) * m_nRowHeight;
}

int16_t EScrollableTextList::IsAtTop() const
{
    return m_Lines.GetCount() < 1 || m_nTopLine == 0 ? 1 : 0;
}

int16_t EScrollableTextList::IsAtBottom() const
{
    if (m_Lines.GetCount() < 1 || m_Rows.GetCount() < 1)
        return 1;
    const CString2* shown = m_Rows.GetAt(m_Rows.GetCount() - 1)->GetLine();
    return !shown || shown == m_Lines.GetAt(m_Lines.GetCount() - 1) ? 1 : 0;
}

int16_t EScrollableTextList::Select(int16_t line)
{
    if (line == m_nSelectedLine)
        return 0;
    SetLineHighlight(m_nSelectedLine, 0);
    m_nSelectedLine = line;
    SetLineHighlight(line, 1);
    SelectionChanged(line);
    return 1;
}

int16_t EScrollableTextList::ClearSelection()
{
    if (m_nSelectedLine == -1)
        return 0;
    SetLineHighlight(m_nSelectedLine, 0);
    m_nSelectedLine = -1;
    return 1;
}

void EScrollableTextList::SetLineHighlight(int16_t line, int16_t on)
{
    if (line < 0 || m_nTopLine == -1)
        return;
    ETextListItem* row = GetRow(static_cast<int16_t>(line - m_nTopLine));
    if (row && row->GetLine() && row->GetLine() == GetLine(line))
        row->SetHighlight(on);
}

int16_t EScrollableTextList::ItemClicked(CPoint16 point, EEventSource* source, int16_t modifiers)
{
    for (int16_t i = 0; i < GetRowCount(); ++i) {
        ETextListItem* row = m_Rows.GetAt(i);
        if (row != source)
            continue;
        if (row->GetLine())
            Select(static_cast<int16_t>(m_nTopLine + i));
        else
            ClearSelection();
        return 1;
    }
    return EDirector::ItemClicked(point, source, modifiers);
}
