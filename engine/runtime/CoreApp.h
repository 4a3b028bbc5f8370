#pragma once

// The engine's one application object. It owns the engine's resources, holds
// its state flags and runs start-up, the idle task, module switching and input
// dispatch. The product derives from it and fills the virtual operations.
// Exactly one instance exists at a time; its constructor stores it in
// g_CoreApp, through which the flat module API reaches it.

#include "engine/media/CResMgr.h"
#include "engine/media/SurfaceTypes.h"
#include "engine/runtime/CoreTypes.h"
#include "engine/runtime/Geometry.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "engine/runtime/ModuleObjects.h"
#include "engine/runtime/SysInfo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

class CCorIcon;
class CCorPalette;
class CCorPrefs;
class CCorStatic;
class CDirtyRectList;
class CDrag;
class COffScreen;
class CSoundMgr;

// Module numbers of this product.
constexpr int kHomeModule = 1;
constexpr int kRovarLabModule = 4;
constexpr int kBookModule = 5;

constexpr int kResMgrCount = 100;

class CCoreApp
{
public:
    CCoreApp();
    virtual ~CCoreApp();
    CCoreApp(const CCoreApp&) = delete;
    CCoreApp& operator=(const CCoreApp&) = delete;

    // --- the product's operations, in slot order --------------------------
    virtual const char* GetAppName() = 0;                          // 0: at most 7 characters
    virtual const char* GetTitle() = 0;                            // 1
    virtual const char* GetVersion() = 0;                          // 2
    virtual void OnStartApplication() = 0;                         // 3
    virtual void OnEndApplication() = 0;                           // 4
    virtual ModuleJumpTable* ApplicationJumpTable(int module) = 0; // 5
    virtual void QuitApplication() = 0;                            // 6
    // 0 enter the home module, 1 re-enter the current module, 2 quit.
    virtual int16_t ExecuteAdultSection() = 0;                                                // 7
    virtual int GetHomeModule();                                                              // 8
    virtual void PlayIntro();                                                                 // 9
    virtual void* GetAppPrefsRecord(uint16_t* size);                                          // 10
    virtual void ResetAppPrefsRecord();                                                       // 11
    virtual COLORREF GetDialogBkColor();                                                      // 12
    virtual int16_t GetStartSoundCount();                                                     // 13
    virtual BOOL SkipResourceDownload(int block);                                             // 14
    virtual int16_t GetSampleRate();                                                          // 15
    virtual int16_t GetBitsPerSample();                                                       // 16
    virtual void GetSoundFormat(CoreSoundFormat* out);                                        // 17
    virtual int GetReservedValue();                                                           // 18
    virtual BOOL GetReservedFlag();                                                           // 19
    virtual CResMgr* GetResMgr(int resourceId);                                               // 20
    virtual double GetPaletteBrightness(int paletteId);                                       // 21
    virtual BOOL GetCurrentUserAndPath(char* name, int nameLen, char* path, int pathLen) = 0; // 22
    virtual void GetScreenSize(int* width, int* height) = 0;                                  // 23
    virtual BOOL IsNsActive();                                                                // 24
    virtual BOOL IsNetworkLaunched();                                                         // 25
    virtual BOOL IsNsLaunched();                                                              // 26
    virtual int16_t FilterResourceID(int16_t id, int32_t type, BOOL forLoad);                 // 27

