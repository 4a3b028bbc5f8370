/*
 * Places the pointer's picture by its hot spot, which is read per picture id as two little-endian
 * 16-bit numbers, x then y.
 */
#include "framework/ControlledCursor.h"

#include "engine/runtime/CoreApi.h"
#include "framework/EResources.h"

namespace {
}

ControlledCursor::ControlledCursor(CPoint16 pointer, int16_t pictureId)
    : EAnimation(nullptr, pointer - GetHotSpot(pictureId), kLayer, pictureId, 0, 1),
      m_HotSpot(GetHotSpot(pictureId))
{
}

CPoint16 ControlledCursor::GetHotSpot(int16_t pictureId)
{
    if (!ResourceExists(kResTypeCursorHotSpot, pictureId))
        return CPoint16::Zero();
    CResourceCopy copy(kResTypeCursorHotSpot, pictureId);
    const auto* bytes = static_cast<const uint8_t*>(copy.Data());
    if (!bytes || copy.Size() < 4)
        return CPoint16::Zero();
    return CPoint16(static_cast<int16_t>(bytes[0] | bytes[1] << 8),
                    static_cast<int16_t>(bytes[2] | bytes[3] << 8));
}

int16_t ControlledCursor::SetPicture(int16_t pictureId, int16_t share)
{
    const int16_t id = EAnimation::SetPicture(pictureId, share);
    const CPoint16 h = GetHotSpot(id);
    // With an old spot of (4, 4) and a new one of (10, 2) the picture moves by (-6, 2), so
    // position plus hot spot stays the same.
    MoveBy(m_HotSpot - h);
    m_HotSpot = h;
    return id;
}
