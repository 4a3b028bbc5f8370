#pragma once

// The page text's scroll bar: it moves the notes frame's text item by whole
// lines of 14 pixels and maps the text's top line to the thumb, the thumb at
// the track's foot showing the text's last line at the window's foot.

#include "framework/EScrollbar.h"

#include <cstdint>

class IBookTextHost;

class FBTextScrollbar : public EScrollbar
{
public:
    // The book's bar in the section's colours, inactive; it scrolls the
    // text of `text`.
    FBTextScrollbar(EDirector* owner, IBookTextHost& text, int16_t section);

    void LineBack() override;
    void LineForward() override;
    void PageBack() override;
    void PageForward() override;
    void ScrollToThumb(int16_t thumbOffset) override;
    int16_t GetThumbTarget() override;
    double GetScale() override;

    // True while the bar is active and the text is longer than its window.
    bool CanScroll() const;
    int16_t GetTopLine() const { return m_nTopLine; }
    void SetTopLine(int16_t line) { m_nTopLine = line; }

private:
    int Lines() const;
    // How far the thumb can move: the track less the thumb.
    int ThumbRoom() const;
    bool NotesMode() const;
    // Moves the text and its links by `lines` lines (up for a positive count).
    void MoveText(int lines);
    void AfterStep();

    IBookTextHost& m_text;
    int16_t m_nTopLine = 0;
};