    // --- start-up and shutdown ---------------------------------------------
    void InitCore();
    void StartApplication();
    void ShutdownCore();
    BOOL OpenResourceFile(int block, BOOL prompt);
    void CloseResourceFile(int block);
    BOOL IsResourceFileOpen(int block);
    // The file of a block: resource path + short name + block + ".res".
    std::string ResourceFileName(int block);
    // Steps of start-up and shutdown. A resource path set before InitCore
    // stands: the configuration is not read and the files are not searched.
    void BeginStartup();
    void ReadConfiguration();
    // Finds block 0, asking for the CD; 0 when the user gave up.
    BOOL FindResourceFiles();
    // Tells the user, once, when there is no folder to keep their work in.
    void TellWhenWorkCannotBeKept();
    void StartEngineServices();
    void StopEngineServices();
    // Frees what a start-up left when the program ends without a shutdown.
    void ReleaseStartupObjects();
    // On a network installation the blocks are copied from the network
    // folder into the user's cache folder (the program folder may be shared
    // and read-only) and opened from there.
    BOOL DownloadResourceFile(int block, BOOL verbose);
    BOOL DeleteDownloadedFile(int block);
    // Where the copies go: the user's cache folder; empty when there is none.
    const std::string& GetDownloadFolder() const { return m_DownloadFolder; }
    // "Software\Orvane\<title>\<version>".
    std::string ConfigurationKey();
    // A splash picture until two clicks or keys, or its time, have passed;
    // the second picture shows from the first click (or 300 ticks) on.
    void ShowSplash(int16_t sound, int16_t picture, int16_t secondPicture, int x, int y);
    BOOL IsPathFromIni() const { return m_bPathFromIni; }
    // Nonzero once the program gave up for want of a resource file (the
    // user cancelled a prompt, a copy failed): the status it should end with.
    int GetFailureStatus() const { return m_nFailureStatus; }
    void SetFailureStatus(int status) { m_nFailureStatus = status; }
    BOOL IsNsFound() const { return m_bNsActive; }
    const char* GetNsFolderBuffer() const { return m_szNsPath; }

    // --- the idle task and input -------------------------------------------
    void IdleTask();
    void HandleKeyDown(int key);
    void HandleMouseDown(CPoint32 pt);
    void OnScanSwitch(CPoint32 pt);
    void DrawScreen(void* dc);

    // --- resting between turns -----------------------------------------------
    // Whether the host has to run the idle task again on its next tick. It
    // may rest instead, until input, a posted message or the queue's next
    // timer, only when no turn would find anything new before one of those:
    // no animation has steps to take (one waiting for a signal waits for
    // code), no sound plays, waits to start or has its end to be reported,
    // the scanner is off, no movie is open, no deferred call waits, no quit,
    // module change or start is under way, nothing waits to be drawn, no
    // message or due timer waits in the queue, and the module's idle entry
    // has run kQuietIdlesBeforeRest times in a row without looking at the
    // clock (an entry that looks at it waits for time to pass) since any of
    // these last held and since the last WakeIdle or input.
    bool NeedsIdleTick() const;
    // Something came from outside (input, a message, a call of the host)
    // that the module's idle entry may follow: the quiet turns count again.
    void WakeIdle() { m_nQuietIdles = 0; }
    static constexpr int kQuietIdlesBeforeRest = 30;

    // --- modules -----------------------------------------------------------
    void EnterModule(int module, BOOL notify);
    void LeaveModule(BOOL waitForAnimations);
    void DoQuitRequest();
    void SetQuitRequest(BOOL flag) { m_bQuitRequested = flag; }
    BOOL IsQuitRequested() const { return m_bQuitRequested; }
    BOOL HasSuspendedModule() const { return m_pSuspended != nullptr; }

    // --- guards --------------------------------------------------------------
    // Each runs one engine entry; a failure of the library beneath becomes a
    // message and a CCorExceptionExit (see HandleEngineException).
    void SafeInitCore();
    void SafeShutdownCore();
    void SafeHandleKeyDown(int key);
    void SafeHandleMouseDown(CPoint32 pt);
    void SafeDrawScreen(void* dc);
    void SafeIdleTask();
    void SafeOnScanSwitch(CPoint32 pt);
    // Tells the user about the exception in flight (string 40001 for memory,
    // 40011 for anything else) and throws a CCorExceptionExit. Call only
    // from inside a catch block.
    [[noreturn]] void HandleEngineException();
    // Set once a failure was reported: the idle task does nothing any more.
    BOOL IsEngineFailed() const { return m_bEngineFailed; }

