/*
 * Places the straight, conic and circular faces of elements on the table and works out how rays
 * meet them and go on. Placing a side picks one of eight rotation entries from its shape record,
 * sets the position to the element point plus that entry's anchor, then refreshes the derived line
 * or conic and last the bounds. Conic and circle hits share one root rule that accepts only points
 * the side contains, so bounds must be current before rays are traced. Reflect and Refract then
 * turn a normal and a hit point into the next ray. Records and conic rows are pointed to, not
 * copied, and must outlive the side.
 */
#include "labs/rovar/optics/Side.h"

#include "engine/runtime/CoreApi.h"
#include "labs/rovar/LabConstants.h"

#include <algorithm>
#include <cmath>

namespace {

CVector Add(CVector a, CVector b)
{
    return CVector(a.x + b.x, a.y + b.y);
}

CVector Sub(CVector a, CVector b)
{
    return CVector(a.x - b.x, a.y - b.y);
}

CVector Scale(CVector a, double k)
{
    return CVector(a.x * k, a.y * k);
}

double Dot(CVector a, CVector b)
{
    return a.x * b.x + a.y * b.y;
}

double Length(CVector a)
{
    return std::sqrt(Dot(a, a));
}

// A zero vector stays zero rather than turning into NaNs.
CVector Normalised(CVector a)
{
    const double len = Length(a);
    return len > 0.0 ? Scale(a, 1.0 / len) : a;
}

// The result is still a vector of doubles, but with whole-number coordinates.
CVector Rounded(CVector v)
{
    return CVector(RoundToInt16(v.x), RoundToInt16(v.y));
}

CVector ToVector(optics::ShapePoint p)
{
    return CVector(p.x, p.y);
}

// The points may come in either order. Bottom is the smaller y, as y grows upwards on the table.
void OrderBox(CDoubleRect& box, CVector a, CVector b)
{
    box.left = std::min(a.x, b.x);
    box.right = std::max(a.x, b.x);
    box.bottom = std::min(a.y, b.y);
    box.top = std::max(a.y, b.y);
}

// Roots below this count as no hit, so a ray that starts on a curve does not meet it again at its
// own origin.
constexpr double kRootMin = static_cast<double>(0.001f);
constexpr double kRootMax = 10000000.0;

// The nearer valid root whose point lies in the side's bounds, else the
// farther one.
int32_t ApplyRootRule(CSide& side, const CRay* ray, double t1, double t2, CVector* hit)
{
    const bool valid1 = t1 >= kRootMin && t1 <= kRootMax;
    const bool valid2 = t2 >= kRootMin && t2 <= kRootMax;
    if (!valid1 && !valid2)
        return 0;
    // An invalid root is replaced by the valid one, so both candidates become the same point. With
    // roots -4 and 9, both end up as 9 and the point behind the ray is never tested.
    if (!valid1)
        t1 = t2;
    if (!valid2)
        t2 = t1;
    if (t2 < t1)
        std::swap(t1, t2);
    const CVector p1 = Add(ray->origin, Scale(ray->direction, t1));
    const CVector p2 = Add(ray->origin, Scale(ray->direction, t2));
    if (side.ContainsPoint(p1)) {
        *hit = p1;
        return 1;
    }
    if (side.ContainsPoint(p2)) {
        *hit = p2;
        return 1;
    }
    // The line meets the full curve, but outside the part this side covers; `hit` is left
    // untouched.
    return 0;
}

} // namespace

CRay MakeRay(CVector origin, CVector direction, int32_t tag)
{
    CRay r(origin, direction, tag);
    r.UpdateProducts();
    return r;
}

// Compares exactly, without a tolerance, and ignores the tag.
bool SameRay(const CRay& a, const CRay& b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.direction.x == b.direction.x &&
           a.direction.y == b.direction.y;
}

