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
    if (g.width < 1 || g.ascent < 0 || g.descent < 0 ||
        g.pixels.size() != size_t(g.width) * size_t(g.ascent + 1 + g.descent))
        throw std::invalid_argument("glyph " + std::to_string(g.code) + " has a wrong size");
    for (uint8_t p : g.pixels)
        if (p == colours.separator)
            throw std::invalid_argument("glyph " + std::to_string(g.code) +
                                        " has ink of the separator colour");
}

struct Line
{
    size_t first = 0;
    size_t count = 0;
    int ascent = 0;
    int descent = 0;
};

} // namespace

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
    at(0, 0) = colours.marker;

    int top = 3;
    for (const Line& line : lines) {
        const int marker = top + line.ascent;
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

} // namespace glyphsheet
