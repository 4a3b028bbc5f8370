/*
 * Paints still pictures into the background page, each able to keep the pixels beneath it so that
 * it can be taken away again. The list's head is the newest and topmost static: drawing walks from
 * tail to head, hit testing from head to tail. Add links a static, saves its background and then
 * draws it; Remove erases it while it is still linked, then unlinks and deletes it. Changed areas
 * are reported to the screen host, which also hands out the page and the dirty rectangles.
 */
#include "engine/media/CCorStatic.h"

#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"

#include <algorithm>
#include <new>

namespace {

CSprite* FetchSprite(int32_t id)
{
    // Only the id modulo 1000 is compared, so the "no sprite" number counts whatever thousands
    // stand before it.
    if (id % 1000 == kNoSpriteId)
        return nullptr;
    CSpriteCache* cache = GetSurfaceHost().GetSpriteCache();
    return cache ? cache->Get(id, true) : nullptr;
}

int64_t Area(const DibRect& r)
{
    // The test keeps two negative sides from multiplying to a positive area, and the 64-bit
    // product cannot overflow for large rectangles.
    return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height();
}

} // namespace

CCorStatic::CCorStatic() = default;
CCorStatic::~CCorStatic() = default;

void CCorStatic::Init(DibPoint anchor, int32_t spriteId, bool saveBackground)
{
    m_index = -1;
    m_x = anchor.x;
    m_y = anchor.y;
    m_remap.reset();
    m_spriteId = spriteId;
    m_sprite = FetchSprite(spriteId);
    if (m_sprite) {
        // From here on m_x, m_y is the sprite's top left corner, not the anchor: anchor 100, 80
        // with hot spot 10, 20 gives 90, 60.
        m_x -= m_sprite->GetHotSpot().x;
        m_y -= m_sprite->GetHotSpot().y;
    }
    m_saveBackground = saveBackground;
    m_saved.reset();
    // This only makes room for the pixels; SaveBackground fills it. If the page cannot be created
    // m_saved stays null, and Erase then does nothing.
    if (saveBackground && m_sprite) {
        COffScreen* page = GetScreenHost().GetBackgroundPage();
        auto saved = std::make_unique<COffScreen>();
        if (saved->Create(m_sprite->GetWidth(), m_sprite->GetHeight(),
                          page ? page->GetPalette() : nullptr))
            m_saved = std::move(saved);
    }
}

void CCorStatic::SetSprite(int32_t spriteId)
{
    // Either sprite may be missing; a missing one has its hot spot at 0, 0.
    DibPoint oldHot = m_sprite ? m_sprite->GetHotSpot() : DibPoint{};
    m_sprite = FetchSprite(spriteId);
    m_spriteId = spriteId;
    DibPoint newHot = m_sprite ? m_sprite->GetHotSpot() : DibPoint{};
    // Moves the corner so that the anchor stays put: corner 90, 60 with hot spot 10, 20 becomes
    // 85, 65 for hot spot 15, 15, and both mean anchor 100, 80.
    m_x += oldHot.x - newHot.x;
    m_y += oldHot.y - newHot.y;
}

void CCorStatic::SetColorRemap(const uint8_t* pairs)
{
    CScreenHost& host = GetScreenHost();
    if (pairs) {
        if (!m_remap)
            m_remap.reset(new uint8_t[256]);
        BuildRemapTable(m_remap.get(), pairs, host.GetPaletteBase());
    } else {
        m_remap.reset();
    }

    // The redraw below reports every static's area. The area already waiting is remembered here,
    // the reports of the redraw are dropped, and then just that area and this static's extent are
    // reported.
    DibRect pending{};
    CDirtyRectList* dirty = host.GetDirtyRects();
    if (dirty)
        dirty->TakeUnion(pending);
    host.RedrawBackground();
    COffScreen* page = host.GetBackgroundPage();
    CCorStaticAry* statics = host.GetStatics();
    // Backgrounds are saved anew because the page beneath the statics has just been repainted.
    if (page && statics)
        statics->DrawAll(*page, true);
    if (dirty)
        dirty->RemoveAll();
    if (!pending.IsEmpty())
        host.InvalidateRect(&pending);
    DibRect extent = GetExtent();
    if (!extent.IsEmpty())
        host.InvalidateRect(&extent);
    host.RefreshScreen();
}

DibRect CCorStatic::GetExtent() const
{
    if (!m_sprite)
        return {};
    return {m_x, m_y, m_x + m_sprite->GetWidth(), m_y + m_sprite->GetHeight()};
}

// The extent cut to the page; right and bottom stay exclusive, so a static
// that reaches the page's last column or row is saved and restored whole.
DibRect CCorStatic::ClippedExtent(const COffScreen& page) const
{
    // A static wholly off the page comes out with its sides crossed, such as left 0 and right -5,
    // so the callers test for an empty result before copying.
    DibRect e = GetExtent();
    e.left = std::max(e.left, 0);
    e.top = std::max(e.top, 0);
    e.right = std::min(e.right, page.GetWidth());
    e.bottom = std::min(e.bottom, page.GetHeight());
    return e;
}

