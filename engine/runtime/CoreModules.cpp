// Entering, leaving, suspending and resuming modules.

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/CMovieList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/CText.h"
#include "engine/media/CTextList.h"
#include "engine/media/SoundApi.h"
#include "engine/media/TextApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreScreenInternal.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <memory>
#include <vector>

// The kept module while another one is pushed over it.
struct SuspendedModuleState
{
    CCorStaticAry* statics = nullptr;
    CScanMgr* scanner = nullptr;
    CSpriteCache* spriteCache = nullptr;
    CAnimList* anims = nullptr;
    CTextList* texts = nullptr;
    CIdleList* idleList = nullptr;
    CSpotList* spots = nullptr;
    CMovieList* movies = nullptr;
    ModuleJumpTable* jumpTable = nullptr;
    int32_t backgroundId = 0;
    int32_t currentModule = 0;
    int32_t previousModule = 0;
    BOOL spotsVisible = 0;
    CRect32 clickRect;
};

namespace {

// Waits on sounds and animations give up after this long, so that a sound
// device or script that never ends cannot freeze the program.

bool ReadPoint(CResMgr& manager, int32_t id, int16_t& a, int16_t& b)
{
    if (!manager.IsOpen())
        return false;
    CResDirEntry* entry = manager.FindItem(kResTypePoint, uint32_t(id));
    if (!entry || entry->size < 4)
        return false;
    uint8_t bytes[4];
    if (!manager.ReadAt(bytes, entry, 4, 0))
        return false;
    a = static_cast<int16_t>(platform::LoadU16LE(bytes));
    b = static_cast<int16_t>(platform::LoadU16LE(bytes + 2));
    return true;
}

bool InputWaiting()
{
    using namespace platform;
    EventQueue* queue = GetEventQueue();
    if (!queue)
        return false;
    Message m;
    return queue->Peek(m, kAnyWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) ||
           queue->Peek(m, kAnyWindow, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_NOREMOVE) ||
           queue->Peek(m, kAnyWindow, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
}

void DestroyCursor(HCURSOR& cursor)
{
    if (!cursor)
        return;
    if (platform::CursorDevice* device = platform::GetCursorDevice())
        device->Destroy(cursor);
    cursor = nullptr;
}

} // namespace

void CCoreApp::SetUpIcons()
{
    const int w = m_nScreenWidth, h = m_nScreenHeight;
    const bool home = m_nCurrentModule == GetHomeModule();
    const bool homeIcon = m_Prefs && m_Prefs->m_bLeftIcon;
    const bool middleIcon = m_Prefs && m_Prefs->m_bMiddleIcon;
    const bool rightIcon = m_Prefs && m_Prefs->m_bRightIcon;
    if (!m_Icons[0] || !m_Icons[1] || !m_Icons[2])
        return;
    if (!home || homeIcon)
        m_Icons[0]->Init({6, h - 39}, 0, home ? 100 : 102, home ? 101 : 103, true);
    if (middleIcon)
        m_Icons[1]->Init({w - 112, h - 39}, 0, 104, 105, false);
    if (rightIcon)
        m_Icons[2]->Init({w - 38, h - 39}, 0, 106, 107, false);
    if (m_pIconPalette && m_pPalette)
        for (CCorIcon* icon : m_Icons)
            icon->RemapToPalette(m_pIconPalette->GetPalId(), m_pPalette->GetPalId());
}

void CCoreApp::ClearIcons()
{
    for (CCorIcon* icon : m_Icons) {
        if (!icon)
            continue;
        if (m_pIconPalette && m_pPalette)
            icon->RemapToPalette(m_pPalette->GetPalId(), m_pIconPalette->GetPalId());
        *icon = CCorIcon();
    }
}

void CCoreApp::PlaceModule()
{
    const int n = m_nCurrentModule;
    int16_t x = 0, y = 0;
    if (n >= 0 && n < kResMgrCount && ReadPoint(m_ResMgr[n], n * 1000, x, y)) {
        m_ModuleOrigin = CPoint16(x, y);
    } else {
        int16_t dw = 512, dh = 342;
        if (n >= 0 && n < kResMgrCount)
            ReadPoint(m_ResMgr[n], n * 1000 + 1, dw, dh);
        m_ModuleOrigin = CPoint16(static_cast<int16_t>((m_nScreenWidth - dw) / 2),
                                  static_cast<int16_t>((m_nScreenHeight - dh) / 2));
    }
    m_nBackgroundId = n * 1000;
    if (!m_Background)
        m_Background = new CCorStatic;
    m_Background->Init({0, 0}, m_nBackgroundId, false);
    SetBackground(m_nBackgroundId);
}

void CCoreApp::EnterModule(int module, BOOL notify)
{
    WakeIdle();
    CreateScreenObjects();
    // The count as the caller had it: whatever the module's entries do with
    // it, the caller gets it back, so input is accepted after every entry
    // that started with input accepted.
    const int busyOnEntry = m_nBusyCount;

    SetSharedResourceBase(0);
    m_nSharedThreshold = 1000;
    if (module != m_nCurrentModule)
        m_nPreviousModule = m_nCurrentModule;
    m_nCurrentModule = module;
    m_nBusyCount = 0;
    SetAnimFrameDelay(2);
    m_bSpotsVisible = 0;
    SetTextColors(0, 14, kTextTransparent);
    FlushEvents(0xFFFF);
    StartWatchCursor();
    if (module == GetHomeModule() && m_Prefs) {
        uint16_t size = 0;
        GetAppPrefsRecord(&size);
        m_Prefs->ReadAppRecord(nullptr, nullptr, size);
    }

    if (m_bNetworkInstall && !DownloadResourceFile(module, 0)) {
        m_nBusyCount = busyOnEntry;
        QuitForFailedDownload();
        return;
    }
    OpenResourceFile(module, 1);

    // With a close waiting the module is set up without its sounds and fades:
    // the program is about to end and nothing may hold the close back.
    const bool closing = CModalLoop::CloseWaiting();
    const bool silent = HasCommandLineSwitch("LM") || closing;
    if (!silent) {
        PlaySound(991, 0, 0);
        for (CModalLoop loop(0, kWaitLimitMs); IsSoundActive(-1) && loop.Turn();) {
        }
    }
    if (!silent && m_Prefs && m_Prefs->m_bSoundsOn) {
        DumpSounds();
        PreLoadSound(990);
        const int count = module == GetHomeModule() ? GetStartSoundCount() : 1;
        for (int i = 0; i < count; ++i)
            PlayConsecutiveSound(990, 1, 0);
    }

    m_bRedrawOff = 1;
    if (!LoadPalette(module * 1000, 1))
        LoadPalette(0, 1);
    m_nPendingPaletteId = m_nPaletteId;

    PlaceModule();
    SetUpIcons();
    if (m_pSpotList)
        m_pSpotList->LoadList(module * 1000);
    if (m_pSpriteCache)
        m_pSpriteCache->LoadHotSpots(module * 1000);
    if (m_Icons[0])
        m_Icons[0]->SetState(0);
    if (m_pScanMgr) {
        m_pScanMgr->SetHighlight(1, 0, 0);
        if (m_Prefs)
            m_pScanMgr->ApplySettings(*m_Prefs);
    }
    ResetScanControlBarItems();

    // A module number without a table gets an empty one.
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

    const int fadeTicks = closing ? 0 : 20;
    if (m_pPalette)
        m_pPalette->FadeOut(fadeTicks, 0);
    m_bRedrawOff = 0;
    if (m_pAnimList)
        m_pAnimList->StepAll(TickCount());
    RefreshScreen();
    if (m_pPalette)
        m_pPalette->FadeIn(fadeTicks, 0, -1, 0);

    for (CModalLoop loop(0, kWaitLimitMs);
         IsSoundActive(-1) && !loop.TimedOut() && !CModalLoop::CloseWaiting();) {
        IdleTask();
        if (InputWaiting()) {
            DumpSounds();
            break;
        }
        loop.Turn();
    }

    if (m_pJumpTable && m_pJumpTable->Start && notify)
        m_pJumpTable->Start();
    StopWatchCursor();
    m_nBusyCount = busyOnEntry;
    if (m_nBusyCount == 0)
        SetArrowCursor();
}

void CCoreApp::LeaveModule(BOOL waitForAnimations)
{
    WakeIdle();
    m_bLeavingModule = 1;
    ModuleJumpTable* table = m_pJumpTable;
    if (table && table->QueryLeave && waitForAnimations && table->QueryLeave() != 0 &&
        m_pAnimList) {
        CModalLoop loop(CModalLoop::kStepAnimations, kWaitLimitMs);
        while (m_pAnimList && m_pAnimList->GetStatus() != CCorAnim::kFinished) {
            if (!loop.Turn()) {
                m_pAnimList->StopAll();
                break;
            }
        }
    }
    if (m_pScanMgr)
        m_pScanMgr->SetHighlight(0, 0, 0);
    if (table && table->Exit)
        table->Exit();
    m_pJumpTable = nullptr;
    if (m_pScanMgr)
        m_pScanMgr->ClearAll();
    DumpSounds();
    ClearIcons();

    if (m_pStatics)
        m_pStatics->DeleteAll();
    if (m_pTextList)
        m_pTextList->DeleteAll();
    if (m_pIdleList)
        m_pIdleList->RemoveAll();
    if (m_pAnimList)
        m_pAnimList->DestroyAll();
    if (m_pSpriteCache)
        m_pSpriteCache->DeleteRange(m_nCurrentModule * 1000, m_nCurrentModule * 1000 + 999);
    if (m_pSpotList)
        m_pSpotList->DeleteAll();

    DumpSounds();
    PurgeAllSounds();
    CloseResourceFile(m_nCurrentModule);
    delete m_Background;
    m_Background = nullptr;
    if (m_SoundMgr)
        m_SoundMgr->DeleteBackupFiles();
    FreeWorkPage();
    DestroyCursor(m_hArrowCursor);
    DestroyCursor(m_hWatchCursor);
    m_bLeavingModule = 0;
}

void CCoreApp::SuspendModule()
{
    m_bLeavingModule = 1;
    auto* kept = new SuspendedModuleState;
    m_pSuspended = kept;
    if (m_pJumpTable && m_pJumpTable->Notify)
        m_pJumpTable->Notify(kNotifySuspended);
    if (m_pScanMgr)
        m_pScanMgr->SetHighlight(0, 0, 0);
    DumpSounds();
    ClearIcons();
    g_ChunkList.PurgeOldest(g_ChunkList.GetCount());

    kept->statics = m_pStatics;
    kept->scanner = m_pScanMgr;
    kept->spriteCache = m_pSpriteCache;
    kept->anims = m_pAnimList;
    kept->texts = m_pTextList;
    kept->idleList = m_pIdleList;
    kept->spots = m_pSpotList;
    kept->movies = m_pMovieList;
    kept->jumpTable = m_pJumpTable;
    kept->backgroundId = m_nBackgroundId;
    kept->currentModule = m_nCurrentModule;
    kept->previousModule = m_nPreviousModule;
    kept->spotsVisible = m_bSpotsVisible;
    kept->clickRect = m_ClickRect;

    m_pStatics = new CCorStaticAry;
    m_pSpriteCache = new CSpriteCache;
    m_pAnimList = new CAnimList;
    m_pSpotList = new CSpotList;
    m_pIdleList = new CIdleList;
    m_pScanMgr = new CScanMgr(*this);
    // The kept scanner's targets are not on screen: it gives the pointer back.
    if (kept->scanner)
        kept->scanner->UpdatePointer();
    m_pTextList = new CTextList;
    m_pMovieList = new CMovieList;
    m_bMoviesOpen = 0;

    DumpSounds();
    PurgeAllSounds();
    CloseResourceFile(m_nCurrentModule);
    delete m_Background;
    m_Background = nullptr;
    if (m_SoundMgr)
        m_SoundMgr->DeleteBackupFiles();
    FreeWorkPage();
    DestroyCursor(m_hArrowCursor);
    DestroyCursor(m_hWatchCursor);

    m_ClickRect = CRect32();
    m_pJumpTable = nullptr;
    m_bLeavingModule = 0;
}

void CCoreApp::ResumeModule()
{
    SuspendedModuleState* kept = m_pSuspended;
    if (!kept)
        return;
    m_bRedrawOff = 1;
    m_bAnimationsHeld = 1;
    SetSharedResourceBase(0);
    m_nSharedThreshold = 1000;

    delete m_pStatics;
    delete m_pTextList;
    corescreen::DeleteMovieList(m_pMovieList);
    delete m_pIdleList;
    CAnimList::Dispose(m_pAnimList);
    delete m_pSpotList;
    delete m_pSpriteCache;
    delete m_pScanMgr;

    m_pStatics = kept->statics;
    m_pScanMgr = kept->scanner;
    m_pSpriteCache = kept->spriteCache;
    m_pAnimList = kept->anims;
    m_pTextList = kept->texts;
    m_pIdleList = kept->idleList;
    m_pSpotList = kept->spots;
    m_pMovieList = kept->movies;
    m_bMoviesOpen = m_pMovieList && !m_pMovieList->IsEmpty();
    m_pJumpTable = kept->jumpTable;
    m_nBackgroundId = kept->backgroundId;
    m_nCurrentModule = kept->currentModule;
    m_nPreviousModule = kept->previousModule;
    m_bSpotsVisible = kept->spotsVisible;
    m_ClickRect = kept->clickRect;
    delete kept;
    m_pSuspended = nullptr;
    // With every list back, the scanner can tell whether it has targets.
    if (m_pScanMgr)
        m_pScanMgr->UpdatePointer();
    const int busyOnEntry = m_nBusyCount;
    m_nBusyCount = 0;

    FlushEvents(0xFFFF);
    StartWatchCursor();
    if (m_nCurrentModule == GetHomeModule() && m_Prefs) {
        uint16_t size = 0;
        GetAppPrefsRecord(&size);
        m_Prefs->ReadAppRecord(nullptr, nullptr, size);
    }
    // The nested module's copy took the place of this module's.
    if (m_bNetworkInstall && !DownloadResourceFile(m_nCurrentModule, 0)) {
        m_nBusyCount = busyOnEntry;
        QuitForFailedDownload();
        return;
    }
    OpenResourceFile(m_nCurrentModule, 1);
    if (!LoadPalette(m_nCurrentModule * 1000, 1))
        LoadPalette(0, 1);
    m_nPendingPaletteId = m_nPaletteId;

    const int32_t background = m_nBackgroundId;
    PlaceModule();
    if (background != m_nBackgroundId)
        SetBackground(background);
    if (m_pStatics && m_BackgroundPage)
        m_pStatics->DrawAll(*m_BackgroundPage, true);
    SetUpIcons();
    if (m_Icons[0])
        m_Icons[0]->SetState(0);

    if (m_pPalette)
        m_pPalette->FadeOut(20, 0);
    m_bRedrawOff = 0;
    m_bAnimationsHeld = 0;
    if (m_pJumpTable && m_pJumpTable->Notify)
        m_pJumpTable->Notify(kNotifyResumed);
    if (m_pAnimList)
        m_pAnimList->StepAll(TickCount());
    RefreshScreen();
    if (m_pPalette)
        m_pPalette->FadeIn(20, 0, -1, 0);
    StopWatchCursor();
    m_nBusyCount = busyOnEntry;
    if (m_nBusyCount == 0)
        SetArrowCursor();
}

void CCoreApp::DoQuitRequest()
{
    // Inside a pushed module "back" returns to the kept module as it was;
    // entering it afresh would lose it and leave its record behind.
    if (m_pSuspended) {
        LeaveModule(1);
        ResumeModule();
        return;
    }
    if (m_nCurrentModule == GetHomeModule()) {
        QuitApplication();
        return;
    }
    LeaveModule(1);
    EnterModule(m_nPreviousModule, 1);
}

BOOL CCoreApp::LoadPalette(int id, BOOL rebuildPages)
{
    auto palette = std::make_unique<CCorPalette>(id);
    if (!palette->Load())
        return 0;
    CCorPalette* old = m_pPalette;
    m_pPalette = palette.release();
    m_nPaletteId = id;
    delete old;
    corescreen::ForgetRealizedPalette();
    // The pages keep a pointer to the palette they were made with; the old
    // one is gone.
    CPalId* identity = &m_pPalette->GetPalId();
    for (COffScreen* page : {m_WorkPage, m_BackgroundPage}) {
        if (!page)
            continue;
        if (rebuildPages) {
            page->FreeSurface();
            page->Create(m_nScreenWidth, m_nScreenHeight, identity);
        } else {
            page->SetPalette(identity);
        }
    }
    if (m_pSavedPage)
        m_pSavedPage->SetPalette(identity);
    return 1;
}
