#pragma once

// The base of every element on the light table: type, class code, place and
// angle, the pictures on the screen, the shape parameters and up to four
// optical sides, and the common answer to a ray.

#include "engine/runtime/Geometry.h"
#include "labs/rovar/optics/ShapeFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CCorAnim;
class CSide;

enum class ClassCode : int32_t {
    LightSource = 1,
    Target = 2,
    Mixer = 3,
    Plane = 4,
    Lens = 5,
    Filter = 6,
};

// What the child may do with a placed part (its mode): move and turn it,
// nothing, or turn it only.
inline constexpr int32_t kPartFree = 0;
inline constexpr int32_t kPartFixed = 1;
inline constexpr int32_t kPartTurnOnly = 2;
inline constexpr int32_t kPartModeCount = 3;

// What InteractWithRay answers.
enum class RayResult : int32_t {
    NoHit = 0,
    Reflected = 2,
    Absorbed = 3,
    Inside = 4,
    Left = 5,
    Passed = 6,
};

// A colour remap record of the engine: a count, then (from, to) pairs.
struct CColourMap
{
    uint16_t count = 0;
    std::array<std::array<uint8_t, 2>, 256> pairs{};

    void Add(uint8_t from, uint8_t to);
    // The record as the engine reads it: the little-endian count, then the
    // byte pairs.
    std::array<uint8_t, 2 + 512> Record() const;
};

inline constexpr int16_t kNoSprite = 2;
inline constexpr int16_t kNoLabel = 5000;
inline constexpr int kMaxSides = 4;

class CObstacle
{
public:
    CObstacle();
    CObstacle(const CObstacle& other);
    CObstacle& operator=(const CObstacle&) = delete;
    virtual ~CObstacle();

    virtual void Init(int32_t type, CPoint16 point, float angle, float angleStep, int16_t label);
    virtual void InitAt(int32_t type, CPoint16 screenPoint, float angleStep);
    virtual void RebuildAfterCopy(CPoint16 screenPoint);
    virtual void DrawSides(int16_t mode);
    virtual int32_t InteractWithRay(const CRay* ray, CRay* out1, CRay* out2, CVector* hit,
                                    int16_t* side, int16_t inside);
    // The first half of InteractWithRay: the slot of the side the ray meets
    // and the hit, or -1 (and `hit` untouched) where InteractWithRay answers
    // no hit. The tracer asks every element on a ray's way this and makes
    // the rays sent on only for the nearest, by AnswerHit. An element that
    // answers by a rule of its own overrides both.
    virtual int FindHit(const CRay* ray, CVector* hit, int16_t inside);
    // The second half: what InteractWithRay answers, and the rays it sends
    // on, for the hit FindHit found.
    int32_t AnswerHit(const CRay* ray, CRay* out1, CRay* out2, CVector hit, int slot,
                      int16_t inside)
    {
        *out2 = kNoRay;
        return ActOnHit(GetParam1(), ray, out1, out2, hit, slot, inside);
    }
    virtual void ShowPlaced();
    virtual void ShowInBin();
    virtual void MoveSpriteBy(CPoint16 delta);
    virtual void MoveSpriteTo(int16_t x, int16_t y);
    virtual void WaitForSignal(int16_t value);
    virtual void WaitTicks(int16_t ticks);
    virtual int16_t MoveTo(CPoint16 point);
    virtual int16_t SetAngle(float angle);
    virtual int16_t MoveAndSetAngle(CPoint16 point, float angle);
    virtual void PlaceHandles();
    virtual void DragMove();
    virtual void DragRotate();
    virtual uint8_t GetColour();
    virtual int16_t GetRequiredHits();
    virtual CColourMap& GetColourMap(CColourMap& map);
    virtual void PlaceSpriteAbove(CCorAnim* anim);
    virtual void BringToFront();
    virtual void PlaceAbove(CCorAnim* anim);
    virtual void BuildSides();
    virtual float SnapAngle(float bearing);
    virtual int16_t AngleToIndex(float angle);
    virtual int16_t GetSpriteForAngle(float angle);
    virtual CPoint16 GetOffsetForAngle(float angle);
    virtual int16_t GetParam5();
    virtual int16_t GetParam4();
    virtual int16_t GetParam1();
    virtual int16_t GetParam2();
    virtual double GetDefaultAngle();
    virtual int16_t GetBaseSprite();

