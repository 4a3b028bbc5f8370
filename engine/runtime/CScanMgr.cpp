/*
 * Steps a highlight along a linked list of scan items and turns a switch press into a selection of
 * the highlighted one. Tick does the timing and calls Advance, which moves m_nCurrent to the next
 * scannable item or begins again through Restart; SelectCurrent runs the item's own selection and
 * may then change modules. InvalidateHighlight only marks screen areas, and DrawHighlight paints
 * into them later, both taking their rectangle from PlaceHighlight. A step or a new picture is
 * therefore bracketed by two invalidations, one for the old place and one for the new. Items enter
 * the list by release() and leave it through a unique_ptr that deletes them.
 */
#include "engine/runtime/CScanMgr.h"

#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/runtime/CScanItem.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"

#include <algorithm>

CScanMgr::CScanMgr(CCoreApp& app) : m_App(app)
{
    Init(kCapacity);
}

CScanMgr::~CScanMgr()
{
    // m_bPointerHidden goes with this object, so a pointer it has hidden must be shown again here.
    if (m_bPointerHidden)
        ShowMouseCursor();
    // The result of TakeItem is a temporary unique_ptr, so each item is deleted at the end of the
    // statement.
    while (GetHeadIndex() != kNone)
        TakeItem(GetHeadIndex());
}

// --- the list ----------------------------------------------------------------------

std::unique_ptr<CScanItem> CScanMgr::TakeItem(int32_t index)
{
    // The pointer has to be fetched while the node still holds it; RemoveAt comes second.
    std::unique_ptr<CScanItem> item(GetItem(index));
    RemoveAt(index);
    return item;
}

int32_t CScanMgr::AddItem(std::unique_ptr<CScanItem> item, int32_t index)
{
    if (!item)
        return -1;
    if (index == -1) {
        // Ownership passes only once a node was found. When Add fails, the unique_ptr still owns
        // the item and deletes it on return.
        const int32_t added = Add(item.get());
        if (added >= 0)
            item.release();
        UpdatePointer();
        return added;
    }
    if (!IsListed(index))
        return -1;
    // The new item is in its node before the old one is deleted, so the list holds no dangling
    // pointer while the old item's destructor runs.
    std::unique_ptr<CScanItem> old(GetItem(index));
    SetItemAt(index, item.release());
    old.reset();
    UpdatePointer();
    return index;
}

int32_t CScanMgr::InsertAfter(int32_t index, std::unique_ptr<CScanItem> item)
{
    if (!item || !IsListed(index))
        return -1;
    // Taking the node before touching any link leaves the list unchanged on failure. With 3 -> 7
    // in the list and 5 as the free node, inserting after 3 gives 3 -> 5 -> 7; inserting after 7
    // makes the new node m_tail.
    const int32_t node = TakeFreeNode(item.get());
    if (node < 0)
        return -1;
    item.release();
    Node& n = m_nodes[node];
    n.prev = index;
    n.next = m_nodes[index].next;
    if (n.next != kNone)
        m_nodes[n.next].prev = node;
    else
        m_tail = node;
    m_nodes[index].next = node;
    UpdatePointer();
    return node;
}

int32_t CScanMgr::CountItems() const
{
    int32_t count = 0;
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i))
        ++count;
    return count;
}

void CScanMgr::DeleteItem(int32_t index)
{
    if (!IsListed(index))
        return;
    // Scanning is off while the item goes, so IsActive and IsEngaged answer no to anything that
    // asks meanwhile. The highlight is invalidated first because its place can only be worked out
    // while the item is still listed.
    const int32_t wasActive = m_bActive;
    InvalidateHighlight();
    m_bActive = 0;
    // Restart begins with InvalidateHighlight, which looks up m_nCurrent; left as it was, it would
    // name a node that has been given back.
    if (m_nCurrent == index)
        m_nCurrent = -1;
    TakeItem(index);
    m_bActive = wasActive;
    Restart();
}

void CScanMgr::ClearAll()
{
    const int32_t wasActive = m_bActive;
    InvalidateHighlight();
    m_bActive = 0;
    m_nCurrent = -1;
    while (GetHeadIndex() != kNone)
        TakeItem(GetHeadIndex());
    m_bActive = wasActive;
    Restart();
}

void CScanMgr::RemoveItemsOf(int kind, const void* target)
{
    for (int32_t i = GetHeadIndex(); i != kNone;) {
        // DeleteItem unlinks node i, so its successor is read beforehand.
        const int32_t next = GetNextIndex(i);
        CScanItem* item = GetItem(i);
        if (static_cast<int>(item->GetKind()) == kind && item->GetTarget() == target)
            DeleteItem(i);
        i = next;
    }
}

