/*
 * Runs a modal drag of an animation, a sprite or a static within the area of one or two spots. The
 * flat functions resolve module ids, a Begin method takes over the object and records its start,
 * and Track reads messages until the button goes up or the drag is cut short. Mouse moves go to
 * Move, which uses m_under to swap object and background on the work page. FinishDrag or
 * Interrupted settles what becomes of the object, and Reset clears the members. A nonzero
 * gDragMode keeps a second drag from starting.
 */
#include "engine/runtime/CDrag.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>

// 0 when no drag runs, 1 for an animation, 2 for a sprite and 3 for a static.
int16_t gDragMode = 0;
DibRect gDragRect{};
// 1 after a drop, 0 after a discarded, abandoned or interrupted drag. It keeps its value until the
// next drag ends.
int16_t gDragResult = 1;
int16_t gInDragCallback = 0;

namespace {

// The id that names no sprite in any block.

bool Inside(DibPoint p, const DibRect& r)
{
    // Right and bottom are exclusive, and an empty rectangle contains no point.
    return !r.IsEmpty() && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Fits tests the exclusive right and bottom of an object as points. The extra pixel lets an object
// touch the edge: in a spot {0,0,100,100} an object ending at 100 has its corner inside
// {0,0,101,101}. An empty rectangle stays empty.
DibRect Widened(const DibRect& r)
{
    return r.IsEmpty() ? DibRect{} : DibRect{r.left, r.top, r.right + 1, r.bottom + 1};
}

DibRect Offset(const DibRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

DibRect PageRect(const COffScreen& page)
{
    return {0, 0, page.GetWidth(), page.GetHeight()};
}

void SetCapture(bool on)
{
    if (platform::CursorDevice* device = platform::GetCursorDevice()) {
        if (on)
            device->SetCapture(platform::kViewWindow);
        else
            device->ReleaseCapture();
    }
}

} // namespace

// --- region --------------------------------------------------------------------------------

DragRegion DragRegion::Build(const DibRect& a, const DibRect& b)
{
    DragRegion region;
    region.rects[0] = Widened(a);
    region.rects[1] = Widened(b);
    // Two spots that do not overlap get a bridge between them, made from the two middle
    // coordinates on each axis. For {0,0,100,50} and {200,10,300,60} the sorted values are 0, 100,
    // 200, 300 and 0, 10, 50, 60, so the bridge is {100,10,200,50} before widening.
    if (!a.IsEmpty() && !b.IsEmpty() && IntersectDibRect(a, b).IsEmpty()) {
        int32_t xs[4] = {a.left, a.right, b.left, b.right};
        int32_t ys[4] = {a.top, a.bottom, b.top, b.bottom};
        std::sort(xs, xs + 4);
        std::sort(ys, ys + 4);
        region.rects[2] = Widened({xs[1], ys[1], xs[2], ys[2]});
    }
    return region;
}

// Tests the corners alone, and each may lie in a different rectangle. That lets an object straddle
// a spot and the bridge on its way across.
bool DragRegion::Fits(const DibRect& r) const
{
    const DibPoint corners[4] = {
        {r.left, r.top}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.bottom}};
    for (const DibPoint& c : corners)
        if (!Inside(c, rects[0]) && !Inside(c, rects[1]) && !Inside(c, rects[2]))
            return false;
    return true;
}

// Near means inside one of the rectangles after it has grown by distance on all sides, so a point
// within the region is near at a distance of 0.
bool DragRegion::IsNear(DibPoint p, int distance) const
{
    for (const DibRect& r : rects)
        if (!r.IsEmpty() && Inside(p, {r.left - distance, r.top - distance, r.right + distance,
                                       r.bottom + distance}))
            return true;
    return false;
}

// Walks from the old place towards the wanted one a pixel at a time, so the object cannot jump
// over a gap in the region. Only the left and top of wanted are used; the size comes from the old
// rectangle.
DibRect DragRegion::Slide(const DibRect& from, const DibRect& wanted) const
{
    DibRect now = from;
    // An axis stops for the rest of the call once it is blocked or has arrived, while the other
    // goes on, which makes the object slide along an edge. From (0,0) towards (5,3) with x blocked
    // after 2, the steps are (1,1), (2,2), (2,3).
    bool xMoving = true, yMoving = true;
    while (xMoving || yMoving) {
        if (xMoving) {
            const int dx = wanted.left > now.left ? 1 : wanted.left < now.left ? -1 : 0;
            const DibRect next = Offset(now, dx, 0);
            if (dx == 0 || !Fits(next))
                xMoving = false;
            else
                now = next;
        }
        if (yMoving) {
            const int dy = wanted.top > now.top ? 1 : wanted.top < now.top ? -1 : 0;
            const DibRect next = Offset(now, 0, dy);
            if (dy == 0 || !Fits(next))
                yMoving = false;
            else
                now = next;
        }
    }
    return now;
}

// --- the drag ------------------------------------------------------------------------------

CDrag::CDrag()
{
    // The drag state lives in globals, so a new CDrag also clears what an earlier one left behind.
    gDragRect = {};
    gDragMode = 0;
    gDragResult = 1;
    gInDragCallback = 0;
}

CDrag::~CDrag() = default;

// Fails only when spot A cannot be found. A second spot that is 0 or unknown gives an empty
// rectangle, which the rest of the code takes as a drag within one spot.
bool CDrag::SpotRects(int16_t spotA, int16_t spotB, DibRect& a, DibRect& b)
{
    CCoreApp* app = g_CoreApp;
    CSpotList* spots = app ? app->GetSpotList() : nullptr;
    CSpot* first = spots ? spots->FindById(spotA) : nullptr;
    if (!first)
        return false;
    a = first->GetBounds();
    CSpot* second = spotB != 0 ? spots->FindById(spotB) : nullptr;
    b = second ? second->GetBounds() : DibRect{};
    return true;
}

int16_t CDrag::BeginAnimDrag(CCorAnim* anim, int16_t spotA, int16_t spotB, int16_t distance,
                             DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    CAnimList* list = app ? app->GetAnimList() : nullptr;
    DibRect a, b;
    // Contains comes before the animation is used, so a pointer that is not in the list is never
    // followed.
    if (gDragMode != 0 || !list || !list->Contains(anim) || !anim->GetSprite() ||
        anim->GetSprite()->GetWidth() <= 0 || !SpotRects(spotA, spotB, a, b))
        return 0;
    gDragMode = 1;
    m_list = list;
    // The neighbours are kept so the animation can return to its place in the drawing order. In A,
    // B, C a drag of B finds at = 1 and A before it. After TakeOut the list is A, C, so index 1
    // now holds C, the one after. This relies on order being a view of the list, not a copy.
    const std::vector<CCorAnim*>& order = list->Anims();
    const size_t at = size_t(std::find(order.begin(), order.end(), anim) - order.begin());
    m_before = at > 0 ? order[at - 1] : nullptr;
    list->TakeOut(anim);
    // Out of the list, the animation is the drag's until it goes back.
    m_anim.reset(anim);
    m_after = at < order.size() ? order[at] : nullptr;
    m_rect = anim->GetScreenRect();
    m_start = {m_rect.left, m_rect.top};
    return Track(spotA, spotB, distance, callback);
}

int16_t CDrag::BeginSpriteDrag(int16_t spriteId, int16_t h, int16_t v, int16_t spotA, int16_t spotB,
                               int16_t distance, DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    CSpriteCache* cache = app ? app->GetSpriteCache() : nullptr;
    CSprite* sprite = cache ? cache->Get(spriteId, true) : nullptr;
    DibRect a, b;
    if (gDragMode != 0 || !sprite || !sprite->GetBits() || !SpotRects(spotA, spotB, a, b))
        return 0;
    gDragMode = 2;
    m_spriteId = spriteId;
    m_workingSpriteId = spriteId;
    // The point is the top left corner of the picture, already in screen coordinates; the hot spot
    // plays no part here.
    m_rect = {h, v, h + sprite->GetWidth(), v + sprite->GetHeight()};
    m_start = {h, v};
    return Track(spotA, spotB, distance, callback);
}

int16_t CDrag::BeginStaticDrag(CCorStatic* item, int16_t spotA, int16_t spotB, int16_t distance,
                               DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    CCorStaticAry* statics = app ? app->GetStatics() : nullptr;
    DibRect a, b;
    if (gDragMode != 0 || !statics || !item || !item->GetSprite() || !SpotRects(spotA, spotB, a, b))
        return 0;
    // A static is dragged as a temporary copy of its picture, because the static itself is deleted
    // before the drag starts. The original sprite id is kept for making a new static afterwards.
    const int16_t temp = NewBlankSprite(1);
    if (temp <= 0)
        return 0;
    m_staticSpriteId = item->GetSpriteId();
    const DibPoint hot = item->GetSprite()->GetHotSpot();
    AddToSprite(temp, int16_t(m_staticSpriteId), int16_t(hot.x), int16_t(hot.y));
    CSprite* sprite =
        app->GetSpriteCache()->Get(app->ResolveResourceId(temp, kResTypeSprite), true);
    if (!sprite || !sprite->GetBits()) {
        // The static has not been touched yet, so disposing of the copy is all the cleanup needed.
        DisposeSprite(temp);
        return 0;
    }
    gDragMode = 3;
    // Two ids for one sprite: the local one is what DisposeSprite takes at the end, the resolved
    // one is what the cache is asked for while drawing.
    m_workingSpriteId = temp;
    m_spriteId = app->ResolveResourceId(temp, kResTypeSprite);
    const DibPoint at = item->GetPosition();
    m_rect = {at.x, at.y, at.x + sprite->GetWidth(), at.y + sprite->GetHeight()};
    m_start = at;
    // Position and size have been read by now, because item must not be used once the static is
    // deleted. DeleteStatic counts from 1, so index 0 is passed as 1.
    const int32_t index = statics->IndexOf(item);
    if (index >= 0 && statics->GetAt(index) == item)
        DeleteStatic(int16_t(index + 1));
    return Track(spotA, spotB, distance, callback);
}

int16_t CDrag::Track(int16_t spotA, int16_t spotB, int16_t distance, DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    platform::EventQueue* queue = platform::GetEventQueue();
    COffScreen* page = app ? app->GetWorkPage() : nullptr;
    DibRect a, b;
    if (!queue || !page || !page->IsValid() || !SpotRects(spotA, spotB, a, b)) {
        // Interrupted restores the redraw state from this member, so it has to be set before that
        // call, here and in the other failure below.
        m_redrawWasOff = app && app->IsRedrawOff();
        Interrupted();
        Reset();
        return 0;
    }
    SetCapture(true);
    int16_t clickX = 0, clickY = 0;
    app->GetLastClickPos(&clickX, &clickY);
    m_pointer = {clickX, clickY};
    // The distance from the object's corner to the click. Move subtracts it, so the same pixel
    // stays under the pointer: left edge 50 and click at 60 give 10, and a pointer at 100 then
    // asks for a left edge of 90.
    m_grab = {m_pointer.x - m_rect.left, m_pointer.y - m_rect.top};
    gDragRect = m_rect;
    m_region = DragRegion::Build(a, b);

    // The work page without the object: the background for the whole drag.
    const int16_t mode = gDragMode;
    // The mode is 0 while the page is composed and is put back at once, because FinishDrag and
    // Interrupted choose their branch by it.
    gDragMode = 0;
    const DibRect composed = UnionDibRect(a, m_rect);
    app->InvalidateRect(&composed);
    app->ComposeScreen();
    gDragMode = mode;

    m_under.FreeSurface();
    if (!m_under.Create(m_rect.Width(), m_rect.Height(), page->GetPalette())) {
        SetCapture(false);
        m_redrawWasOff = app->IsRedrawOff();
        Interrupted();
        Reset();
        return 0;
    }
    // The first Move begins by restoring the background at the start position, so it has to be
    // saved here.
    SaveUnder(*page, m_rect);

    m_redrawWasOff = app->IsRedrawOff();
    app->SetRedrawOff(1);
    m_hidden = false;
    // Nothing has drawn the object yet. This posted move makes it appear even if the mouse stays
    // still.
    queue->Post(platform::kViewWindow, platform::WM_MOUSEMOVE, 0,
                platform::MakePointParam(m_pointer.x, m_pointer.y));

    int16_t result = 0;
    bool released = false;
    // A close or quit ends the drag and stays queued for the outer loop.
    CModalLoop loop(CModalLoop::kEndOnClose);
    platform::Message m;
    while (!released && loop.NextMessage(m)) {
        const DibPoint p{platform::PointParamX(m.lParam), platform::PointParamY(m.lParam)};
        switch (m.message) {
        case platform::WM_MOUSEMOVE:
            Move(p, distance, callback);
            break;
        // Further presses are swallowed during the drag, so the default branch does not dispatch
        // them.
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK:
            break;
        case platform::WM_LBUTTONUP:
            SetCapture(false);
            // FinishDrag puts the redraw state back, so the refresh that follows it can show the
            // result. m_rect still holds the final place until Reset.
            result = FinishDrag(p, a, b, distance);
            app->InvalidateRect(&m_rect);
            app->RefreshScreen();
            released = true;
            break;
        default:
            queue->Dispatch(m);
            break;
        }
    }
    // The loop ended without a button release, so the object goes back to where it started.
    if (!released) {
        SetCapture(false);
        Interrupted();
    }
    Reset();
    return result;
}

// Takes the object to the pointer as far as the region allows and updates page and window. m_rect
// follows even while the object is hidden, so it reappears in the right place.
void CDrag::Move(DibPoint p, int16_t distance, DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    COffScreen* page = app ? app->GetWorkPage() : nullptr;
    if (!page)
        return;
    const DibRect old = m_rect;
    const DibRect wanted = Offset(old, p.x - m_grab.x - old.left, p.y - m_grab.y - old.top);
    const DibRect now = m_region.Slide(old, wanted);
    // Set before the callback runs, so GetDragRect called from there already reports the new
    // place.
    gDragRect = now;
    const DibRect touched = UnionDibRect(old, now);
    m_rect = now;
    m_pointer = p;

    // Far from the region the object disappears and only the background is shown. With a distance
    // of 10 and a left edge of 0, a pointer at -10 is still near and one at -11 is not. The
    // callback is not called while the object is hidden.
    if (distance != kDragNeverHide && !m_region.IsNear(p, distance)) {
        if (m_hidden)
            return;
        m_hidden = true;
        RestoreUnder(*page, old);
        CopyToWindow(old);
        return;
    }
    if (m_hidden) {
        // The screen may have changed while the object was away.
        m_hidden = false;
        // Saves the page as it is now, without the object, so the restore below writes back the
        // same pixels and not an outdated background.
        SaveUnder(*page, old);
    }
    // The old place is restored before the new one is saved. They usually overlap, and the other
    // order would save pixels of the object itself as background.
    RestoreUnder(*page, old);
    SaveUnder(*page, now);

    if (callback) {
        gInDragCallback = 1;
        // The callback gets the pointer in module coordinates, not the corner of the object. A
        // nonzero answer asks for a screen update.
        const int16_t update = callback(app->ToModuleH(int16_t(p.x)), app->ToModuleV(int16_t(p.y)));
        gInDragCallback = 0;
        if (update) {
            if (app->GetAnimList())
                app->GetAnimList()->RunUntilDone();
            // Redrawing is off for the length of the drag, so it is allowed just for this update.
            app->SetRedrawOff(0);
            UpdateScreen(0);
            app->SetRedrawOff(1);
            // The page is fetched again because the callback or the update may have replaced it.
            page = app->GetWorkPage();
            if (!page)
                return;
        }
    }
    DrawObject(*page, nullptr);
    // One copy covers both places, so the window never shows the object erased or doubled between
    // two copies.
    CopyToWindow(touched);
}

// Decides how a released drag ends and hands the object on. An animation drag returns 0 in each
// case; the other two return what NewStatic gives after a drop. gDragResult tells a drop from the
// other endings.
int16_t CDrag::FinishDrag(DibPoint release, const DibRect& a, const DibRect& b, int16_t distance)
{
    (void)distance;
    CCoreApp* app = g_CoreApp;
    if (app)
        app->SetRedrawOff(m_redrawWasOff);
    const int16_t mode = gDragMode;
    gDragMode = 0;
    const DibRect& r = m_rect;
    const DibPoint s = m_start;
    // The start corner plus the grab offset is the point that was first clicked.
    const DibPoint c{s.x + m_grab.x, s.y + m_grab.y};

    enum class End { Drop, Discard, Abandon } end;
    // The first matching test decides. With one spot a visible object always drops. Otherwise an
    // object not wholly inside spot A is discarded: for A {0,0,100,100} and an object
    // {90,0,110,20} the union is {0,0,110,100}, which differs from A. The last two tests apply to
    // a hidden object, by where it started and where the button was released.
    if (b.IsEmpty() && !m_hidden)
        end = End::Drop;
    else if (!(UnionDibRect(a, r) == a))
        end = End::Discard;
    else if (Inside(s, b) && m_hidden)
        end = End::Discard;
    else if (Inside(s, a) && !Inside(release, a) && m_hidden)
        end = End::Abandon;
    else
        end = End::Drop;
    // A sprite drag has no object to return, so what would be abandoned makes a static instead.
    if (end == End::Abandon && mode == 2)
        end = End::Drop;

    int16_t result = 0;
    gDragResult = end == End::Drop ? 1 : 0;
    switch (mode) {
    case 1:
        if (!ListStillThere()) {
            // The module changed under the drag; nothing of the old one
            // stays.
            m_anim.reset();
        } else if (end == End::Drop && Inside(c, a)) {
            const DibPoint hot =
                m_anim->GetSprite() ? m_anim->GetSprite()->GetHotSpot() : DibPoint{};
            // The position is the anchor, so the hot spot is added to the corner: a left edge of
            // 90 and a hot spot of 5 give 95. PutBack then takes the animation over from m_anim.
            m_anim->SetPosition({r.left + hot.x, r.top + hot.y});
            m_list->PutBack(m_anim.release(), m_before, m_after);
        } else if (end == End::Drop) {
            // An animation picked up outside spot A turns into a static when it is dropped. The
            // static is made first, because its sprite id comes from the animation.
            MakeStatic(m_anim->GetSpriteId());
            DeleteAnim();
        } else if (end == End::Discard) {
            DeleteAnim();
        } else {
            // Left without a picture, but back in the list that frees it
            // with the module.
            m_anim->SetSprite(kNoSpriteId);
            m_list->PutBack(m_anim.release(), m_before, m_after);
        }
        break;
    case 2:
        if (end == End::Drop)
            result = MakeStatic(m_spriteId);
        break;
    case 3:
        // The new static uses the original sprite; the temporary copy is disposed of whether or
        // not the object was dropped. Without a drop the static stays deleted.
        if (end == End::Drop)
            result = MakeStatic(m_staticSpriteId);
        DisposeSprite(m_workingSpriteId);
        break;
    default:
        break;
    }
    m_anim.reset();
    return result;
}

// Undoes a drag that failed to start or ended without a release. A sprite drag has nothing to put
// back, so it only needs its two areas redrawn.
void CDrag::Interrupted()
{
    CCoreApp* app = g_CoreApp;
    if (app)
        app->SetRedrawOff(m_redrawWasOff);
    const int16_t mode = gDragMode;
    gDragMode = 0;
    gDragResult = 0;
    if (!app)
        return;
    COffScreen* page = app->GetWorkPage();
    // While hidden the object is not on the page, so there is nothing to erase.
    if (page && !m_hidden && m_under.IsValid())
        RestoreUnder(*page, m_rect);
    app->InvalidateRect(&m_rect);
    // Both the last and the first place are redrawn. m_rect must be back at the start before
    // MakeStatic runs, as the static is placed by it.
    const DibRect start = Offset(m_rect, m_start.x - m_rect.left, m_start.y - m_rect.top);
    app->InvalidateRect(&start);
    m_rect = start;
    switch (mode) {
    case 1:
        if (ListStillThere())
            m_list->PutBack(m_anim.release(), m_before, m_after);
        else
            m_anim.reset();
        break;
    case 3:
        MakeStatic(m_staticSpriteId);
        DisposeSprite(m_workingSpriteId);
        break;
    default:
        break;
    }
    m_anim.reset();
}

// Compares the list taken at the start with the application's current one. When they differ m_list
// may be gone, so FinishDrag and Interrupted ask before they use it.
bool CDrag::ListStillThere() const
{
    return g_CoreApp && m_list && g_CoreApp->GetAnimList() == m_list;
}

void CDrag::DeleteAnim()
{
    if (!m_anim || !m_list)
        return;
    // Only a listed animation can be deleted the list's way.
    m_list->PutBack(m_anim.get(), nullptr, nullptr);
    // m_anim gives up the object as the list deletes it, or it would be deleted twice.
    m_list->DeleteAnim(m_anim.release());
}

// Makes a static at m_rect, so callers set m_rect to the place they want first. The return value
// of NewStatic becomes the result of the drag.
int16_t CDrag::MakeStatic(int32_t spriteId)
{
    CCoreApp* app = g_CoreApp;
    CSprite* sprite =
        app && app->GetSpriteCache() ? app->GetSpriteCache()->Get(spriteId, true) : nullptr;
    // The anchor carries the hot spot, so the static covers the pixels the
    // object was drawn on.
    const DibPoint hot = sprite ? sprite->GetHotSpot() : DibPoint{};
    return NewStatic(int16_t(spriteId), app->ToModuleH(int16_t(m_rect.left + hot.x)),
                     app->ToModuleV(int16_t(m_rect.top + hot.y)), 1);
}

// --- drawing -------------------------------------------------------------------------------

CSprite* CDrag::ObjectSprite() const
{
    // An animation supplies its own picture, which may change during the drag. Otherwise the cache
    // is asked each time, so no sprite pointer is kept between moves.
    if (m_anim)
        return m_anim->GetSprite();
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetSpriteCache() || !m_spriteId)
        return nullptr;
    return app->GetSpriteCache()->Get(m_spriteId, true);
}

