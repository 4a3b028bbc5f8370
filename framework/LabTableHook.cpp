/*
 * Routes pointer queries to the table screen in g_LabTable while one is set; otherwise the real
 * mouse answers and the ghost counts as inactive.
 */
#include "framework/LabTableHook.h"

#include "engine/runtime/ScreenApi.h"

LabTableHook* g_LabTable = nullptr;

bool LabGhostActive()
{
    return g_LabTable && g_LabTable->IsGhostActive() != 0;
}

bool LabMouseButton()
{
    return g_LabTable ? g_LabTable->GetMouseButton() != 0 : IsMouseButtonDown() != 0;
}

void LabMousePos(int16_t* x, int16_t* y)
{
    if (g_LabTable)
        g_LabTable->GetMousePos(x, y);
    else
        GetMouse(x, y);
}
