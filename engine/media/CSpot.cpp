/*
 * Loads clickable screen regions from resource items, tests points against them, runs their clicks
 * and draws their frames, masks and ids. A list item supplies ids, each id becomes a CSpot that
 * loads its own rectangle and optional bit mask, and CSpotList owns the spots through raw pointers
 * from then on. Hit tests, clicks and id lookups walk the list in order, so the earliest matching
 * spot wins. Rectangles are moved to screen coordinates at load time, and later tests and drawing
 * work from those stored bounds.
 */
#include "engine/media/CSpot.h"

#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/CText.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"
#include "platform/byteorder.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

// Four little-endian 16-bit values: left, top, right, bottom. Whatever follows them is the mask.
constexpr size_t kSpotHeaderSize = 8;

// The id also selects the resource manager that is searched. An item of size zero succeeds with an
// empty vector and no read, so callers must check the length themselves.
bool ReadWholeItem(uint32_t type, int32_t id, std::vector<uint8_t>& out)
{
    CResMgr* manager = GetSurfaceHost().GetResMgr(id);
    if (!manager || !manager->IsOpen())
        return false;
    CResDirEntry* entry = manager->FindItem(type, uint32_t(id));
    if (!entry)
        return false;
    out.resize(entry->size);
    return entry->size == 0 || manager->ReadItem(out.data(), entry);
}

} // namespace

CSpot::CSpot(int32_t resId) : CResItem(resId)
{
}

CSpot::~CSpot() = default;

int CSpot::Load()
{
    std::vector<uint8_t> item;
    if (!ReadWholeItem(kResTypeSpot, m_resId, item))
        return 0;
    return LoadFromItem(item.data(), item.size());
}

// Everything is checked before a member changes, so a failed load leaves the spot as it was. An
// item of exactly eight bytes is valid and gives a plain rectangle without a mask.
int CSpot::LoadFromItem(const uint8_t* item, size_t size)
{
    if (!item || size < kSpotHeaderSize)
        return 0;
    const int16_t left = static_cast<int16_t>(platform::LoadU16LE(item));
    const int16_t top = static_cast<int16_t>(platform::LoadU16LE(item + 2));
    const int16_t right = static_cast<int16_t>(platform::LoadU16LE(item + 4));
    const int16_t bottom = static_cast<int16_t>(platform::LoadU16LE(item + 6));
    if (right < left || bottom < top)
        return 0;

    std::vector<uint8_t> mask;
    int width = 0, height = 0, rowBytes = 0;
    if (size > kSpotHeaderSize) {
        // The mask counts the right and bottom edges as part of the rectangle, hence the + 1.
        width = right - left + 1;
        height = bottom - top + 1;
        // Rows are padded to an even number of bytes: a width of 17 needs 3 bytes and is stored in
        // 4, while a width of 16 stays at 2.
        rowBytes = (width + 7) / 8;
        rowBytes += rowBytes & 1;
        // A rectangle 10 wide and 5 high takes 2 bytes a row, so 10 mask bytes must follow the
        // header. Bytes beyond that are ignored.
        const size_t need = size_t(rowBytes) * size_t(height);
        // The mask's size comes from the rectangle; an item that holds less
        // would be read past its end.
        if (size - kSpotHeaderSize < need)
            return 0;
        mask.assign(item + kSpotHeaderSize, item + kSpotHeaderSize + need);
    }

    CScreenHost& host = GetScreenHost();
    m_bounds = {host.ToScreenH(left), host.ToScreenV(top), host.ToScreenH(right),
                host.ToScreenV(bottom)};
    m_mask = std::move(mask);
    m_maskWidth = width;
    m_maskHeight = height;
    m_maskRowBytes = rowBytes;
    return 1;
}

