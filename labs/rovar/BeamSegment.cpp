/*
 * Keeps one traced piece of light and draws it. Reset stores the rays, end points and element it
 * is given, works out the squared length and then lets Normalize order the ends, which Draw later
 * maps to the screen.
 */
#include "labs/rovar/BeamSegment.h"

#include "labs/rovar/LabConstants.h"
#include "labs/rovar/render/BeamRasterizer.h"

#include <utility>

namespace {

// Coordinates are widened before squaring, since the square of a wide int16_t difference would
// overflow an int.
double LengthSquared(CPoint16 start, CPoint16 end)
{
    const double dx = double(start.x) - end.x;
    const double dy = double(start.y) - end.y;
    return dx * dx + dy * dy;
}

} // namespace

CBeamSegment::CBeamSegment(const CRay& rayIn, const CRay& rayContinuing, const CRay& raySecond,
                           CPoint16 start, CPoint16 end, CObstacle* element, int16_t sideCode,
                           int16_t entered)
{
    Reset(rayIn, rayContinuing, raySecond, start, end, element, sideCode, entered);
}

void CBeamSegment::Reset(const CRay& rayIn, const CRay& rayContinuing, const CRay& raySecond,
                         CPoint16 start, CPoint16 end, CObstacle* element, int16_t sideCode,
                         int16_t entered)
{
    m_rayIn = rayIn;
    m_rayContinuing = rayContinuing;
    m_raySecond = raySecond;
    m_start = start;
    m_end = end;
    m_element = element;
    // Saved apart because Normalize may swap the ends: a ray from (50, 10) to (20, 30) ends up
    // with m_end at (50, 10), while the hit point stays (20, 30).
    m_hitPoint = end;
    m_sideCode = sideCode;
    m_entered = entered;
    m_lengthSquared = LengthSquared(start, end);
    Normalize();
}

void CBeamSegment::Normalize()
{
    if (m_start.x > m_end.x || (m_start.x == m_end.x && m_start.y > m_end.y))
        std::swap(m_start, m_end);
}

void CBeamSegment::Draw(int16_t sprite) const
{
    int16_t width = 0;
    // The mask is passed less one, so mask 7 goes in as 6.
    DrawBeam(BeamShadeProfile, BeamWidthForSlope, kTableSurfaceOrigin, LabToScreen(m_start),
             LabToScreen(m_end), sprite, GetColour() - 1, &width);
}