    // --- platform --------------------------------------------------------------
    bool IsWindowsNT() const { return m_SysInfo.IsWindowsNT(); }
    bool IsWin32s() const { return m_SysInfo.IsWin32s(); }
    bool IsWindows95() const { return m_SysInfo.IsWindows95(); }
    bool IsWindowsNT4() const { return m_SysInfo.IsWindowsNT4(); }

    // --- accessors -------------------------------------------------------------
    const char* GetProgramDir() const { return m_szProgramDir; }
    const char* GetResourcePath() const { return m_szResourcePath; }
    void SetProgramDir(const std::string& dir);
    void SetResourcePath(const std::string& path);
    COffScreen* GetWorkPage() { return m_WorkPage.get(); }
    COffScreen* GetBackgroundPage() { return m_BackgroundPage.get(); }
    CCorPalette* GetPalette() { return m_pPalette.get(); }
    CSoundMgr* GetSoundMgr() { return m_SoundMgr.get(); }
    // Gives the sound device to the system (emptying the queue first) or
    // takes it back.
    void SetSoundActive(BOOL active);
    // Fades the screen palette to black over the ticks.
    void FadeScreenToBlack(int ticks);
    CMovieList* GetMovieList() { return m_module->movies.get(); }
    CTextList* GetTextList() { return m_module->texts.get(); }
    BOOL AreMoviesOpen() const { return m_bMoviesOpen; }
    void SetMoviesOpen(BOOL open) { m_bMoviesOpen = open; }
    CScanMgr* GetScanMgr() { return m_module->scanner.get(); }
    BOOL IsScanningDisabled() const { return m_bScanningDisabled; }
    BOOL WasScanningActive() const { return m_bScanWasActive; }
    // Setting it records whether the scanner is active at that moment;
    // clearing it forgets that.
    void SetScanningDisabled(BOOL disabled);
    CCorPrefs* GetCorPrefs() { return m_Prefs.get(); }
    CIdleList* GetIdleList() { return m_module->idlers.get(); }
    CSpriteCache* GetSpriteCache() { return m_module->spriteCache.get(); }
    BOOL IsStarted() const { return m_bStarted; }
    BOOL IsBusy() const { return m_nBusyCount != 0; }
    BOOL IsScreenHeld() const { return m_bScreenHeld; }
    BOOL IsRedrawOff() const { return m_bRedrawOff; }
    void SetRedrawOff(BOOL off) { m_bRedrawOff = off; }
    BOOL IsNetworkInstallation() const { return m_bNetworkInstall; }
    const char* GetNetworkResourcePath() const { return m_szNetworkPath; }
    // Where a file that comes with the program (not a resource file) is
    // looked for, in order: the program folder, then on a network
    // installation the network folder.
    std::vector<std::string> ShippedFilePlaces(const std::string& name) const;
    // The first of those places that holds the file, else the first.
    std::string ShippedFile(const std::string& name) const;

