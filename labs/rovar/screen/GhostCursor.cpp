/*
 * Answers pointer questions from either the real mouse or a simulated ghost, chosen by m_ghostOn
 * at each call. StartGhostMove fixes a glide's start, step and target; after that GetMouseButton
 * doubles as the glide's clock, so a loop that polls the button also moves the ghost.
 * MoveGhostAnim has to run before AdvanceGlide, because both work out the next point from the same
 * m_glideLeft. CTablePointer passes the table's answers on to the elements.
 */
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/screen/UserTableWizard.h"

#include <cmath>

namespace {

constexpr uint32_t kGlideStepTicks = 4;

// The ghost picture's hot spot for a pointer shape; false keeps the last.
bool GhostHotSpot(int16_t picture, CPoint16* hot)
{
    switch (picture) {
    case kCursorOpenHand:
        *hot = CPoint16(8, 9);
        return true;
    case kCursorClosedHand:
        *hot = CPoint16(5, 6);
        return true;
    case kCursorTurn:
        *hot = CPoint16(7, 7);
        return true;
    case kCursorProbe:
        *hot = CPoint16(14, 0);
        return true;
    case kCursorGhostPointer:
        *hot = CPoint16(0, 0);
        return true;
    default:
        return false;
    }
}

} // namespace

int16_t CUserTableWizard::GetMouseButton()
{
    if (!m_ghostOn) {
        // The window's own events carry the button's release.
        CModalLoop::ServeWindow();
        if (CModalLoop::CloseWaiting())
            return 0;
        return IsMouseButtonDown();
    }
    // A real press takes the simulated button away from the tour, and so
    // does a close that waits.
    if (GetMouseClick(0) || CModalLoop::CloseWaiting())
        m_ghostButton = 0;
    const uint32_t now = TickCount();
    // The strict test puts polled steps at least five ticks apart, and the unsigned difference
    // stays right when the tick count wraps. Once the button is up, polling no longer moves the
    // ghost.
    if (m_ghostButton && now - m_lastGlideTick > kGlideStepTicks) {
        MoveGhostAnim();
        AdvanceGlide();
        m_lastGlideTick = now;
    }
    return m_ghostButton;
}

CPoint16 CUserTableWizard::GetMousePos()
{
    if (m_ghostOn)
        return m_ghostPos;
    CPoint16 p(0, 0);
    GetMouse(&p.x, &p.y);
    return p;
}

void CUserTableWizard::GetMousePos(int16_t* x, int16_t* y)
{
    const CPoint16 p = GetMousePos();
    *x = p.x;
    *y = p.y;
}

CPoint16 CUserTableWizard::GetClickPoint()
{
    if (m_ghostOn)
        return m_ghostClick;
    CPoint16 p(0, 0);
    GetClickLocation(&p.x, &p.y);
    return p;
}

void CUserTableWizard::SetCursorShape(int16_t picture, int16_t arg)
{
    if (!m_ghostOn) {
        SetMouseCursorSprite(picture, arg);
        return;
    }
    if (picture == kCursorNormal)
        picture = kCursorGhostPointer;
    AnimAddSetSprite(m_ghostAnim, picture);
    // The sprite sits at the pointer position minus the hot spot, so the old offset is undone and
    // the new one applied to keep the tip in place. Open hand (8, 9) to closed hand (5, 6) shifts
    // the sprite by (3, 3). An unlisted picture keeps the old hot spot, and the two moves cancel.
    AnimAddMoveBy(m_ghostAnim, m_ghostHotSpot.x, m_ghostHotSpot.y);
    GhostHotSpot(picture, &m_ghostHotSpot);
    AnimAddMoveBy(m_ghostAnim, int16_t(-m_ghostHotSpot.x), int16_t(-m_ghostHotSpot.y));
}

void CUserTableWizard::RaiseCursorLayer(int16_t layer)
{
    CCorAnim* anim = layer == kCursorLayerExtra1   ? m_extraAnim1
                     : layer == kCursorLayerExtra2 ? m_extraAnim2
                     : layer == kCursorLayerGhost  ? m_ghostAnim
                                                   : nullptr;
    if (anim)
        AnimBringToFront(anim);
}