// The part off the page is left out, but pixels keep their place relative to the object's corner.
// With at.left = -5 the copy starts at page column 0 and goes to column 0 - (-5) = 5 of m_under.
// RestoreUnder clips the same way, so the two match.
void CDrag::SaveUnder(COffScreen& page, const DibRect& at)
{
    const DibRect part = IntersectDibRect(at, PageRect(page));
    if (part.IsEmpty() || !m_under.IsValid())
        return;
    m_under.CopyRect(page, {part.left, part.top}, {part.left - at.left, part.top - at.top},
                     {part.Width(), part.Height()});
}

void CDrag::RestoreUnder(COffScreen& page, const DibRect& at)
{
    const DibRect part = IntersectDibRect(at, PageRect(page));
    if (part.IsEmpty() || !m_under.IsValid())
        return;
    page.CopyRect(m_under, {part.left - at.left, part.top - at.top}, {part.left, part.top},
                  {part.Width(), part.Height()});
}

void CDrag::DrawObject(COffScreen& page, const DibRect* clip)
{
    CSprite* sprite = ObjectSprite();
    if (!sprite)
        return;
    const DibPoint at{m_rect.left, m_rect.top};
    // Only an animation can carry a colour remap.
    const uint8_t* remap = m_anim ? m_anim->GetRemapTable() : nullptr;
    if (clip)
        page.BltSprite(*sprite, at, *clip, remap, false);
    else
        page.BltSprite(*sprite, at, remap, false);
}