    int16_t ResolveResourceId(int16_t id, uint32_t type);
    int GetCurrentModule() const { return m_nCurrentModule; }
    int GetPreviousModule() const { return m_nPreviousModule; }
    void SetSharedResourceThreshold(int16_t threshold) { m_nSharedThreshold = threshold; }
    void SetSharedResourceBase(int16_t base);
    int GetSharedResourceThreshold() const { return m_nSharedThreshold; }
    int GetSharedResourceBase() const { return m_nSharedBase; }
    int16_t ToModuleH(int16_t x) const { return static_cast<int16_t>(x - m_ModuleOrigin.x); }
    int16_t ToModuleV(int16_t y) const { return static_cast<int16_t>(y - m_ModuleOrigin.y); }
    int16_t ToScreenH(int16_t x) const { return static_cast<int16_t>(x + m_ModuleOrigin.x); }
    int16_t ToScreenV(int16_t y) const { return static_cast<int16_t>(y + m_ModuleOrigin.y); }
    CPoint16 GetModuleOrigin() const { return m_ModuleOrigin; }
    void SetModuleOrigin(CPoint16 origin) { m_ModuleOrigin = origin; }
    CCorStaticAry* GetStatics() { return m_module->statics.get(); }
    CAnimList* GetAnimList() { return m_module->anims.get(); }
    CSpotList* GetSpotList() { return m_module->spots.get(); }
    BOOL AreSpotsVisible() const { return m_bSpotsVisible; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }
    BOOL IsInModuleInit() const { return m_bInModuleInit; }
    BOOL IsLeavingModule() const { return m_bLeavingModule; }
    BOOL IsInModuleIdle() const { return m_bInModuleIdle; }
    void SetInModuleIdle(BOOL flag) { m_bInModuleIdle = flag; }
    uint32_t GetLastIdleTick() const { return m_nLastIdleTick; }
    void SetLastIdleTick(uint32_t tick) { m_nLastIdleTick = tick; }
    CDirtyRectList* GetDirtyRects() { return m_pDirtyRects.get(); }
    ModuleJumpTable* GetModuleJumpTable() { return m_pJumpTable; }
    CCoreApp* SetTransitionSteps(int value)
    {
        m_nTransitionSteps = value;
        return this;
    }
    CCoreApp* SetTransitionStepDelay(int value)
    {
        m_nTransitionStepDelay = value;
        return this;
    }
    int GetTransitionSteps() const { return m_nTransitionSteps; }
    int GetTransitionStepDelay() const { return m_nTransitionStepDelay; }
    void SetBackgroundPaletteId(int id) { m_nPendingPaletteId = id; }
    int GetBackgroundPaletteId() const { return m_nPendingPaletteId; }
    int GetPaletteBase() const { return m_nPaletteBase; }
    uint8_t GetBlackIndex() const { return m_nBlackIndex; }
    void SetBlackIndex(uint8_t index) { m_nBlackIndex = index; }
    void EnableAdultSectionKey(BOOL enable) { m_bAdultKeyEnabled = enable; }
    BOOL IsAdultSectionKeyEnabled() const { return m_bAdultKeyEnabled; }
    void EnableQuitKey(BOOL enable) { m_bQuitKeyEnabled = enable; }
    BOOL IsQuitKeyEnabled() const { return m_bQuitKeyEnabled; }
    int GetBusyCount() const { return m_nBusyCount; }
    void SetBusyCount(int count) { m_nBusyCount = count; }
    const CRect32& GetClickRect() const { return m_ClickRect; }
    // Clicks outside the rectangle only beep; null lifts the restriction.
    void SetClickRect(const CRect16* rect)
    {
        m_ClickRect = rect ? CRect32{rect->left, rect->top, rect->right, rect->bottom} : CRect32();
    }
    CPoint32 GetLastClick() const { return m_LastClick; }

    // --- screen composition (CoreScreen.cpp) ---------------------------------
    // Makes the screen's objects that do not exist yet: dirty list, palettes,
    // pages, sprite cache, statics, animation and spot lists, icons.
    void CreateScreenObjects();
    void DestroyScreenObjects();
    // rects null: the whole screen. dc is the display (null: the current one).
    void DrawScreen(void* dc, CDirtyRectList* rects, int16_t transition);
    void RunAnimations();
    void RefreshScreen();
    void ComposeScreen();
    // Screen coordinates; null stands for the whole screen.
    void InvalidateRect(const DibRect* rect);
    void ValidateRect(const DibRect* rect);
    void SaveWorkPage();
    void FreeWorkPage();
    void SetBackground(int32_t id);
    int32_t GetBackgroundId() const { return m_nBackgroundId; }
    BOOL ScreenTransition(void* dc, COffScreen* page, int16_t code);
    static COLORREF GetColorCodeRGB(int16_t code);
    int FindNearestColor(COLORREF rgb, int first, int last);
    int FindColorIndex(int16_t code, int first, int last);
    void* GetViewDC();
    void ReleaseViewDC(void* dc);
    void SetScreenHeld(BOOL held) { m_bScreenHeld = held; }
    // Copies the rectangle of the work page to the window as it is, less the
    // rectangles of the visible movies, which draw themselves.
    void PresentWorkRect(const DibRect& rect);
    std::vector<DibRect> VisibleMovieRects() const;
    CDrag* GetDrag() { return m_Drag.get(); }
    void SetAnimationsHeld(BOOL held) { m_bAnimationsHeld = held; }

