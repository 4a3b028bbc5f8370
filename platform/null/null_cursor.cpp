/*
 * Keeps cursors in memory so that their use can be checked without a screen; handles are plain
 * addresses of stock slots or of owned image copies.
 */
#include "platform/null/null_cursor.h"

namespace platform {

NullCursorDevice::NullCursorDevice() = default;
NullCursorDevice::~NullCursorDevice() = default;

CursorHandle NullCursorDevice::Stock(StockCursor which)
{
    return &m_stock[which == StockCursor::Arrow ? 0 : 1];
}

CursorHandle NullCursorDevice::CreateColorCursor(const ColorCursorImage& image)
{
    auto copy = std::make_unique<ColorCursorImage>(image);
    // Taken before the move, which empties copy.
    CursorHandle handle = copy.get();
    m_images.emplace(handle, std::move(copy));
    return handle;
}

void NullCursorDevice::Destroy(CursorHandle cursor)
{
    // Stock handles are not in the map, so destroying one changes nothing. A destroyed current
    // cursor is forgotten, since its handle now points at freed memory.
    if (m_images.erase(cursor) != 0) {
        ++m_destroyed;
        if (m_current == cursor)
            m_current = nullptr;
    }
}

void NullCursorDevice::Set(CursorHandle cursor)
{
    m_current = cursor;
}

int NullCursorDevice::Show(bool show)
{
    m_showCount += show ? 1 : -1;
    return m_showCount;
}

const ColorCursorImage* NullCursorDevice::Image(CursorHandle cursor) const
{
    auto it = m_images.find(cursor);
    return it == m_images.end() ? nullptr : it->second.get();
}

} // namespace platform