void CDrag::CopyToWindow(const DibRect& r)
{
    if (g_CoreApp)
        g_CoreApp->PresentWorkRect(r);
}

// Puts the object back over parts of a page that have just been composed again, limited to the
// dirty area so that the rest of the page is left alone.
void CDrag::Draw(COffScreen& page, const CDirtyRectList& dirty)
{
    if (m_hidden || !dirty.Intersects(m_rect))
        return;
    DibRect d;
    dirty.GetIntersection(d, m_rect);
    // The fresh background goes into m_under before the object covers it; otherwise the next Move
    // would restore the old one.
    if (m_under.IsValid())
        m_under.CopyRect(page, {d.left, d.top}, {d.left - m_rect.left, d.top - m_rect.top},
                         {d.Width(), d.Height()});
    DrawObject(page, &d);
}

// Fills out in either case; the result only says whether a drag is running. After a drag this is
// its last rectangle.
bool CDrag::GetLastDragRect(DibRect& out) const
{
    out = gDragRect;
    return gDragMode != 0;
}

// Leaves gDragRect and gDragResult alone, as both can still be asked for after the drag.
void CDrag::Reset()
{
    m_under.FreeSurface();
    m_anim.reset();
    m_spriteId = 0;
    m_rect = {};
    m_pointer = {};
    m_grab = {};
    m_hidden = false;
    m_workingSpriteId = 0;
    m_before = m_after = nullptr;
    m_list = nullptr;
}

