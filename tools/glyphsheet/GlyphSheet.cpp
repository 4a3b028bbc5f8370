/*
 * Packs glyph bitmaps into one sheet of palette pixels and finds the cells in such a sheet again.
 * Column 0 steers the reading: below the top two rows, a pixel other than 0 marks the baseline row
 * of a line of glyphs, and separator pixels bound each cell. Layout throws on the first bad glyph,
 * while Read collects faults as text and goes on where it can. The order string links cells to
 * character codes, line by line from left to right.
 */
#include "tools/glyphsheet/GlyphSheet.h"

#include <algorithm>
#include <stdexcept>

namespace glyphsheet {

namespace {

constexpr int kMaxLines = 10;

void Check(const Glyph& g, const Colours& colours)
{
    if (g.code == 0 || g.code >= 0xFD)
        throw std::invalid_argument("glyph code " + std::to_string(g.code) +
                                    " cannot be a character");
    // The 1 is the baseline row, which neither ascent nor descent includes: width 5, ascent 6 and
    // descent 2 need 5 * 9 = 45 pixels.
    if (g.width < 1 || g.ascent < 0 || g.descent < 0 ||
        g.pixels.size() != size_t(g.width) * size_t(g.ascent + 1 + g.descent))
        throw std::invalid_argument("glyph " + std::to_string(g.code) + " has a wrong size");
    // Read ends a cell at a separator pixel, so ink of that colour could cut a glyph short.
    for (uint8_t p : g.pixels)
        if (p == colours.separator)
            throw std::invalid_argument("glyph " + std::to_string(g.code) +
                                        " has ink of the separator colour");
}

// A run of consecutive glyphs by index, with the largest ascent and descent among them.
struct Line
{
    size_t first = 0;
    size_t count = 0;
    int ascent = 0;
    int descent = 0;
};

} // namespace

// Works in two passes: the first splits the glyphs into lines in their given order, the second
// paints them once the sheet's size is known. A glyph wider than maxWidth still gets a line, and
// the sheet grows to hold it. With no glyphs the result is a sheet of 2 by 3.
Sheet Layout(const std::vector<Glyph>& glyphs, int maxWidth, Colours colours)
{
    std::vector<Line> lines;
    int x = 1;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        Check(g, colours);
        // Each cell is followed by one separator column.
        if (lines.empty() || (x + g.width + 1 > maxWidth && lines.back().count > 0)) {
            lines.push_back(Line{i, 0, 0, 0});
            x = 1;
        }
        Line& line = lines.back();
        ++line.count;
        line.ascent = std::max(line.ascent, g.ascent);
        line.descent = std::max(line.descent, g.descent);
        x += 1 + g.width;
    }
    if (lines.size() > size_t(kMaxLines))
        throw std::invalid_argument("more glyphs than ten lines of the sheet hold");

    Sheet sheet;
    sheet.width = 2;
    for (const Line& line : lines) {
        int w = 1;
        for (size_t i = line.first; i < line.first + line.count; ++i)
            w += 1 + glyphs[i].width;
        // Counts column 0, the separator in column 1, and each cell with its closing separator. A
        // single glyph 5 wide gives 8 columns, with the cell in 2 to 6.
        sheet.width = std::max(sheet.width, w + 1);
    }
    // Rows 0 and 1 are special; a separator row above and below each line,
    // shared between neighbours.
    int height = 3;
    for (const Line& line : lines)
        height += line.ascent + 1 + line.descent + 1;
    sheet.height = height;
    sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), colours.separator);
    auto at = [&sheet](int px, int py) -> uint8_t& {
        return sheet.pixels[size_t(py) * size_t(sheet.width) + size_t(px)];
    };
    for (int row = 0; row < sheet.height; ++row)
        at(0, row) = 0;
    // Has to come after the loop, which sets all of column 0 to 0.
    at(0, 0) = colours.marker;

    int top = 3;
    for (const Line& line : lines) {
        // With a line ascent of 6 the first baseline is row 9. A glyph of ascent 4 then starts at
        // row 5, and the rows above it keep the separator colour, from which Read gets its real
        // height.
        const int marker = top + line.ascent;
        // Read knows a baseline by a pixel other than 0 here, so the separator colour must not be
        // 0.
        at(0, marker) = colours.separator;
        int cx = 2;
        for (size_t i = line.first; i < line.first + line.count; ++i) {
            const Glyph& g = glyphs[i];
            for (int gy = 0; gy < g.ascent + 1 + g.descent; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                    at(cx + gx, marker - g.ascent + gy) = g.pixels[size_t(gy) * g.width + gx];
            sheet.order.push_back(static_cast<char>(g.code));
            cx += g.width + 1;
        }
        top += line.ascent + 1 + line.descent + 1;
    }
    return sheet;
}