// Gives a fixed size for each kind, and 0 for null or a kind outside the three.
uint32_t SideStorageSize(const CSide* side)
{
    if (!side)
        return 0;
    switch (static_cast<SideKind>(side->GetKind())) {
    case SideKind::Plane:
        return 136;
    case SideKind::Quadric:
        return 160;
    case SideKind::Circle:
        return 104;
    }
    return 0;
}

// --- CSide ----------------------------------------------------------------------

CSide::CSide(const optics::ShapeRecord* record, float angleStep)
    : m_angleStep(angleStep), m_record(record)
{
}

// Copies only the base fields. A derived side's normal, conic or radius is not carried over and
// has to be set or recomputed separately.
void CSide::Assign(const CSide& other)
{
    m_kind = other.m_kind;
    m_position = other.m_position;
    m_angle = other.m_angle;
    m_bounds = other.m_bounds;
    m_record = other.m_record;
    m_angleStep = other.m_angleStep;
}

// A plain base side is never hit; `hit` is not written.
int32_t CSide::Intersect(const CRay*, CVector*, int16_t* facing)
{
    *facing = 0;
    return 0;
}

CVector CSide::GetNormal(CVector)
{
    return kNoVector;
}

int16_t CSide::ContainsPoint(CVector p)
{
    return InBounds(p) ? 1 : 0;
}

int16_t CSide::RotationIndex() const
{
    // A record has eight entries; an angle or step that points elsewhere
    // (a step of 0, an angle of 180 or more) reads the nearest one.
    if (!(m_angleStep > 0.0f))
        return 0;
    // With a step of 22.5, an angle of 67.5 gives entry 3, while 225 gives 10 and is clamped to 7.
    const int16_t index = RoundToInt16(static_cast<double>(m_angle / m_angleStep));
    return std::clamp<int16_t>(index, 0, optics::kShapeRotations - 1);
}

CVector CSide::RecordAnchor() const
{
    return m_record ? ToVector(m_record->anchor[RotationIndex()]) : CVector(0.0, 0.0);
}

CVector CSide::GetAnchor()
{
    return RecordAnchor();
}

CVector CSide::GetStartPoint() const
{
    return m_record ? ToVector(m_record->start[RotationIndex()]) : CVector(0.0, 0.0);
}

CVector CSide::GetEndPoint() const
{
    return m_record ? ToVector(m_record->end[RotationIndex()]) : CVector(0.0, 0.0);
}

// m_position already includes the anchor, while the record's points are relative to the element
// point. Taking the anchor off first recovers that point; the virtual GetAnchor is used so that
// the same anchor is removed as was added.
CVector CSide::StartOnTable()
{
    return Add(Sub(m_position, GetAnchor()), GetStartPoint());
}

CVector CSide::EndOnTable()
{
    return Add(Sub(m_position, GetAnchor()), GetEndPoint());
}

void CSide::BaseBounds()
{
    OrderBox(m_bounds, StartOnTable(), EndOnTable());
}

void CSide::ComputeBounds()
{
    BaseBounds();
}

// A perpendicular side stands 90 degrees from its element. Adding or subtracting keeps angles from
// 0 up to 180 in that range, which the rotation entries cover: 30 becomes 120, and 120 becomes 30.
float CSide::RuleAngle(float angle) const
{
    if (!m_record || m_record->perpendicular == 0)
        return angle;
    return angle >= 90.0f ? angle - 90.0f : angle + 90.0f;
}

// Expects `n` to have unit length, as the mirror formula v - 2(v.n)n relies on it. A direction of
// (0.6, -0.8) on normal (0, 1) has a dot product of -0.8 and leaves as (0.6, 0.8). Only the low
// byte of the tag passes to the new ray.
CRay CSide::Reflect(CVector n, const CRay* ray, CVector hit)
{
    const CVector v = ray->direction;
    if (Dot(n, v) > 0.0)
        n = Scale(n, -1.0);
    const CVector w = Normalised(Sub(v, Scale(n, 2.0 * Dot(v, n))));
    return MakeRay(hit, w, ray->tag & 0xFF);
}

