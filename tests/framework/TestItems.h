#pragma once

// Items for test fixtures written as text: pictures drawn with '.' for 0 and
// a digit for its value, string lists, and animation script rows.

#include "framework/SpritePixels.h"
#include "support/engine_app.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fwtest {

using Picture = std::vector<std::string>;

inline std::vector<uint8_t> PictureItem(const Picture& rows)
{
    return kvtest::SpriteItem(int(rows[0].size()), int(rows.size()), [&rows](int x, int y) {
        return rows[y][x] == '.' ? uint8_t(0) : uint8_t(rows[y][x] - '0');
    });
}

// The sprite's pixels in the same notation (values above 9 give the
// characters after '9').
inline Picture ReadPicture(int16_t id)
{
    SpritePixels px(id);
    Picture rows;
    for (int y = 0; y < px.Height(); ++y) {
        std::string row;
        for (int x = 0; x < px.Width(); ++x)
            row += px.At(x, y) == 0 ? '.' : char('0' + px.At(x, y));
        rows.push_back(row);
    }
    return rows;
}

// An 'IST' item: a count, then the strings with their NULs.
inline std::vector<uint8_t> StringListItem(const std::vector<std::string>& strings)
{
    std::vector<uint8_t> item{uint8_t(strings.size()), 0};
    for (const std::string& s : strings) {
        item.insert(item.end(), s.begin(), s.end());
        item.push_back(0);
    }
    return item;
}

// 'ANI' rows of (opcode, argument).
inline std::vector<uint8_t> ScriptItem(const std::vector<std::pair<uint16_t, uint32_t>>& rows)
{
    std::vector<uint8_t> out;
    for (auto [code, arg] : rows) {
        out.push_back(uint8_t(code));
        out.push_back(uint8_t(code >> 8));
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(arg >> (8 * i)));
    }
    return out;
}

} // namespace fwtest
