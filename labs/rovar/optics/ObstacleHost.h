#pragma once

// What the elements need of the table screen and the table without
// including either: the pointer (real, or the ghost cursor while the
// demonstration runs) and the queue of rays waiting to be traced.

#include "engine/runtime/Geometry.h"

#include <cstdint>
#include <memory>

class CObstacle;

// The table's rim sides, where the beam sources stand, numbered as the lab
// screen's spots over them.
enum : int16_t { kNoRimSide = 0, kRimLeft = 1, kRimBottom = 2, kRimRight = 3, kRimTop = 4 };

constexpr bool IsUprightRim(int16_t side)
{
    return side == kRimLeft || side == kRimRight;
}
constexpr bool IsLevelRim(int16_t side)
{
    return side >= kRimLeft && side <= kRimTop && !IsUprightRim(side);
}

// The table screen's cursor layers above the table: two extra pictures and
// the ghost pointer.
enum : int16_t { kCursorLayerExtra1 = 2, kCursorLayerExtra2 = 3, kCursorLayerGhost = 4 };

// The module events of the table's animations: a target's hold begins, a
// target's dots are shown, the ghost pointer's glide goes a step on.
inline constexpr int32_t kTargetHoldEvent = 1;
inline constexpr int32_t kTargetDotsEvent = 2;
inline constexpr int32_t kGlideEvent = 3;

class IObstaclePointer
{
public:
    virtual ~IObstaclePointer() = default;

    // Where the press that started a drag was made.
    virtual CPoint16 GetClickPoint() = 0;
    virtual int16_t GetMouseButton() = 0;
    virtual CPoint16 GetMousePos() = 0;
    virtual bool IsGhostActive() = 0;
    virtual void RaiseCursorLayer(int16_t layer) = 0;
    // The rim side (or kNoRimSide) under the pointer in `side`; nonzero when
    // it changed since the last call.
    virtual int16_t TrackRimSide(CObstacle* source, CPoint16 pointer, int16_t* side) = 0;
};

// The table screen installs itself while the lab runs; without it the drag
// loops end at once.
void SetObstaclePointer(IObstaclePointer* pointer);
IObstaclePointer* GetObstaclePointer();

class IRayQueue
{
public:
    virtual ~IRayQueue() = default;
    // The queue owns the ray from here on.
    virtual void QueueRay(std::unique_ptr<CRay> ray) = 0;
};
