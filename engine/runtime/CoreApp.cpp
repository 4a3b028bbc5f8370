/*
 * Sets up and takes down the application object, connects the media, surface and sound layers to
 * it through small host adapters, and maps resource ids to files. An id passes through
 * FilterResourceID and ResolveResourceId to an absolute number whose thousands pick a block, and
 * each block has its own manager in m_ResMgr and its own file. OpenResourceFile opens a block,
 * optionally asking the user to retry, and leaves by CCorExceptionExit when the user gives up. The
 * Safe functions at the end wrap the engine's entry points, so that an unexpected exception stops
 * the engine, is reported in a message box and then becomes the same exit exception.
 */
#include "engine/runtime/CoreApp.h"

#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/FileRetry.h"
#include "engine/media/MediaHost.h"
#include "engine/media/SoundHost.h"
#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "engine/runtime/CDrag.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreExceptions.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/strings.h"
#include "platform/text_copy.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

CCoreApp* g_CoreApp = nullptr;

namespace {

void CopyText(char* out, size_t capacity, const std::string& text)
{
    platform::CopyBounded(out, capacity, text);
}

// The control-bar icons are drawn over everything; while a message box is
// up they could not be used, so they go for that time, as they do under the
// modal screens, and come back when the last box has gone.
class IconsAwayUnderBoxes final : public platform::MessageBoxWatcher
{
public:
    void BoxShowing() override
    {
        // The depth is raised before anything else is tested, so BoxGone stays balanced even
        // without an application object. A nested box does nothing more; looking again would find
        // the icons already hidden and lose the record of them.
        if (m_depth++ > 0 || !g_CoreApp)
            return;
        m_module = g_CoreApp->GetCurrentModule();
        CCorIcon* icons[3] = {g_CoreApp->GetControlBarIcon(), g_CoreApp->GetControlBarIcon2(),
                              g_CoreApp->GetControlBarIcon3()};
        bool any = false;
        for (size_t i = 0; i < m_hidden.size(); ++i) {
            // An icon that was not showing is recorded as null, so one the module had hidden
            // itself is not brought up when the box goes.
            m_hidden[i] = icons[i] && icons[i]->IsShown() ? icons[i] : nullptr;
            if (m_hidden[i]) {
                m_hidden[i]->SetVisible(false);
                any = true;
            }
        }
        // The box may hold the engine's loop up: the screen loses them now.
        if (any)
            g_CoreApp->RefreshScreen();
    }
    void BoxGone() override
    {
        // A call without a matching BoxShowing is ignored, which keeps the depth from going
        // negative; boxes that end inside another leave the icons away.
        if (m_depth == 0 || --m_depth > 0)
            return;
        // A module entered meanwhile set its own icons up.
        if (g_CoreApp && g_CoreApp->GetCurrentModule() == m_module)
            for (CCorIcon* icon : m_hidden)
                if (icon)
                    icon->SetVisible(true);
        // The pointers are dropped whether or not the icons came back, so none is kept beyond the
        // last box.
        Forget();
    }
    // Clears the icon pointers but not the depth, so it can be called while a box is still up and
    // the later BoxGone counts correctly and finds nothing to show.
    void Forget() { m_hidden = {}; }

private:
    int m_depth = 0;
    int m_module = -1;
    std::array<CCorIcon*, 3> m_hidden{};
};

// The platform is given this object's address and the destructor of CCoreApp does not withdraw it.
// It therefore has static lifetime and tests g_CoreApp before using it.
IconsAwayUnderBoxes g_iconsAwayUnderBoxes;

} // namespace

// What the media layer asks of the application object.
class CoreMediaHost final : public CMediaHost
{
public:
    explicit CoreMediaHost(CCoreApp& app) : m_app(app) {}