void CScanMgr::RemoveAnimItems(const void* anim)
{
    RemoveItemsOf(static_cast<int>(ScanKind::Anim), anim);
}

void CScanMgr::RemoveTextItems(const void* text)
{
    RemoveItemsOf(static_cast<int>(ScanKind::Text), text);
}

// Asks the items anew at each call, since whether one is scannable can change without the list
// changing. -1 means that none is.
int32_t CScanMgr::FirstScannable() const
{
    for (int32_t i = GetHeadIndex(); i != kNone; i = GetNextIndex(i))
        if (GetItem(i)->IsScannable(m_App))
            return i;
    return -1;
}

// --- the cycle -----------------------------------------------------------------------

void CScanMgr::SetActive(int32_t active)
{
    // During a selection a request to switch scanning on or off is dropped, not kept for later.
    if (m_bLocked)
        return;
    active = active ? 1 : 0;
    // Only the change from off to on restarts the cycle; a repeated call leaves the current item
    // alone. m_bActive is set before Restart because the UpdatePointer at its end reads it.
    if (active && !m_bActive) {
        m_nLastStep = GetMilliseconds();
        m_bActive = 1;
        Restart();
    } else if (!active && m_bActive) {
        InvalidateHighlight();
    }
    m_bActive = active;
    m_bOn = active;
    UpdatePointer();
}

void CScanMgr::UpdatePointer()
{
    // A scanner that the application no longer returns counts as not engaged and gives the pointer
    // back. m_bPointerHidden pairs each hide with one show however often this is called.
    const bool hide = m_App.GetScanMgr() == this && IsEngaged();
    if (hide == m_bPointerHidden)
        return;
    m_bPointerHidden = hide;
    if (hide)
        HideMouseCursor();
    else
        ShowMouseCursor();
}

void CScanMgr::ApplySettings(const CCorPrefs& prefs)
{
    SetActive(prefs.m_bScanAllowed);
    // Speed 1 gives 150 ms and speed 4 gives 600 ms. Zero or less gives 500 ms, which lies between
    // speeds 3 and 4.
    m_nInterval =
        prefs.m_nScanSpeed > 0 ? uint32_t(prefs.m_nScanSpeed) * kSpeedUnitMs : kSpeedZeroMs;
    m_bContinue = prefs.m_bScanContinue ? 1 : 0;
    // SetActive restarts only when scanning comes on, and then with the old interval, so the start
    // is planned again here.
    Restart();
}

void CScanMgr::Restart()
{
    InvalidateHighlight();
    m_nCurrent = FirstScannable();
    InvalidateHighlight();
    // Below an interval of 2000 ms the start lies 3000 ms in the future, which Tick sees as a
    // negative elapsed time. Speed 13 (1950 ms) still gets the extra wait, speed 14 (2100 ms) does
    // not.
    m_nLastStep = GetMilliseconds() + (m_nInterval < kLongIntervalMs ? kRestartExtraMs : 0);
    UpdatePointer();
}

void CScanMgr::Tick()
{
    // Items become scannable and stop being so as their targets change, and
    // a target that moved takes its highlight along.
    UpdatePointer();
    if (!m_Drawn.IsEmpty()) {
        DibRect now;
        if (!GetHighlightRect(now) || !(now == m_Drawn))
            InvalidateHighlight();
    }
    // m_nLastStep stays as it is while the application is busy, so an overdue step is made at the
    // first Tick afterwards.
    if (!m_bActive || m_App.IsBusy())
        return;
    const uint32_t now = GetMilliseconds();
    // Differences, so that the step goes on across a wrap of the clock; a
    // planned start still ahead is a negative difference.
    const int32_t elapsed = static_cast<int32_t>(now - m_nLastStep);
    if (elapsed <= 0 || uint32_t(elapsed) <= m_nInterval)
        return;
    Advance();
    m_App.RefreshScreen();
    // The clock is read again so that the time spent on redrawing does not count towards the next
    // interval.
    m_nLastStep = GetMilliseconds();
}