// Applies Snell's law in vector form and expects a ray direction of unit length. The normal is
// first turned against the ray, so `c` is the cosine of the angle of incidence whichever way the
// caller's normal pointed.
CRay CSide::Refract(CVector n, const CRay* ray, CVector hit, int16_t leaving,
                    int16_t* totalReflection)
{
    n = Normalised(n);
    const CVector v = ray->direction;
    const double k0 = Dot(v, n);
    double c;
    if (k0 < 0.0) {
        c = -k0;
    } else {
        n = Scale(n, -1.0);
        c = k0;
    }
    // The ratio of the index on the ray's side to the index beyond: glass to air when leaving, air
    // to glass when entering.
    const double eta = leaving ? kGlassIndex : 1.0 / kGlassIndex;
    // This is the squared cosine of the refracted angle. Below zero no refracted ray exists, which
    // can only happen when leaving, and the ray is reflected instead. Head-on, c and k are both 1
    // and the direction comes out unchanged.
    const double k = 1.0 + eta * eta * (c * c - 1.0);
    if (k < 0.0) {
        *totalReflection = 1;
        return Reflect(n, ray, hit);
    }
    *totalReflection = 0;
    const CVector t = Normalised(Add(Scale(v, eta), Scale(n, eta * c - std::sqrt(k))));
    return MakeRay(hit, t, ray->tag & 0xFF);
}

// --- CPlaneSide -------------------------------------------------------------------

CPlaneSide::CPlaneSide(const optics::ShapeRecord* record, float angleStep)
    : CSide(record, angleStep)
{
    m_kind = static_cast<int32_t>(SideKind::Plane);
}

bool CPlaneSide::IsReversed(int16_t index) const
{
    return index >= 0 && index < optics::kShapeRotations && m_reversed[index] != 0;
}

// The anchor is looked up for the current angle. The line constant depends on the position, so the
// normal update is needed even though the angle stays the same.
void CPlaneSide::Move(CPoint16 point)
{
    m_position = Add(CVector(point), GetAnchor());
    UpdateNormal();
    ComputeBounds();
}

void CPlaneSide::SetAngle(float angle)
{
    // Read before m_angle changes, because the anchor depends on the angle. Swapping the old
    // anchor for the new one keeps the element point where it was.
    const CVector old = GetAnchor();
    m_angle = RuleAngle(angle);
    m_position = Add(Sub(m_position, old), GetAnchor());
    UpdateNormal();
    ComputeBounds();
}

void CPlaneSide::Place(CPoint16 point, float angle)
{
    // The angle must be set first, as GetAnchor picks its entry from it.
    m_angle = RuleAngle(angle);
    m_position = Add(CVector(point), GetAnchor());
    UpdateNormal();
    ComputeBounds();
}

void CPlaneSide::Draw(int16_t)
{
    // Only the screen is told; nothing draws sides as beams in this program.
    CPoint16 a = LabToScreen(CPoint16(StartOnTable()));
    CPoint16 b = LabToScreen(CPoint16(EndOnTable()));
    CRect16 r(Min16(a.x, b.x), Min16(a.y, b.y), Max16(a.x, b.x), Max16(a.y, b.y));
    InvalidateScreenRect(&r);
}

// Keeps the line as n.p + constant = 0 for every point p on it. At angle 0 the normal is (0, -1)
// and the constant is the position's y. Both change sign together for a reversed entry, so the
// equation still holds.
void CPlaneSide::UpdateNormal()
{
    const double a = LabRadians(m_angle);
    m_normal = Normalised(CVector(std::sin(a), -std::cos(a)));
    m_lineConstant = m_position.y * std::cos(a) - m_position.x * std::sin(a);
    if (IsReversed(RotationIndex())) {
        m_normal = Scale(m_normal, -1.0);
        m_lineConstant = -m_lineConstant;
    }
}

