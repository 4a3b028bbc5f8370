#pragma once

// The light sources: the beam source that sits against a wall and sends one,
// three or five parallel rays across the table, and the point source that
// sends sixteen rays all round.

#include "labs/rovar/optics/Obstacle.h"

class IRayQueue;

inline constexpr double kBeamSpacing = 7.0;
inline constexpr int kPointSourceRays = 16;
inline constexpr float kPointSourceStep = 22.5f;

class CSourceObstacle : public CObstacle
{
public:
    CSourceObstacle();
    CSourceObstacle(const CSourceObstacle& other);

    int32_t InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit, int16_t* side,
                            int16_t inside) override;
    int FindHit(const CRay*, CVector*, int16_t) override { return -1; }
    int16_t MoveTo(CPoint16 point) override;
    int16_t SetAngle(float angle) override;
    void DragMove() override;
    uint8_t GetColour() override { return m_colour; }
    CColourMap& GetColourMap(CColourMap& map) override;
    int16_t AngleToIndex(float angle) override;

    virtual void InitSource(int32_t type, CPoint16 point, float angle, float angleStep,
                            uint8_t colour, int16_t label, IRayQueue* table);
    virtual void InitSourceAt(int32_t type, CPoint16 screenPoint, float angleStep,
                              IRayQueue* table);
    virtual void SetDirection(int16_t code);

    void SetColour(uint8_t colour);
    virtual void EmitRays();
    const CRay& GetTemplateRay() const { return m_template; }

protected:
    void UpdateBeamRay();
    void QueueCopy(CVector shift);

    CRay m_template;
    uint8_t m_colour = 1;
    IRayQueue* m_table = nullptr;
};

class CPtSourceObstacle : public CSourceObstacle
{
public:
    CPtSourceObstacle() = default;
    CPtSourceObstacle(const CPtSourceObstacle& other) = default;

    int32_t InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit, int16_t* side,
                            int16_t inside) override;
    int16_t MoveTo(CPoint16 point) override;
    void DragMove() override;
    void BuildSides() override {}
    void EmitRays() override;

private:
    void UpdateRayOrigin();
};

// A beam source faces one of the four walls: the nearest of 0, 90, 180 and
// 270 degrees.
float SnapToWall(float angle);
