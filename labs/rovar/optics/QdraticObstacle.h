#pragma once

// The lenses: two curved faces (conic arcs for types 0 to 3, circle arcs for
// types 4 to 7) and two flat rims.

#include "labs/rovar/optics/Obstacle.h"

class CQdraticObstacle : public CObstacle
{
public:
    CQdraticObstacle() = default;
    CQdraticObstacle(const CQdraticObstacle& other) = default;

    void Init(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label) override;
    void InitAt(int32_t type, CPoint16 screenPoint, float angleStep) override;
    int32_t InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit, int16_t* side,
                            int16_t inside) override;
    int FindHit(const CRay* ray, CVector* hit, int16_t inside) override;
    int16_t MoveTo(CPoint16 point) override;
    int16_t SetAngle(float angle) override;
    int16_t MoveAndSetAngle(CPoint16 point, float angle) override;
    void BuildSides() override;

private:
    // The face of a round lens a ray from outside meets, and the hit; -1
    // when it meets none.
    int RoundLensHit(const CRay* ray, int16_t inside, CVector* hit);
};

inline constexpr int16_t kLensRadiusWeak = 109;
inline constexpr int16_t kLensRadiusStrong = 47;
inline constexpr float kLensAngleStep = 22.5f;