// Moves on from the current item, passing over those not scannable now. At the end of the list the
// cycle starts over. Without a current item it starts over only if m_bContinue is set; otherwise
// nothing is highlighted until something calls Restart, as a press does.
void CScanMgr::Advance()
{
    InvalidateHighlight();
    if (m_nCurrent >= 0) {
        int32_t next = GetNextIndex(m_nCurrent);
        while (next != kNone && !GetItem(next)->IsScannable(m_App))
            next = GetNextIndex(next);
        if (next == kNone) {
            // The callback runs first, so Restart chooses among whatever it leaves scannable.
            if (m_pfnWrap)
                m_pfnWrap();
            Restart();
            return;
        }
        m_nCurrent = next;
    } else if (m_bContinue) {
        Restart();
        return;
    }
    InvalidateHighlight();
}

void CScanMgr::SelectCurrent()
{
    if (!m_bActive)
        return;
    CScanItem* item = m_nCurrent >= 0 ? GetItem(m_nCurrent) : nullptr;
    // With nothing highlighted a press selects nothing and only begins the cycle.
    if (!item) {
        Restart();
        return;
    }
    const CPoint32 at = item->GetPosition(m_App);
    m_App.SetLastClickPos(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
    // With m_bOn at 0 DrawHighlight paints nothing, so the refresh below shows the screen without
    // the highlight before the item acts.
    m_bOn = 0;
    if (item->GetClearFirst() == 1) {
        InvalidateHighlight();
        m_App.RefreshScreen();
    }
    // The lock keeps IsEngaged true even if the selection leaves no scannable item, and makes
    // SetActive ignore calls.
    m_bLocked = 1;
    const int goToModule = item->Select(m_App);
    // The selection may have ended this module's scanner (a pushed module
    // popped): nothing of it is touched then.
    if (m_App.GetScanMgr() != this)
        return;
    m_bLocked = 0;
    m_bOn = 1;
    Restart();
    if (!m_bContinue)
        m_nCurrent = -1;
    // A spot that leads elsewhere switches only now: leaving the module
    // deletes the items, the one just selected among them.
    if (goToModule != 0) {
        m_App.LeaveModule(1);
        m_App.EnterModule(goToModule, 1);
    }
}

// --- the highlight ---------------------------------------------------------------------

void CScanMgr::SetHighlight(int32_t spriteId, int16_t xOffset, int16_t yOffset)
{
    InvalidateHighlight();
    m_nHighlightId = spriteId;
    m_nHighlightX = xOffset;
    m_nHighlightY = yOffset;
    // An id given again may name another picture.
    m_pFitted.reset();
    InvalidateHighlight();
}

void CScanMgr::SetRemapTable(const uint8_t* table)
{
    InvalidateHighlight();
    if (!table) {
        // Without a table DrawHighlight passes null in place of a remap.
        m_pRemap.reset();
        return;
    }
    auto remap = std::make_unique<uint8_t[]>(256);
    for (int i = 0; i < 256; ++i)
        remap[i] = static_cast<uint8_t>(i);
    // The first two bytes are the count, low byte first, and from/to pairs follow. With a palette
    // base of 10, the bytes 1, 0, 3, 5 send index 13 to 15 and leave the others as they are.
    const int16_t count = static_cast<int16_t>(table[0] | table[1] << 8);
    const int base = m_App.GetPaletteBase();
    // Entries that would fall outside the palette are left out.
    for (int16_t i = 0; i < count; ++i) {
        const int from = base + table[2 + 2 * i];
        const int to = base + table[3 + 2 * i];
        if (from < 256 && to < 256)
            remap[from] = static_cast<uint8_t>(to);
    }
    m_pRemap = std::move(remap);
}

bool CScanMgr::GetCurrentPosition(CPoint32& out) const
{
    CScanItem* item = m_nCurrent >= 0 ? GetItem(m_nCurrent) : nullptr;
    if (!item)
        return false;
    out = item->GetPosition(m_App);
    return true;
}

// Null for id 0, without a cache or for an empty picture, so callers can rely on a width and
// height above zero.
CSprite* CScanMgr::HighlightSprite() const
{
    CSpriteCache* cache = m_App.GetSpriteCache();
    CSprite* sprite = cache && m_nHighlightId ? cache->Get(m_nHighlightId, true) : nullptr;
    return sprite && sprite->GetWidth() > 0 && sprite->GetHeight() > 0 ? sprite : nullptr;
}

// Whether scanning is on is not asked here; DrawHighlight checks that itself.
bool CScanMgr::PlaceHighlight(DibRect& out, bool& fitted) const
{
    CScanItem* item = m_nCurrent >= 0 ? GetItem(m_nCurrent) : nullptr;
    CSprite* sprite = item ? HighlightSprite() : nullptr;
    if (!sprite)
        return false;
    const DibRect screen{0, 0, m_App.GetScreenWidth(), m_App.GetScreenHeight()};
    DibRect frame;
    if (item->GetFrame(m_App, frame)) {
        // Around the target; at an edge of the screen the frame is cut
        // there, so that it never moves over the target or a neighbour.
        fitted = true;
        out = IntersectDibRect(DibRect{frame.left - kFrameMargin, frame.top - kFrameMargin,
                                       frame.right + kFrameMargin, frame.bottom + kFrameMargin},
                               screen);
        return !out.IsEmpty();
    }
    // A place: the picture at its offset, moved back onto the screen when it
    // would run off.
    fitted = false;
    const CPoint32 at = item->GetPosition(m_App);
    const int32_t w = sprite->GetWidth(), h = sprite->GetHeight();
    int32_t x = at.x + m_nHighlightX, y = at.y + m_nHighlightY;
    // std::clamp needs its low bound not above its high one, so a picture wider than the screen is
    // left where it is. On a 640 wide screen a 32 wide picture at 630 moves to 608.
    if (w <= screen.right)
        x = std::clamp(x, 0, screen.right - w);
    if (h <= screen.bottom)
        y = std::clamp(y, 0, screen.bottom - h);
    out = DibRect{x, y, x + w, y + h};
    return true;
}

bool CScanMgr::GetHighlightRect(DibRect& out) const
{
    bool fitted = false;
    return PlaceHighlight(out, fitted);
}

CSprite* CScanMgr::FittedHighlight(CSprite& picture, int32_t width, int32_t height)
{
    if (m_pFitted && m_nFittedId == m_nHighlightId && m_pFitted->GetWidth() == width &&
        m_pFitted->GetHeight() == height)
        return m_pFitted.get();
    if (!picture.EnsureLoaded())
        return nullptr;
    // The picture's corners stay as they are; its middle row and column
    // stretch or shrink the sides, so a ring of any size keeps its stroke.
    auto fitted = std::make_unique<CSprite>(0);
    fitted->Create(width, height);
    fitted->SetTransparent(picture.IsTransparent());
    const int32_t pw = picture.GetWidth(), ph = picture.GetHeight();
    // Each corner is at most half of the picture and half of the result. A 20 wide picture fitted
    // to 50 has corners of 10: columns 0 to 9 are copied, 10 to 39 repeat column 10, and 40 to 49
    // take columns 10 to 19.
    const int32_t cx = std::min(pw / 2, width / 2), cy = std::min(ph / 2, height / 2);
    auto source = [](int32_t at, int32_t size, int32_t corner, int32_t pictureSize) {
        if (at < corner)
            return at;
        if (at >= size - corner)
            return pictureSize - (size - at);
        return pictureSize / 2;
    };
    const uint8_t* from = picture.GetBits();
    uint8_t* to = fitted->GetBits();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = from + size_t(source(y, height, cy, ph)) * picture.GetRowBytes();
        uint8_t* out = to + size_t(y) * fitted->GetRowBytes();
        for (int32_t x = 0; x < width; ++x)
            out[x] = row[source(x, width, cx, pw)];
    }
    m_pFitted = std::move(fitted);
    m_nFittedId = m_nHighlightId;
    return m_pFitted.get();
}

