#include "book/BookScrollMath.h"

#include "book/BookLayout.h"

#include <algorithm>

int BookScrollWindow(bool notes)
{
    return notes ? kBookNotesPageLines : kBookPageLines;
}

int BookMaxTopLine(int lines)
{
    return std::max(0, lines - 1);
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

int BookThumbTarget(int topLine, double scale, double trackFactor)
{
    const double divisor = scale * trackFactor;
    if (divisor <= 0.0)
        return 0;
    return static_cast<int>(topLine * kBookUnitsPerLine / divisor);
}

int BookLineForThumb(int thumbOffset, double scale, double trackFactor, int lines)
{
    const int content = static_cast<int>(thumbOffset * scale * trackFactor);
    return std::clamp(content / kBookUnitsPerLine, 0, BookMaxTopLine(lines));
}

int BookPageForwardStep(int topLine, int lines, bool notes)
{
    const int window = BookScrollWindow(notes);
    const int k =
        topLine + window + kBookPageLines <= lines ? kBookPageLines : lines - topLine - window;
    return std::clamp(k, 0, std::max(0, BookMaxTopLine(lines) - topLine));
}

int BookPageBackStep(int topLine)
{
    return std::clamp(topLine, 0, kBookPageLines);
}
