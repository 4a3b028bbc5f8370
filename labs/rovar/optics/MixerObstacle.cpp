/*
 * Gathers the colour bits of incoming rays into a three-bit mask, shows that mask by remapping
 * colours on the mixer's picture, and queues one ray carrying it from the rim. AddColour and
 * ResetColour change the mask and refresh the picture together, so the two stay in step. Both ways
 * of initialising create the main animation before the first colour map is applied, because the
 * remap is set on that animation.
 */
#include "labs/rovar/optics/MixerObstacle.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/Side.h"

#include <cmath>

CMixerObstacle::CMixerObstacle(const CMixerObstacle& other)
    : CObstacle(other), m_table(other.m_table)
{
    // The copy starts with an empty mask and shares the table pointer; its own new animation needs
    // the remap set again.
    ApplyColourMap();
}

CMixerObstacle::~CMixerObstacle()
{
    m_collected = 0;
    m_emitted = kNoRay;
}

void CMixerObstacle::InitMixer(int32_t type, CPoint16 point, float angle, float angleStep,
                               int16_t label, IRayQueue* table)
{
    CObstacle::Init(type, point, angle, angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::Mixer);
    m_table = table;
    // Adding no bits leaves the mask alone but puts the colour map on the animation Init has just
    // made.
    AddColour(0);
}

void CMixerObstacle::InitMixerAt(int32_t type, CPoint16 screenPoint, float angleStep,
                                 IRayQueue* table)
{
    m_table = table;
    // Its handle is placed once it stands on the table.
    InitPicture(type, screenPoint, angleStep);
    AddColour(0);
    m_classCode = static_cast<int32_t>(ClassCode::Mixer);
    m_createdInBin = 1;
}

void CMixerObstacle::BuildSides()
{
    DeleteSides();
    const optics::ShapeRecord* record =
        GetShapeRecord(FindShapeRecord(static_cast<int16_t>(m_type), 0));
    if (record)
        m_sides[0] = new CCircleSide(record, this, 45.0f, kMixerRadius);
}

void CMixerObstacle::PlaceHandles()
{
    // Single precision, as the angle itself: the handle of an upright mixer
    // lies exactly r above it, not a unit short.
    const float r = static_cast<float>(GetParam4() + 4);
    const double a = LabRadians(m_angle);
    const float dx = static_cast<float>(std::cos(a)) * r;
    const float dy = static_cast<float>(std::sin(a)) * r;
    const CPoint16 handle(static_cast<int16_t>(m_position.x + static_cast<int>(std::trunc(dx))),
                          static_cast<int16_t>(m_position.y + static_cast<int>(std::trunc(dy))));
    m_handle1 = LabToScreen(handle);
    m_handle2 = kNoPoint;
}

float CMixerObstacle::SnapAngle(float a)
{
    // Unlike the base rule this covers a whole turn: bearing 90 gives 0, 180 gives 270, and 91
    // gives 359, which a step of 22.5 rounds to 16 steps and so to 0.
    float turned = a <= 90.0f ? 90.0f - a : 450.0f - a;
    // The raw index: 16 steps is a whole turn and comes back as 0.
    if (m_angleStep > 0.0f)
        turned = RoundToInt16(static_cast<double>(turned / m_angleStep)) * m_angleStep;
    if (turned >= 360.0f)
        turned -= 360.0f;
    return turned;
}

CColourMap& CMixerObstacle::GetColourMap(CColourMap& map)
{
    map = CColourMap();
    if (m_collected == 0) {
        map.Add(17, 55);
        map.Add(21, 57);
    } else {
        // Each mask from 1 to 7 has a block of six: mask 3 gives k = 12, so 17 becomes 29 and 21
        // becomes 33.
        const uint8_t k = static_cast<uint8_t>(6 * (m_collected - 1));
        map.Add(17, static_cast<uint8_t>(17 + k));
        map.Add(21, static_cast<uint8_t>(21 + k));
    }
    return map;
}

void CMixerObstacle::AddColour(uint8_t colour)
{
    m_collected = static_cast<uint8_t>((m_collected | colour) & 7);
    ApplyColourMap();
}

void CMixerObstacle::ResetColour()
{
    m_collected = 0;
    ApplyColourMap();
}

void CMixerObstacle::EmitMixedRay()
{
    // An empty mask sends nothing, and m_emitted keeps its earlier ray.
    if (m_collected == 0)
        return;
    const double a = LabRadians(m_angle);
    const CVector d(std::cos(a), std::sin(a));
    m_emitted.direction = d;
    m_emitted.origin = CVector(m_position.x + kMixerRim * d.x, m_position.y + kMixerRim * d.y);
    m_emitted.tag = m_collected;
    m_emitted.UpdateProducts();
    if (m_table)
        m_table->QueueRay(std::make_unique<CRay>(m_emitted));
}
