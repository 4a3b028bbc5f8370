#pragma once

// The pointer as the light lab's table screen sees it. While the screen's
// demonstration tour runs, its ghost cursor drives the pointer, and every lab
// routine that reads the mouse (the framework's sprite buttons among them)
// asks the table screen instead of the engine. The lab's table screen derives
// from LabTableHook and sets g_LabTable while its module runs; with no table
// screen the real mouse is read.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class LabTableHook
{
public:
    virtual ~LabTableHook() = default;
    // Nonzero while the ghost cursor drives the pointer. No side effect.
    virtual int16_t IsGhostActive() = 0;
    // The button state: the ghost's while it is active (which may step it),
    // else the real button.
    virtual int16_t GetMouseButton() = 0;
    // In module coordinates: the ghost's position while it is active, else
    // the real pointer's.
    virtual void GetMousePos(int16_t* x, int16_t* y) = 0;
};

// The lab's current table screen; null outside the lab.
extern LabTableHook* g_LabTable;

// The table screen's answers, or the real mouse's when there is none.
bool LabGhostActive();
bool LabMouseButton();
void LabMousePos(int16_t* x, int16_t* y);
// The same position as a point: the ghost cursor's while the demonstration
// runs, else the real mouse's.
inline CPoint16 LabMousePoint()
{
    int16_t x = 0, y = 0;
    LabMousePos(&x, &y);
    return CPoint16(x, y);
}
