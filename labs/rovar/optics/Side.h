#pragma once

// The optical sides of an element: the pieces of geometry a ray can meet. A
// side reads its anchor and end points for its rotation index from its shape
// record; the element owns its sides.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/optics/ShapeFormat.h"

#include <cstdint>

class CObstacle;

enum class SideKind : int32_t {
    Plane = 1,
    Quadric = 2,
    Circle = 3,
};

// The refractive index of every glass element.
inline constexpr double kGlassIndex = 1.472;

class CSide
{
public:
    CSide(const optics::ShapeRecord* record, float angleStep);
    virtual ~CSide() = default;

    virtual void Assign(const CSide& other);
    virtual void Move(CPoint16 point) = 0;
    virtual void SetAngle(float angle) = 0;
    virtual void Place(CPoint16 point, float angle) = 0;
    virtual void Draw(int16_t mode) = 0;
    // 1 and the point in `hit` when the ray meets the side; `facing` tells
    // which way the ray crosses it (the kinds say how).
    virtual int32_t Intersect(const CRay* ray, CVector* hit, int16_t* facing);
    virtual CVector GetNormal(CVector point);
    virtual void IntersectCurve(const CRay*, const CRay*, CVector) {}
    virtual int16_t ContainsPoint(CVector point);
    // ContainsPoint of the box itself, for the sides that keep it.
    bool InBounds(CVector p) const
    {
        return m_bounds.left <= p.x && p.x <= m_bounds.right && m_bounds.bottom <= p.y &&
               p.y <= m_bounds.top;
    }
    virtual CVector GetAnchor();
    virtual void ComputeBounds();

    int32_t GetKind() const { return m_kind; }
    CVector GetPosition() const { return m_position; }
    float GetAngle() const { return m_angle; }
    float GetAngleStep() const { return m_angleStep; }
    const CDoubleRect& GetBounds() const { return m_bounds; }
    const optics::ShapeRecord* GetRecord() const { return m_record; }

    // Rotation entry of the side's angle, kept inside the record's entries.
    int16_t RotationIndex() const;
    CVector GetStartPoint() const;
    CVector GetEndPoint() const;
    // The end points on the table: position - anchor + record point.
    CVector StartOnTable();
    CVector EndOnTable();

    static CRay Reflect(CVector normal, const CRay* ray, CVector hit);
    static CRay Refract(CVector normal, const CRay* ray, CVector hit, int16_t leaving,
                        int16_t* totalReflection);

protected:
    // The angle a plane or quadric side takes for an element angle.
    float RuleAngle(float angle) const;
    CVector RecordAnchor() const;
    void BaseBounds();

    int32_t m_kind = 0;
    CVector m_position{0.0, 0.0};
    float m_angle = 0.0f;
    CDoubleRect m_bounds;
    float m_angleStep = 0.0f;
    const optics::ShapeRecord* m_record = nullptr;
};

class CPlaneSide : public CSide
{
public:
    CPlaneSide(const optics::ShapeRecord* record, float angleStep);

    void Move(CPoint16 point) override;
    void SetAngle(float angle) override;
    void Place(CPoint16 point, float angle) override;
    void Draw(int16_t mode) override;
    int32_t Intersect(const CRay* ray, CVector* hit, int16_t* facing) override;
    // Intersect without the virtual call, for an element's own plane sides:
    // the tracer asks it about a thousand times a trace.
    const CVector& Normal() const { return m_normal; }
    int32_t Meet(const CRay* ray, CVector* hit, int16_t* facing) const
    {
        CVector n = m_normal;
        double d = m_lineConstant;
        const CVector o = ray->origin;
        const CVector v = ray->direction;
        if (n.x * v.x + n.y * v.y < 0.0) {
            n = CVector(n.x * -1.0, n.y * -1.0);
            d = -d;
            *facing = 1;
        } else {
            *facing = 0;
        }
        const double den = n.x * v.x + n.y * v.y;
        if (den <= 0.000001)
            return 0;
        const double t = -((n.x * o.x + n.y * o.y) + d) / den;
        if (t < -0.1)
            return 0;
        *hit = CVector(o.x + v.x * t, o.y + v.y * t);
        return InBounds(*hit) ? 1 : 0;
    }
    CVector GetNormal(CVector point) override;
    void ComputeBounds() override;

    void PlaceWall(float angle);
    void Reverse(int16_t index);
    void UpdateNormal();

    double GetLineConstant() const { return m_lineConstant; }
    bool IsReversed(int16_t index) const;

private:
    CVector m_normal = kNoVector;
    double m_lineConstant = 0.0;
    int16_t m_reversed[optics::kShapeRotations] = {};
};

class CQdraticSide : public CSide
{
public:
    CQdraticSide(const optics::ShapeRecord* record, const optics::ConicRow* row, float angleStep);

    void Move(CPoint16 point) override;
    void SetAngle(float angle) override;
    void Place(CPoint16 point, float angle) override;
    void Draw(int16_t mode) override;
    int32_t Intersect(const CRay* ray, CVector* hit, int16_t* facing) override;
    CVector GetNormal(CVector point) override;
    void ComputeBounds() override;

    void UpdateConic();

    // A', B', C', D'', E'', F'' in that order.
    void GetConic(double out[6]) const;

private:
    CVector m_ab{0.0, 0.0};
    double m_c = 0.0;
    CVector m_de{0.0, 0.0};
    double m_f = 0.0;
    const optics::ConicRow* m_row = nullptr;
};

class CCircleSide : public CSide
{
public:
    CCircleSide(const optics::ShapeRecord* record, CObstacle* owner, float angleStep,
                int16_t radius);

    void Move(CPoint16 point) override;
    void SetAngle(float angle) override;
    void Place(CPoint16 point, float angle) override;
    void Draw(int16_t) override {}
    int32_t Intersect(const CRay* ray, CVector* hit, int16_t* facing) override;
    CVector GetNormal(CVector point) override;
    CVector GetAnchor() override;
    void ComputeBounds() override;

    double GetRadius() const { return m_radius; }

private:
    double m_radius;
    CObstacle* m_owner;
};

// The storage the table counts for a side of each kind.
uint32_t SideStorageSize(const CSide* side);

// A copy of the ray with its derived products brought up to date.
CRay MakeRay(CVector origin, CVector direction, int32_t tag);
// Equal origins and directions, compared exactly.
bool SameRay(const CRay& a, const CRay& b);
inline bool IsNoRay(const CRay& r)
{
    return r.origin.x == kNoVector.x && r.origin.y == kNoVector.y && r.direction.x == kNoVector.x &&
           r.direction.y == kNoVector.y;
}
