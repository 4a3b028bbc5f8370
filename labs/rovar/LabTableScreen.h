#pragma once

// What the lab's entries and the parts bin ask of the table screen. The
// table screen implements it; every answer has a neutral default, so the lab
// runs (without a table) while a question is not answered yet.

#include "engine/runtime/Geometry.h"
#include "framework/LabTableHook.h"

#include <cstdint>
#include <memory>

class CCorAnim;
class CObstacle;
class IRayQueue;

class ILabTableScreen : public LabTableHook
{
public:
    virtual ~ILabTableScreen() = default;

    // Init: the screen's buttons. Start: the table itself over its frame.
    virtual void CreateControls() {}
    virtual void Init(const CRect16& /*frame*/) {}

    // A dialog is open or a file operation is in progress.
    virtual bool IsBusy() { return false; }
    virtual bool IsBeamSwitchDown() { return false; }
    // A part hangs on the pointer, or a placed part is being turned.
    virtual bool HasPendingObject() { return false; }
    virtual bool IsRotating() { return false; }
    // 1 the normal pointer, 2 the light probe.
    virtual int16_t GetToolMode() { return 1; }
    virtual void SetToolMode(int16_t /*mode*/) {}
    virtual bool IsPanelShown() { return false; }
    virtual bool HitsOverlayMask(CPoint16 /*point*/) { return false; }

    // The pointer as the lab reads it: the ghost cursor's while the
    // demonstration drives the mouse. The defaults are the real mouse.
    int16_t IsGhostActive() override { return 0; }
    int16_t GetMouseButton() override;
    void GetMousePos(int16_t* x, int16_t* y) override;
    virtual void RequestGhostStop() {}
    virtual void SetCursorShape(int16_t shape, int16_t immediate);
    virtual void RaiseCursorLayer(int16_t /*layer*/) {}
    virtual void BringButtonToFront(int16_t /*button*/) {}

    // Per idle turn while the beam is on: targets whose hold is over.
    virtual void CheckTargetHolds() {}
    // The table's hover test: found, with a cursor shape and a hover value.
    virtual bool HoverQuery(int16_t /*pass*/, int16_t* /*shape*/, int16_t* /*hover*/)
    {
        return false;
    }
    virtual void HandleKey(int16_t /*key*/) {}
    virtual bool HandleCommand(CCorAnim* /*anim*/, int16_t /*spriteId*/) { return false; }
    // A part taken from the bin, released somewhere: the screen places it or
    // deletes it.
    virtual void DropFromBin(std::unique_ptr<CObstacle> object);
    virtual void DropHeld() {}
    virtual void ResetTargets(int16_t /*idleLook*/) {}
    virtual void NoteTargetAnimEvent(CCorAnim* /*anim*/) {}
    virtual void NoteDotAnimEvent(CCorAnim* /*anim*/) {}
    virtual void AdvanceGlide() {}

    // The table the bin's light sources and mixers queue their rays on.
    virtual IRayQueue* GetRayQueue() { return nullptr; }
    virtual void ClearRays() {}
};

// Made by the lab's Init; null while the table screen cannot be made.
std::unique_ptr<ILabTableScreen> CreateLabTableScreen();
