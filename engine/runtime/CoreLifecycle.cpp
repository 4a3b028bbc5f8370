// Start-up, the idle task, module switching and input dispatch of the
// application object, as far as the engine's objects exist so far: the
// screen, sound, scanner and object lists join these steps as they are
// built.

#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/ScanApi.h"
#include "platform/events.h"
#include "platform/text_copy.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace {

// Returns an empty string when the link cannot be read; otherwise the folder ends in a slash, so a
// file name can be appended directly.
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
    // A path set beforehand (an embedding host, a test) is taken as found.
    const bool pathGiven = m_szResourcePath[0] != '\0';
    // The flag keeps a second call from saving CoreNewHandler as the old handler, which
    // RestoreNewHandler would then put back instead of the real one.
    if (!m_bNewHandlerInstalled) {
        m_pfnOldNewHandler = std::set_new_handler(CoreNewHandler);
        m_bNewHandlerInstalled = true;
    }

    m_nSharedThreshold = 1000;
    m_nSharedBase = 0;
    m_nPaletteBase = 10;
    m_bStarted = 0;
    // Redrawing stays off until the last line. If the resource files are not found, the early
    // return leaves it off and the engine services unstarted.
    m_bRedrawOff = 1;
    m_bQuitRequested = 0;
    m_nCurrentModule = 0;
    m_bPathFromIni = 0;
    m_nFailureStatus = 0;
    m_hArrowCursor = nullptr;
    m_hWatchCursor = nullptr;
    BeginStartup();
    ResetScanningSuspension();

    m_module->idlers.reset();
    m_module->idlers = std::make_unique<CIdleList>();

    CoreSeedRandom(GetMilliseconds());

    platform::CopyBounded(m_szAppName, sizeof m_szAppName, GetAppName());
    if (m_szProgramDir[0] == '\0')
        SetProgramDir(ExecutableFolder());
    if (!pathGiven)
        ReadConfiguration();
    if (m_szResourcePath[0] == '\0')
        SetResourcePath(m_szProgramDir);
    // Either kind of slash counts as an ending, so DATA gains a backslash while DATA/ stays as it
    // is.
    if (m_szResourcePath[0] != '\0' && !EndsWithSeparator(m_szResourcePath))
        SetResourcePath(std::string(m_szResourcePath) + "\\");

    if (!pathGiven && !FindResourceFiles())
        return;
    TellWhenWorkCannotBeKept();
    GetScreenSize(&m_nScreenWidth, &m_nScreenHeight);
    StartEngineServices();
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

// Works only between StartApplication and the first shutdown; a second call returns at once. The
// module is left first, while the sound, screen and resource services it uses still run.
void CCoreApp::ShutdownCore()
{
    if (!m_bStarted)
        return;
    if (!m_bInAdultSection)
        LeaveModule(0);
    if (m_module->scanner)
        m_module->scanner->SetActive(0);
    // Cleared before OnEndApplication, so a shutdown requested from there does not run these steps
    // again.
    m_bStarted = 0;
    m_bRedrawOff = 1;
    OnEndApplication();
    SetCustomCursor(0);
    StopEngineServices();
    CloseResourceFile(0);
    RestoreNewHandler();
    // LeaveModule closes just the current module's file, so whatever other resource files are
    // still open are closed here.
    for (int block = 0; block < kResMgrCount; ++block)
        if (m_ResMgr[block].IsOpen())
            m_ResMgr[block].Close();
}
