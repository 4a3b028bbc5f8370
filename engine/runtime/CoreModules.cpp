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
#include "engine/runtime/ModuleObjects.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/byteorder.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/events.h"

#include <memory>
#include <utility>

namespace {

// Waits on sounds and animations give up after this long, so that a sound
// device or script that never ends cannot freeze the program.

bool ReadPoint(CResMgr& manager, int32_t id, int16_t& a, int16_t& b)
{
    // On failure a and b keep the caller's values, which PlaceModule relies on for its default
    // size. The bytes 00 02 56 01 give 512 and 342.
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
    // The messages are only looked at and stay in the queue, so the press that cuts a wait short
    // is still handled afterwards as normal input.
    return queue->Peek(m, kAnyWindow, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) ||
           queue->Peek(m, kAnyWindow, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_NOREMOVE) ||
           queue->Peek(m, kAnyWindow, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
}

// The handle is cleared even when there is no device, so a repeated call does nothing.
void DestroyCursor(HCURSOR& cursor)
{
    if (!cursor)
        return;
    if (platform::CursorDevice* device = platform::GetCursorDevice())
        device->Destroy(cursor);
    cursor = nullptr;
}

} // namespace

// Away from the home module the left icon is always set up; on it, only if the preferences ask for
// it. Places are measured from the right and bottom edges: on a 640 by 480 screen the icons stand
// at x 6, 528 and 602, all at y 441.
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
    // The icons are matched to the module's palette, so that palette must be loaded before this
    // runs.
    if (m_pIconPalette && m_pPalette)
        for (auto& icon : m_Icons)
            icon->RemapToPalette(m_pIconPalette->GetPalId(), m_pPalette->GetPalId());
}

void CCoreApp::ClearIcons()
{
    for (auto& icon : m_Icons) {
        if (!icon)
            continue;
        // Undoes the remapping of SetUpIcons with the palettes swapped, so the next setup starts
        // from the icon palette again. It needs the palette the icons were mapped to, and so must
        // come before another is loaded.
        if (m_pIconPalette && m_pPalette)
            icon->RemapToPalette(m_pPalette->GetPalId(), m_pIconPalette->GetPalId());
        *icon = CCorIcon();
    }
}

// The origin comes from point n * 1000 if the module has one. Otherwise the module is centred by
// the size in point n * 1000 + 1, or 512 by 342 without that: on a 640 by 480 screen the origin is
// then (64, 69).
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
        m_Background = std::make_unique<CCorStatic>();
    m_Background->Init({0, 0}, m_nBackgroundId, false);
    SetBackground(m_nBackgroundId);
}

