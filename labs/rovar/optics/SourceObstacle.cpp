/*
 * Keeps a template ray in step with a light source's position, angle and colour, and turns it into
 * rays for a queue. Moving or turning a beam source rebuilds the template's origin and direction,
 * and setting the colour rewrites its tag. EmitRays then queues copies: shifted sideways for a
 * beam source, turned to sixteen directions for a point source. The queue is not owned and may be
 * null, and then nothing is sent.
 */
#include "labs/rovar/optics/SourceObstacle.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/Side.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>

// The result is exactly 0, 90, 180 or 270. For example -100 becomes 260, which rounds to 3 quarter
// turns or 270, while 350 rounds up to 360 and is folded back to 0. An infinite or NaN angle gives
// 0.
float SnapToWall(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    a = std::round(a / 90.0f) * 90.0f;
    return a >= 360.0f ? 0.0f : a;
}

CSourceObstacle::CSourceObstacle() : m_template(kNoRay)
{
}

CSourceObstacle::CSourceObstacle(const CSourceObstacle& other)
    : CObstacle(other), m_template(other.m_template), m_colour(other.m_colour),
      m_table(other.m_table)
{
    m_template.tag = m_colour;
}

void CSourceObstacle::InitSource(int32_t type, CPoint16 point, float angle, float angleStep,
                                 uint8_t colour, int16_t label, IRayQueue* table)
{
    CObstacle::Init(type, point, SnapToWall(angle), angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::LightSource);
    m_table = table;
    UpdateBeamRay();
    SetColour(colour);
}

void CSourceObstacle::InitSourceAt(int32_t type, CPoint16 screenPoint, float angleStep,
                                   IRayQueue* table)
{
    CObstacle::InitAt(type, screenPoint, angleStep);
    m_classCode = static_cast<int32_t>(ClassCode::LightSource);
    m_table = table;
    SetColour(1);
}

void CSourceObstacle::SetColour(uint8_t colour)
{
    m_colour = ValidLightColour(colour);
    m_template.tag = m_colour;
    ApplyColourMap();
}

// Shifts the indices 16 to 20 by six for each colour past the first: colour 3 has k = 12, so 16
// maps to 28 and 20 to 32.
CColourMap& CSourceObstacle::GetColourMap(CColourMap& map)
{
    map = CColourMap();
    const uint8_t k = static_cast<uint8_t>(6 * (m_colour - 1));
    for (uint8_t i = 16; i <= 20; ++i)
        map.Add(i, static_cast<uint8_t>(i + k));
    return map;
}

int16_t CSourceObstacle::AngleToIndex(float angle)
{
    if (!(m_angleStep > 0.0f))
        return 0;
    // Two indices to an angle step: with a step of 45, 90 degrees gives 4. The clamp keeps within
    // the frames.
    const int16_t index = RoundToInt16(static_cast<double>(2.0f * angle / m_angleStep));
    return std::clamp<int16_t>(index, 0, static_cast<int16_t>(m_params.frameCount - 1));
}

// A source on a rim faces away from it: the bottom rim is y = 0, so its beam runs at 90 towards
// larger y. Any other code gives angle 0.
void CSourceObstacle::SetDirection(int16_t code)
{
    switch (code) {
    case kRimBottom:
        SetAngle(90.0f);
        break;
    case kRimRight:
        SetAngle(180.0f);
        break;
    case kRimTop:
        SetAngle(270.0f);
        break;
    default:
        SetAngle(0.0f);
        break;
    }
}

int32_t CSourceObstacle::InteractWithRay(const CRay*, CRay*, CRay*, CVector*, int16_t*, int16_t)
{
    return static_cast<int32_t>(RayResult::NoHit);
}

int16_t CSourceObstacle::MoveTo(CPoint16 point)
{
    if (!MovePicture(point))
        return 0;
    UpdateBeamRay();
    return 1;
}

int16_t CSourceObstacle::SetAngle(float angle)
{
    angle = SnapToWall(angle);
    if (angle == m_angle)
        return 0;
    m_angle = angle;
    m_pictureId = GetSpriteForAngle(angle);
    m_picturePos = LabToScreen(m_position) - GetOffsetForAngle(angle);
    UpdateBounds();
    UpdateBeamRay();
    return 1;
}