void CCorStatic::SaveBackground(COffScreen& page)
{
    if (!m_saved || !m_sprite)
        return;
    DibRect r = ClippedExtent(page);
    if (r.IsEmpty())
        return;
    // The saved page counts from the sprite's corner: a static at -5, 10 stores page pixel 0, 10
    // at 5, 0.
    m_saved->CopyRect(page, {r.left, r.top}, {r.left - m_x, r.top - m_y}, {r.Width(), r.Height()});
}

void CCorStatic::Draw(COffScreen& page, const DibRect& clip)
{
    if (!m_sprite)
        return;
    DibRect c = clip;
    c.left = std::max(c.left, 0);
    c.top = std::max(c.top, 0);
    c.right = std::min(c.right, page.GetWidth());
    c.bottom = std::min(c.bottom, page.GetHeight());
    if (c.IsEmpty())
        return;
    // The corner is passed as it is, since the hot spot was already taken off in Init or
    // SetSprite.
    if (m_remap)
        page.BltSprite(*m_sprite, {m_x, m_y}, c, m_remap.get(), false);
    else
        page.BltSprite(*m_sprite, {m_x, m_y}, c, false);
}

void CCorStatic::Erase(COffScreen& page)
{
    Erase(page, GetScreenHost().GetStatics());
}

void CCorStatic::Erase(COffScreen& page, CCorStaticAry* statics)
{
    if (!m_saved || !m_sprite)
        return;
    DibRect r = ClippedExtent(page);
    if (r.IsEmpty())
        return;
    page.CopyRect(*m_saved, {r.left - m_x, r.top - m_y}, {r.left, r.top}, {r.Width(), r.Height()});
    GetScreenHost().InvalidateRect(&r);

    // Only a static still listed at its own index has neighbours to mend, which is why Remove
    // calls this before unlinking.
    if (m_index < 0 || !statics || statics->GetAt(m_index) != this)
        return;
    // The statics added later lie above this one: what they saved under
    // themselves now shows through, and they are drawn again over it.
    for (int32_t i = statics->GetPrevIndex(m_index); i != CIndexedList::kNone;
         i = statics->GetPrevIndex(i)) {
        CCorStatic* above = statics->GetAt(i);
        if (!above || !above->m_sprite)
            continue;
        // Only the part inside r is saved again. Outside it the page still shows the upper static
        // itself, and copying that would put its own picture into its background.
        DibRect common = IntersectDibRect(above->ClippedExtent(page), r);
        if (common.IsEmpty())
            continue;
        // Saving comes before drawing, and the walk goes upwards, so each static stores the page
        // with everything beneath it already mended. Without this the erased picture would come
        // back when the upper static is erased.
        if (above->m_saved)
            above->m_saved->CopyRect(page, {common.left, common.top},
                                     {common.left - above->m_x, common.top - above->m_y},
                                     {common.Width(), common.Height()});
        above->Draw(page, r);
    }
}

bool CCorStatic::HitTest(int x, int y) const
{
    if (!m_sprite)
        return false;
    return x >= m_x && y >= m_y && x - m_x < m_sprite->GetWidth() &&
           y - m_y < m_sprite->GetHeight();
}

bool CCorStatic::HitTestRect(int left, int top, int right, int bottom) const
{
    if (!m_sprite)
        return false;
    return RectsMeet(GetExtent(), DibRect{left, top, right, bottom});
}

bool CCorStatic::PixelHit(int x, int y) const
{
    if (!HitTest(x, y))
        return false;
    DibPoint hot = m_sprite->GetHotSpot();
    // PixelAt is given a point counted from the hot spot: x 105 with corner 90 and hot spot 10
    // becomes 5.
    return m_sprite->PixelAt({x - m_x - hot.x, y - m_y - hot.y});
}

// More than a query: a hit on a pixel is offered to the screen host, and the result is true only
// if the host accepts it. A refused click lets the callers go on to the statics below.
bool CCorStatic::Click(int x, int y)
{
    if (!PixelHit(x, y))
        return false;
    int16_t local = GetSurfaceHost().GetLocalResourceIndex(static_cast<int16_t>(m_spriteId));
    return GetScreenHost().StaticClicked(this, local) != 0;
}

void CCorStatic::SetTransparent(bool transparent)
{
    if (m_sprite)
        m_sprite->SetTransparent(transparent);
}

// --- the list ------------------------------------------------------------------

CCorStaticAry::CCorStaticAry()
{
    Init(kCapacity);
}

CCorStaticAry::~CCorStaticAry()
{
    DeleteAll();
}

