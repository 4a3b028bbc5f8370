/*
 * Resolves scan targets to live objects and acts on them. Each item keeps only a pointer, id, slot
 * or icon number plus an offset, and each call looks the object up again through the lists and
 * icons CCoreApp hands out. A failed lookup ends in a neutral answer: not scannable, position 0,0,
 * no frame, or 0 from Select. The offset moves the highlight's point but never its frame.
 * Selections go out through optional entries of the module jump table or a spot's own action, and
 * only a spot can answer with a module number.
 */
#include "engine/runtime/CScanItem.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CText.h"
#include "engine/media/CTextList.h"
#include "engine/runtime/CoreApp.h"

namespace {

// The sprite's centre, less its hot spot, from a top-left.
CPoint32 SpriteCentre(DibPoint position, const CSprite* sprite, CPoint32 offset)
{
    CPoint32 p{position.x + offset.x, position.y + offset.y};
    if (sprite) {
        // Halves round down. Position 100, offset 5, width 41 and hot spot 10 give 105 + 20 - 10 =
        // 115. Without a sprite the position plus offset stands.
        p.x += sprite->GetWidth() / 2 - sprite->GetHotSpot().x;
        p.y += sprite->GetHeight() / 2 - sprite->GetHotSpot().y;
    }
    return p;
}

// The id a click callback receives: the module's local index, or 2 when the object has no sprite.
// Only the low 16 bits of the id reach the lookup, so 70000 would be looked up as 4464.
int16_t LocalSpriteId(CCoreApp& app, int32_t spriteId, const CSprite* sprite)
{
    return sprite ? app.GetLocalResourceIndex(static_cast<int16_t>(spriteId)) : int16_t{2};
}

CCorStatic* StaticAt(CCoreApp& app, int32_t slot)
{
    return app.GetStatics() ? app.GetStatics()->GetAt(slot) : nullptr;
}

// Null means either that there is no spot list or that no spot has this id; callers treat both as
// a target that is gone.
CSpot* SpotOf(CCoreApp& app, int32_t id)
{
    return app.GetSpotList() ? app.GetSpotList()->FindById(id) : nullptr;
}

} // namespace

// --- icons -----------------------------------------------------------------------

CCorIcon* CScanIcon::Icon(CCoreApp& app) const
{
    switch (m_nWhich) {
    case 0:
        return app.GetControlBarIcon();
    case 1:
        return app.GetControlBarIcon2();
    case 2:
        return app.GetControlBarIcon3();
    // An unknown number yields null, which leaves the item unscannable and without a frame.
    default:
        return nullptr;
    }
}

bool CScanIcon::IsScannable(CCoreApp& app) const
{
    CCorIcon* icon = Icon(app);
    return IsEnabled() && icon && icon->IsShown();
}

CPoint32 CScanIcon::GetPosition(CCoreApp& app) const
{
    CCorIcon* icon = Icon(app);
    if (!icon)
        return CPoint32{0, 0};
    const DibPoint at = icon->GetPosition();
    const CSprite* sprite = icon->GetCurrentSprite();
    if (!sprite)
        return CPoint32{at.x, at.y};
    // Unlike SpriteCentre, no hot spot is subtracted: the icon's position is already its top-left
    // corner, as in GetFrame. At 200 with width 64 and no offset, x is 232.
    return CPoint32{at.x + m_Offset.x + sprite->GetWidth() / 2,
                    at.y + m_Offset.y + sprite->GetHeight() / 2};
}

bool CScanIcon::GetFrame(CCoreApp& app, DibRect& out) const
{
    CCorIcon* icon = Icon(app);
    const CSprite* sprite = icon ? icon->GetCurrentSprite() : nullptr;
    if (!sprite)
        return false;
    const DibPoint at = icon->GetPosition();
    out = DibRect{at.x, at.y, at.x + sprite->GetWidth(), at.y + sprite->GetHeight()};
    return true;
}

// --- points ------------------------------------------------------------------------

int CScanPoint::Select(CCoreApp& app)
{
    ModuleJumpTable* table = app.GetModuleJumpTable();
    if (table && table->PointItemSelected)
        table->PointItemSelected(3);
    return 0;
}

// --- animations ----------------------------------------------------------------------

bool CScanAnim::IsScannable(CCoreApp& app) const
{
    // The order matters: m_pAnim may point to a deleted animation, so the list must confirm it
    // before anything is read through it.
    return IsEnabled() && app.GetAnimList() && app.GetAnimList()->Contains(m_pAnim) &&
           !m_pAnim->IsDisposed() && m_pAnim->GetSprite();
}

CPoint32 CScanAnim::GetPosition(CCoreApp& app) const
{
    if (!app.GetAnimList() || !app.GetAnimList()->Contains(m_pAnim))
        return CPoint32{0, 0};
    return SpriteCentre(m_pAnim->GetPosition(), m_pAnim->GetSprite(), m_Offset);
}

bool CScanAnim::GetFrame(CCoreApp& app, DibRect& out) const
{
    if (!app.GetAnimList() || !app.GetAnimList()->Contains(m_pAnim) || !m_pAnim->GetSprite())
        return false;
    // Only the part that shows: a picture in a scrolled list is cut.
    out = IntersectDibRect(m_pAnim->GetScreenRect(), m_pAnim->GetClipRect());
    // A picture scrolled wholly out of its clip has no frame, though out has been overwritten by
    // then. Screen columns 90 to 130 in a clip of 0 to 100 leave 90 to 100.
    return !out.IsEmpty();
}