// The beam starts at the table's edge, not at the source: position (50, 120) with angle 180 gives
// origin (398, 120) and direction (-1, 0). The cast loses nothing because snapped angles are
// whole.
void CSourceObstacle::UpdateBeamRay()
{
    const double x = m_position.x;
    const double y = m_position.y;
    switch (static_cast<int>(m_angle)) {
    case 0:
        m_template.origin = CVector(0.0, y);
        m_template.direction = CVector(1.0, 0.0);
        break;
    case 90:
        m_template.origin = CVector(x, 0.0);
        m_template.direction = CVector(0.0, 1.0);
        break;
    case 180:
        m_template.origin = CVector(398.0, y);
        m_template.direction = CVector(-1.0, 0.0);
        break;
    case 270:
        m_template.origin = CVector(x, 398.0);
        m_template.direction = CVector(0.0, -1.0);
        break;
    default:
        break;
    }
    m_template.UpdateProducts();
}

// Only the copy is shifted, so the template stays on the middle line. The queue takes ownership of
// the copy.
void CSourceObstacle::QueueCopy(CVector shift)
{
    if (!m_table)
        return;
    auto ray = std::make_unique<CRay>(m_template);
    ray->origin = CVector(ray->origin.x + shift.x, ray->origin.y + shift.y);
    ray->UpdateProducts();
    m_table->QueueRay(std::move(ray));
}

// The middle ray goes first, then pairs on either side of it: at angle 0 and y = 100, five beams
// start at y = 100, 93, 107, 86 and 114. Types other than the two tested send three.
void CSourceObstacle::EmitRays()
{
    QueueCopy(CVector(0.0, 0.0));
    if (m_type == optics::kBeamSourceType)
        return;
    const int a = static_cast<int>(m_angle);
    const CVector off =
        (a == 90 || a == 270) ? CVector(kBeamSpacing, 0.0) : CVector(0.0, kBeamSpacing);
    QueueCopy(CVector(-off.x, -off.y));
    QueueCopy(off);
    if (m_type == optics::kFiveBeamSourceType) {
        QueueCopy(CVector(-2 * off.x, -2 * off.y));
        QueueCopy(CVector(2 * off.x, 2 * off.y));
    }
}

void CSourceObstacle::DragMove()
{
    IObstaclePointer* pointer = GetObstaclePointer();
    if (!pointer)
        return;
    const CPoint16 grab = GrabOffset(pointer->GetClickPoint());
    m_dragging = 1;
    platform::Trace(platform::TraceArea::Core, "a drag begins");
    BringToFront();
    if (pointer->IsGhostActive())
        pointer->RaiseCursorLayer(kCursorLayerGhost);
    bool first = true;
    CPoint16 last = kNoPoint;
    while (pointer->GetMouseButton()) {
        const CPoint16 m = pointer->GetMousePos();
        const int16_t moved = MoveTo(ScreenToTable(m + grab));
        // The rim is tested on the first pass and after the mouse has moved, so holding still
        // never turns the source.
        if (first || m != last) {
            int16_t side = 0;
            if (pointer->TrackRimSide(this, m, &side))
                SetDirection(side);
        }
        if (moved)
            ShowPlaced();
        Delay(0);
        if (!pointer->IsGhostActive())
            UpdateScreen(0);
        first = false;
        last = m;
    }
    m_dragging = 0;
}

int32_t CPtSourceObstacle::InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit,
                                           int16_t* side, int16_t inside)
{
    return CSourceObstacle::InteractWithRay(ray, out1, out2, hit, side, inside);
}

// Goes past CSourceObstacle::MoveTo, whose UpdateBeamRay would put the origin on a table edge.
int16_t CPtSourceObstacle::MoveTo(CPoint16 point)
{
    const int16_t moved = CObstacle::MoveTo(point);
    UpdateRayOrigin();
    return moved;
}

void CPtSourceObstacle::DragMove()
{
    CObstacle::DragMove();
}

void CPtSourceObstacle::UpdateRayOrigin()
{
    m_template.origin = CVector(m_position);
    m_template.UpdateProducts();
}

void CPtSourceObstacle::EmitRays()
{
    // Set again here because InitSource and SetAngle leave an origin on the table's edge in the
    // template.
    m_template.origin = CVector(m_position);
    m_template.tag = m_colour;
    if (!m_table)
        return;
    for (int i = 0; i < kPointSourceRays; ++i) {
        auto ray = std::make_unique<CRay>(m_template);
        // Sixteen steps of 22.5 degrees, 0 to 337.5, fill the circle without a repeat.
        const double theta = LabRadians(i * kPointSourceStep);
        ray->direction = CVector(std::cos(theta), std::sin(theta));
        ray->UpdateProducts();
        m_table->QueueRay(std::move(ray));
    }
}
