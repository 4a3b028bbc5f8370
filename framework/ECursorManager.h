#pragma once

// The one place the framework asks about the pointer. In system mode the
// answers come from the engine; in controlled mode the pointer is a picture
// the program moves, and while it moves toward a target the button reads as
// held, so drag and press loops can be driven without a real mouse.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class ControlledCursor;

class ECursorManager
{
public:
    // System mode; becomes the current manager.
    ECursorManager(int16_t cursorId, int16_t secondCursorId);
    ~ECursorManager();
    ECursorManager(const ECursorManager&) = delete;
    ECursorManager& operator=(const ECursorManager&) = delete;

    CPoint16 GetMousePosition();
    CPoint16 GetClickPosition();
    // Whether the button is held. In controlled mode each call may step the
    // move on: the answer is the moving flag as the call began.
    int16_t StillDown();
    // The same answer without stepping anything.
    bool IsButtonHeld() const;
    void ShowPointer();
    void HidePointer();
    int16_t GetCursorPicture() const;
    void SetControlled(int16_t controlled);
    int16_t IsControlled() const { return m_bControlled; }
    // Moves the controlled pointer toward the target: `count` steps of `step`,
    // one every `interval` ticks, then onto the target itself.
    void StartControlledMove(CPoint16 target, CPoint16 step, int16_t count, int16_t interval);
    ControlledCursor* GetControlledCursor() const { return m_pCursor; }

private:
    struct FallbackTag
    {
    };
    // The system-mode manager that stands in while none exists.
    explicit ECursorManager(FallbackTag);
    friend ECursorManager* GetCursorManager();

    int16_t m_bControlled = 0;
    int16_t m_bMoving = 0;
    int16_t m_bArrived = 0;
    int16_t m_nCursorId = 0;
    int16_t m_nSecondCursorId = 0;
    int16_t m_nDefaultPicture = 2;
    ControlledCursor* m_pCursor = nullptr;
    CPoint16 m_ClickPoint = CPoint16::Zero();
    CPoint16 m_Target = CPoint16::Zero();
    CPoint16 m_Step = CPoint16::Zero();
    uint32_t m_nNextStepTime = 0;
    int16_t m_nStepInterval = 0;
    int16_t m_nStepCount = 0;
    int16_t m_nStepsDone = 0;
    bool m_bFallback = false;
};

// A new manager with cursor ids 0 and 0, replacing the current one.
void CreateCursorManager();
void DeleteCursorManager();
// The current manager; while there is none, a system-mode stand-in, so that
// callers always get the engine's pointer, button and click position.
ECursorManager* GetCursorManager();
// True while a manager made by CreateCursorManager or the constructor exists.
bool HasCursorManager();
