// Start-up, the idle task, module switching and input dispatch of the
// application object, as far as the engine's objects exist so far: the
// screen, sound, scanner and object lists join these steps as they are
// built.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/IdleList.h"
#include "platform/events.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

std::string ExecutableFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

bool EndsWithSeparator(const char* path)
{
    size_t n = std::strlen(path);
    return n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/');
}

} // namespace

void CCoreApp::InitCore()
{
    if (!m_bNewHandlerInstalled) {
        m_pfnOldNewHandler = std::set_new_handler(CoreNewHandler);
        m_bNewHandlerInstalled = true;
    }

    m_nSharedThreshold = 1000;
    m_nSharedBase = 0;
    m_nPaletteBase = 10;
    m_bStarted = 0;
    m_bRedrawOff = 1;
    m_bQuitRequested = 0;
    m_nCurrentModule = 0;
    m_bPathFromIni = 0;
    m_hArrowCursor = nullptr;
    m_hWatchCursor = nullptr;

    delete m_pIdleList;
    m_pIdleList = new CIdleList;

    CoreSeedRandom(GetMilliseconds());

    std::strncpy(m_szAppName, GetAppName(), sizeof m_szAppName - 1);
    m_szAppName[sizeof m_szAppName - 1] = '\0';
    if (m_szProgramDir[0] == '\0')
        SetProgramDir(ExecutableFolder());
    if (m_szResourcePath[0] == '\0')
        SetResourcePath(m_szProgramDir);
    if (m_szResourcePath[0] != '\0' && !EndsWithSeparator(m_szResourcePath))
        SetResourcePath(std::string(m_szResourcePath) + "\\");

    GetScreenSize(&m_nScreenWidth, &m_nScreenHeight);
    m_LastClick = CPoint32();
    m_bRedrawOff = 0;
}

void CCoreApp::RestoreNewHandler()
{
    if (!m_bNewHandlerInstalled)
        return;
    std::set_new_handler(m_pfnOldNewHandler);
    m_pfnOldNewHandler = nullptr;
    m_bNewHandlerInstalled = false;
}

void CCoreApp::StartApplication()
{
    OnStartApplication();
    m_bStarted = 1;
    PlayIntro();
    EnterModule(GetHomeModule(), 1);
}

void CCoreApp::ShutdownCore()
{
    if (!m_bStarted)
        return;
    if (!m_bInAdultSection)
        LeaveModule(0);
    m_bStarted = 0;
    m_bRedrawOff = 1;
    OnEndApplication();
    CloseResourceFile(0);
    // The lists go with their pointers, so nothing can reach them afterwards.
    delete m_pIdleList;
    m_pIdleList = nullptr;
    RestoreNewHandler();
    for (int block = 0; block < kResMgrCount; ++block)
        if (m_ResMgr[block].IsOpen())
            m_ResMgr[block].Close();
}

void CCoreApp::IdleTask()
{
    if (!m_bStarted || m_bEngineFailed)
        return;

    if (platform::EventQueue* queue = platform::GetEventQueue()) {
        using namespace platform;
        for (uint32_t kind : {WM_CLOSE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATEAPP}) {
            Message m;
            if (queue->Peek(m, kAnyWindow, kind, kind, PM_REMOVE))
                queue->Dispatch(m);
        }
        // A dispatched close may have shut the engine down.
        if (!m_bStarted || m_bEngineFailed)
            return;
    }

    if (m_pJumpTable && !m_bLeavingModule && !m_bQuitRequested && !m_bInModuleInit &&
        !m_bInAdultSection) {
        uint32_t t = TickCount();
        // "Not this tick yet" rather than "an earlier tick": the latter never
        // holds again once the clock has wrapped.
        if (!m_bInModuleIdle && m_nLastIdleTick != t) {
            m_nLastIdleTick = t;
            m_bInModuleIdle = 1;
            if (m_pJumpTable->Idle)
                m_pJumpTable->Idle();
            m_bInModuleIdle = 0;
        }
        if (m_pIdleList)
            m_pIdleList->Service();
    }

    if (m_bQuitRequested) {
        m_bQuitRequested = 0;
        DoQuitRequest();
    }
}

void CCoreApp::DrawScreen(void*)
{
    if (m_bRedrawOff)
        return;
    m_bRedrawOff = 1;
    if (!m_bStarted) {
        StartApplication();
        m_bRedrawOff = 0;
        return;
    }
    m_bRedrawOff = 0;
}

void CCoreApp::HandleKeyDown(int key)
{
    if (m_nBusyCount != 0)
        return;
    if (m_pJumpTable && m_pJumpTable->KeyDown)
        m_pJumpTable->KeyDown(static_cast<int16_t>(key));
}

void CCoreApp::HandleMouseDown(CPoint32 pt)
{
    if (m_nBusyCount != 0)
        return;
    m_LastClick = pt;
    if (m_pJumpTable && m_pJumpTable->MouseDown)
        m_pJumpTable->MouseDown(CPoint16(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y)));
}

void CCoreApp::OnScanSwitch(CPoint32)
{
}

void CCoreApp::EnterModule(int module, BOOL notify)
{
    SetSharedResourceBase(0);
    m_nSharedThreshold = 1000;
    if (module != m_nCurrentModule)
        m_nPreviousModule = m_nCurrentModule;
    m_nCurrentModule = module;
    m_nBusyCount = 0;
    m_bSpotsVisible = 0;
    FlushEvents(0xFFFF);

    OpenResourceFile(module, 1);

    // A module number without a table gets an empty one rather than a null
    // pointer that every later step would have to test.
    m_pJumpTable = ApplicationJumpTable(module);
    if (!m_pJumpTable)
        m_pJumpTable = &m_EmptyJumpTable;
    if (m_pJumpTable->Init) {
        m_bInModuleInit = 1;
        m_pJumpTable->Init();
        m_bInModuleInit = 0;
    }
    if (m_pJumpTable && m_pJumpTable->Notify && notify)
        m_pJumpTable->Notify(m_nPreviousModule == m_nCurrentModule ? kNotifyReentered
                                                                   : kNotifyEntered);
    if (m_pJumpTable && m_pJumpTable->Start && notify)
        m_pJumpTable->Start();
}

void CCoreApp::LeaveModule(BOOL waitForAnimations)
{
    m_bLeavingModule = 1;
    ModuleJumpTable* table = m_pJumpTable;
    if (table && table->QueryLeave && waitForAnimations)
        table->QueryLeave();
    if (table && table->Exit)
        table->Exit();
    m_pJumpTable = nullptr;
    if (m_pIdleList)
        m_pIdleList->RemoveAll();
    CloseResourceFile(m_nCurrentModule);
    m_bLeavingModule = 0;
}

void CCoreApp::DoQuitRequest()
{
    if (m_nCurrentModule == GetHomeModule()) {
        QuitApplication();
        return;
    }
    LeaveModule(1);
    EnterModule(m_nPreviousModule, 1);
}
