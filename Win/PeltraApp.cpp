/*
 * Supplies the product's module tables, preferences record, user and screen data, and plays the
 * intro movie. ApplicationJumpTable turns a module id into a pointer to one of the tables; the
 * home module's table leads to the BootModule functions. BootModuleStart uses m_nHomeFirstEntry to
 * tell the first start, which goes on to the lab, from a later one, which quits. The constructor
 * hands the lab the calls that open the book and the quick panels.
 */
#include "Win/PeltraApp.h"

#include "book/FBook.h"
#include "book/FQuick.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/MovieApi.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/LaunchIntegration.h"
#include "engine/runtime/Printing.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefsPath.h"
#include "labs/rovar/LabModule.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/text_copy.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The table is zeroed first, so entries not set here stay null.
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
    // The lab's book button opens the book on its light section, over the lab.
    LabNeighbours neighbours;
    // The section and page are set before PushModule, for the book to find when it starts. None of
    // these functions captures the application object.
    neighbours.enterBook = [] {
        g_BookSection = 4;
        g_BookPage = 1;
        PushModule(kBookModule);
    };
    neighbours.showQuickPanel = [](int16_t content) { ShowQuickPanel(content, QuickPanelClosed); };
    neighbours.showQuickPanelTimed = [](int16_t content, int32_t timeout, int16_t sound) {
        ShowQuickPanelTimed(content, QuickPanelClosed, timeout, sound);
    };
    SetLabNeighbours(neighbours);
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

namespace {

constexpr int16_t kIntroMovie = 100;
constexpr int16_t kIntroX = 120;
constexpr int16_t kIntroY = 90;
// However the movie behaves, the intro gives up after its length and this.
constexpr uint32_t kIntroGraceMs = 5000;

// Takes a waiting left-button press; a close or quit waiting ends the intro
// too but stays queued for the host.
bool IntroInterrupted()
{
    // The press is removed from the queue, so it cannot act as a click on whatever follows the
    // intro. With no queue the answer is false, and only the movie's end or the time limit stops
    // the intro.
    platform::EventQueue* queue = platform::GetEventQueue();
    if (!queue)
        return false;
    platform::Message m;
    if (queue->Peek(m, platform::kAnyWindow, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONDOWN,
                    platform::PM_REMOVE))
        return true;
    return queue->Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                       platform::PM_NOREMOVE) ||
           queue->Peek(m, platform::kAnyWindow, platform::WM_QUIT, platform::WM_QUIT,
                       platform::PM_NOREMOVE);
}

} // namespace

void CPeltraApp::PlayIntro()
{
    if (IsAppLaunched(7) || !MovieFileExists(kIntroMovie))
        return;
    // The ReleaseToOS(0) below needs exactly one ReleaseToOS(1): before KillMovie when there is a
    // movie, at the end when NewMovie gave none.
    CSoundMgr* sound = GetSoundMgr();
    if (sound)
        sound->ReleaseToOS(0);
    // The movie is mapped to the screen palette, so the window shows it.
    if (platform::Display* display = platform::GetDisplay(); display && GetPalette())
        display->RealizePalette(GetPalette()->GetPalId().GetEntries());
    CMciAvi* movie = NewMovie(kIntroX, kIntroY, kIntroMovie);
    if (movie) {
        const int32_t duration = MovieDuration(movie);
        MovieStart(movie);
        platform::Trace(platform::TraceArea::Movie, "the intro plays");
        platform::Clock& clock = platform::GetClock();
        const uint32_t start = clock.Milliseconds();
        // A duration of 600 gives 600 * 10 / 6 + 5000 = 6000 ms. The elapsed time is an unsigned
        // difference, so it stays right when the millisecond counter wraps past zero.
        const uint32_t limit = static_cast<uint32_t>(duration) * 10 / 6 + kIntroGraceMs;
        auto turn = [&] {
            Delay(0);
            clock.Sleep(5);
            return clock.Milliseconds() - start < limit;
        };
        // A click before the first frame has passed ends the intro as well.
        bool done = false;
        bool cut = false;
        // Waits for the movie's time to leave 0, because the next loop takes 0 as the end and
        // would stop before the movie had begun.
        while (!done && MovieGetTime(movie) < 1)
            done = (cut = IntroInterrupted()) || !turn();
        while (!done) {
            if ((cut = IntroInterrupted()) || !turn())
                break;
            const int32_t t = MovieGetTime(movie);
            done = t == 0 || t >= duration;
        }
        platform::Trace(platform::TraceArea::Movie,
                        cut ? "the intro is cut short" : "the intro ends");
        // The program's own sound comes back before the movie goes: the
        // movie's sound device then closes behind, and nothing waits for it.
        if (sound) {
            sound->ReleaseToOS(1);
            sound = nullptr;
        }
        KillMovie(movie);
    }
    if (sound)
        sound->ReleaseToOS(1);
}

// The tables are globals, so the caller does not own what it gets. Module 2 has a table without
// entries, while an unknown id is reported on stderr and answered with null.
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
    // CMainFrame::WindowProc turns this message into RequestClose. Without a queue nothing
    // happens.
    if (platform::EventQueue* queue = platform::GetEventQueue())
        queue->Post(platform::kFrameWindow, platform::WM_CLOSE);
}

// Hands out the live record, not a copy, and its size in bytes: 17 words of 2 make 34.
void* CPeltraApp::GetAppPrefsRecord(uint16_t* size)
{
    if (size)
        *size = sizeof m_AppPrefs;
    return m_AppPrefs;
}

void CPeltraApp::ResetAppPrefsRecord()
{
    // Words 0 to 3 become 1 and the rest 0: lab levels start active, and the saved scores in words
    // 9, 12 and 15 start at zero.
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
    const size_t n = platform::CopyBounded(name, static_cast<size_t>(nameLen), user);
    path[0] = '\0';
    if (n == 0)
        return 0;
    // Built from the characters in name rather than from user, so that the folder matches the name
    // the caller gets.
    std::string folder = UserPrefsPath(std::string(name, n));
    const size_t m = platform::CopyBounded(path, static_cast<size_t>(pathLen), folder);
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
    // The flag is cleared before GoToModule, so the next start of the home module falls through to
    // RequestQuit. An application object of another type makes the cast null and quits too.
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