void CUserTableWizard::StartGhostMove(CPoint16 from, CPoint16 to, double speed, int16_t animate)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // The speed is the distance covered per step: a move by (30, 40) at speed 5 takes 50 / 5 = 10
    // steps of (3, 4). A speed of zero or less gives no steps.
    const int16_t n = speed > 0.0 ? RoundToInt16(std::sqrt(dx * dx + dy * dy) / speed) : 0;
    m_glideSteps = m_glideLeft = n > 0 ? n : 0;
    m_glideStep = m_glideSteps > 0 ? CVector(dx / m_glideSteps, dy / m_glideSteps) : CVector(0, 0);
    m_ghostPos = m_glideStart = from;
    m_glideTarget = to;
    m_lastGlideTick = TickCount();
    if (!animate)
        return;
    const CPoint16 hot = m_ghostHotSpot;
    const CPoint16 start = from - hot;
    AnimAddMoveTo(m_ghostAnim, start.x, start.y);
    // Each point is rounded from the start, not from the point before, so rounding errors do not
    // add up. The last step is queued after the loop from the exact target.
    for (int i = 1; i < m_glideSteps; ++i) {
        const CPoint16 at =
            m_glideStart +
            CPoint16(RoundToInt16(i * m_glideStep.x), RoundToInt16(i * m_glideStep.y)) - hot;
        AnimAddMoveTo(m_ghostAnim, at.x, at.y);
        AnimAddModuleEvent(m_ghostAnim, kGlideEvent);
        AnimAddWait(m_ghostAnim, int16_t(kGlideStepTicks));
    }
    const CPoint16 end = to - hot;
    AnimAddMoveTo(m_ghostAnim, end.x, end.y);
    AnimAddModuleEvent(m_ghostAnim, kGlideEvent);
    AnimAddWait(m_ghostAnim, int16_t(kGlideStepTicks));
}

void CUserTableWizard::MoveGhostAnim()
{
    if (!m_ghostOn || m_ghostPos == m_glideTarget)
        return;
    CPoint16 at;
    if (m_glideLeft >= 2) {
        // The count begins at 0, so the first step lands on the start itself: four steps visit the
        // start, one step on, two steps on, then the target.
        const int done = m_glideSteps - m_glideLeft;
        at = m_glideStart +
             CPoint16(RoundToInt16(done * m_glideStep.x), RoundToInt16(done * m_glideStep.y));
    } else if (m_glideLeft == 1) {
        at = m_glideTarget;
    } else {
        return;
    }
    at = at - m_ghostHotSpot;
    AnimAddMoveTo(m_ghostAnim, at.x, at.y);
}

void CUserTableWizard::AdvanceGlide()
{
    if (m_glideLeft >= 2) {
        const int done = m_glideSteps - m_glideLeft;
        m_ghostPos = m_glideStart + CPoint16(RoundToInt16(done * m_glideStep.x),
                                             RoundToInt16(done * m_glideStep.y));
        --m_glideLeft;
    } else if (m_glideLeft == 1) {
        m_ghostPos = m_glideTarget;
        m_glideLeft = 0;
    } else if (m_ghostButton) {
        // The button goes up one call after the target is reached, so a drag loop can still see
        // the final position with the button down.
        m_ghostButton = 0;
    }
}

// --- the elements' view of the pointer ------------------------------------------------------

CPoint16 CTablePointer::GetClickPoint()
{
    return m_table.GetClickPoint();
}

int16_t CTablePointer::GetMouseButton()
{
    return m_table.GetMouseButton();
}

CPoint16 CTablePointer::GetMousePos()
{
    return m_table.GetMousePos();
}

bool CTablePointer::IsGhostActive()
{
    return m_table.IsGhostActive() != 0;
}

void CTablePointer::RaiseCursorLayer(int16_t layer)
{
    m_table.RaiseCursorLayer(layer);
}

int16_t CTablePointer::TrackRimSide(CObstacle* source, CPoint16 pointer, int16_t* side)
{
    return m_table.TrackRimSide(source, pointer, side);
}
