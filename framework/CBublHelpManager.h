#pragma once

// Bubble help that follows the pointer: at every idle turn it looks where the
// pointer is, shows the bubble once the pointer has rested 101 ticks on one of
// the registered animations, and hides it when the pointer leaves that
// animation's picture.

#include "framework/CBublHelp.h"

class CBublHelpManager : public CBublHelp
{
public:
    static constexpr uint32_t kRestTicks = 101;

    CBublHelpManager(int16_t helpTableId, int16_t stringListId, int16_t pictureBase, int16_t fontId,
                     int16_t fontParameter, int16_t colour);
    ~CBublHelpManager() override;

    void Enable();
    void Disable();
    void Idle();

    // The animations whose pictures have help; the animations stay their
    // owners'.
    void AddSprite(CCorAnim* anim);
    void RemoveSprite(CCorAnim* anim);
    // Every manager forgets an animation that is being disposed.
    static void ForgetSprite(CCorAnim* anim);

    // The first registered animation whose clip rectangle holds the point
    // (edges included) and whose picture is opaque near it.
    bool FindSpriteAt(CPoint16 p, int16_t* picture, int16_t* state, CPoint16* position,
                      CRect16* clip) const;
    // Which cell of a strip shown through a one-cell clip rectangle is
    // visible: 0, 1 or 2, or -1 for any other.
    static int16_t GetSpriteState(int16_t picture, const CRect16& clip, CPoint16 position);

    bool IsTracking() const { return tracking != 0; }

private:
    CCorAnim* Find(CPoint16 p, int16_t* picture, int16_t* state, CPoint16* position,
                   CRect16* clip) const;

    int16_t tracking = 0;
    uint32_t restStart = 0;
    // The pointer has rested kRestTicks since restStart.
    bool rested = false;
    CPoint16 lastPoint = CPoint16(-1, -1);
    int16_t hitPicture = -1;
    int16_t hitState = -1;
    CPoint16 hitPosition = CPoint16(-1, -1);
    CRect16 hitClip = CRect16(0, 0, 0, 0);
    CCorAnim* hitAnim = nullptr;
    std::vector<CCorAnim*> regions;
    CBublHelpManager* nextManager = nullptr;
};
