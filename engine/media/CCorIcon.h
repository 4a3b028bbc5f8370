#pragma once

// A two-state picture button that the engine draws on top of the screen:
// the control bar's left, middle and right icons.

#include "engine/media/SurfaceTypes.h"

#include <cstdint>

class CDirtyRectList;
class COffScreen;
class CPalId;
class CSprite;

class CCorIcon
{
public:
    CCorIcon() = default;

    // Both sprites are fetched loaded and made opaque; a missing one stays
    // null.
    void Init(DibPoint position, int state, int32_t offSpriteId, int32_t onSpriteId, bool shown);
    void Clear() { m_shown = false; }
    void SetVisible(bool shown);
    void SetState(int state);
    void Toggle();
    void Invalidate();
    void Draw(COffScreen& page, const CDirtyRectList& dirty);
    bool HitTest(int x, int y) const;
    bool IsShown() const { return m_shown; }
    void RemapToPalette(const CPalId& from, const CPalId& to);

    int GetState() const { return m_state; }
    DibPoint GetPosition() const { return {m_x, m_y}; }
    // The off sprite in state 0 when there is one, else the on sprite.
    CSprite* GetCurrentSprite() const;
    // Empty when there is no sprite at all.
    DibRect GetRect() const;

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
    int m_state = 0;
    CSprite* m_off = nullptr;
    CSprite* m_on = nullptr;
    bool m_shown = false;
};