    bool IsWin32s() override { return m_app.IsWin32s(); }
    bool IsWindows95() override { return m_app.IsWindows95(); }
    std::string GetResourcePath() override { return m_app.GetResourcePath(); }
    std::string GetMovieFolder() override
    {
        // On a network installation movies are taken from the network folder, even where the
        // resource path points to another folder.
        return m_app.IsNetworkInstallation() ? m_app.GetNetworkResourcePath()
                                             : m_app.GetResourcePath();
    }
    bool IsRedrawOff() override { return m_app.IsRedrawOff() != 0; }
    void SetRedrawOff(bool off) override { m_app.SetRedrawOff(off ? 1 : 0); }
    std::string GetTitle() override { return m_app.GetTitle(); }
    // The user gave up on a file the program cannot do without.
    [[noreturn]] void ExitProgram() override
    {
        // The status is stored in the application object before the throw, since the exception is
        // built without one.
        m_app.SetFailureStatus(1);
        throw CCorExceptionExit();
    }

private:
    CCoreApp& m_app;
};

class CoreSurfaceHost final : public CSurfaceHost
{
public:
    explicit CoreSurfaceHost(CCoreApp& app) : m_app(app) {}

    void GetScreenSize(int& width, int& height) override { m_app.GetScreenSize(&width, &height); }
    double GetPaletteBrightness(int paletteId) override
    {
        return m_app.GetPaletteBrightness(paletteId);
    }
    void SetDarkestIndex(uint8_t index) override { m_app.SetBlackIndex(index); }
    uint8_t GetDarkestIndex() override { return m_app.GetBlackIndex(); }
    CResMgr* GetResMgr(int absoluteId) override { return m_app.GetResMgr(absoluteId); }
    CSpriteCache* GetSpriteCache() override { return m_app.GetSpriteCache(); }
    int16_t ResolveResourceId(int16_t id, uint32_t type) override
    {
        return m_app.ResolveResourceId(id, type);
    }
    int16_t GetLocalResourceIndex(int16_t id) override
    {
        // Gives the number within the block, whatever the block. With the default filter 12034
        // gives 34, and -2005 gives -5, because the remainder keeps the sign.
        return static_cast<int16_t>(m_app.FilterResourceID(id, 0, 0) % 1000);
    }
    // The :: is needed: without it the member's own name would be found first and the call would
    // recurse without end. NewSprite below has the same need.
    uint32_t TickCount() override { return ::TickCount(); }
    int NewSprite(int width, int height, bool transparent) override
    {
        return ::NewSprite(static_cast<int16_t>(width), static_cast<int16_t>(height),
                           transparent ? 1 : 0);
    }
    void ServeWindow() override { CModalLoop::ServeWindow(); }

private:
    CCoreApp& m_app;
};

class CoreSoundHost final : public CSoundHost
{
public:
    explicit CoreSoundHost(CCoreApp& app) : m_app(app) {}

    int GetSampleRate() override { return m_app.GetSampleRate(); }
    CResMgr* GetResMgr(int resourceId) override { return m_app.GetResMgr(resourceId); }
    // Asked from inside the sound service: a missing file means no sound,
    // not a prompt.
    bool OpenResourceFile(int block) override { return m_app.OpenResourceFile(block, 0) != 0; }
    void CloseResourceFile(int block) override { m_app.CloseResourceFile(block); }
    bool GetCurrentUserFolder(std::string& folder) override
    {
        char name[kUserNameSize];
        char path[kPathSize];
        // When there is no current user the caller's string stays as it was.
        if (!m_app.GetCurrentUserAndPath(name, sizeof name, path, sizeof path))
            return false;
        folder = path;
        return true;
    }
    bool IsWin32s() override { return m_app.IsWin32s(); }
    CSoundMgr* GetSoundMgr() override { return m_app.GetSoundMgr(); }
    // The user's preferences decide; before they are loaded sounds are on
    // and recording is allowed, as the record's defaults say.
    int16_t GetSoundsOn() override
    {
        const CCorPrefs* prefs = m_app.GetCorPrefs();
        return prefs ? static_cast<int16_t>(prefs->m_bSoundsOn != 0) : 1;
    }
    bool IsRecordingAllowed() override
    {
        const CCorPrefs* prefs = m_app.GetCorPrefs();
        return prefs ? prefs->GetRecordingAllowed() != 0 : true;
    }
    // One message of the engine's queue; a click or a key press ends the
    // wait and stays handled by the waiter.
    bool WaitStep() override
    {
        platform::EventQueue* queue = platform::GetEventQueue();
        platform::Message m;
        // With no queue, or with nothing waiting, the base class decides how the step goes.
        // Otherwise the message is already taken off the queue here.
        if (!queue || !queue->Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE))
            return CSoundHost::WaitStep();
        if (m.message == platform::WM_LBUTTONDOWN || m.message == platform::WM_KEYDOWN)
            return true;
        // Other messages still go to their windows, so the program keeps responding while the
        // sound service waits.
        queue->Dispatch(m);
        return false;
    }
    int16_t ResolveResourceId(int16_t id, uint32_t type) override
    {
        return m_app.ResolveResourceId(id, type);
    }

