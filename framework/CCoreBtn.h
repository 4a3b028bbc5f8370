#pragma once

// A push button drawn by one engine animation whose picture is a strip of
// equal cells stacked top to bottom (0 normal, 1 pressed, 2 disabled,
// 3 selected), one shown at a time through a clip rectangle of one cell.
// While the lab's ghost cursor drives the pointer, a press is taken at once
// instead of being tracked.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class CCorAnim;

class CCoreBtn
{
public:
    CCoreBtn() = default;
    virtual ~CCoreBtn();
    CCoreBtn(const CCoreBtn&) = delete;
    CCoreBtn& operator=(const CCoreBtn&) = delete;

    // Makes the animation at (x, y) on the strip, clipped to one cell.
    virtual void Create(int16_t pictureId, int16_t x, int16_t y, int16_t width, int16_t height);
    virtual bool OwnsSprite(CCorAnim* anim) const;
    // Shows the cell of the current state (disabled before selected before
    // pressed) and marks the button shown.
    virtual void Draw();
    virtual void Press();
    // Mouse-down handling; 1 when the press was taken. The button then stays
    // pressed until its owner calls Release.
    virtual int16_t Track();

    void Hide();
    void HideAnimated(int16_t scriptId);
    void ShowAnimated(int16_t scriptId);
    int16_t IsShown() const { return shown; }
    int16_t IsPressed() const { return pressed; }
    int16_t IsEnabled() const { return enabled; }
    int16_t IsSelected() const { return selected; }
    void Enable();
    void Disable();
    void Release();
    // Inside the button's rectangle, far edges included, and over an opaque
    // pixel of the strip placed at the button (within 3 pixels when
    // tolerant).
    bool HitTest(CPoint16 p, bool tolerant) const;
    CPoint16 GetPosition() const { return CPoint16(x, y); }
    // The middle of the button's cell.
    CPoint16 GetCentre() const;
    void BringToFront();
    // A highlight of the current cell: the brush stamped along its outline.
    // The new sprite belongs to the caller, to be shown at `position`.
    int16_t CreateImageSprite(int16_t brush, CPoint16* position) const;

    CCorAnim* GetAnim() const { return anim; }

protected:
    int16_t CurrentCell() const;

    CCorAnim* anim = nullptr;
    int16_t pictureId = 0;
    int16_t y = 0;
    int16_t x = 0;
    int16_t cellHeight = 0;
    int16_t cellWidth = 0;
    int16_t pressed = 0;
    int16_t shown = 1;
    int16_t enabled = 1;
    int16_t selected = 0;
};
