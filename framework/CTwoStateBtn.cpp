#include "framework/CTwoStateBtn.h"

#include "engine/runtime/CoreApi.h"
#include "framework/LabTableHook.h"
#include "platform/clock.h"

int16_t CTwoStateBtn::Track()
{
    if (!enabled)
        return 0;
    if (!pressed)
        return CCoreBtn::Track();
    if (LabGhostActive()) {
        Release();
        pressed = 0;
        return 1;
    }
    // Down: the button shows up while the pointer is over it and down away
    // from it, until the mouse button is let go.
    while (LabMouseButton()) {
        int16_t px = 0, py = 0;
        LabMousePos(&px, &py);
        const bool over = x <= px && px <= x + cellWidth && y <= py && py <= y + cellHeight;
        const bool changed = over == (pressed != 0);
        if (over)
            Release();
        else
            Press();
        Delay(0);
        platform::GetClock().Sleep(1);
        if (changed)
            UpdateScreen(0);
    }
    const bool up = pressed == 0;
    pressed = up ? 0 : 1;
    return up ? 1 : 0;
}