// Flips the present normal and marks the entry, so later updates at that rotation flip it too. The
// mark is only ever set, never cleared, and an index outside 0 to 7 flips without leaving a mark.
void CPlaneSide::Reverse(int16_t index)
{
    m_normal = Scale(m_normal, -1.0);
    m_lineConstant = -m_lineConstant;
    if (index >= 0 && index < optics::kShapeRotations)
        m_reversed[index] = 1;
}

void CPlaneSide::PlaceWall(float angle)
{
    m_angleStep = 90.0f;
    m_angle = angle;
    // Walls use every second entry of their record: 90 degrees gives entry 2 and 270 gives entry
    // 6.
    const int16_t wall =
        std::clamp<int16_t>(RoundToInt16(2.0 * angle / 90.0), 0, optics::kShapeRotations - 1);
    // Wall anchors are absolute, so no element point is added. The segment ends are relative to
    // the anchor here, which is why the bounds below add them straight to the position.
    m_position = m_record ? ToVector(m_record->anchor[wall]) : CVector(0.0, 0.0);
    UpdateNormal();
    if (IsReversed(wall))
        Reverse(wall);
    if (m_record)
        OrderBox(m_bounds, Add(m_position, ToVector(m_record->start[wall])),
                 Add(m_position, ToVector(m_record->end[wall])));
}

void CPlaneSide::ComputeBounds()
{
    BaseBounds();
    // An upright or level segment gives a box with no width or no height. Half a unit on either
    // side keeps hits from falling outside through rounding.
    if (std::fabs(m_angle - 90.0f) < 0.000001f) {
        m_bounds.left -= 0.5;
        m_bounds.right += 0.5;
    } else if (std::fabs(m_angle) < 0.000001f) {
        m_bounds.bottom -= 0.5;
        m_bounds.top += 0.5;
    }
}

int32_t CPlaneSide::Intersect(const CRay* ray, CVector* hit, int16_t* facing)
{
    return Meet(ray, hit, facing);
}

CVector CPlaneSide::GetNormal(CVector)
{
    return m_normal;
}

// --- CQdraticSide ------------------------------------------------------------------

CQdraticSide::CQdraticSide(const optics::ShapeRecord* record, const optics::ConicRow* row,
                           float angleStep)
    : CSide(record, angleStep), m_row(row)
{
    m_kind = static_cast<int32_t>(SideKind::Quadric);
}

// The order is x², y², xy, x, y and the constant; the mixed term comes third.
void CQdraticSide::GetConic(double out[6]) const
{
    out[0] = m_ab.x;
    out[1] = m_ab.y;
    out[2] = m_c;
    out[3] = m_de.x;
    out[4] = m_de.y;
    out[5] = m_f;
}

void CQdraticSide::Move(CPoint16 point)
{
    m_position = Add(CVector(point), GetAnchor());
    UpdateConic();
    ComputeBounds();
}

void CQdraticSide::SetAngle(float angle)
{
    // Both anchors are rounded, so a turn shifts the position by whole units, while Move and Place
    // add the anchor unrounded.
    const CVector old = Rounded(GetAnchor());
    m_angle = RuleAngle(angle);
    m_position = Add(Sub(m_position, old), Rounded(GetAnchor()));
    UpdateConic();
    ComputeBounds();
}

void CQdraticSide::Place(CPoint16 point, float angle)
{
    m_angle = RuleAngle(angle);
    m_position = Add(CVector(point), GetAnchor());
    UpdateConic();
    ComputeBounds();
}

void CQdraticSide::Draw(int16_t)
{
    InvalidateScreenRect(&kLabTableFrame);
}