private:
    static constexpr int kUserNameSize = 64;
    static constexpr int kPathSize = 260;
    CCoreApp& m_app;
};

class CCoreApp::Hosts
{
public:
    // The three adapters live and end together. Each holds a reference to the application object,
    // which owns them through m_hosts, so they must not be used after it.
    explicit Hosts(CCoreApp& app) : media(app), surface(app), sound(app) {}

    CoreMediaHost media;
    CoreSurfaceHost surface;
    CoreSoundHost sound;
};

CCoreApp::CCoreApp()
{
    g_CoreApp = this;
    m_Drag = std::make_unique<CDrag>();
    m_hosts = std::make_unique<Hosts>(*this);
    // The installed set is read first and three pointers replaced, so anything else it holds is
    // kept.
    CMediaHosts hosts = GetMediaHosts();
    hosts.media = &m_hosts->media;
    hosts.surface = &m_hosts->surface;
    hosts.sound = &m_hosts->sound;
    InstallMediaHosts(hosts);
    g_iconsAwayUnderBoxes.Forget();
    platform::SetMessageBoxWatcher(&g_iconsAwayUnderBoxes);
}

CCoreApp::~CCoreApp()
{
    // The product's part is gone by now, so the shutdown that needs its
    // operations has to have run before (the host destroys the view first).
    CMediaHosts hosts = GetMediaHosts();
    // An entry is cleared just when it still points to this object's adapter; hosts that a later
    // application object installed stay in place. Without this the media layer would keep pointers
    // into the freed m_hosts.
    if (hosts.media == &m_hosts->media)
        hosts.media = nullptr;
    if (hosts.surface == &m_hosts->surface)
        hosts.surface = nullptr;
    if (hosts.sound == &m_hosts->sound)
        hosts.sound = nullptr;
    InstallMediaHosts(hosts);
    // An engine that was prepared but never started still gives the
    // allocation handler back, and what its start-up made.
    RestoreNewHandler();
    ReleaseStartupObjects();
    m_Drag.reset();
    // g_CoreApp stays set until the releases above are done, so that code they run can still reach
    // the object through it. As with the hosts, a newer application object is left alone.
    if (g_CoreApp == this) {
        g_iconsAwayUnderBoxes.Forget();
        g_CoreApp = nullptr;
    }
}

// --- default operations ----------------------------------------------------

int CCoreApp::GetHomeModule()
{
    return kHomeModule;
}

void CCoreApp::PlayIntro()
{
}

void* CCoreApp::GetAppPrefsRecord(uint16_t* size)
{
    // The null pointer and the size 0 together say that there is no product record; a caller that
    // needs no size may pass null.
    if (size)
        *size = 0;
    return nullptr;
}

void CCoreApp::ResetAppPrefsRecord()
{
}

COLORREF CCoreApp::GetDialogBkColor()
{
    return MakeColorRef(192, 192, 192); // the button face of the standard scheme
}

int16_t CCoreApp::GetStartSoundCount()
{
    return 1;
}

BOOL CCoreApp::SkipResourceDownload(int)
{
    return 0;
}

int16_t CCoreApp::GetSampleRate()
{
    return 11050;
}

int16_t CCoreApp::GetBitsPerSample()
{
    return 8;
}