// The right and bottom bounds are exclusive here. Without a mask the whole rectangle hits; with
// one, only its set bits do.
bool CSpot::HitTest(DibPoint p) const
{
    if (p.x < m_bounds.left || p.x >= m_bounds.right || p.y < m_bounds.top ||
        p.y >= m_bounds.bottom)
        return false;
    if (m_mask.empty())
        return true;
    const int x = p.x - m_bounds.left;
    const int y = p.y - m_bounds.top;
    if (x >= m_maskWidth || y >= m_maskHeight)
        return false;
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 5.
    return (m_mask[size_t(y) * m_maskRowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

bool CSpot::Click(DibPoint p)
{
    if (!HitTest(p))
        return false;
    // A module target takes precedence over the action and does not depend on m_enabled.
    if (m_module != 0) {
        // Leaving the module deletes this spot: nothing of it is read after.
        const int module = m_module;
        GetScreenHost().SwitchToModule(module);
        return true;
    }
    // Returning false lets CSpotList::ClickAt go on to a later spot under the same point.
    if (!m_action || !m_enabled)
        return false;
    // Action and id are held in locals, so nothing of the spot is read once the action runs.
    SpotClickAction action = m_action;
    const int16_t id = GetSurfaceHost().GetLocalResourceIndex(static_cast<int16_t>(m_resId));
    action(id);
    return true;
}

DibRect CSpot::GetFrameRect() const
{
    return {m_bounds.left - 2, m_bounds.top - 2, m_bounds.right + 2, m_bounds.bottom + 2};
}

void CSpot::SetHighlighted(bool on)
{
    if (on != m_highlighted) {
        // The frame lies around the bounds; all of it has to be redrawn.
        DibRect r = GetFrameRect();
        GetScreenHost().InvalidateRect(&r);
    }
    m_highlighted = on;
}

void CSpot::DrawHighlight(COffScreen& page, const DibRect* clip)
{
    if (!page.IsValid())
        return;
    const int colourIndex = GetScreenHost().FindColorIndex(0, 10, 245);
    // A negative index, when no colour is found, becomes entry 0.
    const uint8_t colour = static_cast<uint8_t>(std::max(colourIndex, 0));
    DibRect area{0, 0, page.GetWidth(), page.GetHeight()};
    if (clip)
        area = IntersectDibRect(area, *clip);
    auto put = [&](int x, int y) {
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
            page.SetPixel(x, y, colour);
    };
    auto row = [&](int y, int x, int n) {
        for (int i = 0; i < n; ++i)
            put(x + i, y);
    };
    const int l = m_bounds.left, t = m_bounds.top, r = m_bounds.right, b = m_bounds.bottom;
    const int width = r - l;
    // With left 10 and right 20 the outer rows cover x = 8 to 21 and the inner ones 9 to 20. The
    // columns below run from t - 1 to b and so fill the ends of the inner rows.
    row(t - 2, l - 2, width + 4);
    row(t - 1, l - 1, width + 2);
    row(b, l - 1, width + 2);
    row(b + 1, l - 2, width + 4);
    for (int y = t - 1; y <= b; ++y) {
        put(l - 2, y);
        put(l - 1, y);
        put(r, y);
        put(r + 1, y);
    }
}

// Inverting a second time restores the page, since the operation is an exclusive-or.
void CSpot::InvertMask(COffScreen& page) const
{
    if (m_mask.empty() || !page.IsValid())
        return;
    // The loop runs in mask coordinates, cut to the page: a left bound of -3 starts at mask column
    // 3, which is page column 0.
    const int x0 = std::max(0, -m_bounds.left);
    const int y0 = std::max(0, -m_bounds.top);
    const int x1 = std::min(m_maskWidth, page.GetWidth() - m_bounds.left);
    const int y1 = std::min(m_maskHeight, page.GetHeight() - m_bounds.top);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* maskRow = &m_mask[size_t(y) * m_maskRowBytes];
        uint8_t* row = page.GetRowPtr(m_bounds.top + y);
        for (int x = x0; x < x1; ++x)
            if ((maskRow[x / 8] >> (7 - x % 8)) & 1)
                row[m_bounds.left + x] ^= 0xFF;
    }
}

void CSpot::DrawId(COffScreen& page, int16_t colourCode) const
{
    if (!page.IsValid() || m_bounds.right <= m_bounds.left || m_bounds.bottom <= m_bounds.top)
        return;
    const std::string id = std::to_string(m_resId);
    CText text(id.c_str(), m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top,
               m_bounds.left, m_bounds.top, 0);
    text.SetBackgroundMode(kTextTransparent);
    text.SetColors(colourCode, colourCode);
    text.Draw(page, nullptr);
}

// The sprite is fetched first because its size is needed to place it. If the sprite or the statics
// are unavailable, m_static keeps its value.
void CSpot::AttachStatic(int32_t spriteId)
{
    CSpriteCache* cache = GetSurfaceHost().GetSpriteCache();
    CSprite* sprite = cache ? cache->Get(spriteId, true) : nullptr;
    CCorStaticAry* statics = GetScreenHost().GetStatics();
    if (!sprite || !statics)
        return;
    const int bw = m_bounds.right - m_bounds.left;
    const int bh = m_bounds.bottom - m_bounds.top;
    int x, y;
    // Left wins over right and top over bottom; with neither flag the sprite is centred. Bounds
    // from 100 to 150 and a sprite 20 wide give 100 + 25 - 10 = 115.
    if (m_alignment & kAlignLeft)
        x = m_bounds.left;
    else if (m_alignment & kAlignRight)
        x = m_bounds.right - sprite->GetWidth();
    else
        x = m_bounds.left + bw / 2 - sprite->GetWidth() / 2;
    if (m_alignment & kAlignTop)
        y = m_bounds.top;
    else if (m_alignment & kAlignBottom)
        y = m_bounds.bottom - sprite->GetHeight();
    else
        y = m_bounds.top + bh / 2 - sprite->GetHeight() / 2;
    m_static = statics->Add(GetScreenHost().GetBackgroundPage(), {x, y}, spriteId, true, true);
}

void CSpot::RemoveStatic()
{
    if (m_static < 0)
        return;
    if (CCorStaticAry* statics = GetScreenHost().GetStatics())
        statics->Remove(m_static, GetScreenHost().GetBackgroundPage());
    // A negative index means no static, so a repeated call does nothing.
    m_static = -1;
}

// --- the list ------------------------------------------------------------------

CSpotList::~CSpotList()
{
    DeleteAll();
}

bool CSpotList::ReadList(int32_t listId, std::vector<int32_t>& ids)
{
    std::vector<uint8_t> item;
    if (!ReadWholeItem(kResTypeSpotList, listId, item))
        return false;
    // The first two bytes are skipped and an odd last byte is ignored: a 7-byte item yields the
    // ids at offsets 2 and 4. Ids are appended to whatever the vector holds.
    for (size_t at = 2; at + 2 <= item.size(); at += 2)
        ids.push_back(platform::LoadU16LE(&item[at]));
    return true;
}

// Returns 0 only when the list item itself cannot be read; a spot that fails to load is dropped
// and the rest still go in.
int CSpotList::LoadList(int32_t listId)
{
    std::vector<int32_t> ids;
    if (!ReadList(listId, ids))
        return 0;
    for (int32_t id : ids) {
        auto* spot = new (std::nothrow) CSpot(id);
        if (!spot)
            continue;
        if (spot->Load())
            m_spots.push_back(spot);
        else
            delete spot;
    }
    return 1;
}

int CSpotList::UnloadList(int32_t listId)
{
    std::vector<int32_t> ids;
    if (!ReadList(listId, ids))
        return 0;
    // Each id is looked up afresh, so one that is repeated or no longer present is simply not
    // found.
    for (int32_t id : ids)
        if (CSpot* spot = FindById(id))
            Delete(spot);
    return 1;
}

int CSpotList::RemoveListStatics(int32_t listId)
{
    std::vector<int32_t> ids;
    if (!ReadList(listId, ids))
        return 0;
    for (int32_t id : ids)
        if (CSpot* spot = FindById(id); spot && spot->GetStaticIndex() >= 0)
            spot->RemoveStatic();
    return 1;
}

void CSpotList::DeleteAll()
{
    std::list<CSpot*> spots;
    // The member list is already empty while the spots are being destroyed.
    spots.swap(m_spots);
    for (CSpot* spot : spots)
        delete spot;
}

void CSpotList::ShowAll(COffScreen& page, int16_t colourCode, int mode)
{
    for (CSpot* spot : m_spots) {
        if (mode == 0 || mode == 2)
            spot->InvertMask(page);
        if (mode == 0 || mode == 1)
            spot->DrawId(page, colourCode);
    }
}

bool CSpotList::ClickAt(DibPoint p)
{
    for (CSpot* spot : m_spots)
        if (spot->Click(p))
            return true; // the click may have emptied or deleted this list
    return false;
}

// Unlike ClickAt, this also reports spots that are disabled or have no action. 0 means no spot was
// hit.
int32_t CSpotList::FindAt(DibPoint p) const
{
    for (CSpot* spot : m_spots)
        if (spot->HitTest(p))
            return spot->GetResId();
    return 0;
}

CSpot* CSpotList::FindById(int32_t id) const
{
    for (CSpot* spot : m_spots)
        if (spot->GetResId() == id)
            return spot;
    return nullptr;
}

void CSpotList::DrawHighlights(COffScreen& page, const CDirtyRectList& dirty)
{
    // Only inside the rectangles composed again: elsewhere the page shows
    // the animations over the frame.
    for (CSpot* spot : m_spots) {
        if (!spot->IsHighlighted())
            continue;
        const DibRect frame = spot->GetFrameRect();
        // A frame that meets several dirty rectangles is drawn once for each, clipped to that
        // rectangle.
        for (const DibRect& d : dirty)
            if (RectsMeet(d, frame))
                spot->DrawHighlight(page, &d);
    }
}

void CSpotList::Delete(CSpot* spot)
{
    // Unlinked before deletion, so the list never holds a pointer to a deleted spot.
    m_spots.remove(spot);
    delete spot;
}
