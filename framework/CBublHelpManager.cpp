/*
 * Decides at each idle turn whether a help bubble should be up, from the pointer's movement, a
 * rest timer and a mask test against the registered animations. Idle drives it: a moving pointer
 * restarts the clock, a rested one goes to Find, and what Find reports is kept both for the base
 * class's Show and for later tests while the bubble is up. The managers link themselves into one
 * list, so that ForgetSprite can reach each of them when an animation goes away.
 */
#include "framework/CBublHelpManager.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"

#include <algorithm>

namespace {

// The managers alive, newest first. A plain pointer with nothing to destroy:
// a manager that outlives every other static (one the lab still holds when
// the program ends) can still take itself off the list.
CBublHelpManager* g_firstManager = nullptr;

} // namespace

CBublHelpManager::CBublHelpManager(int16_t tableId, int16_t listId, int16_t base, int16_t fontId,
                                   int16_t fontParameter, int16_t colour)
    : CBublHelp(tableId, listId, base, fontId, fontParameter, colour), restStart(TickCount()),
      nextManager(g_firstManager)
{
    g_firstManager = this;
}

CBublHelpManager::~CBublHelpManager()
{
    for (CBublHelpManager** link = &g_firstManager; *link; link = &(*link)->nextManager)
        if (*link == this) {
            *link = nextManager;
            break;
        }
}

void CBublHelpManager::Enable()
{
    tracking = 1;
    restStart = TickCount();
    rested = false;
    // No point on the screen equals (-1, -1), so the first Idle after this sees a move and starts
    // a fresh rest.
    lastPoint = CPoint16(-1, -1);
}

void CBublHelpManager::Disable()
{
    tracking = 0;
    Hide();
}

void CBublHelpManager::AddSprite(CCorAnim* anim)
{
    if (anim)
        regions.push_back(anim);
}

void CBublHelpManager::RemoveSprite(CCorAnim* anim)
{
    regions.erase(std::remove(regions.begin(), regions.end(), anim), regions.end());
}

void CBublHelpManager::ForgetSprite(CCorAnim* anim)
{
    for (CBublHelpManager* manager = g_firstManager; manager; manager = manager->nextManager) {
        manager->RemoveSprite(anim);
        // The list is not the only reference: hitAnim may still name the animation, and its bubble
        // would otherwise stay up.
        if (manager->hitAnim == anim) {
            manager->hitAnim = nullptr;
            if (manager->showing)
                manager->Hide();
        }
    }
}

void CBublHelpManager::Idle()
{
    if (!tracking)
        return;
    int16_t px = 0, py = 0;
    GetMouse(&px, &py);
    const CPoint16 p(px, py);
    if (!CRect16(0, 0, 640, 480).Contains(p))
        return;
    bool hit = false;
    if (p != lastPoint) {
        if (showing) {
            // While the bubble is up, lastPoint is left alone. Once the pointer leaves the picture
            // and the bubble is hidden, the next turn therefore sees a move and starts a new rest.
            hit = PtInRectInclusive(p.x, p.y, &hitClip) &&
                  MaskHitTest(p.x, p.y, hitPicture, hitPosition.x, hitPosition.y, true);
        } else {
            lastPoint = p;
            restStart = TickCount();
            rested = false;
        }
    } else {
        // A rest long enough stays so until the pointer moves: the clock is
        // left alone meanwhile, so the program can rest with it.
        if (!rested)
            rested = TickCount() - restStart >= kRestTicks;
        if (rested)
            hitAnim = Find(p, &hitPicture, &hitState, &hitPosition, &hitClip);
        hit = hitAnim && rested;
    }
    if (showing && !hit)
        Hide();
    else if (!showing && hit)
        Show(hitPicture, hitState, p);
}

bool CBublHelpManager::FindSpriteAt(CPoint16 p, int16_t* picture, int16_t* state,
                                    CPoint16* position, CRect16* clip) const
{
    return Find(p, picture, state, position, clip) != nullptr;
}

CCorAnim* CBublHelpManager::Find(CPoint16 p, int16_t* picture, int16_t* state, CPoint16* position,
                                 CRect16* clip) const
{
    for (CCorAnim* anim : regions) {
        CRect16 r;
        GetAnimClipRect(anim, &r);
        const int16_t sprite = GetAnimSprite(anim);
        int16_t h = 0, v = 0;
        GetAnimLocation(anim, &h, &v);
        if (!PtInRectInclusive(p.x, p.y, &r) || !MaskHitTest(p.x, p.y, sprite, h, v, true))
            continue;
        *picture = sprite;
        *position = CPoint16(h, v);
        *clip = r;
        *state = GetSpriteState(sprite, r, *position);
        return anim;
    }
    return nullptr;
}

int16_t CBublHelpManager::GetSpriteState(int16_t picture, const CRect16& clip, CPoint16 position)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(picture, &w, &h);
    const CRect16 placed(position.x, position.y, position.x + w, position.y + h);
    // A picture that lies wholly inside its clip has no hidden cells and counts as state 0.
    if (CPoint16(clip.left, clip.top) == position || clip.Union(placed) == clip)
        return 0;
    // The clip stays put while the strip moves up by whole cells. With cells 20 high and a clip
    // top of 50, a strip at y 30 gives 1 and one at y 10 gives 2.
    const int16_t cell = clip.bottom - clip.top;
    if (clip.left != position.x)
        return -1;
    if (clip.top == position.y + cell)
        return 1;
    if (clip.top == position.y + 2 * cell)
        return 2;
    return -1;
}