// Turns the row's conic counter-clockwise by the side's angle, then shifts its origin to
// m_position, which therefore lies on the curve. At angle 0 and position (10, 20), a row of 1, 0,
// 0, 0, -4 gives x and y terms of -20 and -4 and a constant of 180; putting the position back in
// yields 100 - 200 - 80 + 180 = 0. Without a row the conic is left as it was.
void CQdraticSide::UpdateConic()
{
    if (!m_row)
        return;
    const double A = (*m_row)[0], B = (*m_row)[1], C = (*m_row)[2];
    const double D = (*m_row)[3], E = (*m_row)[4];
    // The row's own F is not part of the placed conic: every row's curve
    // passes through its origin.
    const double theta = -LabRadians(m_angle);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double x0 = m_position.x;
    const double y0 = m_position.y;
    const double a2 = A * c * c + B * s * s + C * s * c;
    const double b2 = A * s * s + B * c * c - C * s * c;
    const double c2 = 2 * B * s * c - 2 * A * s * c + C * c * c - C * s * s;
    const double dr = D * c + E * s;
    const double er = E * c - D * s;
    m_ab = CVector(a2, b2);
    m_c = c2;
    m_de = CVector(-2 * a2 * x0 + dr - c2 * y0, -2 * b2 * y0 + er - c2 * x0);
    m_f = a2 * x0 * x0 + b2 * y0 * y0 + c2 * x0 * y0 - dr * x0 - er * y0;
}

void CQdraticSide::ComputeBounds()
{
    BaseBounds();
    // The box around the two ends can miss the curve's bulge, so it is stretched to 2 units past
    // the position when that lies outside. With a left edge of 90 and a position at x = 85, the
    // edge becomes 83.
    if (ContainsPoint(m_position))
        return;
    if (m_position.x < m_bounds.left)
        m_bounds.left = m_position.x - 2.0;
    if (m_position.x > m_bounds.right)
        m_bounds.right = m_position.x + 2.0;
    if (m_position.y < m_bounds.bottom)
        m_bounds.bottom = m_position.y - 2.0;
    if (m_position.y > m_bounds.top)
        m_bounds.top = m_position.y + 2.0;
}

int32_t CQdraticSide::Intersect(const CRay* ray, CVector* hit, int16_t* facing)
{
    *facing = 0;
    const double ox = ray->origin.x, oy = ray->origin.y;
    const double vx = ray->direction.x, vy = ray->direction.y;
    const double A = m_ab.x, B = m_ab.y, C = m_c, D = m_de.x, E = m_de.y, F = m_f;
    // Putting origin + t * direction into the conic gives a*t² + b*t + c = 0, whose roots are the
    // crossings.
    double a = (A == 0.0 && B == 0.0 && C == 0.0) ? 0.0 : A * vx * vx + B * vy * vy + C * vx * vy;
    const double b = 2 * (A * ox * vx + B * oy * vy) + D * vx + E * vy + C * (ox * vy + vx * oy);
    const double c = A * ox * ox + B * oy * oy + C * ox * oy + D * ox + E * oy + F;
    double t1, t2;
    // A near-zero `a`, as for a ray along a parabola's axis, leaves a linear equation with one
    // crossing; the quadratic formula would divide by almost nothing.
    if (std::fabs(static_cast<float>(a)) > 0.000001f) {
        const double disc = b * b - 4 * a * c;
        if (disc < 0.0)
            return 0;
        t1 = (-b + std::sqrt(disc)) / (2 * a);
        t2 = (-b - std::sqrt(disc)) / (2 * a);
    } else {
        if (b == 0.0)
            return 0;
        t1 = t2 = -c / b;
    }
    return ApplyRootRule(*this, ray, t1, t2, hit);
}

// The normal is the conic's gradient at `p`, so its sign follows the coefficients and need not
// face the ray; Reflect and Refract turn it themselves. Where the gradient vanishes, a fixed unit
// vector avoids dividing by zero.
CVector CQdraticSide::GetNormal(CVector p)
{
    const CVector g(2 * m_ab.x * p.x + m_c * p.y + m_de.x, 2 * m_ab.y * p.y + m_c * p.x + m_de.y);
    const double len = Length(g);
    if (len < 0.000001)
        return CVector(1.0, 0.0);
    return Scale(g, 1.0 / len);
}

// --- CCircleSide -------------------------------------------------------------------

