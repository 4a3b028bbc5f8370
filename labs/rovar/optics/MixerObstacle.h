#pragma once

// The colour mixer: collects the colours of the rays that end on it and
// sends one ray of their union from its rim, in the direction it faces.

#include "labs/rovar/optics/Obstacle.h"

class IRayQueue;

inline constexpr int16_t kMixerRadius = 17;
inline constexpr double kMixerRim = 17.0;

class CMixerObstacle : public CObstacle
{
public:
    CMixerObstacle() = default;
    CMixerObstacle(const CMixerObstacle& other);
    ~CMixerObstacle() override;

    void InitMixer(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label,
                   IRayQueue* table);
    void InitMixerAt(int32_t type, CPoint16 screenPoint, float angleStep, IRayQueue* table);

    void PlaceHandles() override;
    CColourMap& GetColourMap(CColourMap& map) override;
    void BuildSides() override;
    float SnapAngle(float bearing) override;

    void AddColour(uint8_t colour);
    void ResetColour();
    void EmitMixedRay();
    uint8_t GetCollectedColour() const { return m_collected; }
    const CRay& GetEmittedRay() const { return m_emitted; }

protected:
    int ParamFrames() const override { return optics::kMixerFrames; }

private:
    uint8_t m_collected = 0;
    CRay m_emitted;
    IRayQueue* m_table = nullptr;
};
