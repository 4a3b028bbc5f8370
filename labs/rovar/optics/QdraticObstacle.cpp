/*
 * Builds the four sides of a lens and finds which of them a ray meets. Slots 0 and 1 hold the
 * curved faces, circle arcs for round lenses and conic arcs for the rest, and slots 2 and 3 hold
 * the flat rims. For a round lens, InteractWithRay and FindHit both use RoundLensHit unless inside
 * is 1; the other cases go to CObstacle. Angles given to Init and the setters are folded into a
 * half turn first.
 */
#include "labs/rovar/optics/QdraticObstacle.h"

#include "labs/rovar/optics/PlaneObstacle.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/Side.h"

#include <cmath>

void CQdraticObstacle::Init(int32_t type, CPoint16 point, float angle, float angleStep,
                            int16_t label)
{
    CObstacle::Init(type, point, FoldHalfTurn(angle), angleStep, label);
    m_classCode = static_cast<int32_t>(ClassCode::Lens);
}

void CQdraticObstacle::InitAt(int32_t type, CPoint16 screenPoint, float angleStep)
{
    CObstacle::InitAt(type, screenPoint, angleStep);
    m_classCode = static_cast<int32_t>(ClassCode::Lens);
}

int16_t CQdraticObstacle::MoveTo(CPoint16 point)
{
    return CObstacle::MoveTo(point);
}

int16_t CQdraticObstacle::SetAngle(float angle)
{
    return CObstacle::SetAngle(FoldHalfTurn(angle));
}

int16_t CQdraticObstacle::MoveAndSetAngle(CPoint16 point, float angle)
{
    return CObstacle::MoveAndSetAngle(point, FoldHalfTurn(angle));
}

void CQdraticObstacle::BuildSides()
{
    DeleteSides();
    if (!optics::IsLensType(m_type))
        return;
    // All four records are looked up before any side is made, so a missing one leaves nothing half
    // built.
    const optics::ShapeRecord* records[4];
    for (int slot = 0; slot < 4; ++slot) {
        records[slot] =
            GetShapeRecord(FindShapeRecord(static_cast<int16_t>(m_type), int16_t(slot)));
        if (!records[slot])
            return;
    }
    if (optics::IsRoundLensType(m_type)) {
        const bool weak = m_type == optics::kRoundLensType || m_type == optics::kSmallRoundLensType;
        const int16_t radius = weak ? kLensRadiusWeak : kLensRadiusStrong;
        for (int slot = 0; slot < 2; ++slot)
            m_sides[slot] = new CCircleSide(records[slot], this, kLensAngleStep, radius);
    } else {
        // Types 0 and 2 take conic rows 0 and 1; types 1 and 3 take rows 2 and 3.
        const int16_t firstRow = static_cast<int16_t>(2 * (m_type % 2));
        for (int slot = 0; slot < 2; ++slot) {
            const optics::ConicRow* row = GetConicRow(static_cast<int16_t>(firstRow + slot));
            if (!row)
                return DeleteSides();
            m_sides[slot] = new CQdraticSide(records[slot], row, kLensAngleStep);
        }
    }
    auto* rim2 = new CPlaneSide(records[2], kLensAngleStep);
    auto* rim3 = new CPlaneSide(records[3], kLensAngleStep);
    m_sides[2] = rim2;
    m_sides[3] = rim3;
    // The rims are opposite ends, so each is reversed over the half of the entries where the other
    // is not.
    for (int16_t k = 0; k < 4; ++k)
        rim3->Reverse(k);
    for (int16_t k = 4; k < 8; ++k)
        rim2->Reverse(k);
}

int CQdraticObstacle::RoundLensHit(const CRay* ray, int16_t inside, CVector* hit)
{
    auto accept = [&](int slot, CVector& p) {
        CSide* s = m_sides[slot];
        if (!s)
            return false;
        int16_t facing = 0;
        if (!s->Intersect(ray, &p, &facing))
            return false;
        // With inside 0 only a hit with facing 0 counts, and with inside 1 only one with a nonzero
        // facing.
        if (!(inside != 0 || facing == 0) || !(inside != 1 || facing != 0))
            return false;
        // A hit at the ray's own origin is dropped, so a ray that starts on a side does not meet
        // it again there.
        const float d = static_cast<float>(std::hypot(p.x - ray->origin.x, p.y - ray->origin.y));
        return d > 0.000001f;
    };
    // A flat rim that is met wins at once, before any curved face.
    for (int slot : {2, 3}) {
        CVector p;
        if (accept(slot, p)) {
            *hit = p;
            return slot;
        }
    }
    int slots[2];
    CVector hits[2];
    int count = 0;
    for (int slot : {0, 1}) {
        CVector p;
        if (accept(slot, p)) {
            slots[count] = slot;
            hits[count] = p;
            ++count;
        }
    }
    // NearestHit answers with an index into the gathered hits, not a slot. If only face 1 was met,
    // index 0 stands for slot 1.
    const int i = NearestHit(ray, slots, hits, count);
    if (i < 0)
        return -1;
    *hit = hits[i];
    return slots[i];
}

int32_t CQdraticObstacle::InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit,
                                          int16_t* side, int16_t inside)
{
    if (!optics::IsRoundLensType(m_type) || inside == 1)
        return CObstacle::InteractWithRay(ray, out1, out2, hit, side, inside);
    *out2 = kNoRay;
    // out2 already holds kNoRay here, so the early returns below leave no stale second ray.
    const int16_t b = GetParam1();
    if (!optics::IsBehaviour(b))
        return static_cast<int32_t>(RayResult::NoHit);
    CVector best;
    const int winner = RoundLensHit(ray, inside, &best);
    if (winner < 0)
        return static_cast<int32_t>(RayResult::NoHit);
    *hit = best;
    *side = static_cast<int16_t>(winner);
    // A round lens that lets light through unbent answers a ray from outside
    // as though it missed.
    if (b == int16_t(optics::Behaviour::Pass) || b == int16_t(optics::Behaviour::ColourFilter))
        return static_cast<int32_t>(RayResult::NoHit);
    return ActOnHit(b, ray, out1, out2, best, winner, inside);
}

int CQdraticObstacle::FindHit(const CRay* ray, CVector* hit, int16_t inside)
{
    if (!optics::IsRoundLensType(m_type) || inside == 1)
        return CObstacle::FindHit(ray, hit, inside);
    // These are the behaviours InteractWithRay answers with NoHit, so both methods agree on what a
    // ray meets; hit is left untouched.
    const int16_t b = GetParam1();
    if (!optics::IsBehaviour(b) || b == int16_t(optics::Behaviour::Pass) ||
        b == int16_t(optics::Behaviour::ColourFilter))
        return -1;
    return RoundLensHit(ray, inside, hit);
}