void CCoreApp::GetSoundFormat(CoreSoundFormat* out)
{
    if (!out)
        return;
    // The rate and the sample width come from their getters and the other sizes are derived from
    // them. With the defaults the block is 1 * 8 / 8 = 1 byte and a second takes 11050 bytes.
    // blockAlign has to be set before avgBytesPerSec, which uses it.
    out->formatTag = CoreSoundFormat::kPcm;
    out->channels = 1;
    out->samplesPerSec = static_cast<uint32_t>(GetSampleRate());
    out->bitsPerSample = static_cast<uint16_t>(GetBitsPerSample());
    out->blockAlign = static_cast<uint16_t>(out->channels * out->bitsPerSample / 8);
    out->avgBytesPerSec = out->samplesPerSec * out->blockAlign;
    out->extraSize = 0;
}

int CCoreApp::GetReservedValue()
{
    return 1750;
}

BOOL CCoreApp::GetReservedFlag()
{
    return 0;
}

CResMgr* CCoreApp::GetResMgr(int resourceId)
{
    // A negative id names the same block as its positive value (reversed
    // sounds); anything past the last block has no manager.
    int block = std::abs(resourceId) / 1000;
    // 12034 and -12034 both lead to block 12, and ids below 1000 in magnitude to block 0.
    if (block >= kResMgrCount)
        return nullptr;
    // The manager may still be closed: this call opens nothing, so callers test IsOpen or go
    // through ResolveResourceId first.
    return &m_ResMgr[block];
}

double CCoreApp::GetPaletteBrightness(int)
{
    return 1.8;
}

BOOL CCoreApp::IsNsActive()
{
    // True for either way of launching; the two functions below report each flag separately.
    return m_bNsActive || m_bNetworkLaunched;
}

BOOL CCoreApp::IsNetworkLaunched()
{
    return m_bNetworkLaunched;
}

BOOL CCoreApp::IsNsLaunched()
{
    return m_bNsActive;
}

int16_t CCoreApp::FilterResourceID(int16_t id, int32_t, BOOL)
{
    // Both ResolveResourceId and the surface host's local index take ids through this function, so
    // a different mapping changes the lookup and the local number alike.
    return id;
}

// --- accessors -----------------------------------------------------------------

void CCoreApp::SetProgramDir(const std::string& dir)
{
    CopyText(m_szProgramDir, sizeof m_szProgramDir, dir);
}

void CCoreApp::SetResourcePath(const std::string& path)
{
    CopyText(m_szResourcePath, sizeof m_szResourcePath, path);
}

// --- resource ids and files -----------------------------------------------------

int16_t CCoreApp::ResolveResourceId(int16_t id, uint32_t type)
{
    int16_t i = FilterResourceID(id, static_cast<int32_t>(type), 1);
    // From 1000 up the id is absolute and stays as it is. Its file is opened on first use, with a
    // prompt, so this call may not return if the user gives up. Relative ids below open nothing.
    if (i >= 1000) {
        CResMgr* mgr = GetResMgr(i);
        if (mgr && !mgr->IsOpen())
            OpenResourceFile(i / 1000, 1);
        return i;
    }
    int r = i % 1000; // keeps the sign of i
    int result;
    // With threshold 900, base 3000 and module 5, 34 becomes 5034, 910 becomes 3910 and 995
    // becomes 5995, as numbers from 990 up stay with the module. A negative id moves away from
    // zero: -34 becomes -5034.
    if (r >= m_nSharedThreshold && r < 990)
        result = r + m_nSharedBase;
    else if (r >= 0)
        result = r + m_nCurrentModule * 1000;
    else
        result = r - m_nCurrentModule * 1000;
    return static_cast<int16_t>(result);
}

void CCoreApp::SetSharedResourceBase(int16_t base)
{
    // The old shared file is closed unless it is also the current module's file, which is still in
    // use. Bases below 1000 name no separate file, so nothing is closed or opened for them.
    if (m_nSharedBase >= 1000 && m_nSharedBase / 1000 != m_nCurrentModule)
        CloseResourceFile(m_nSharedBase / 1000);
    m_nSharedBase = base;
    if (base >= 1000 && base / 1000 != m_nCurrentModule) {
        // The download has to come before the opening, because the file name depends on whether a
        // local copy exists. When it fails, the new base is already stored but its file is not
        // opened.
        if (m_bNetworkInstall && !DownloadResourceFile(base / 1000, 0)) {
            QuitForFailedDownload();
            return;
        }
        OpenResourceFile(base / 1000, 1);
    }
}

