#pragma once

// What the text-list tests put in block 2: the test font with the list's
// ellipsis, an arrow strip of three 10 x 10 cells in colours 40, 41 and 42,
// and string lists.

#include "GlyphFont.h"

#include "framework/EScrollableTextList.h"

#include <string>
#include <vector>

namespace fwtest {

// An 'IST' list of the entries.
inline std::vector<uint8_t> StringList(const std::vector<std::string>& entries)
{
    std::vector<uint8_t> item{uint8_t(entries.size()), uint8_t(entries.size() >> 8)};
    for (const std::string& e : entries) {
        item.insert(item.end(), e.begin(), e.end());
        item.push_back(0);
    }
    return item;
}

// `prefix` 1 .. `prefix` n.
inline std::vector<std::string> Numbered(const std::string& prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

class ListTest : public TextTest
{
protected:
    void AddListContent(int16_t fontId, int16_t arrowId)
    {
        std::vector<glyphsheet::Glyph> glyphs = TestGlyphs();
        glyphs.push_back(Solid(ETextListItem::kEllipsis, 3, 1, 0));
        FontItems font = MakeFont(glyphs);
        AddItem(2, "SPR", 2000 + fontId, std::move(font.sheet));
        AddItem(2, "IST", 2000 + fontId, std::move(font.order));
        AddItem(2, "SPR", 2000 + arrowId,
                kvtest::SpriteItem(10, 30, [](int, int y) { return uint8_t(40 + y / 10); }));
    }
};

} // namespace fwtest
