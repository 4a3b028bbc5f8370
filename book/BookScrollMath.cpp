#include "book/BookScrollMath.h"

#include "book/BookLayout.h"

#include <algorithm>
#include <cstdint>

int BookScrollWindow(bool notes)
{
    return notes ? kBookNotesPageLines : kBookPageLines;
}

int BookMaxTopLine(int lines, bool notes)
{
    return std::max(0, lines - BookScrollWindow(notes));
}

double BookScrollScale(int lines, bool notes)
{
    if (notes)
        return lines <= kBookNotesPageLines ? 1.0 : (lines + 5) / double(kBookNotesPageLines);
    if (lines <= kBookPageLines)
        return 1.0;
    if (lines < 2 * kBookPageLines)
        return lines / double(kBookPageLines);
    return (lines + 3) / double(kBookPageLines);
}

int BookThumbTarget(int topLine, int lines, bool notes, int room)
{
    const int last = BookMaxTopLine(lines, notes);
    if (last <= 0 || room <= 0)
        return 0;
    // Rounded down, so that the thumb reaches the track's foot, where the
    // bar counts as at its end, only with the last line in the window.
    return static_cast<int>(int64_t(std::clamp(topLine, 0, last)) * room / last);
}

int BookLineForThumb(int thumbOffset, int lines, bool notes, int room)
{
    const int last = BookMaxTopLine(lines, notes);
    if (last <= 0 || room <= 0)
        return 0;
    // The nearest line: a thumb let go where a line put it gives that line.
    const int64_t offset = std::clamp(thumbOffset, 0, room);
    return static_cast<int>((offset * last * 2 + room) / (int64_t(room) * 2));
}

int BookPageForwardStep(int topLine, int lines, bool notes)
{
    const int window = BookScrollWindow(notes);
    const int k =
        topLine + window + kBookPageLines <= lines ? kBookPageLines : lines - topLine - window;
    return std::clamp(k, 0, std::max(0, BookMaxTopLine(lines, notes) - topLine));
}

int BookPageBackStep(int topLine)
{
    return std::clamp(topLine, 0, kBookPageLines);
}