CCircleSide::CCircleSide(const optics::ShapeRecord* record, CObstacle* owner, float angleStep,
                         int16_t radius)
    : CSide(record, angleStep), m_radius(radius), m_owner(owner)
{
    m_kind = static_cast<int32_t>(SideKind::Circle);
}

// m_position is the circle's centre. A mixer's centre is the element point itself, so its recorded
// anchor is not used; other circles take the centre from the record.
CVector CCircleSide::GetAnchor()
{
    if (m_record && m_record->type == optics::kMixerType)
        return CVector(0.0, 0.0);
    return RecordAnchor();
}

void CCircleSide::Move(CPoint16 point)
{
    m_position = Add(CVector(point), GetAnchor());
    ComputeBounds();
}

void CCircleSide::SetAngle(float angle)
{
    m_angle = angle;
    ComputeBounds();
}

void CCircleSide::Place(CPoint16 point, float angle)
{
    m_angle = angle;
    m_position = Add(CVector(point), GetAnchor());
    ComputeBounds();
}

void CCircleSide::ComputeBounds()
{
    const bool mixer = m_record && m_record->type == optics::kMixerType;
    // These circles count all the way round, so the box holds the full circle with 2 units to
    // spare.
    if (mixer || m_radius < 30.0) {
        const double r = m_radius + 2.0;
        m_bounds.left = m_position.x - r;
        m_bounds.right = m_position.x + r;
        m_bounds.bottom = m_position.y - r;
        m_bounds.top = m_position.y + r;
        return;
    }
    // Larger circles contribute only an arc, and the box decides which crossings belong to it. It
    // starts from the arc's ends and is widened because the arc bulges past the line between them.
    BaseBounds();
    m_bounds.left -= 1.0;
    m_bounds.right += 1.0;
    m_bounds.bottom -= 1.0;
    m_bounds.top += 1.0;
    // Entries 0, 1 and 7 gain another 20 units up and down, entries 3 to 5 gain them left and
    // right, and entries 2 and 6 keep the 1-unit margin.
    const int16_t r = RotationIndex();
    if (r < 2 || r > 6) {
        m_bounds.bottom -= 20.0;
        m_bounds.top += 20.0;
    } else if (r > 2 && r < 6) {
        m_bounds.left -= 20.0;
        m_bounds.right += 20.0;
    }
}

int32_t CCircleSide::Intersect(const CRay* ray, CVector* hit, int16_t* facing)
{
    *facing = 0;
    const CVector v = ray->direction;
    const CVector L = Sub(m_position, ray->origin);
    const double r2 = m_radius * m_radius;
    const double ll = Dot(L, L);
    const bool inside = r2 > ll;
    const double tca = Dot(L, v);
    // From outside, a centre that is not ahead of the ray means the circle is behind it. From
    // inside, the ray must cross the circle whichever way it points.
    if (!inside && tca < 0.001)
        return 0;
    // The squared radius less the squared distance from the centre to the ray's line, given a unit
    // direction. For radius 5 and a centre 13 ahead and 3 aside, it is 25 - 178 + 169 = 16, so the
    // roots are 17 and 9. Grazing rays below 0.001 count as misses.
    const double disc = r2 - ll + tca * tca;
    if (disc < 0.001)
        return 0;
    const double root = std::sqrt(disc);
    const int32_t result = ApplyRootRule(*this, ray, tca + root, tca - root, hit);
    // The normal points away from the centre, so 1 means the ray is going out of the circle at the
    // hit and 0 that it is going in.
    if (result)
        *facing = Dot(GetNormal(*hit), v) > 0.0 ? 1 : 0;
    return result;
}

CVector CCircleSide::GetNormal(CVector p)
{
    const CVector d = Sub(p, m_position);
    const double len = Length(d);
    // At the centre itself no direction is defined, so a fixed unit vector stands in.
    if (len <= 0.0)
        return CVector(1.0, 0.0);
    return Scale(d, 1.0 / len);
}
