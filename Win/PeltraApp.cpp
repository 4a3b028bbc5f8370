#include "Win/PeltraApp.h"

#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/Printing.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ModuleJumpTable HomeModuleJumpTable = [] {
    ModuleJumpTable t{};
    t.Init = BootModuleInit;
    t.Start = BootModuleStart;
    t.Idle = BootModuleIdle;
    t.Exit = BootModuleExit;
    return t;
}();

ModuleJumpTable EmptyModuleJumpTable{};

CPeltraApp::CPeltraApp()
{
    ResetAppPrefsRecord();
}

void CPeltraApp::OnStartApplication()
{
    SetPrintColorMode(kPrintColorPicture);
    if (CCorPrefs* prefs = GetCorPrefs()) {
        prefs->m_bPrinterStored = 1;
        if (GetPrefsField52())
            prefs->Save();
    }
}

void CPeltraApp::PlayIntro()
{
    // The intro movie plays through the movie layer; without it there is no
    // movie, and a missing intro is skipped.
}

ModuleJumpTable* CPeltraApp::ApplicationJumpTable(int module)
{
    switch (module) {
    case kHomeModule:
        return &HomeModuleJumpTable;
    case 2:
        return &EmptyModuleJumpTable;
    case kRovarLabModule:
        return &LabModuleJumpTable;
    case kBookModule:
        return &BookModuleJumpTable;
    default:
        std::fprintf(stderr, "CORE WARNING! ApplicationJumpTable called with module %d\n", module);
        return nullptr;
    }
}

void CPeltraApp::QuitApplication()
{
    if (m_quitHandler) {
        m_quitHandler();
        return;
    }
    if (platform::EventQueue* queue = platform::GetEventQueue())
        queue->Post(platform::kFrameWindow, platform::WM_CLOSE);
}

void* CPeltraApp::GetAppPrefsRecord(uint16_t* size)
{
    if (size)
        *size = sizeof m_AppPrefs;
    return m_AppPrefs;
}

void CPeltraApp::ResetAppPrefsRecord()
{
    for (int i = 0; i < kAppPrefsWords; ++i)
        m_AppPrefs[i] = i < 4 ? 1 : 0;
}

double CPeltraApp::GetPaletteBrightness(int paletteId)
{
    if (paletteId == 0)
        return 0.7;
    if (paletteId == 1000)
        return 1.2;
    return 1.4;
}

BOOL CPeltraApp::GetCurrentUserAndPath(char* name, int nameLen, char* path, int pathLen)
{
    // Launchers never start this product, so the user is always the one of
    // the product's preferences.
    if (!name || nameLen <= 0 || !path || pathLen <= 0)
        return 0;
    std::string user = ProductCurrentUser();
    size_t n = std::min(user.size(), static_cast<size_t>(nameLen - 1));
    std::memcpy(name, user.data(), n);
    name[n] = '\0';
    path[0] = '\0';
    if (n == 0)
        return 0;
    std::string folder = UserPrefsPath(std::string(name, n));
    size_t m = std::min(folder.size(), static_cast<size_t>(pathLen - 1));
    std::memcpy(path, folder.data(), m);
    path[m] = '\0';
    return m != 0;
}

void CPeltraApp::GetScreenSize(int* width, int* height)
{
    if (width)
        *width = 640;
    if (height)
        *height = 480;
}

void BootModuleInit()
{
}

void BootModuleStart()
{
    EnableAdultSectionKey(0);
    auto* app = dynamic_cast<CPeltraApp*>(g_CoreApp);
    if (app && app->m_nHomeFirstEntry) {
        app->m_nHomeFirstEntry = 0;
        GoToModule(kRovarLabModule);
        return;
    }
    // Coming back home from the lab ends the program.
    RequestQuit();
}

void BootModuleIdle()
{
}

void BootModuleExit()
{
}
