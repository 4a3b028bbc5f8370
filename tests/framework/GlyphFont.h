#pragma once

// Fonts for tests, laid out by the resource builder's own glyph-sheet code
// and added to a block as the sheet 'SPR' and its character order 'IST'.

#include "FrameworkFixture.h"
#include "support/engine_app.h"
#include "tools/glyphsheet/GlyphSheet.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fwtest {

// A glyph filled with one ink colour.
inline glyphsheet::Glyph Solid(char code, int width, int ascent, int descent, uint8_t ink = 7)
{
    glyphsheet::Glyph g;
    g.code = static_cast<uint8_t>(code);
    g.width = width;
    g.ascent = ascent;
    g.descent = descent;
    g.pixels.assign(size_t(width) * size_t(ascent + 1 + descent), ink);
    return g;
}

inline std::vector<uint8_t> SheetItem(const glyphsheet::Sheet& sheet)
{
    return kvtest::SpriteItem(sheet.width, sheet.height, [&sheet](int x, int y) {
        return sheet.pixels[size_t(y) * sheet.width + x];
    });
}

// An 'IST' list whose one entry is the string.
inline std::vector<uint8_t> OrderItem(const std::string& order)
{
    std::vector<uint8_t> item(order.size() + 3, 0);
    item[0] = 1;
    std::copy(order.begin(), order.end(), item.begin() + 2);
    return item;
}

struct FontItems
{
    std::vector<uint8_t> sheet; // the 'SPR' item
    std::vector<uint8_t> order; // the 'IST' item of the same id
};

inline FontItems MakeFont(const std::vector<glyphsheet::Glyph>& glyphs, int maxWidth = 200)
{
    const glyphsheet::Sheet sheet = glyphsheet::Layout(glyphs, maxWidth);
    return {SheetItem(sheet), OrderItem(sheet.order)};
}

// Capitals 5 wide and 7 tall on the baseline, small letters 4 wide and 5
// tall ('g' and 'p' 5 wide with 2 rows below it), digits 4 wide, a 3-pixel
// space and a few signs; all in ink 7. Largest ascent 6, descent 2.
inline std::vector<glyphsheet::Glyph> TestGlyphs()
{
    std::vector<glyphsheet::Glyph> glyphs;
    for (char c = 'A'; c <= 'Z'; ++c)
        glyphs.push_back(Solid(c, 5, 6, 0));
    for (char c = 'a'; c <= 'z'; ++c)
        glyphs.push_back(c == 'g' || c == 'p' ? Solid(c, 5, 3, 2) : Solid(c, 4, 4, 0));
    for (char c = '0'; c <= '9'; ++c)
        glyphs.push_back(Solid(c, 4, 6, 0));
    glyphs.push_back(Solid(' ', 3, 0, 0, 0));
    glyphs.push_back(Solid('.', 2, 1, 0));
    glyphs.push_back(Solid('-', 3, 3, 0));
    glyphs.push_back(Solid('\'', 1, 6, 0));
    glyphs.push_back(Solid('%', 5, 6, 0));
    return glyphs;
}

// A framework test whose block 2 holds TestGlyphs as font `id`.
class TextTest : public FrameworkTest
{
protected:
    void AddTestFont(int id = 40)
    {
        FontItems font = MakeFont(TestGlyphs());
        AddItem(2, "SPR", 2000 + id, std::move(font.sheet));
        AddItem(2, "IST", 2000 + id, std::move(font.order));
    }
};

} // namespace fwtest