std::string CCoreApp::ResourceFileName(int block)
{
    // The parts are simply joined, so the resource path must end in a separator and m_szAppName
    // must be filled, which OpenResourceFile sees to. For a name "Demo" and block 3 the file is
    // "Demo3.res".
    std::string path = std::string(m_szResourcePath) + m_szAppName + std::to_string(block) + ".res";
    // On a network installation the blocks that are never copied (those
    // that only absolute ids name) are read in the network folder.
    if (m_bNetworkInstall && !m_DownloadFolder.empty() && m_DownloadFolder == m_szResourcePath &&
        !platform::FileExists(path))
        return std::string(m_szNetworkPath) + BlockFileName(block);
    return path;
}

std::vector<std::string> CCoreApp::ShippedFilePlaces(const std::string& name) const
{
    auto in = [&name](std::string folder) {
        // An empty folder gets no slash, so the name stays relative instead of pointing at the
        // root; a folder that already ends in either separator gets no second one.
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
            folder += '/';
        return folder + name;
    };
    // The program folder is listed unconditionally, so the list is never empty; ShippedFile relies
    // on that when it falls back to the first place.
    std::vector<std::string> places{in(m_szProgramDir)};
    if (m_bNetworkInstall && m_szNetworkPath[0] != '\0')
        places.push_back(in(m_szNetworkPath));
    return places;
}

std::string CCoreApp::ShippedFile(const std::string& name) const
{
    const std::vector<std::string> places = ShippedFilePlaces(name);
    for (const std::string& place : places)
        if (platform::FileExists(place))
            return place;
    return places.front();
}