void CScanMgr::InvalidateHighlight()
{
    if (!m_Drawn.IsEmpty()) {
        m_App.InvalidateRect(&m_Drawn);
        m_Drawn = DibRect{};
    }
    DibRect r;
    if (GetHighlightRect(r))
        m_App.InvalidateRect(&r);
}

void CScanMgr::DrawHighlight(COffScreen& page, const CDirtyRectList& dirty)
{
    DibRect r;
    bool fitted = false;
    // PlaceHighlight succeeds only with a usable sprite, which is why the lookup below is
    // dereferenced unchecked.
    if (!m_bActive || !m_bOn || !PlaceHighlight(r, fitted) || !dirty.Intersects(r))
        return;
    CSprite* picture = HighlightSprite();
    CSprite* sprite = fitted ? FittedHighlight(*picture, r.Width(), r.Height()) : picture;
    if (!sprite)
        return;
    for (const DibRect& d : dirty) {
        const DibRect clip = IntersectDibRect(d, r);
        if (!clip.IsEmpty())
            page.BltSprite(*sprite, DibPoint{r.left, r.top}, clip, m_pRemap.get(), false);
    }
    // A place that differs from the one kept is a target that moved: the
    // next step clears the old place and draws the new one whole.
    if (m_Drawn.IsEmpty())
        m_Drawn = r;
}
