/*
 * Keeps an optical element's table point, angle, picture, handles and sides in agreement, and
 * works out what a ray does on meeting it. Initialising loads the shape parameters first, since
 * the sides, sprites and offsets are all taken from them, then builds the sides and places
 * everything. Moves and turns change the point or angle first and derive the picture position,
 * screen rectangle and sides from it. A ray goes through FindHit, which picks one side, and then
 * through ActOnHit, which makes the outgoing rays. The drag loops feed pointer positions into the
 * same move and turn methods until the button is released.
 */
#include "labs/rovar/optics/Obstacle.h"
#include "framework/DrawingHelpers.h"

#include "engine/media/AnimOps.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/optics/Side.h"
#include "platform/trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Shared by all elements and not owned here. While it is null, DragMove and DragRotate return at
// once; FollowPointer relies on its caller having checked it.
IObstaclePointer* g_obstaclePointer = nullptr;

double Distance(CVector a, CVector b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance(a, b) > limit, answered without hypot unless the points lie
// within a hair of the limit: the sum of squares is within a few units in
// the last place of the distance squared, so away from the limit it gives
// the same answer. A NaN or an infinity asks hypot too.
bool FartherThan(CVector a, CVector b, double limit)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double squared = dx * dx + dy * dy;
    const double limitSquared = limit * limit;
    if (squared > limitSquared * (1.0 + 1e-9) && squared <= std::numeric_limits<double>::max())
        return true;
    if (squared < limitSquared * (1.0 - 1e-9))
        return false;
    return std::hypot(dx, dy) > limit;
}