// Faults do not stop the reading unless the size is wrong or no marker row exists, so r can hold
// cells as well as faults.
Reading Read(const Sheet& sheet)
{
    Reading r;
    auto fault = [&r](const std::string& text) { r.faults.push_back(text); };
    if (sheet.width < 2 || sheet.height < 3 ||
        sheet.pixels.size() != size_t(sheet.width) * size_t(sheet.height)) {
        fault("the sheet is too small to hold a glyph");
        return r;
    }
    auto at = [&sheet](int x, int y) { return sheet.pixels[size_t(y) * size_t(sheet.width) + x]; };
    r.marker = at(0, 0);
    if (at(0, 1) != 0)
        fault("pixel (0, 1) marks baselines; it must be 0");

    std::vector<int> markerRows;
    for (int y = 2; y < sheet.height; ++y)
        if (at(0, y) != 0)
            markerRows.push_back(y);
    if (markerRows.empty()) {
        fault("no marker row");
        return r;
    }
    if (markerRows.size() > size_t(kMaxLines)) {
        fault(std::to_string(markerRows.size()) + " marker rows; only the first 10 are read");
        markerRows.resize(size_t(kMaxLines));
    }
    // The lowest row that is read sets the separator colour, and the others are compared with it.
    r.separator = at(0, markerRows.back());
    for (int row : markerRows)
        if (at(0, row) != r.separator)
            fault("marker row " + std::to_string(row) + " has another separator colour");

    for (int row : markerRows) {
        int start = -1;
        // Runs one step past the last column, which counts as a separator so that an open cell is
        // noticed. The test for x == sheet.width comes first and keeps at() inside the row.
        for (int x = 1; x <= sheet.width; ++x) {
            const bool separator = x == sheet.width || at(x, row) == r.separator;
            if (start < 0) {
                if (!separator)
                    start = x;
                continue;
            }
            if (!separator)
                continue;
            if (x == sheet.width) {
                fault("row " + std::to_string(row) + ": the last cell is not closed");
                break;
            }
            Cell c;
            c.x = start;
            c.markerRow = row;
            c.width = x - start;
            // Height is measured along the cell's rightmost column, up and down from the baseline
            // to the nearest separator. With the baseline at 9 and separators at 4 and 12, ascent
            // is 9 - 4 - 1 = 4 and descent 12 - 9 - 1 = 2. A cell open above or below is reported
            // but still kept, measured to the sheet's edge.
            const int right = x - 1;
            int y = row;
            while (y >= 0 && at(right, y) != r.separator)
                --y;
            if (y < 0)
                fault("the cell at (" + std::to_string(start) + ", " + std::to_string(row) +
                      ") is not closed above");
            c.ascent = row - y - 1;
            y = row + 1;
            while (y < sheet.height && at(right, y) != r.separator)
                ++y;
            if (y == sheet.height)
                fault("the cell at (" + std::to_string(start) + ", " + std::to_string(row) +
                      ") is not closed below");
            c.descent = y - row - 1;
            r.maxAscent = std::max(r.maxAscent, c.ascent);
            r.maxDescent = std::max(r.maxDescent, c.descent);
            r.cells.push_back(c);
            start = -1;
        }
    }
    // The 2 stands for the baseline row and one separator row, the same step Layout uses between
    // lines.
    r.lineHeight = r.maxAscent + r.maxDescent + 2;

    const std::string& order = sheet.order;
    if (order.size() != r.cells.size())
        fault("the order gives " + std::to_string(order.size()) + " characters for " +
              std::to_string(r.cells.size()) + " glyphs");
    if (order.size() > kMaxOrderLength)
        fault("the order is longer than " + std::to_string(kMaxOrderLength) + " characters");
    bool seen[256] = {};
    for (char ch : order) {
        // char may be signed, so without the cast a byte such as 0xE9 could index seen with a
        // negative number.
        const auto c = static_cast<uint8_t>(ch);
        if (c == 0 || c >= 0xFD)
            fault("byte " + std::to_string(c) + " cannot be a character");
        else if (seen[c])
            fault("byte " + std::to_string(c) + " has two glyphs");
        seen[c] = true;
    }
    if (!seen[uint8_t(' ')])
        fault("there is no space");
    return r;
}

} // namespace glyphsheet