// Sets up a module in a fixed order: resource file, palette, background and icons, object lists,
// jump table, then the first picture. Init runs on every entry that gets past the download; Notify
// and Start run only when notify is set.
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
    // Entering the same module again keeps the older number, so that going back does not lead to
    // the module itself.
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

    // The file must be fetched before it can be opened. On failure the caller's busy count is put
    // back, and the entry ends before any palette or jump table is set.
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
        // Waits for the sound just started, until it ends, a turn fails or the time limit passes.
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

    // Nothing is to be drawn while the palette, background and lists are being replaced; redrawing
    // comes back on once the screen has been faded out.
    m_bRedrawOff = 1;
    // Module 3 looks for palette 3000. A failed load leaves the old palette in place, so palette 0
    // can be tried next.
    if (!LoadPalette(module * 1000, 1))
        LoadPalette(0, 1);
    m_nPendingPaletteId = m_nPaletteId;

    PlaceModule();
    SetUpIcons();
    if (m_module->spots)
        m_module->spots->LoadList(module * 1000);
    if (m_module->spriteCache)
        m_module->spriteCache->LoadHotSpots(module * 1000);
    if (m_Icons[0])
        m_Icons[0]->SetState(0);
    if (m_module->scanner) {
        m_module->scanner->SetHighlight(1, 0, 0);
        if (m_Prefs)
            m_module->scanner->ApplySettings(*m_Prefs);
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
    // The pointer is tested again because Init may have left the module, and LeaveModule clears
    // it.
    if (m_pJumpTable && m_pJumpTable->Notify && notify)
        m_pJumpTable->Notify(m_nPreviousModule == m_nCurrentModule ? kNotifyReentered
                                                                   : kNotifyEntered);

    const int fadeTicks = closing ? 0 : 20;
    // The old picture fades out before redrawing is allowed, so the new one is drawn unseen and
    // then faded in.
    if (m_pPalette)
        m_pPalette->FadeOut(fadeTicks, 0);
    m_bRedrawOff = 0;
    // Animations take one step first, so that the first picture already contains them.
    if (m_module->anims)
        m_module->anims->StepAll(TickCount());
    RefreshScreen();
    if (m_pPalette)
        m_pPalette->FadeIn(fadeTicks, 0, -1, 0);

    // Lets the entry sounds finish while idle work goes on. A key or mouse press stops the sounds
    // at once, and a waiting close or the time limit ends the wait.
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

// Takes the module down in the reverse spirit of EnterModule: the module's Exit first, then the
// sounds and icons, then the object lists, and last its resource file and cursors. The module
// number must not change before the end, as the sprite range and the file are found by it.
void CCoreApp::LeaveModule(BOOL waitForAnimations)
{
    WakeIdle();
    m_bLeavingModule = 1;
    ModuleJumpTable* table = m_pJumpTable;
    // The module is asked only when the caller is willing to wait; a nonzero answer requests that
    // the animations play to their end.
    if (table && table->QueryLeave && waitForAnimations && table->QueryLeave() != 0 &&
        m_module->anims) {
        CModalLoop loop(CModalLoop::kStepAnimations, kWaitLimitMs);
        while (m_module->anims && m_module->anims->GetStatus() != CCorAnim::kFinished) {
            // When the loop gives up, the animations are stopped so that leaving can go on.
            if (!loop.Turn()) {
                m_module->anims->StopAll();
                break;
            }
        }
    }
    if (m_module->scanner)
        m_module->scanner->SetHighlight(0, 0, 0);
    // Exit runs while the module's statics, texts and animations still exist, so it can still use
    // them.
    if (table && table->Exit)
        table->Exit();
    m_pJumpTable = nullptr;
    if (m_module->scanner)
        m_module->scanner->ClearAll();
    DumpSounds();
    ClearIcons();

    if (m_module->statics)
        m_module->statics->DeleteAll();
    if (m_module->texts)
        m_module->texts->DeleteAll();
    if (m_module->idlers)
        m_module->idlers->RemoveAll();
    if (m_module->anims)
        m_module->anims->DestroyAll();
    // Module 3 owns the ids 3000 to 3999; sprites outside that range stay cached.
    if (m_module->spriteCache)
        m_module->spriteCache->DeleteRange(m_nCurrentModule * 1000, m_nCurrentModule * 1000 + 999);
    if (m_module->spots)
        m_module->spots->DeleteAll();

    ReleaseModuleResources();
    m_bLeavingModule = 0;
}

// Shared by leaving and suspending. It closes the file of m_nCurrentModule, so that must still be
// the module being put away.
void CCoreApp::ReleaseModuleResources()
{
    DumpSounds();
    PurgeAllSounds();
    CloseResourceFile(m_nCurrentModule);
    m_Background.reset();
    if (m_SoundMgr)
        m_SoundMgr->DeleteBackupFiles();
    FreeWorkPage();
    DestroyCursor(m_hArrowCursor);
    DestroyCursor(m_hWatchCursor);
}

// Puts the module aside instead of destroying it: its whole set of object lists moves into the
// kept record and an empty set takes its place. Files, background and cursors are released, to be
// loaded again by ResumeModule.
void CCoreApp::SuspendModule()
{
    m_bLeavingModule = 1;
    m_pSuspended = std::make_unique<SuspendedModuleState>();
    SuspendedModuleState& kept = *m_pSuspended;
    // The module is told while its own lists are still in place.
    if (m_pJumpTable && m_pJumpTable->Notify)
        m_pJumpTable->Notify(kNotifySuspended);
    if (m_module->scanner)
        m_module->scanner->SetHighlight(0, 0, 0);
    DumpSounds();
    // The icons are not part of the kept record; ResumeModule builds them again.
    ClearIcons();
    g_ChunkList.PurgeOldest(g_ChunkList.GetCount());

    // Must come before any list is cleared for the next module, or the kept objects would be lost.
    kept.objects = std::exchange(m_module, std::make_unique<ModuleObjects>(*this));
    kept.jumpTable = m_pJumpTable;
    kept.backgroundId = m_nBackgroundId;
    kept.currentModule = m_nCurrentModule;
    kept.previousModule = m_nPreviousModule;
    kept.spotsVisible = m_bSpotsVisible;
    kept.clickRect = m_ClickRect;
    // The kept scanner's targets are not on screen: it gives the pointer back.
    if (kept.objects->scanner)
        kept.objects->scanner->UpdatePointer();
    m_bMoviesOpen = 0;

    ReleaseModuleResources();

    // The old click limit would otherwise block presses in the module entered next.
    m_ClickRect = CRect32();
    m_pJumpTable = nullptr;
    m_bLeavingModule = 0;
}

// Brings back the module kept by SuspendModule; without one it does nothing. The lists return as
// they were, so neither Init nor Start is called, and the module hears kNotifyResumed instead.
// Only what was released is loaded again: the resource file, palette, background and icons.
void CCoreApp::ResumeModule()
{
    if (!m_pSuspended)
        return;
    m_bRedrawOff = 1;
    // Animations stay held until the pages have been rebuilt and the screen has been faded out.
    m_bAnimationsHeld = 1;
    SetSharedResourceBase(0);
    m_nSharedThreshold = 1000;

    // The pushed module's lists go as the kept ones come back.
    std::unique_ptr<SuspendedModuleState> kept = std::move(m_pSuspended);
    m_module = std::move(kept->objects);
    // Worked out from the returned lists, since SuspendModule cleared the flag.
    m_bMoviesOpen = m_module->movies && !m_module->movies->IsEmpty();
    m_pJumpTable = kept->jumpTable;
    m_nBackgroundId = kept->backgroundId;
    m_nCurrentModule = kept->currentModule;
    m_nPreviousModule = kept->previousModule;
    m_bSpotsVisible = kept->spotsVisible;
    m_ClickRect = kept->clickRect;
    kept.reset();
    // With every list back, the scanner can tell whether it has targets.
    if (m_module->scanner)
        m_module->scanner->UpdatePointer();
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

    // PlaceModule resets the background to the module's default, so the kept id is saved first. A
    // module 3 that was showing 3005 gets 3000 from PlaceModule and then 3005 again.
    const int32_t background = m_nBackgroundId;
    PlaceModule();
    if (background != m_nBackgroundId)
        SetBackground(background);
    // The statics are drawn after the background, which would otherwise cover them.
    if (m_module->statics && m_BackgroundPage)
        m_module->statics->DrawAll(*m_BackgroundPage, true);
    SetUpIcons();
    if (m_Icons[0])
        m_Icons[0]->SetState(0);

    if (m_pPalette)
        m_pPalette->FadeOut(20, 0);
    m_bRedrawOff = 0;
    m_bAnimationsHeld = 0;
    if (m_pJumpTable && m_pJumpTable->Notify)
        m_pJumpTable->Notify(kNotifyResumed);
    if (m_module->anims)
        m_module->anims->StepAll(TickCount());
    RefreshScreen();
    if (m_pPalette)
        m_pPalette->FadeIn(20, 0, -1, 0);
    StopWatchCursor();
    m_nBusyCount = busyOnEntry;
    if (m_nBusyCount == 0)
        SetArrowCursor();
}

// Goes one step back: from a pushed module to the kept one, from the home module out of the
// program, and from elsewhere to the previous module.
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
    // The number is passed by value before EnterModule updates it. From module 4 with 2 before it,
    // this enters 2 and leaves 4 as the previous module.
    EnterModule(m_nPreviousModule, 1);
}

