#pragma once

// What the page text's scroll bar needs of the notes frame that makes it,
// so that the bar does not include the frame: the text item it moves, and
// the links and caret that move with the text.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class EGraphicText;

class IBookTextHost
{
public:
    virtual ~IBookTextHost() = default;

    // Null when the frame could not make it.
    virtual EGraphicText* GetTextItem() const = 0;
    virtual int16_t IsNotesMode() const = 0;
    // The links laid out again for the text where it now stands.
    virtual void LayoutLinks() = 0;
    virtual void ScrollLinks(CPoint16 shift) = 0;
    virtual void UpdateCaret() = 0;
};
