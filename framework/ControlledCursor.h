#pragma once

// The picture that stands for the pointer in controlled mode. Its position is
// the pointer's, which is the picture's hot spot.

#include "framework/EAnimation.h"

class ControlledCursor : public EAnimation
{
public:
    static constexpr int16_t kLayer = 32001;

    ControlledCursor(CPoint16 pointer, int16_t pictureId);

    // (0, 0) unless the module has a 'CHT' item of the picture's id.
    static CPoint16 GetHotSpot(int16_t pictureId);
    CPoint16 GetHotSpot() const { return m_HotSpot; }
    // The pointer's point: the picture's position plus its hot spot.
    CPoint16 GetPosition() override { return EAnimation::GetPosition() + m_HotSpot; }
    void SetPosition(CPoint16 p) override { EAnimation::SetPosition(p - m_HotSpot); }
    // Keeps the pointer's point where it was.
    int16_t SetPicture(int16_t pictureId, int16_t share) override;
    int16_t HitTestForLayer(CPoint16, int16_t) override { return 0; }

private:
    CPoint16 m_HotSpot = CPoint16::Zero();
};
