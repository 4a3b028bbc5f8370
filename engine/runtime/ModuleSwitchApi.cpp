/*
 * Flat calls that restart, push and pop modules and switch the control bar's icons. Each goes
 * through the application object and does nothing, or answers 0, when there is none. A push sets
 * the running module aside before the new one is entered, and a pop leaves the pushed module
 * before the kept one resumes.
 */
#include "engine/runtime/FlatApiShared.h"
#include "engine/runtime/ScreenApi.h"

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CPcxFile.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ModalLoop.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace flatapi;

// --- module switching --------------------------------------------------------------

void RestartModule()
{
    if (!App())
        return;
    // Read before leaving, so the number to enter again does not depend on what LeaveModule does
    // to it.
    const int module = App()->GetCurrentModule();
    App()->LeaveModule(1);
    App()->EnterModule(module, 1);
}

void PushModule(int16_t module)
{
    if (!App())
        return;
    App()->SuspendModule();
    App()->EnterModule(module, 1);
}

void PopModule()
{
    // With no kept module a pop is ignored, so the running module is not left with nothing to
    // return to.
    if (!App() || !App()->HasSuspendedModule())
        return;
    App()->LeaveModule(1);
    App()->ResumeModule();
}

BOOL IsModulePushed()
{
    return App() && App()->HasSuspendedModule() ? 1 : 0;
}

namespace {

void SetIconShown(CCorIcon* icon, int16_t shown)
{
    // Any nonzero value shows the icon, -1 as well as 1.
    if (icon)
        icon->SetVisible(shown != 0);
}

} // namespace

void SetControlBarIconState(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon(), shown);
}

int16_t GetControlBarIconState()
{
    const CCorIcon* icon = App() ? App()->GetControlBarIcon() : nullptr;
    // A missing icon and a hidden one both answer 0.
    return icon && icon->IsShown() ? 1 : 0;
}

void SetControlBarIcon2State(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon2(), shown);
}

void SetControlBarIcon3State(int16_t shown)
{
    if (App())
        SetIconShown(App()->GetControlBarIcon3(), shown);
}

void ModuleApiReserved1()
{
}

void ModuleApiReserved2()
{
}