// The new palette is loaded aside, and only a successful load replaces the current one. On failure
// the palette, its id and the pages are untouched and 0 is returned.
BOOL CCoreApp::LoadPalette(int id, BOOL rebuildPages)
{
    auto palette = std::make_unique<CCorPalette>(id);
    if (!palette->Load())
        return 0;
    // After the swap the local pointer holds the old palette, which the reset below destroys. The
    // pages must be given the new identity before anything draws on them.
    m_pPalette.swap(palette);
    m_nPaletteId = id;
    palette.reset();
    corescreen::ForgetRealizedPalette();
    // The pages keep a pointer to the palette they were made with; the old
    // one is gone.
    CPalId* identity = &m_pPalette->GetPalId();
    for (COffScreen* page : {m_WorkPage.get(), m_BackgroundPage.get()}) {
        if (!page)
            continue;
        // Rebuilding makes new surfaces, so the pages have to be drawn again; without it they are
        // only pointed at the new palette.
        if (rebuildPages) {
            page->FreeSurface();
            page->Create(m_nScreenWidth, m_nScreenHeight, identity);
        } else {
            page->SetPalette(identity);
        }
    }
    // The saved page is not rebuilt even when the others are, because a new surface would lose the
    // picture it holds.
    if (m_pSavedPage)
        m_pSavedPage->SetPalette(identity);
    return 1;
}
