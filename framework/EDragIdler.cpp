/*
 * Runs a whole drag inside one call: Drag loops while the cursor manager reports the button held,
 * moves the item with the pointer, and settles at the release whether it stays or goes back. Each
 * turn gives the top director its idle time and then takes a modal turn, whose zero answer ends
 * the loop.
 */
#include "framework/EAnimation.h"
#include "framework/ECursorManager.h"
#include "framework/EDirector.h"
#include "framework/ModalTurn.h"
#include "framework/SpriteGlue.h"

namespace {

EDragIdler* g_Drag = nullptr;

void IdleTopDirector()
{
    if (EDirector* top = GetTopDirector())
        top->IdleIfAllowed();
}

} // namespace

EDragIdler::EDragIdler(EAnimation* item, int16_t snapBack) : m_bSnapBack(snapBack), m_pItem(item)
{
    g_Drag = this;
}

EDragIdler::~EDragIdler()
{
    if (g_Drag == this)
        g_Drag = nullptr;
}

EDragIdler* EDragIdler::Current()
{
    return g_Drag;
}

int16_t EDragIdler::Drag(CPoint16 slop, const CRect16& bounds)
{
    ECursorManager* cursor = GetCursorManager();
    if (slop != kNoPoint) {
        const CPoint16 click = cursor->GetClickPosition();
        // A slop of (3, 3) around a click at (100, 50) spans 97 to 103 and 47 to 53. Both edges
        // count as inside, so the drag begins at x 104, not 103.
        const CRect16 still(click - slop, click + slop);
        auto inside = [&still](CPoint16 p) {
            return p.x >= still.left && p.x <= still.right && p.y >= still.top &&
                   p.y <= still.bottom;
        };
        for (;;) {
            if (!cursor->StillDown())
                return 0;
            if (!inside(cursor->GetMousePosition()))
                break;
            IdleTopDirector();
            if (!FrameworkModalTurn())
                return 0;
            // The turn may run code that replaces the manager, so the old pointer must not be
            // kept.
            cursor = GetCursorManager();
        }
    }
    // Asked only once the slop is left, so a plain click never gets this far.
    if (!m_pItem->CanDrag())
        return 0;

    const CPoint16 start = m_pItem->GetPosition();
    m_MouseDown = cursor->GetClickPosition();
    // Keeps the same spot of the item under the pointer: with the item at (40, 40) and a click at
    // (50, 45), the grab is (10, 5), and a pointer at (60, 45) puts the item at (50, 40).
    const CPoint16 grab = m_MouseDown - start;
    CPoint16 last = m_MouseDown;
    // The opaque part of the picture does not change during the drag.
    bool haveOpaque = false;
    CRect16 opaque;

    bool abandoned = false;
    while (cursor->StillDown()) {
        const CPoint16 p = cursor->GetMousePosition();
        if (p != last) {
            CPoint16 target = p - grab;
            const CPoint16 delta = target - m_pItem->GetPosition();
            // GetPosition is the visible part's corner while the picture rectangle is relative to
            // the origin, so the movement is worked out on the first and applied to the second.
            const CPoint16 moveBy = m_pItem->GetOrigin() + delta;
            CRect16 r = m_pItem->GetPictureRect().OffsetBy(moveBy);
            // Transparent margins may leave the bounds. The opaque part is looked up only when the
            // full rectangle does not fit, and then once per drag.
            if (!bounds.ContainsRect(r)) {
                if (!haveOpaque) {
                    opaque = GetOpaqueBounds(m_pItem->GetPictureId(), m_pItem->GetPictureRect());
                    haveOpaque = true;
                }
                r = opaque.OffsetBy(moveBy);
            }
            // A right edge at 650 against a bound of 640 takes 10 off x. If opposite edges both
            // stick out, the top and left ones win.
            if (r.top < bounds.top)
                target.y = static_cast<int16_t>(target.y + (bounds.top - r.top));
            else if (r.bottom > bounds.bottom)
                target.y = static_cast<int16_t>(target.y - (r.bottom - bounds.bottom));
            if (r.left < bounds.left)
                target.x = static_cast<int16_t>(target.x + (bounds.left - r.left));
            else if (r.right > bounds.right)
                target.x = static_cast<int16_t>(target.x - (r.right - bounds.right));
            // Compared after the clamping, so a pointer travelling on beyond the bounds causes no
            // further moves.
            if (target != m_pItem->GetPosition()) {
                m_pItem->SetPosition(target);
                if (m_pItem->MovesWithoutWaiting())
                    FrameworkModalTurn();
                else
                    m_pItem->Update();
            }
            last = p;
        }
        IdleTopDirector();
        if (!FrameworkModalTurn()) {
            abandoned = true;
            break;
        }
        cursor = GetCursorManager();
    }

    // A drag the program has to end (its window closes) is no drop: the item
    // goes back at once.
    if (abandoned) {
        if (m_pItem->GetPosition() != start)
            m_pItem->SetPosition(start);
        return 0;
    }
    if (m_pItem->AcceptDrop())
        return 1;
    if (m_bSnapBack) {
        if (m_pItem->GetPosition() != start) {
            m_pItem->SetPosition(start);
            m_pItem->Update();
        }
    } else {
        m_pItem->GlideTo(start, 1, 10);
    }
    return 0;
}