bool CCoreApp::IsDamagedFile(const std::string& path)
{
    // Meant for a file that the resource manager has just refused. The content is not examined: a
    // file that exists and can be opened for reading is taken to be damaged, while a missing or
    // unreadable one is not.
    const std::string native = platform::NativePath(path);
    if (!platform::FileExists(native))
        return false;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

BOOL CCoreApp::OpenResourceFile(int block, BOOL prompt)
{
    if (block < 0 || block >= kResMgrCount)
        return 0;
    // The name is fetched at the first opening and kept; ResourceFileName needs it from here on.
    if (m_szAppName[0] == '\0')
        CopyText(m_szAppName, sizeof m_szAppName, GetAppName());
    for (;;) {
        // The path is built anew on each try, because a local copy that has appeared or gone since
        // the last one changes which folder is named.
        const std::string path = ResourceFileName(block);
        bool opened;
        {
            // A network installation has no CD to ask for: the file's own
            // prompt below names it and where it was looked for.
            struct CdPromptOff
            {
                // The destructor puts the old setting back even if Open throws, and the inner
                // scope ends before the message box below. A prompt that was already off is not
                // turned on.
                bool was = g_CDPromptEnabled;
                explicit CdPromptOff(bool off) { g_CDPromptEnabled = was && !off; }
                ~CdPromptOff() { g_CDPromptEnabled = was; }
            } cdPrompt(m_bNetworkInstall != 0);
            opened = m_ResMgr[block].Open(path) != 0;
        }
        if (opened)
            return 1;
        // Without a prompt the failure is left to the caller, as the sound host wants it.
        if (!prompt)
            return 0;
        const std::string shown = platform::NativePath(path);
        const bool damaged = IsDamagedFile(shown);
        // Damaged files have a text of their own. The path replaces the first "%1"; a text without
        // that mark is shown unchanged.
        std::string text = platform::ProgramString(damaged ? 40012 : 40010);
        if (size_t at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, shown);
        int answer = platform::MessageBox(text, GetTitle(), platform::MB_OKCANCEL);
        if (answer != platform::IDOK) {
            // A folder that went (a network folder no longer reached) is
            // what the user has to look into.
            const size_t slash = shown.rfind('/');
            // A path without a slash gives an empty folder, and the remark about a missing folder
            // is then left out, as it is for a damaged file.
            const std::string folder = slash == std::string::npos ? "" : shown.substr(0, slash);
            const std::string gone =
                !damaged && !folder.empty() && !platform::DirectoryExists(folder)
                    ? "; the folder " + folder + " is not there"
                    : "";
            std::fprintf(stderr, "%s: %s %s%s\n", GetTitle(), shown.c_str(),
                         damaged ? "is damaged: it is no resource file" : "could not be opened",
                         gone.c_str());
            m_nFailureStatus = 1;
            throw CCorExceptionExit();
        }
    }
}

void CCoreApp::CloseResourceFile(int block)
{
    // A block number out of range is ignored, so callers can pass a computed one without testing
    // it.
    if (block >= 0 && block < kResMgrCount)
        m_ResMgr[block].Close();
}

BOOL CCoreApp::IsResourceFileOpen(int block)
{
    return block >= 0 && block < kResMgrCount && m_ResMgr[block].IsOpen();
}

// --- exceptions ----------------------------------------------------------------------

std::string OutOfMemoryText()
{
    // The built-in text stands in when the program's strings lack this one, so running out of
    // memory can still be reported.
    if (platform::HasProgramString(40001))
        return platform::ProgramString(40001);
    return std::string("Out of Memory Error.\nPlease quit other applications or \n") +
           "increase virtual memory setting.";
}

void CCorExceptionMemory::ReportError() const
{
    // The application object may not exist at this point; the box then has an empty title.
    platform::MessageBox(OutOfMemoryText(), g_CoreApp ? g_CoreApp->GetTitle() : "",
                         platform::MB_OK);
}

void CoreNewHandler()
{
    // A new handler that returned without freeing memory would be called again by operator new
    // without end, so it throws. HandleEngineException recognises this type as running out of
    // memory.
    throw CMemoryException();
}

void CCoreApp::HandleEngineException()
{
    // Nothing more is composed, and the idle task stops for good: the 55 ms
    // timer keeps calling it while the message box is open, and the engine's
    // state cannot be trusted any more.
    m_bRedrawOff = 1;
    m_bEngineFailed = 1;
    bool memory = false;
    try {
        // Throws the exception being handled once more, just to learn its type. This works only
        // while a catch block is active, as in CORE_GUARDED; called elsewhere, a bare throw ends
        // the program.
        throw;
    } catch (const CMemoryException&) {
        memory = true;
    } catch (const std::bad_alloc&) {
        memory = true;
    } catch (...) {
    }
    std::string text = memory ? OutOfMemoryText() : platform::ProgramString(40011);
    platform::MessageBox(text, GetTitle(), platform::MB_OK);
    // The function never returns normally: the exit exception takes the place of the one that was
    // caught, so a guarded call does not go on after a failure.
    throw CCorExceptionExit();
}

// Exceptions derived from CCorExceptionBase pass through unchanged, without the message box; all
// others end in HandleEngineException. The macro calls that member by its plain name, so it works
// only inside CCoreApp's own functions.
#define CORE_GUARDED(call)                                                                         \
    try {                                                                                          \
        call;                                                                                      \
    } catch (const CCorExceptionBase&) {                                                           \
        throw;                                                                                     \
    } catch (...) {                                                                                \
        HandleEngineException();                                                                   \
    }

void CCoreApp::SafeInitCore()
{
    CORE_GUARDED(InitCore())
}

void CCoreApp::SafeShutdownCore()
{
    // An exception in the middle skips the rest of ShutdownCore; it is not started again from
    // here.
    CORE_GUARDED(ShutdownCore())
}

void CCoreApp::SafeHandleKeyDown(int key)
{
    CORE_GUARDED(HandleKeyDown(key))
}

void CCoreApp::SafeHandleMouseDown(CPoint32 pt)
{
    CORE_GUARDED(HandleMouseDown(pt))
}

void CCoreApp::SafeDrawScreen(void* dc)
{
    CORE_GUARDED(DrawScreen(dc))
}

void CCoreApp::SafeIdleTask()
{
    // Delay calls IdleTask directly, without this guard, so an exception from a turn inside Delay
    // travels up to the guarded entry point that led there, if there is one.
    CORE_GUARDED(IdleTask())
}

void CCoreApp::SafeOnScanSwitch(CPoint32 pt)
{
    CORE_GUARDED(OnScanSwitch(pt))
}

#undef CORE_GUARDED
