#pragma once

// Whether a help bubble's text, as its box laid it out, shows whole in the
// bubble: the box keeps its size whatever the text, so a third line, a line
// wider than the box or a last line reaching below it would be cut off.

#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace kvtest {

inline constexpr int16_t kBubbleLines = 2;

// What of the box's text would not show; empty when all of it does.
inline std::string BubbleTextOverflow(const CTextBox& box)
{
    CTxtFont* font = box.GetFont();
    const CEmbedableString* text = box.GetText();
    if (!font || !text)
        return "the box has no font or no text";
    const int16_t lines = box.GetLineCount();
    if (lines > kBubbleLines) {
        std::string shown = std::to_string(lines) + " lines:";
        for (int16_t i = 0; i < lines; ++i) {
            const CTextLine* line = box.GetLine(i);
            shown += " [" + std::string(text->GetBuffer() + line->start, size_t(line->drawn)) + "]";
        }
        return shown;
    }
    const CRect16& bounds = box.GetBounds();
    const int32_t length = text->GetLength();
    for (int16_t i = 0; i < lines; ++i) {
        const CTextLine* line = box.GetLine(i);
        const char* start = text->GetBuffer() + line->start;
        const int16_t width = font->TextWidth(start, line->drawn, length - line->start);
        if (width > bounds.right - bounds.left)
            return "line " + std::to_string(i + 1) + " is " + std::to_string(width) +
                   " wide in a box of " + std::to_string(bounds.right - bounds.left);
        if (i + 1 == lines) {
            const int16_t descent =
                std::max(font->GetMaxDescent(start, line->drawn, length - line->start),
                         font->GetFontDescent());
            const int32_t bottom = line->baseline + 1 + descent;
            if (bottom > bounds.bottom)
                return "the last line ends at " + std::to_string(bottom) + " in a box of height " +
                       std::to_string(bounds.bottom);
        }
    }
    return "";
}

} // namespace kvtest
