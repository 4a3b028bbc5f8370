/*
 * Shows one of two cached sprites according to a state number. Init fetches the sprites;
 * SetVisible, SetState and Toggle change fields and report the covered area through Invalidate,
 * and the pixels follow when Draw gets the dirty rectangles. GetCurrentSprite alone picks the
 * sprite, so drawing, hit testing and the rectangle agree.
 */
#include "engine/media/CCorIcon.h"

#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"

namespace {

CSprite* FetchOpaque(int32_t id)
{
    CSpriteCache* cache = GetSurfaceHost().GetSpriteCache();
    CSprite* sprite = cache ? cache->Get(id, true) : nullptr;
    if (sprite)
        sprite->SetTransparent(false);
    else
        GetSurfaceHost().Trace("WARNING: CCorIcon::Init called with an invalid sprite ID!\n");
    return sprite;
}

} // namespace

void CCorIcon::Init(DibPoint position, int state, int32_t offSpriteId, int32_t onSpriteId,
                    bool shown)
{
    m_x = position.x;
    m_y = position.y;
    m_state = state;
    m_off = FetchOpaque(offSpriteId);
    m_on = FetchOpaque(onSpriteId);
    m_shown = shown;
}

CSprite* CCorIcon::GetCurrentSprite() const
{
    if (m_state == 0 && m_off)
        return m_off;
    return m_on ? m_on : m_off;
}

DibRect CCorIcon::GetRect() const
{
    CSprite* sprite = GetCurrentSprite();
    if (!sprite)
        return {};
    // The position is where the hot spot lands: at 100, 50 with hot spot 10, 5 a 40 by 20 sprite
    // covers 90, 45 to 130, 65.
    const DibPoint hot = sprite->GetHotSpot();
    const int32_t left = m_x - hot.x, top = m_y - hot.y;
    return {left, top, left + sprite->GetWidth(), top + sprite->GetHeight()};
}

void CCorIcon::SetVisible(bool shown)
{
    m_shown = shown;
    Invalidate();
}

void CCorIcon::SetState(int state)
{
    // The two sprites may differ in size or hot spot, so the old area is reported as well as the
    // new.
    Invalidate();
    m_state = state;
    Invalidate();
}

void CCorIcon::Toggle()
{
    m_state = m_state == 0 ? 1 : 0;
    Invalidate();
}

void CCorIcon::Invalidate()
{
    // m_shown is not tested, since an icon just hidden must still have its area repainted.
    const DibRect r = GetRect();
    if (!r.IsEmpty())
        GetScreenHost().InvalidateRect(&r);
}

void CCorIcon::Draw(COffScreen& page, const CDirtyRectList& dirty)
{
    CSprite* sprite = GetCurrentSprite();
    if (!m_shown || !sprite)
        return;
    const DibRect r = GetRect();
    if (!dirty.Intersects(r))
        return;
    DibRect part;
    dirty.GetIntersection(part, r);
    page.BltSprite(*sprite, {m_x, m_y}, part, true);
}

bool CCorIcon::HitTest(int x, int y) const
{
    CSprite* sprite = GetCurrentSprite();
    if (!m_shown || !sprite)
        return false;
    return sprite->PtInSprite({x - m_x, y - m_y});
}

void CCorIcon::RemapToPalette(const CPalId& from, const CPalId& to)
{
    if (m_off)
        m_off->RemapToPalette(from, to);
    // A sprite shared by both states is remapped once; a second pass would translate indices
    // already translated.
    if (m_on && m_on != m_off)
        m_on->RemapToPalette(from, to);
}