// --- flat functions ------------------------------------------------------------------------

namespace {

// Spot B names no spot when its local part is 0.
int16_t ResolveSpotB(CCoreApp& app, int16_t spotB)
{
    // 0 has to stay 0, because SpotRects takes it to mean that there is no second spot.
    return app.GetLocalResourceIndex(spotB) == 0 ? 0 : app.ResolveResourceId(spotB, kResTypeSpot);
}

} // namespace

int16_t DragAnimObject(CCorAnim* anim, int16_t spotA, int16_t spotB, int16_t distance,
                       DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetDrag())
        return 0;
    return app->GetDrag()->BeginAnimDrag(anim, app->ResolveResourceId(spotA, kResTypeSpot),
                                         ResolveSpotB(*app, spotB), distance, callback);
}

int16_t DragSprite(int16_t spriteId, int16_t h, int16_t v, int16_t spotA, int16_t spotB,
                   int16_t distance, DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetDrag())
        return 0;
    // The start point is in module coordinates and is converted here; BeginSpriteDrag expects
    // screen coordinates.
    return app->GetDrag()->BeginSpriteDrag(
        app->ResolveResourceId(spriteId, kResTypeSprite), app->ToScreenH(h), app->ToScreenV(v),
        app->ResolveResourceId(spotA, kResTypeSpot), ResolveSpotB(*app, spotB), distance, callback);
}

int16_t DragStatic(CCorStatic* item, int16_t spotA, int16_t spotB, int16_t distance,
                   DragCallback callback)
{
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetDrag())
        return 0;
    return app->GetDrag()->BeginStaticDrag(item, app->ResolveResourceId(spotA, kResTypeSpot),
                                           ResolveSpotB(*app, spotB), distance, callback);
}

int16_t GetDragRect(CRect16* rect)
{
    CCoreApp* app = g_CoreApp;
    if (!app || !app->GetDrag())
        return 0;
    DibRect r;
    const bool running = app->GetDrag()->GetLastDragRect(r);
    // The rectangle is converted back to module coordinates and is filled even when the function
    // returns 0.
    if (rect)
        *rect = CRect16(app->ToModuleH(int16_t(r.left)), app->ToModuleV(int16_t(r.top)),
                        app->ToModuleH(int16_t(r.right)), app->ToModuleV(int16_t(r.bottom)));
    return running ? 1 : 0;
}

int16_t GetLastDragResult()
{
    return gDragResult;
}
