#pragma once

// One straight piece of light the tracer found: from a ray's origin to the
// element it met, kept by the table and drawn into its surface.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class CObstacle;

class CBeamSegment
{
public:
    CBeamSegment(const CRay& rayIn, const CRay& rayContinuing, const CRay& raySecond,
                 CPoint16 start, CPoint16 end, CObstacle* element, int16_t sideCode,
                 int16_t entered);
    virtual ~CBeamSegment() = default;
    // Made again in place, as the constructor makes it: the table fills
    // its spare segments so.
    void Reset(const CRay& rayIn, const CRay& rayContinuing, const CRay& raySecond, CPoint16 start,
               CPoint16 end, CObstacle* element, int16_t sideCode, int16_t entered);

    // Left to right; bottom to top when vertical.
    void Normalize();
    void Draw(int16_t sprite) const;

    const CRay& GetRayIn() const { return m_rayIn; }
    const CRay& GetRayContinuing() const { return m_rayContinuing; }
    const CRay& GetRaySecond() const { return m_raySecond; }
    CPoint16 GetStart() const { return m_start; }
    CPoint16 GetEnd() const { return m_end; }
    CObstacle* GetElement() const { return m_element; }
    CPoint16 GetHitPoint() const { return m_hitPoint; }
    int16_t GetSideCode() const { return m_sideCode; }
    int16_t EntersElement() const { return m_entered; }
    double GetLengthSquared() const { return m_lengthSquared; }
    // The colour mask the segment is drawn in.
    uint8_t GetColour() const { return static_cast<uint8_t>(m_rayIn.tag & 0xFF); }

private:
    CRay m_rayIn;
    CRay m_rayContinuing;
    CRay m_raySecond;
    CPoint16 m_start;
    CPoint16 m_end;
    CObstacle* m_element;
    CPoint16 m_hitPoint;
    int16_t m_sideCode;
    int16_t m_entered;
    double m_lengthSquared;
};
