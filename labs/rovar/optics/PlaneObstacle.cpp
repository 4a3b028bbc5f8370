/*
 * Adds the rules for straight elements, table walls and filters on top of CObstacle. Angles are
 * folded into a half turn before the base class gets them, except a wall's, which goes whole to
 * PlaceWall. Init places a wall, and later moves and turns of it are refused with 0. BuildSides
 * makes the side objects from shape records, and a filter also applies its colour map whenever its
 * colour is set.
 */
#include "labs/rovar/optics/PlaneObstacle.h"

#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/Side.h"

// At most one half turn comes off: 202.5 gives 22.5 and 157.5 stays, but 360 would give 180, so
// angles must arrive below 360.
float FoldHalfTurn(float angle)
{
    return angle + 0.000001f >= 180.0f ? angle - 180.0f : angle;
}

uint8_t ValidLightColour(uint8_t colour)
{
    // Zero must not get through, because ColourBand subtracts one and would start at 10, below the
    // first band at 16.
    return colour >= 1 && colour <= optics::kWhiteLight ? colour : optics::kWhiteLight;
}

void CPlaneObstacle::Init(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label)
{
    if (type != optics::kWallType)
        angle = FoldHalfTurn(angle);
    CObstacle::Init(type, point, angle, angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::Plane);
    if (type == optics::kWallType) {
        UpdateBounds();
        m_angle = angle;
        m_type = optics::kWallType;
        if (auto* wall = dynamic_cast<CPlaneSide*>(m_sides[0]))
            wall->PlaceWall(angle);
    }
}

void CPlaneObstacle::InitAt(int32_t type, CPoint16 screenPoint, float angleStep)
{
    CObstacle::InitAt(type, screenPoint, angleStep);
    m_classCode = static_cast<int32_t>(ClassCode::Plane);
}

int16_t CPlaneObstacle::MoveTo(CPoint16 point)
{
    if (m_type == optics::kWallType)
        return 0;
    return CObstacle::MoveTo(point);
}

int16_t CPlaneObstacle::SetAngle(float angle)
{
    if (m_type == optics::kWallType)
        return 0;
    return CObstacle::SetAngle(FoldHalfTurn(angle));
}

int16_t CPlaneObstacle::MoveAndSetAngle(CPoint16 point, float angle)
{
    if (m_type == optics::kWallType)
        return 0;
    return CObstacle::MoveAndSetAngle(point, FoldHalfTurn(angle));
}

void CPlaneObstacle::BuildSides()
{
    DeleteSides();
    if (optics::IsPlaneType(m_type) || optics::IsFilterType(m_type)) {
        CPlaneSide* sides[4];
        for (int slot = 0; slot < 4; ++slot) {
            const optics::ShapeRecord* record =
                GetShapeRecord(FindShapeRecord(static_cast<int16_t>(m_type), int16_t(slot)));
            if (!record)
                return DeleteSides();
            // Each side goes into m_sides as soon as it is made, so DeleteSides reaches the
            // earlier ones when a later record is missing.
            sides[slot] = new CPlaneSide(record, m_angleStep);
            m_sides[slot] = sides[slot];
        }
        // Sides 0 and 1 are opposite faces, so side 1 is reversed at all eight entries. The ends
        // are numbered by their own angle, a quarter turn off the element's, which wraps at entry
        // 4 (4 x 22.5 = 90), so sides 3 and 2 split the reversals there.
        for (int16_t k = 0; k < 8; ++k)
            sides[1]->Reverse(k);
        for (int16_t k = 0; k < 4; ++k)
            sides[3]->Reverse(k);
        for (int16_t k = 4; k < 8; ++k)
            sides[2]->Reverse(k);
    } else if (m_type == optics::kWallType) {
        const optics::ShapeRecord* record = GetShapeRecord(FindShapeRecord(optics::kWallType, 0));
        if (!record)
            return;
        auto* wall = new CPlaneSide(record, 90.0f);
        m_sides[0] = wall;
        for (int16_t k = 1; k < 8; ++k)
            wall->Reverse(k);
    }
}

void CFilterObstacle::InitFilter(int32_t type, CPoint16 point, float angle, float angleStep,
                                 uint8_t colour, int16_t label)
{
    angle = FoldHalfTurn(angle);
    CPlaneObstacle::Init(type, point, angle, angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::Filter);
    SetColour(colour);
}

void CFilterObstacle::InitAt(int32_t type, CPoint16 screenPoint, float angleStep)
{
    CPlaneObstacle::InitAt(type, screenPoint, angleStep);
    m_classCode = static_cast<int32_t>(ClassCode::Filter);
    SetColour(3);
}

void CFilterObstacle::SetColour(uint8_t colour)
{
    m_colour = ValidLightColour(colour);
    ApplyColourMap();
}

CColourMap& CFilterObstacle::GetColourMap(CColourMap& map)
{
    map = CColourMap();
    // Colour 3, for example, pairs 17 with 16 + 6 x 2 = 28.
    map.Add(17, ColourBand(m_colour));
    return map;
}