// Leaves out the square root, as the results are only compared with each other.
double DistanceSquared(CPoint16 a, CVector b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

void SetObstaclePointer(IObstaclePointer* pointer)
{
    g_obstaclePointer = pointer;
}

IObstaclePointer* GetObstaclePointer()
{
    return g_obstaclePointer;
}

// --- engine helpers -------------------------------------------------------------

CPoint16 GetSpriteExtent(int16_t spriteId)
{
    int16_t w = 0, h = 0;
    GetSpriteSize(spriteId, &w, &h);
    return CPoint16(w, h);
}

// The first entry with the key wins, and -1 stands for a missing key, so a stored value of -1
// can't be told from no entry.
int16_t LookupShortPair(const std::vector<std::pair<int16_t, int16_t>>& table, int16_t key)
{
    for (const auto& [k, v] : table)
        if (k == key)
            return v;
    return -1;
}

void CColourMap::Add(uint8_t from, uint8_t to)
{
    // Pairs beyond the 256 that fit are dropped without notice, so Add can't push count past the
    // array.
    if (count < pairs.size())
        pairs[count++] = {from, to};
}

std::array<uint8_t, 2 + 512> CColourMap::Record() const
{
    std::array<uint8_t, 2 + 512> r{};
    r[0] = static_cast<uint8_t>(count);
    // The high byte matters only for a full map: a count of 256 is written as 0, then 1. The pairs
    // after count are written too, as zeros unless set directly.
    r[1] = static_cast<uint8_t>(count >> 8);
    for (size_t i = 0; i < pairs.size(); ++i) {
        r[2 + 2 * i] = pairs[i][0];
        r[3 + 2 * i] = pairs[i][1];
    }
    return r;
}

// --- life -------------------------------------------------------------------------

CObstacle::CObstacle() = default;

// Copies the description but not what the source owns: both animations and the sides are deleted
// by their owner, so sharing them would free them twice. The copy gets a new main animation, while
// its sides and label animation stay null until RebuildAfterCopy. Label, mode and picture position
// also start at their defaults.
CObstacle::CObstacle(const CObstacle& o)
    : m_type(o.m_type), m_classCode(o.m_classCode), m_angle(o.m_angle), m_position(o.m_position),
      m_screenRect(o.m_screenRect), m_angleStep(o.m_angleStep), m_pictureId(o.m_pictureId),
      m_params(o.m_params), m_handle1(o.m_handle1), m_handle2(o.m_handle2),
      m_hasShape(o.m_hasShape), m_shapeError(o.m_shapeError)
{
    m_mainAnim = NewAnim(0, 0, kNoSprite);
}

CObstacle::~CObstacle()
{
    if (m_mainAnim)
        DisposeAnim(m_mainAnim);
    if (m_labelAnim)
        DisposeAnim(m_labelAnim);
    DeleteSides();
}

void CObstacle::DeleteSides()
{
    for (CSide*& side : m_sides) {
        delete side;
        // Clearing the slot lets BuildSides and the destructor call this again without deleting a
        // side twice.
        side = nullptr;
    }
}

void CObstacle::LoadParams(int32_t type)
{
    m_shapeError.clear();
    // ParamFrames is virtual, so this has to run after construction for a derived class's frame
    // count to be used.
    m_hasShape = LoadShapeParams(type, ParamFrames(), m_params, &m_shapeError);
    if (!m_hasShape)
        m_shapeError = "element type " + std::to_string(type) + ": " + m_shapeError;
}

void CObstacle::PlaceSides()
{
    for (CSide* side : m_sides)
        if (side)
            side->Place(m_position, m_angle);
}

// --- initialisation ------------------------------------------------------------------

void CObstacle::Init(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label)
{
    m_type = type;
    LoadParams(type);
    m_pictureId = kNoSprite;
    // With this flag set, the UpdateBounds call inside MoveAndSetAngle leaves the screen rectangle
    // zeroed; ShowPlaced clears the flag and fills the rectangle in.
    m_binLook = 1;
    m_createdInBin = 0;
    m_angleStep = angleStep;
    BuildSides();
    m_mainAnim = NewAnim(0, 0, kNoSprite);
    // A wall gets sides but is not placed here, and it has no handles, label or label animation.
    if (type != optics::kWallType) {
        // Fresh sides have no place yet, even when the element stays put.
        if (!MoveAndSetAngle(point, angle))
            PlaceSides();
        PlaceHandles();
        m_label = label;
        m_labelAnim = NewAnim(0, 0, kNoSprite);
    }
}

void CObstacle::InitAt(int32_t type, CPoint16 screenPoint, float angleStep)
{
    InitPicture(type, screenPoint, angleStep);
    if (type != optics::kWallType)
        PlaceHandles();
    m_createdInBin = 1;
}

void CObstacle::InitPicture(int32_t type, CPoint16 screenPoint, float angleStep)
{
    m_type = type;
    LoadParams(type);
    // The point made from kNoPoint and the angle -1 mark an element that is not on the table;
    // AngleToIndex still turns that angle into frame 0.
    m_position = ScreenToTable(kNoPoint);
    m_angle = -1.0f;
    m_angleStep = angleStep;
    m_pictureId = GetBaseSprite();
    const CPoint16 size = GetSpriteExtent(m_pictureId);
    // The picture stands with the middle of its bottom edge on the screen point: a 40 by 30
    // picture at (100, 200) has its top left corner at (80, 170).
    m_picturePos = CPoint16(static_cast<int16_t>(screenPoint.x - size.x / 2),
                            static_cast<int16_t>(screenPoint.y - size.y));
    m_mainAnim = NewAnim(0, 0, kNoSprite);
    SetAnimClipRect(m_mainAnim, &kBinWindowRect);
    // On a new element m_binLook is still 0, so the rectangle covers the picture and HitTest can
    // find it in the bin.
    UpdateBounds();
    BuildSides();
}

void CObstacle::RebuildAfterCopy(CPoint16 screenPoint)
{
    BuildSides();
    // The copied point and angle may already equal the new ones. MoveAndSetAngle then does
    // nothing, and the sides just built would stay without a place.
    if (!MoveAndSetAngle(ScreenToTable(screenPoint), static_cast<float>(GetDefaultAngle())))
        PlaceSides();
    if (m_type != optics::kWallType)
        PlaceHandles();
    m_labelAnim = NewAnim(0, 0, kNoSprite);
    m_label = kNoLabel;
}

void CObstacle::DrawSides(int16_t mode)
{
    for (CSide* side : m_sides)
        if (side)
            side->Draw(mode);
    InvalidateScreenRect(&kLabTableFrame);
    UpdateScreen(0);
}

// An element that doesn't override this has no sides, so FindHit gathers no hits and answers -1.
void CObstacle::BuildSides()
{
}

// --- placing and turning -----------------------------------------------------------------

int16_t CObstacle::MoveTo(CPoint16 point)
{
    if (!MovePicture(point))
        return 0;
    // The angle is unchanged, so the sides are only shifted. They take m_position rather than the
    // argument, because MovePicture may have clamped it. The handles are not moved here.
    for (CSide* side : m_sides)
        if (side)
            side->Move(m_position);
    return 1;
}

int16_t CObstacle::MovePicture(CPoint16 point)
{
    if (point == m_position)
        return 0;
    const CPoint16 size = GetSpriteExtent(m_pictureId);
    const CPoint16 off = GetOffsetForAngle(m_angle);
    CPoint16 s = LabToScreen(point);
    // The offset runs from the picture's top left corner to the element point, so these limits
    // keep the whole picture on a 640 by 480 screen. A picture 50 wide with an offset of 20 lets
    // s.x run from 20 to 610.
    if (m_dragging) {
        if (s.x - off.x < 0)
            s.x = off.x;
        if (s.x + (size.x - off.x) > 640)
            s.x = static_cast<int16_t>(640 - (size.x - off.x));
        if (s.y - off.y < 0)
            s.y = off.y;
        if (s.y + (size.y - off.y) > 480)
            s.y = static_cast<int16_t>(480 - (size.y - off.y));
    }
    // The point is taken back from the clamped screen position so that table point and picture
    // agree. The method returns 1 even if clamping has put the element back where it was.
    m_position = ScreenToTable(s);
    m_picturePos = LabToScreen(m_position) - off;
    UpdateBounds();
    return 1;
}

void CObstacle::ApplyAngle(float angle)
{
    // The sprite and the picture position must both be set before UpdateBounds, which computes the
    // rectangle from them. Callers have already stored m_position and m_angle.
    m_pictureId = GetSpriteForAngle(angle);
    m_picturePos = LabToScreen(m_position) - GetOffsetForAngle(angle);
    UpdateBounds();
    for (CSide* side : m_sides)
        if (side)
            side->Place(m_position, angle);
}

int16_t CObstacle::SetAngle(float angle)
{
    // An exact comparison is enough for snapped angles: the same number of steps gives the same
    // float, so a pointer moving within one step causes no work.
    if (angle == m_angle)
        return 0;
    m_angle = angle;
    ApplyAngle(angle);
    return 1;
}

int16_t CObstacle::MoveAndSetAngle(CPoint16 point, float angle)
{
    if (point == m_position && angle == m_angle)
        return 0;
    // The point is stored as given, without the screen limits that MovePicture applies during a
    // drag.
    m_position = point;
    m_angle = angle;
    ApplyAngle(angle);
    return 1;
}

float CObstacle::SnapAngle(float bearing)
{
    float a;
    // Folds the bearing into half a turn, since opposite directions count as the same angle here:
    // bearings 135 and -45 both give 135. With a step of 22.5, bearing -88 gives 178, which rounds
    // to 8 steps or 180, and that is the same as 0.
    if (bearing >= -90.0f && bearing <= 90.0f)
        a = 90.0f - bearing;
    else if (bearing > 90.0f)
        a = 270.0f - bearing;
    else
        a = -90.0f - bearing;
    if (m_angleStep > 0.0f)
        a = RoundToInt16(static_cast<double>(a / m_angleStep)) * m_angleStep;
    if (a == 180.0f)
        a = 0.0f;
    return a;
}

int16_t CObstacle::AngleToIndex(float angle)
{
    // The parameter block has a frame for each index 0 .. frames - 1 only.
    if (!(m_angleStep > 0.0f))
        return 0;
    // With a step of 22.5, 45 degrees is index 2. The clamp keeps angles outside the frames from
    // reading past the block.
    const int16_t index = RoundToInt16(static_cast<double>(angle / m_angleStep));
    return std::clamp<int16_t>(index, 0, static_cast<int16_t>(m_params.frameCount - 1));
}

int16_t CObstacle::GetSpriteForAngle(float angle)
{
    return m_params.frames[AngleToIndex(angle)].sprite;
}

CPoint16 CObstacle::GetOffsetForAngle(float angle)
{
    const optics::ShapeFrame& f = m_params.frames[AngleToIndex(angle)];
    return CPoint16(f.x, f.y);
}

int16_t CObstacle::GetParam5()
{
    return m_params.param5;
}

int16_t CObstacle::GetParam4()
{
    return m_params.handleDistance;
}

int16_t CObstacle::GetParam1()
{
    return m_params.behaviour;
}

int16_t CObstacle::GetParam2()
{
    return m_params.param2;
}

double CObstacle::GetDefaultAngle()
{
    return m_params.defaultAngle100 / 100.0;
}

int16_t CObstacle::GetBaseSprite()
{
    return m_params.baseSprite;
}

uint8_t CObstacle::GetColour()
{
    // With no colour of its own, an element makes RejectedColours return every bit it is asked
    // about.
    return 0;
}

int16_t CObstacle::GetRequiredHits()
{
    return 0;
}

CColourMap& CObstacle::GetColourMap(CColourMap& map)
{
    map = CColourMap();
    return map;
}

void CObstacle::ApplyColourMap()
{
    // GetColourMap is virtual, so a derived class chooses the pairs; the base map is empty and
    // gives a record with a count of 0. The main animation must exist by now.
    CColourMap map;
    const auto record = GetColourMap(map).Record();
    SetAnimColorRemap(m_mainAnim, record.data());
}

void CObstacle::PlaceHandles()
{
    const float r = GetParam4();
    CPoint16 off;
    // The tangent has no usable value at 90 degrees, so the upright case is set directly.
    // Elsewhere r / sqrt(t * t + 1) is the length along x: at 45 degrees with r = 20 both parts
    // come to 14. At 135 degrees they are 14 and -14, and since the handles lie on opposite sides
    // of the point, the sign only decides which is first.
    if (m_angle == 90.0f) {
        off = CPoint16(0, static_cast<int16_t>(r));
    } else {
        const float t = static_cast<float>(std::tan(LabRadians(m_angle)));
        off.x = RoundToInt16(static_cast<double>(r / std::sqrt(t * t + 1.0f)));
        off.y = RoundToInt16(static_cast<double>(off.x * t));
    }
    m_handle1 = LabToScreen(m_position - off);
    m_handle2 = LabToScreen(m_position + off);
}

// --- looks -------------------------------------------------------------------------

void CObstacle::UpdateBounds()
{
    // HitTest and MayCross read this rectangle, so it has to be refreshed after each change of
    // sprite, picture position or bin look.
    if (m_binLook) {
        m_screenRect.ZeroAll();
        return;
    }
    const CPoint16 size = GetSpriteExtent(m_pictureId);
    m_screenRect =
        CRect16(m_picturePos.x, m_picturePos.y, static_cast<int16_t>(m_picturePos.x + size.x),
                static_cast<int16_t>(m_picturePos.y + size.y));
}

void CObstacle::ShowPlaced()
{
    // Cleared before UpdateBounds, which would otherwise zero the rectangle of an element now in
    // view.
    m_binLook = 0;
    AnimAddSetSprite(m_mainAnim, m_pictureId);
    AnimAddMoveTo(m_mainAnim, m_picturePos.x, m_picturePos.y);
    ShowModeMarker();
    UpdateBounds();
}

void CObstacle::ShowInBin()
{
    if (m_binLook)
        return;
    m_binLook = 1;
    AnimAddSetSprite(m_mainAnim, kNoSprite);
    UpdateBounds();
}

void CObstacle::MoveSpriteBy(CPoint16 delta)
{
    AnimAddMoveBy(m_mainAnim, delta.x, delta.y);
    // Only the picture and its rectangle move. The element point, sides and handles stay behind
    // until a call such as MoveTo derives them again.
    m_picturePos += delta;
    UpdateBounds();
}

void CObstacle::MoveSpriteTo(int16_t x, int16_t y)
{
    AnimAddMoveTo(m_mainAnim, x, y);
    m_picturePos = CPoint16(x, y);
    UpdateBounds();
}

void CObstacle::WaitForSignal(int16_t value)
{
    AnimAddInstruction(m_mainAnim, kAnimWaitSignal, static_cast<uint16_t>(value));
}

void CObstacle::WaitTicks(int16_t ticks)
{
    AnimAddWait(m_mainAnim, ticks);
}

void CObstacle::PlaceSpriteAbove(CCorAnim* anim)
{
    AnimMoveInFront(m_mainAnim, anim);
}

void CObstacle::BringToFront()
{
    AnimBringToFront(m_mainAnim);
    // The label goes second so that it ends up in front of the element's own picture.
    AnimBringToFront(m_labelAnim);
}

void CObstacle::PlaceAbove(CCorAnim* anim)
{
    AnimMoveInFront(m_mainAnim, anim);
    AnimMoveInFront(m_labelAnim, m_mainAnim);
}

void CObstacle::CycleMode(int32_t mode)
{
    // A mode of -1 steps to the next one and wraps from 2 to 0; other values are stored as they
    // are.
    m_mode = mode == -1 ? (m_mode + 1) % kPartModeCount : mode;
}

void CObstacle::CycleLabel()
{
    // Labels run from 0 to 10, and 10 goes back to 0, the value for which ShowLabel sets
    // kNoSprite.
    m_label = static_cast<int16_t>((m_label + 1) % 11);
}

void CObstacle::ShowLabel()
{
    if (m_label == 0) {
        AnimAddSetSprite(m_labelAnim, kNoSprite);
        return;
    }
    // A negative label or kNoLabel leaves the label animation as it was, unlike label 0 above.
    if (m_label < 1 || m_label == kNoLabel)
        return;
    // Labels 1 to 10 use sprites 911 to 920, centred on the element point.
    const int16_t sprite = static_cast<int16_t>(910 + m_label);
    const CPoint16 size = GetSpriteExtent(sprite);
    const CPoint16 centre = LabToScreen(m_position);
    AnimAddSetSprite(m_labelAnim, sprite);
    AnimAddMoveTo(m_labelAnim, static_cast<int16_t>(centre.x - size.x / 2),
                  static_cast<int16_t>(centre.y - size.y / 2));
}

int16_t CObstacle::OwnsAnimation(CCorAnim* anim, int16_t) const
{
    return anim == m_mainAnim ? 1 : 0;
}

// --- hit tests ------------------------------------------------------------------------

int16_t CObstacle::HitHandle(CPoint16 s)
{
    // Both limits are exclusive, so 8 gives a box 15 pixels wide around a handle and 15 gives one
    // 29 wide. Being in the box is not enough: the point must also pass the mask test of the
    // picture below.
    const int tol = m_mode == kPartTurnOnly ? 15 : 8;
    auto on = [&](CPoint16 h) {
        return h != kNoPoint && h.x - tol < s.x && s.x < h.x + tol && h.y - tol < s.y &&
               s.y < h.y + tol;
    };
    if (!on(m_handle1) && !on(m_handle2))
        return 0;
    return MaskHitTest(s.x, s.y, m_pictureId, m_picturePos.x, m_picturePos.y, true) ? 1 : 0;
}

int16_t CObstacle::HitTest(CPoint16 s, int16_t tolerance)
{
    const CRect16& r = m_screenRect;
    // The rectangle is checked first so that the mask is consulted only for points near the
    // picture; its right and bottom edges count as inside.
    if (s.x < r.left || s.x > r.right || s.y < r.top || s.y > r.bottom)
        return 0;
    return MaskHitTest(s.x, s.y, m_pictureId, m_picturePos.x, m_picturePos.y, tolerance != 0) ? 1
                                                                                              : 0;
}

uint8_t CObstacle::RejectedColours(uint8_t colour)
{
    // Keeps the bits the element lacks: colour 7 on an element of colour 2 leaves 5.
    return static_cast<uint8_t>(colour & ~GetColour());
}

// --- records --------------------------------------------------------------------------

void CObstacle::WriteRecord(uint16_t record[9])
{
    record[0] = static_cast<uint16_t>(m_type);
    record[1] = static_cast<uint16_t>(m_classCode);
    // Angles are stored in hundredths of a degree, so 45 becomes 4500. For 337.5 that would be
    // 33750, above the 32767 an int16_t can hold, so this angle has its own value.
    const int16_t angle = std::fabs(m_angle - 337.5f) < 0.000001f
                              ? int16_t(-22500)
                              : RoundToInt16(static_cast<double>(m_angle * 100.0f));
    record[2] = static_cast<uint16_t>(angle);
    record[3] = static_cast<uint16_t>(m_position.x);
    record[4] = static_cast<uint16_t>(m_position.y);
    record[5] = static_cast<uint16_t>(m_mode);
    record[6] = GetColour();
    record[7] = static_cast<uint16_t>(m_label == kNoLabel ? 0 : m_label);
    record[8] = static_cast<uint16_t>(GetRequiredHits());
}

uint32_t CObstacle::GetStorageSize() const
{
    uint32_t total = 0;
    for (const CSide* side : m_sides)
        total += SideStorageSize(side);
    return total;
}

// --- rays -------------------------------------------------------------------------------

int CObstacle::NearestHit(const CRay* ray, const int* slots, const CVector* hits, int count) const
{
    // No hits gives -1 and a single hit gives 0. The result is an index into hits and slots, not a
    // side slot, so FindHit still has to look the slot up.
    if (count <= 1)
        return count - 1;
    int best = 0;
    double bestDistance = Distance(hits[0], ray->origin);
    for (int i = 1; i < count; ++i) {
        const double d = Distance(hits[i], ray->origin);
        bool wins;
        // With hits at 10.0 and 10.3 the second can still win, if the position of its side is
        // nearer the ray's origin. On equal distances the earlier slot stays.
        if (std::fabs(d - bestDistance) < 0.5) {
            // Faces this close are ranked by where their sides lie.
            const CPoint16 mine(m_sides[slots[i]]->GetPosition());
            const CPoint16 theirs(m_sides[slots[best]]->GetPosition());
            wins = DistanceSquared(mine, ray->origin) < DistanceSquared(theirs, ray->origin);
        } else {
            wins = d < bestDistance;
        }
        if (wins) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int32_t CObstacle::ActOnHit(int32_t b, const CRay* ray, CRay* out1, CRay* out2, CVector hit,
                            int slot, int16_t inside)
{
    using optics::Behaviour;
    const CVector n = m_sides[slot]->GetNormal(hit);
    switch (static_cast<Behaviour>(b)) {
    case Behaviour::Reflect:
        *out1 = CSide::Reflect(n, ray, hit);
        return static_cast<int32_t>(RayResult::Reflected);
    case Behaviour::Pass:
    case Behaviour::ColourFilter:
        *out1 = MakeRay(hit, ray->direction, ray->tag);
        if (static_cast<Behaviour>(b) == Behaviour::ColourFilter) {
            const uint8_t rejected = RejectedColours(static_cast<uint8_t>(ray->tag & 0xFF));
            // If nothing is rejected, out2 keeps the kNoRay that AnswerHit stored before this
            // call, which tells the caller there is no second ray.
            if (rejected) {
                *out2 = CSide::Reflect(n, ray, hit);
                out2->tag = rejected;
            }
        }
        return static_cast<int32_t>(RayResult::Passed);
    case Behaviour::Refract: {
        // Refract reports through total. A ray from outside always ends as Inside, while one
        // already inside stays there only if total is set and otherwise counts as Left.
        int16_t total = 0;
        *out1 = CSide::Refract(n, ray, hit, inside, &total);
        return static_cast<int32_t>(inside == 0 || total ? RayResult::Inside : RayResult::Left);
    }
    default:
        *out1 = kNoRay;
        return static_cast<int32_t>(RayResult::Absorbed);
    }
}

int CObstacle::FindHit(const CRay* ray, CVector* hit, int16_t inside)
{
    const int16_t b = GetParam1();
    // An element whose behaviour number is not a known one takes no part in the trace.
    if (!optics::IsBehaviour(b))
        return -1;
    const bool absorber = b == int16_t(optics::Behaviour::Absorb);
    // Of a flat side, the rule below takes no hit crossed against its normal
    // (facing 1) from outside unless the element absorbs, and none crossed
    // along it (facing 0) from inside.
    const bool refusesAgainst = inside == 0 && (m_type == optics::kWallType || !absorber);
    const bool refusesAlong = inside == 1;
    // A side adds at most one hit, so kMaxSides entries are enough. Hits are kept in slot order,
    // which settles ties in NearestHit.
    int slots[kMaxSides];
    CVector hits[kMaxSides];
    int count = 0;
    for (int slot = 0; slot < kMaxSides; ++slot) {
        CSide* s = m_sides[slot];
        if (!s)
            continue;
        int16_t facing = 0;
        CVector p;
        const int32_t kind = s->GetKind();
        const bool quadric = kind == static_cast<int32_t>(SideKind::Quadric);
        int32_t met;
        // Only a plane side says it is one.
        if (kind == static_cast<int32_t>(SideKind::Plane)) {
            const auto* plane = static_cast<const CPlaneSide*>(s);
            // A plane side crossed the way the rule below turns down is not
            // met at all: the facing Meet would find, by the same product.
            const CVector& n = plane->Normal();
            const CVector& v = ray->direction;
            const bool against = n.x * v.x + n.y * v.y < 0.0;
            if (against ? refusesAgainst : refusesAlong)
                continue;
            met = plane->Meet(ray, &p, &facing);
        } else {
            met = s->Intersect(ray, &p, &facing);
        }
        if (!met)
            continue;
        bool accepted = false;
        // An absorber's flat side crossed against its normal from outside counts only if the hit
        // is more than 1 unit from both ends of the side, so a ray that just grazes an end is not
        // absorbed there.
        if (m_type != optics::kWallType && absorber && !quadric && inside == 0 && facing != 0) {
            accepted =
                FartherThan(p, s->StartOnTable(), 1.0) && FartherThan(p, s->EndOnTable(), 1.0);
        } else if (quadric || (inside == 0 && facing == 0) || (inside == 1 && facing != 0) ||
                   (inside != 0 && inside != 1)) {
            // A ray sent on from a side starts on that side. Leaving out hits at the origin keeps
            // it from meeting the same side again without moving.
            accepted = FartherThan(p, ray->origin, 0.000001);
        }
        if (accepted) {
            slots[count] = slot;
            hits[count] = p;
            ++count;
        }
    }
    const int best = NearestHit(ray, slots, hits, count);
    if (best < 0)
        return -1;
    *hit = hits[best];
    return slots[best];
}

int32_t CObstacle::InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit,
                                   int16_t* side, int16_t inside)
{
    const int slot = FindHit(ray, hit, inside);
    // On a miss neither the outgoing rays nor side is written, so callers must check the result
    // before reading them.
    if (slot < 0)
        return static_cast<int32_t>(RayResult::NoHit);
    *side = static_cast<int16_t>(slot);
    return AnswerHit(ray, out1, out2, *hit, slot, inside);
}

// --- drag loops ---------------------------------------------------------------------------

CPoint16 CObstacle::GrabOffset(CPoint16 press)
{
    const CPoint16 own = LabToScreen(m_position);
    // A press on the picture keeps its distance from the element point: a point at (200, 150)
    // pressed at (190, 145) gives (10, 5). A press off the picture gives zero, and the element
    // then jumps to the pointer.
    if (!MaskHitTest(press.x, press.y, m_pictureId, m_picturePos.x, m_picturePos.y, true))
        press = own;
    return own - press;
}

void CObstacle::FollowPointer(CPoint16 grab)
{
    IObstaclePointer* pointer = GetObstaclePointer();
    while (pointer->GetMouseButton()) {
        const CPoint16 m = pointer->GetMousePos();
        // The picture is queued again only after a real move, but each pass still calls Delay or
        // UpdateScreen.
        if (MoveTo(ScreenToTable(m + grab)) == 1)
            ShowPlaced();
        if (pointer->IsGhostActive())
            Delay(0);
        else
            UpdateScreen(0);
    }
}

void CObstacle::DragMove()
{
    IObstaclePointer* pointer = GetObstaclePointer();
    if (!pointer)
        return;
    const CPoint16 grab = GrabOffset(pointer->GetClickPoint());
    // Turns on the screen limits in MovePicture for the length of the loop. It is cleared before
    // the final MoveTo, which therefore takes the point unclamped.
    m_dragging = 1;
    platform::Trace(platform::TraceArea::Core, "a drag begins");
    if (pointer->IsGhostActive())
        pointer->RaiseCursorLayer(kCursorLayerGhost);
    FollowPointer(grab);
    m_dragging = 0;
    int16_t h = 0, v = 0;
    GetAnimLocation(m_mainAnim, &h, &v);
    // The animation's location is the picture's top left corner, so adding the offset gives the
    // element point: (180, 130) with an offset of (20, 20) is (200, 150). This settles the element
    // where its animation stands.
    MoveTo(ScreenToTable(CPoint16(h, v) + GetOffsetForAngle(m_angle)));
}

void CObstacle::DragRotate()
{
    IObstaclePointer* pointer = GetObstaclePointer();
    if (!pointer)
        return;
    if (pointer->IsGhostActive())
        pointer->RaiseCursorLayer(kCursorLayerGhost);
    // Makes the first pass turn the element even before the pointer has moved.
    bool first = true;
    CPoint16 last = kNoPoint;
    while (pointer->GetMouseButton()) {
        const CPoint16 m = pointer->GetMousePos();
        if (first || m != last) {
            const CPoint16 t = ScreenToTable(m);
            const CPoint16 v(static_cast<int16_t>(t.x - m_position.x),
                             static_cast<int16_t>(t.y - m_position.y));
            // A pointer exactly on the element point gives no direction, so the angle stays as it
            // is.
            if (v.x != 0 || v.y != 0) {
                // With x passed first, the bearing is measured from the y axis towards x: (0, 1)
                // gives 0 and (1, 0) gives 90, which the unrounded snap rule turns into angles 90
                // and 0.
                const float bearing = static_cast<float>(std::atan2(v.x, v.y)) * kRadToDeg;
                SetAngle(SnapAngle(bearing));
                ShowPlaced();
                Delay(0);
                if (!pointer->IsGhostActive())
                    UpdateScreen(0);
            }
            last = m;
            first = false;
        } else {
            // Without a turn of the engine the button would never come up.
            Delay(0);
        }
    }
    // SetAngle leaves the handles alone, so they are brought to the final angle once, after the
    // button is up.
    PlaceHandles();
}