int32_t CCorStaticAry::Add(COffScreen* page, DibPoint anchor, int32_t spriteId, bool saveBackground,
                           bool transparent)
{
    // A full list takes nothing: the static is neither made nor drawn, so no
    // pixels are left behind that nothing could remove.
    if (m_freeHead == kNone)
        return -1;
    auto* item = new (std::nothrow) CCorStatic;
    if (!item)
        return -1;
    item->Init(anchor, spriteId, saveBackground);
    item->SetTransparent(transparent);
    int32_t index = AddHead(item);
    if (index < 0) {
        delete item;
        return -1;
    }
    item->SetScanId(index);
    // A static without a sprite still takes a slot and returns its index; it just paints nothing.
    if (page && item->GetSprite()) {
        // Must come before Draw, or the sprite would be saved as its own background.
        item->SaveBackground(*page);
        DibRect extent = item->GetExtent();
        item->Draw(*page, extent);
        GetScreenHost().InvalidateRect(&extent);
    }
    return index;
}

void CCorStaticAry::Remove(int32_t index, COffScreen* page)
{
    CCorStatic* item = GetAt(index);
    if (!item)
        return;
    // Without a page the static goes but its pixels stay.
    if (page)
        item->Erase(*page, this);
    RemoveAt(index);
    delete item;
}

void CCorStaticAry::DeleteAll()
{
    int32_t i = GetHeadIndex();
    while (i != kNone) {
        // The next index is read before RemoveAt gives up the slot. Nothing is erased from the
        // page here.
        int32_t next = GetNextIndex(i);
        CCorStatic* item = GetAt(i);
        RemoveAt(i);
        delete item;
        i = next;
    }
}

void CCorStaticAry::DrawAll(COffScreen& page, bool saveBackgrounds)
{
    // From the bottom up, so that each saved background includes the statics beneath it.
    for (int32_t i = GetTailIndex(); i != kNone; i = GetPrevIndex(i)) {
        CCorStatic* item = GetAt(i);
        if (!item)
            continue;
        if (saveBackgrounds)
            item->SaveBackground(page);
        if (!item->GetSprite())
            continue;
        DibRect extent = item->GetExtent();
        item->Draw(page, extent);
        GetScreenHost().InvalidateRect(&extent);
    }
}

// Each static gets its exact test and, if tolerant, its whole search nearby before the next one is
// tried, so a near miss on an upper static can win over an exact hit on a lower one.
bool CCorStaticAry::HitTest(DibPoint p, bool tolerant)
{
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i)) {
        CCorStatic* item = GetAt(i);
        if (!item)
            continue;
        if (item->Click(p.x, p.y))
            return true;
        if (!tolerant)
            continue;
        bool decided = false;
        // Searches square rings at distance 1 to 5 around the point. The first ring point inside
        // the static's rectangle decides: it is clicked once, and if that fails the search for
        // this static ends.
        for (int d = 1; d <= 5 && !decided; ++d) {
            for (int y = p.y - d; y <= p.y + d && !decided; ++y) {
                // The top and bottom rows of a ring are scanned whole and the others only at their
                // two ends, so no point of an inner ring is tried again.
                const bool edgeRow = y == p.y - d || y == p.y + d;
                auto tryPoint = [&](int x) {
                    if (decided || !item->HitTest(x, y))
                        return false;
                    decided = true;
                    return item->Click(x, y);
                };
                if (edgeRow) {
                    for (int x = p.x - d; x <= p.x + d && !decided; ++x)
                        if (tryPoint(x))
                            return true;
                } else {
                    if (tryPoint(p.x - d) || tryPoint(p.x + d))
                        return true;
                }
            }
        }
    }
    return false;
}

// Goes through Click, so the host is told of each pixel hit until it accepts one.
int32_t CCorStaticAry::FindAt(DibPoint p)
{
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i)) {
        CCorStatic* item = GetAt(i);
        if (item && item->Click(p.x, p.y))
            return i;
    }
    return -1;
}

// Returns the first static from the top whose overlap is at least half of r or half of its own
// extent, not the one with the largest overlap. For an r of 10 by 10 an overlap of 50 is enough,
// and for an extent of area 20 an overlap of 10.
int32_t CCorStaticAry::FindMostOverlapped(const DibRect& r) const
{
    const int64_t area = Area(r);
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i)) {
        CCorStatic* item = GetAt(i);
        if (!item || !item->GetSprite())
            continue;
        DibRect extent = item->GetExtent();
        const int64_t common = Area(IntersectDibRect(extent, r));
        // Needed because the halves are whole numbers: for an area of 1 the half is 0, and a
        // static that does not touch r would pass the test below.
        if (common == 0)
            continue;
        if (common >= area / 2 || common >= Area(extent) / 2)
            return i;
    }
    return -1;
}

int32_t CCorStaticAry::Count() const
{
    int32_t n = 0;
    // Counted by walking the links, so the cost grows with the number of statics.
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i))
        ++n;
    return n;
}