int CScanAnim::Select(CCoreApp& app)
{
    ModuleJumpTable* table = app.GetModuleJumpTable();
    if (!table || !table->AnimClicked || !app.GetAnimList() ||
        !app.GetAnimList()->Contains(m_pAnim))
        return 0;
    CCorAnim* anim = m_pAnim;
    // The arguments read the animation before the callback runs; afterwards only a constant is
    // returned, since both item and animation may be gone.
    table->AnimClicked(anim, LocalSpriteId(app, anim->GetSpriteId(), anim->GetSprite()));
    return 0;
}

// --- spots -------------------------------------------------------------------------

bool CScanSpot::IsScannable(CCoreApp& app) const
{
    return IsEnabled() && SpotOf(app, m_nSpotId) != nullptr;
}

CPoint32 CScanSpot::GetPosition(CCoreApp& app) const
{
    CSpot* spot = SpotOf(app, m_nSpotId);
    if (!spot)
        return CPoint32{0, 0};
    const DibRect& b = spot->GetBounds();
    return CPoint32{(b.left + b.right) / 2 + m_Offset.x, (b.top + b.bottom) / 2 + m_Offset.y};
}

bool CScanSpot::GetFrame(CCoreApp& app, DibRect& out) const
{
    CSpot* spot = SpotOf(app, m_nSpotId);
    if (!spot)
        return false;
    out = spot->GetBounds();
    return !out.IsEmpty();
}

int CScanSpot::Select(CCoreApp& app)
{
    CSpot* spot = SpotOf(app, m_nSpotId);
    if (!spot)
        return 0;
    // A destination wins over the click action, which then does not run here.
    if (spot->GetGoToModule() != 0)
        return spot->GetGoToModule();
    // The action gets the module's local index, not the stored id, and runs only while the spot is
    // enabled.
    if (SpotClickAction action = spot->GetClickAction(); action && spot->IsEnabled())
        action(app.GetLocalResourceIndex(static_cast<int16_t>(m_nSpotId)));
    return 0;
}

// --- statics -----------------------------------------------------------------------

bool CScanStatic::IsScannable(CCoreApp& app) const
{
    CCorStatic* item = StaticAt(app, m_nSlot);
    return IsEnabled() && item && item->GetSprite();
}

CPoint32 CScanStatic::GetPosition(CCoreApp& app) const
{
    CCorStatic* item = StaticAt(app, m_nSlot);
    if (!item)
        return CPoint32{0, 0};
    return SpriteCentre(item->GetPosition(), item->GetSprite(), m_Offset);
}

bool CScanStatic::GetFrame(CCoreApp& app, DibRect& out) const
{
    CCorStatic* item = StaticAt(app, m_nSlot);
    const CSprite* sprite = item ? item->GetSprite() : nullptr;
    if (!sprite)
        return false;
    const DibPoint at = item->GetPosition();
    const DibPoint hot = sprite->GetHotSpot();
    // A static's position is where its hot spot lies, so the corner is found by subtracting it. At
    // 100 with hot spot 10 and width 40 the frame runs from 90 to 130, and GetPosition gives its
    // centre, 110.
    out = DibRect{at.x - hot.x, at.y - hot.y, at.x - hot.x + sprite->GetWidth(),
                  at.y - hot.y + sprite->GetHeight()};
    return true;
}

int CScanStatic::Select(CCoreApp& app)
{
    CCorStatic* item = StaticAt(app, m_nSlot);
    ModuleJumpTable* table = app.GetModuleJumpTable();
    if (item && table && table->StaticClicked)
        table->StaticClicked(item, LocalSpriteId(app, item->GetSpriteId(), item->GetSprite()));
    return 0;
}

// --- texts ---------------------------------------------------------------------------

CText* CScanText::Live(CCoreApp& app) const
{
    CTextList* texts = app.GetTextList();
    // The pointer is handed out only while the list still holds it, so the methods here never read
    // a deleted text.
    return texts && texts->Contains(m_pText) ? m_pText : nullptr;
}

bool CScanText::IsScannable(CCoreApp& app) const
{
    CText* text = Live(app);
    return IsEnabled() && text && text->CountWords() > 0;
}

namespace {

// The part of a text its item stands for, on the screen: the marker when the
// text has one, else its words.
DibRect TextTarget(CText& text)
{
    DibRect bounds, inner;
    text.GetBounds(bounds);
    if (text.HasMarker())
        text.GetMarkerRect(inner);
    else
        text.GetTextBounds(inner);
    // The inner rectangle is relative to the text's own corner, so it is shifted by that corner:
    // bounds starting at 50 and words from 5 to 25 give 55 to 75.
    return DibRect{bounds.left + inner.left, bounds.top + inner.top, bounds.left + inner.right,
                   bounds.top + inner.bottom};
}

} // namespace

CPoint32 CScanText::GetPosition(CCoreApp& app) const
{
    CText* text = Live(app);
    if (!text)
        return CPoint32{0, 0};
    const DibRect target = TextTarget(*text);
    return CPoint32{target.left + m_Offset.x + target.Width() / 2,
                    target.top + m_Offset.y + target.Height() / 2};
}

bool CScanText::GetFrame(CCoreApp& app, DibRect& out) const
{
    CText* text = Live(app);
    if (!text)
        return false;
    out = TextTarget(*text);
    return !out.IsEmpty();
}

int CScanText::Select(CCoreApp& app)
{
    CText* text = Live(app);
    ModuleJumpTable* table = app.GetModuleJumpTable();
    // Words are counted again because the text may have been emptied since it was highlighted.
    if (text && table && table->TextClicked && text->CountWords() > 0)
        table->TextClicked(text, 0);
    return 0;
}