    int32_t GetType() const { return m_type; }
    int32_t GetClassCode() const { return m_classCode; }
    int16_t GetLabel() const { return m_label; }
    int32_t GetMode() const { return m_mode; }
    float GetAngle() const { return m_angle; }
    float GetAngleStep() const { return m_angleStep; }
    CPoint16 GetPosition() const { return m_position; }
    int16_t GetMainSpriteId() const { return m_pictureId; }
    CPoint16 GetTopLeft() const { return m_picturePos; }
    CPoint16 GetSpriteOffset() { return GetOffsetForAngle(m_angle); }
    CRect16 GetBounds() const { return m_screenRect; }
    CCorAnim* GetMainAnim() const { return m_mainAnim; }
    CCorAnim* GetLabelAnim() const { return m_labelAnim; }
    CPoint16 GetHandle(int which) const { return which == 0 ? m_handle1 : m_handle2; }
    CSide* GetSide(int slot) const
    {
        return slot >= 0 && slot < kMaxSides ? m_sides[slot] : nullptr;
    }
    bool IsInBinLook() const { return m_binLook != 0; }
    bool IsCreatedInBin() const { return m_createdInBin != 0; }
    bool IsDragging() const { return m_dragging != 0; }
    // False when the type's shape parameters could not be loaded; such an
    // element answers no ray. The reason is in GetShapeError.
    bool HasShape() const { return m_hasShape; }
    const std::string& GetShapeError() const { return m_shapeError; }
    const optics::ShapeParams& GetShapeParams() const { return m_params; }

    void UpdateBounds();
    void CycleMode(int32_t mode);
    void ShowModeMarker() {}
    void CycleLabel();
    void SetLabel(int16_t label) { m_label = label; }
    void ShowLabel();
    int16_t OwnsAnimation(CCorAnim* anim, int16_t spriteId) const;
    int16_t HitHandle(CPoint16 screenPoint);
    int16_t HitTest(CPoint16 screenPoint, int16_t tolerance);
    // The tracer asks this of every element at every step, so it is inline.
    int16_t MayCross(CPoint16 from, CPoint16 to) const;
    uint8_t RejectedColours(uint8_t colour);
    void WriteRecord(uint16_t record[9]);
    uint32_t GetStorageSize() const;
    void ApplyColourMap();

protected:
    // How many rotation frames the type's parameter block holds.
    virtual int ParamFrames() const { return optics::kShapeFrames; }
    void LoadParams(int32_t type);
    // The element off the table with its picture standing on the screen
    // point, as the bin shows it: its sides built, its handles not placed.
    void InitPicture(int32_t type, CPoint16 screenPoint, float angleStep);
    void DeleteSides();
    // Moves the element point and its picture (kept on the screen while
    // dragging); 0 when the point does not change.
    int16_t MovePicture(CPoint16 point);
    // Places every side at the element's point and angle.
    void PlaceSides();
    // The common step of SetAngle and MoveAndSetAngle once the angle is set.
    void ApplyAngle(float angle);
    // Finds the accepted hit nearest the ray's origin among `slots`, in
    // order; -1 when none.
    int NearestHit(const CRay* ray, const int* slots, const CVector* hits, int count) const;
    int32_t ActOnHit(int32_t behaviour, const CRay* ray, CRay* out1, CRay* out2, CVector hit,
                     int slot, int16_t inside);
    // The loop that follows the pointer while the button is held.
    void FollowPointer(CPoint16 grab);
    CPoint16 GrabOffset(CPoint16 press);

    int32_t m_type = -1;
    int32_t m_classCode = -1;
    float m_angle = -1.0f;
    CPoint16 m_position = CPoint16(0, 0);
    CRect16 m_screenRect;
    float m_angleStep = 0.0f;
    CCorAnim* m_mainAnim = nullptr;
    CPoint16 m_picturePos = CPoint16(0, 0);
    int16_t m_pictureId = kNoSprite;
    int32_t m_mode = 0;
    int16_t m_label = -1;
    CCorAnim* m_labelAnim = nullptr;
    optics::ShapeParams m_params;
    CPoint16 m_handle1 = kNoPoint;
    CPoint16 m_handle2 = kNoPoint;
    CSide* m_sides[kMaxSides] = {};
    int16_t m_dragging = 0;
    int16_t m_binLook = 0;
    int16_t m_createdInBin = 0;
    bool m_hasShape = false;
    std::string m_shapeError;
};

// The engine's sprite tests and look-ups the elements use.
inline int16_t RectOutcode(int16_t x, int16_t y, const CRect16& rect)
{
    int16_t code = 0;
    if (x < rect.left)
        code |= 8;
    if (x > rect.right)
        code |= 4;
    if (y > rect.bottom)
        code |= 2;
    if (y < rect.top)
        code |= 1;
    return code;
}

int16_t LookupShortPair(const std::vector<std::pair<int16_t, int16_t>>& table, int16_t key);
CPoint16 GetSpriteExtent(int16_t spriteId);

// The screen bounds MayCross tests against, and its test: false only when
// both ends lie beyond one edge.
inline CRect16 CrossingBounds(const CRect16& screenRect)
{
    return CRect16(int16_t(screenRect.left - 2), int16_t(screenRect.top - 2),
                   int16_t(screenRect.right + 2), int16_t(screenRect.bottom + 2));
}
inline bool MayCrossBounds(CPoint16 from, CPoint16 to, const CRect16& grown)
{
    return (RectOutcode(from.x, from.y, grown) & RectOutcode(to.x, to.y, grown)) == 0;
}

inline int16_t CObstacle::MayCross(CPoint16 from, CPoint16 to) const
{
    return MayCrossBounds(from, to, CrossingBounds(m_screenRect)) ? 1 : 0;
}
