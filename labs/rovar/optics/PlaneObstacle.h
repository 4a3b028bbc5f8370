#pragma once

// Elements bounded by straight sides: mirrors, blocks, barriers, and the
// four walls of the table (type 20).

#include "labs/rovar/optics/Obstacle.h"

// Angles of 180 degrees or more fold back by a half turn: a straight
// element looks the same either way, and its frames and side entries stop
// at 157.5 degrees.
float FoldHalfTurn(float angle);

class CPlaneObstacle : public CObstacle
{
public:
    CPlaneObstacle() = default;
    CPlaneObstacle(const CPlaneObstacle& other) = default;

    void Init(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label) override;
    void InitAt(int32_t type, CPoint16 screenPoint, float angleStep) override;
    int16_t MoveTo(CPoint16 point) override;
    int16_t SetAngle(float angle) override;
    int16_t MoveAndSetAngle(CPoint16 point, float angle) override;
    void BuildSides() override;
};

class CFilterObstacle : public CPlaneObstacle
{
public:
    CFilterObstacle() = default;
    CFilterObstacle(const CFilterObstacle& other) = default;

    void InitFilter(int32_t type, CPoint16 point, float angle, float angleStep, uint8_t colour,
                    int16_t label);
    void InitAt(int32_t type, CPoint16 screenPoint, float angleStep) override;
    void SetColour(uint8_t colour);
    uint8_t GetColour() override { return m_colour; }
    CColourMap& GetColourMap(CColourMap& map) override;
    uint8_t Passes(uint8_t rayColour) const { return static_cast<uint8_t>(m_colour & rayColour); }

private:
    uint8_t m_colour = 7;
};

// A light colour: 1 to 7; anything else is taken as white.
uint8_t ValidLightColour(uint8_t colour);
// The first palette index of a colour's band, module-relative.
inline uint8_t ColourBand(uint8_t colour)
{
    return static_cast<uint8_t>(16 + 6 * (colour - 1));
}