    // --- modules (CoreModules.cpp) -------------------------------------------
    void SuspendModule();
    void ResumeModule();
    BOOL LoadPalette(int id, BOOL rebuildPages);
    int GetPaletteId() const { return m_nPaletteId; }
    CCorIcon* GetControlBarIcon() { return m_Icons[0].get(); }
    CCorIcon* GetControlBarIcon2() { return m_Icons[1].get(); }
    CCorIcon* GetControlBarIcon3() { return m_Icons[2].get(); }
    void SetSpotsVisible(BOOL visible) { m_bSpotsVisible = visible; }
    int16_t GetLocalResourceIndex(int16_t id)
    {
        return static_cast<int16_t>(FilterResourceID(id, 0, 0) % 1000);
    }

    // --- input and cursors (CoreInput.cpp) -----------------------------------
    BOOL GetObjectUnderMouse(int16_t kinds, int32_t* kind, intptr_t* object);
    void GetLastClickPos(int16_t* x, int16_t* y) const;
    void SetLastClickPos(int16_t x, int16_t y) { m_LastClick = CPoint32{x, y}; }
    // A stop with no start pending leaves the count at zero: below it, every
    // later click and key would be taken as arriving while busy.
    void ChangeBusyCount(BOOL up)
    {
        m_nBusyCount = up ? m_nBusyCount + 1 : std::max(0, m_nBusyCount - 1);
    }
    // Windows NT, or a version 4 or later: colour cursors exist.
    BOOL IsNewShell() const { return m_SysInfo.IsWindowsNT() || m_SysInfo.IsWindows95(); }
    HCURSOR GetArrowCursor() const { return m_hArrowCursor; }
    HCURSOR GetWatchCursor() const { return m_hWatchCursor; }
    void SetArrowCursorHandle(HCURSOR cursor) { m_hArrowCursor = cursor; }
    void SetWatchCursorHandle(HCURSOR cursor) { m_hWatchCursor = cursor; }
    // A cursor of the program's own pictures, shown at once when it exists;
    // 0 forgets the one there is.
    void SetCustomCursor(int16_t id);
    HCURSOR GetCustomCursor() const { return m_hCustomCursor; }

protected:
    // Fields, in the order the engine has always declared them. Members that
    // belong to layers not built yet are pointers that stay null until then.
    HCURSOR m_hArrowCursor = nullptr;
    HCURSOR m_hWatchCursor = nullptr;
    char m_szProgramDir[260]{};
    char m_szAppName[8]{};
    char m_szResourcePath[260]{};
    int m_nCurrentModule = 0;
    int m_nPreviousModule = 0;
    CResMgr m_ResMgr[kResMgrCount];
    std::unique_ptr<COffScreen> m_WorkPage;
    std::unique_ptr<COffScreen> m_BackgroundPage;
    std::unique_ptr<CCorIcon> m_Icons[3];
    int m_nBackgroundId = 0;
    std::unique_ptr<CCorStatic> m_Background;
    std::unique_ptr<CCorPalette> m_pIconPalette;
    std::unique_ptr<CCorPalette> m_pPalette;
    uint8_t m_nBlackIndex = 0;
    BOOL m_bQuitRequested = 0;
    CPoint16 m_ModuleOrigin{0, 0};
    // The current module's lists; never null, though its lists may be.
    std::unique_ptr<ModuleObjects> m_module = std::make_unique<ModuleObjects>();
    BOOL m_bSpotsVisible = 0;
    std::unique_ptr<CDrag> m_Drag;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    ModuleJumpTable* m_pJumpTable = nullptr;
    int m_nSharedThreshold = 1000;
    int m_nSharedBase = 0;
    std::unique_ptr<CDirtyRectList> m_pDirtyRects;
    CPoint32 m_LastClick{};
    uint32_t m_nLastIdleTick = 0;
    BOOL m_bStarted = 0;
    BOOL m_bInModuleInit = 0;
    BOOL m_bInAdultSection = 0;
    BOOL m_bLeavingModule = 0;
    int m_nPaletteBase = 10;
    std::unique_ptr<CCorPrefs> m_Prefs;
    int m_nBusyCount = 0;
    std::unique_ptr<CSoundMgr> m_SoundMgr;
    BOOL m_bNsActive = 0;
    char m_szNsPath[260]{};
    BOOL m_bPathFromIni = 0;
    int m_nFailureStatus = 0;
    CSysInfo m_SysInfo;
    std::new_handler m_pfnOldNewHandler = nullptr;
    BOOL m_bRedrawOff = 1;
    BOOL m_bAnimationsHeld = 0;
    BOOL m_bInModuleIdle = 0;
    int m_nPaletteId = 0;
    int m_nPendingPaletteId = 0;
    std::unique_ptr<COffScreen> m_pSavedPage;
    BOOL m_bScreenHeld = 0;
    BOOL m_bScanningDisabled = 0;
    BOOL m_bScanWasActive = 0;
    CRect32 m_ClickRect{};
    BOOL m_bMoviesOpen = 0;
    BOOL m_bAdultKeyEnabled = 1;
    BOOL m_bQuitKeyEnabled = 1;
    int m_nTransitionSteps = 10;
    int m_nTransitionStepDelay = 30;
    HCURSOR m_hCustomCursor = nullptr;
    BOOL m_bNetworkInstall = 0;
    BOOL m_bNetworkLaunched = 0;
    char m_szNetworkPath[520]{};
    BOOL m_bHomeBlockDownloaded = 0;
    int16_t m_nDownloadedBlock = -1;
    std::unique_ptr<SuspendedModuleState> m_pSuspended;
    std::string m_FontFile;
    std::string m_DownloadFolder;

private:
    void SetUpIcons();
    void ClearIcons();
    void PlaceModule();
    // What leaving and suspending a module both give up: its sounds, its
    // resource file, the background, the sound backups, the kept work page
    // and the cursors.
    void ReleaseModuleResources();
    void EnterAdultSection();
    std::string BlockFileName(int block);
    // Ends the program after a failed copy from the network folder.
    void QuitForFailedDownload();
    // A file that is there and can be read, yet did not open as a
    // resource file.
    static bool IsDamagedFile(const std::string& path);
    BOOL m_bEngineFailed = 0;
    bool m_bNewHandlerInstalled = false;
    void RestoreNewHandler();
    // The part of NeedsIdleTick that the engine's own state decides.
    bool HasTickWork() const;
    // Module idle entries in a row that left the clock alone, at most
    // kQuietIdlesBeforeRest.
    int m_nQuietIdles = 0;
    class Hosts;
    std::unique_ptr<Hosts> m_hosts;
    // The empty table a module number without a table gets.
    ModuleJumpTable m_EmptyJumpTable{};
};

// The one application object; null while none exists.
extern CCoreApp* g_CoreApp;

// The allocation-failure handler that InitCore installs: raises the memory
// exception that the guards turn into message 40001.
void CoreNewHandler();
