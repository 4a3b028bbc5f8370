/*
 * Keeps the pointer to the current cursor device without owning it.
 */
#include "platform/cursor.h"

namespace platform {

namespace {
CursorDevice* g_cursorDevice = nullptr;
}

CursorDevice* GetCursorDevice()
{
    return g_cursorDevice;
}

void SetCursorDevice(CursorDevice* device)
{
    g_cursorDevice = device;
}

} // namespace platform
