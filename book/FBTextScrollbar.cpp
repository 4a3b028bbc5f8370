/*
 * Scrolls the page text by moving the text item's box, with m_nTopLine as the record of which line
 * is at the top. Line and page steps are relative and go through MoveText, while a thumb drag sets
 * an absolute position. The limits and the thumb's place are worked out from the top line, the
 * line count and the notes mode. Each step ends in AfterStep, which brings the caret along in
 * notes mode.
 */
#include "book/FBTextScrollbar.h"

#include "book/BookFormat.h"
#include "book/BookLayout.h"
#include "book/BookScrollMath.h"
#include "book/BookStrips.h"
#include "book/BookTextHost.h"
#include "engine/runtime/CoreApi.h"
#include "framework/EGraphicText.h"
#include "framework/SpriteGlue.h"

#include <algorithm>

namespace {

constexpr int16_t kBarLayer = 4;
constexpr int16_t kTrackWidth = 9;
constexpr int16_t kTrackLength = 269;
constexpr uint32_t kArrowDelay = 6;
constexpr uint32_t kArrowInterval = 3;

struct BarColours
{
    int16_t track, edge, face, shadow;
};

// Sections other than electricity and sound get the default set.
BarColours ColoursFor(int16_t section)
{
    switch (section) {
    case kBookElecSection:
        return {31, 34, 161, 190};
    case kBookSoundSection:
        return {7, 58, 171, 207};
    default:
        return {25, 76, 155, 187};
    }
}

uint8_t Index(int16_t colourNumber)
{
    return static_cast<uint8_t>(ColorNumberToPaletteIndex(colourNumber));
}

} // namespace

FBTextScrollbar::FBTextScrollbar(EDirector* owner, IBookTextHost& text, int16_t section)
    : EScrollbar(owner, kVertical, kBarLayer, kBookScrollbarPoint, kTrackWidth, kTrackLength,
                 Index(ColoursFor(section).track), Index(ColoursFor(section).edge),
                 Index(ColoursFor(section).face), Index(ColoursFor(section).shadow),
                 kBookScrollUpPoint, kBookScrollUpStrip, kBookScrollDownPoint, kBookScrollDownStrip,
                 kArrowDelay, kArrowInterval),
      m_text(text)
{
}

int FBTextScrollbar::Lines() const
{
    EGraphicText* text = m_text.GetTextItem();
    return text ? text->GetLineCount() : 0;
}

bool FBTextScrollbar::CanScroll() const
{
    // The track is enabled exactly then.
    return GetTrack() && GetTrack()->IsEnabled();
}

bool FBTextScrollbar::NotesMode() const
{
    return m_text.IsNotesMode();
}

// No bound is checked here: callers must pass a count that keeps the top line in range.
void FBTextScrollbar::MoveText(int lines)
{
    if (lines == 0)
        return;
    // The box moves against the reading direction: 3 lines forward at 14 pixels a line gives -42.
    const int16_t dy = static_cast<int16_t>(-kBookLineHeight * lines);
    if (EGraphicText* text = m_text.GetTextItem())
        text->GetTextBox().MoveBy(0, dy);
    m_nTopLine = static_cast<int16_t>(m_nTopLine + lines);
    m_text.ScrollLinks(CPoint16(0, dy));
}

// Runs last in each step, because the caret is placed by where the text is drawn now.
void FBTextScrollbar::AfterStep()
{
    if (!NotesMode())
        return;
    Delay(0);
    m_text.UpdateCaret();
}

void FBTextScrollbar::LineBack()
{
    if (m_nTopLine > 0)
        MoveText(-1);
    AfterStep();
}

void FBTextScrollbar::LineForward()
{
    if (m_nTopLine < BookMaxTopLine(Lines(), NotesMode()))
        MoveText(1);
    AfterStep();
}

void FBTextScrollbar::PageBack()
{
    // The step counts lines towards the start, so it is negated for MoveText; a step of 0 leaves
    // the text where it is.
    MoveText(-BookPageBackStep(m_nTopLine));
    AfterStep();
}

void FBTextScrollbar::PageForward()
{
    MoveText(BookPageForwardStep(m_nTopLine, Lines(), NotesMode()));
    AfterStep();
}

void FBTextScrollbar::ScrollToThumb(int16_t thumbOffset)
{
    const int line = BookLineForThumb(thumbOffset, Lines(), NotesMode(), ThumbRoom());
    if (EGraphicText* text = m_text.GetTextItem())
        text->GetTextBox().MoveTo(kBookTextPoint.x,
                                  static_cast<int16_t>(kBookTextPoint.y - kBookLineHeight * line));
    m_text.LayoutLinks();
    m_nTopLine = static_cast<int16_t>(line);
    AfterStep();
}

int16_t FBTextScrollbar::GetThumbTarget()
{
    return static_cast<int16_t>(BookThumbTarget(m_nTopLine, Lines(), NotesMode(), ThumbRoom()));
}

int FBTextScrollbar::ThumbRoom() const
{
    return GetTrackLength() - GetThumbLength();
}

double FBTextScrollbar::GetScale()
{
    return BookScrollScale(Lines(), NotesMode());
}
