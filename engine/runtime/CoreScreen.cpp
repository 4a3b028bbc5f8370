// The idle task and the composition of the screen: dirty rectangles are
// composed on the work page in the fixed order of layers and copied to the
// display, directly or through a transition effect.

#include "engine/media/CChunkList.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CCorIcon.h"
#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/CTextList.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CDrag.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/CoreScreenInternal.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/ModuleObjects.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// What the screen objects of the media layer ask of the application object.
class CoreScreenHost final : public CScreenHost
{
public:
    // A null rectangle stands for the whole screen, which CCoreApp::InvalidateRect works out. Like
    // the other overrides here, this one copes with there being no application object.
    void InvalidateRect(const DibRect* rect) override
    {
        if (g_CoreApp)
            g_CoreApp->InvalidateRect(rect);
    }
    void RefreshScreen() override
    {
        if (g_CoreApp)
            g_CoreApp->RefreshScreen();
    }
    void RedrawBackground() override
    {
        // Setting the same id again repaints the background page from the picture and marks the
        // whole screen dirty, so the new pixels show at the next refresh.
        if (g_CoreApp)
            g_CoreApp->SetBackground(g_CoreApp->GetBackgroundId());
    }
    COffScreen* GetBackgroundPage() override
    {
        return g_CoreApp ? g_CoreApp->GetBackgroundPage() : nullptr;
    }
    CDirtyRectList* GetDirtyRects() override
    {
        return g_CoreApp ? g_CoreApp->GetDirtyRects() : nullptr;
    }
    CCorStaticAry* GetStatics() override { return g_CoreApp ? g_CoreApp->GetStatics() : nullptr; }
    CAnimList* GetAnimList() override { return g_CoreApp ? g_CoreApp->GetAnimList() : nullptr; }
    int GetPaletteBase() override { return g_CoreApp ? g_CoreApp->GetPaletteBase() : 10; }
    int FindColorIndex(int16_t code, int first, int last) override
    {
        return g_CoreApp ? g_CoreApp->FindColorIndex(code, first, last) : 0;
    }
    int FindNearestColor(uint32_t rgb, int first, int last) override
    {
        const int index = g_CoreApp ? g_CoreApp->FindNearestColor(rgb, first, last) : -1;
        // The application answers -1 when it has no palette or finds no entry. The media layer
        // gets index 0 instead, so a negative number never reaches it as a colour index.
        return index < 0 ? 0 : index;
    }
    uint32_t ColorCodeRGB(int16_t code) override { return CCoreApp::GetColorCodeRGB(code); }
    CTextList* GetTextList() override { return g_CoreApp ? g_CoreApp->GetTextList() : nullptr; }
    // A later text at the same address must not be taken for this one.
    void ForgetText(CText* text) override
    {
        if (g_CoreApp && g_CoreApp->GetScanMgr())
            g_CoreApp->GetScanMgr()->RemoveTextItems(text);
    }
    CMovieList* GetMovieList() override { return g_CoreApp ? g_CoreApp->GetMovieList() : nullptr; }
    void SetMoviesOpen(bool open) override
    {
        if (g_CoreApp)
            g_CoreApp->SetMoviesOpen(open ? 1 : 0);
    }
    CPalId* GetScreenPalId() override
    {
        CCorPalette* palette = g_CoreApp ? g_CoreApp->GetPalette() : nullptr;
        // The pointer leads into the palette object itself, so it holds only while that palette
        // stays the application's current one.
        return palette ? &palette->GetPalId() : nullptr;
    }
    // Without an application there is no offset or scale to apply, and these four conversions hand
    // the coordinate back unchanged.
    int16_t ToScreenH(int16_t x) override { return g_CoreApp ? g_CoreApp->ToScreenH(x) : x; }
    int16_t ToScreenV(int16_t y) override { return g_CoreApp ? g_CoreApp->ToScreenV(y) : y; }
    int16_t ToModuleH(int16_t x) override { return g_CoreApp ? g_CoreApp->ToModuleH(x) : x; }
    int16_t ToModuleV(int16_t y) override { return g_CoreApp ? g_CoreApp->ToModuleV(y) : y; }
    int16_t StaticClicked(CCorStatic* item, int16_t spriteId) override
    {
        ModuleJumpTable* table = g_CoreApp ? g_CoreApp->GetModuleJumpTable() : nullptr;
        // A module may leave an entry of its jump table null; the click then counts as 0, the same
        // answer as with no table at all.
        return table && table->StaticClicked ? table->StaticClicked(item, spriteId) : 0;
    }
    int16_t AnimClicked(CCorAnim* anim, int16_t spriteId) override
    {
        ModuleJumpTable* table = g_CoreApp ? g_CoreApp->GetModuleJumpTable() : nullptr;
        return table && table->AnimClicked ? table->AnimClicked(anim, spriteId) : 0;
    }
    void AnimEvent(CCorAnim* anim, int32_t value) override
    {
        ModuleJumpTable* table = g_CoreApp ? g_CoreApp->GetModuleJumpTable() : nullptr;
        if (table && table->AnimEvent)
            table->AnimEvent(anim, value);
    }
    void SwitchToModule(int module) override
    {
        if (!g_CoreApp)
            return;
        // The current module has to be left before the next one is entered, since both use the
        // application's one set of module objects.
        g_CoreApp->LeaveModule(1);
        g_CoreApp->EnterModule(module, 1);
    }
    void ServiceSounds() override
    {
        if (g_CoreApp && g_CoreApp->GetSoundMgr())
            g_CoreApp->GetSoundMgr()->ServiceSounds();
    }
};

CoreScreenHost g_coreScreenHost;

// The palette last realised on the display, so that a fade's animated
// entries are not undone by the next composition.
const void* g_realizedPalette = nullptr;

// Describes the page's pixels without copying them: the result holds a pointer to row 0 and the
// step between rows, so it must not outlive the page or a change of its surface.
platform::IndexedPixels PixelsOf(const COffScreen& page)
{
    platform::IndexedPixels pixels;
    pixels.top = page.GetRowPtr(0);
    pixels.width = page.GetWidth();
    pixels.height = page.GetHeight();
    pixels.stride = page.RowStep();
    return pixels;
}

void Present(platform::Display* display, const COffScreen& page, const DibRect& source, int dstX,
             int dstY)
{
    if (!display || source.IsEmpty() || !page.IsValid())
        return;
    display->Present(PixelsOf(page), source.left, source.top, source.Width(), source.Height(), dstX,
                     dstY);
}

// Presents the rectangle of the page at (dstX, dstY) less the rectangles of
// the visible movies on the window, which draw themselves.
void PresentAroundMovies(platform::Display* display, const COffScreen& page, const DibRect& source,
                         int dstX, int dstY, const std::vector<DibRect>& movies, size_t first = 0)
{
    if (source.IsEmpty())
        return;
    // The offset from page to window coordinates. Movies are given in window coordinates, so the
    // cutting is done there and `part` takes the offset off again to find the source pixels.
    const int dx = dstX - source.left, dy = dstY - source.top;
    const DibRect r{dstX, dstY, dstX + source.Width(), dstY + source.Height()};
    auto part = [&](const DibRect& d, size_t next) {
        PresentAroundMovies(display, page, {d.left - dx, d.top - dy, d.right - dx, d.bottom - dy},
                            d.left, d.top, movies, next);
    };
    // The first movie that overlaps splits the rectangle into up to four bands, and each band goes
    // on with the movies after it. Earlier movies missed the whole rectangle, so they miss its
    // bands too.
    for (size_t i = first; i < movies.size(); ++i) {
        const DibRect& m = movies[i];
        // Right and bottom edges are exclusive, so a movie that merely touches the rectangle cuts
        // nothing out of it.
        if (m.left >= r.right || m.right <= r.left || m.top >= r.bottom || m.bottom <= r.top)
            continue;
        const int top = std::max(r.top, m.top), bottom = std::min(r.bottom, m.bottom);
        // For a rectangle 0,0,100,100 and a movie at 20,30,60,70 the bands are 0,0,100,30 above,
        // 0,70,100,100 below, 0,30,20,70 to the left and 60,30,100,70 to the right. Where the
        // movie reaches past an edge the band there is empty, and the test at the top drops it.
        part({r.left, r.top, r.right, top}, i + 1);
        part({r.left, bottom, r.right, r.bottom}, i + 1);
        part({r.left, top, std::max(r.left, m.left), bottom}, i + 1);
        part({std::min(r.right, m.right), top, r.right, bottom}, i + 1);
        return;
    }
    Present(display, page, source, dstX, dstY);
}

void PresentAroundMovies(platform::Display* display, const COffScreen& page, const DibRect& r,
                         const std::vector<DibRect>& movies)
{
    PresentAroundMovies(display, page, r, r.left, r.top, movies);
}

// Paces the steps of a transition on the millisecond clock.
class StepTimer
{
public:
    // The first step is due at the moment of construction, so the first Wait normally returns
    // false at once and the callers' step sizes grow right after it.
    explicit StepTimer(uint32_t interval)
        : m_clock(platform::GetClock()), m_interval(interval), m_next(m_clock.Milliseconds())
    {
    }
    // Waits for the next step, the window shown and served meanwhile; true
    // when it had to wait (the machine keeps the pace), false when the step
    // was overdue already.
    bool Wait()
    {
        bool waited = false;
        CModalLoop loop(CModalLoop::kServeWindow);
        // The signed difference keeps the comparison right when the 32-bit clock wraps: with a due
        // time of 5 and a clock of 0xFFFFFFFE it gives -7, so the step is still to come. Due times
        // must stay within 2^31 ms of the clock.
        while (static_cast<int32_t>(m_clock.Milliseconds() - m_next) < 0) {
            loop.Turn();
            waited = true;
        }
        // The due time moves on from the schedule, not from the present time, so lateness carries
        // over. With an interval of 12, a step due at 100 but reached at 130 is followed by two
        // more overdue ones, for 112 and 124, before the wait for 136.
        m_next += m_interval;
        return waited;
    }

private:
    platform::Clock& m_clock;
    uint32_t m_interval;
    uint32_t m_next;
};

} // namespace

namespace corescreen {

// The count of engine calls now nested in one another, kept behind a function so that the guards
// in different places share it. IdleTask takes a value above 1 to mean that it runs inside another
// engine call.
int& EngineDepth()
{
    static int depth = 0;
    return depth;
}

// Holds the old picture for the push effects. DrawScreen fills it before composing, Push reads it,
// and DrawScreen drops it once the transition is over.
std::unique_ptr<COffScreen>& ShownPicture()
{
    static std::unique_ptr<COffScreen> picture;
    return picture;
}

void InstallScreenHost()
{
    // The present set is read first and only its screen entry replaced, so that hosts installed
    // for other purposes stay in place.
    CMediaHosts hosts = GetMediaHosts();
    hosts.screen = &g_coreScreenHost;
    InstallMediaHosts(hosts);
}

// Palettes are told apart by address alone. A new palette may be allocated where a freed one lay,
// so whoever replaces the palette object must clear the pointer or the new colours would not be
// realised.
void ForgetRealizedPalette()
{
    g_realizedPalette = nullptr;
}

} // namespace corescreen

using corescreen::EngineDepthGuard;

// --- screen objects --------------------------------------------------------------

void CCoreApp::CreateScreenObjects()
{
    // Each object below is made only if it does not exist yet, so a second call keeps what is
    // already there.
    corescreen::InstallScreenHost();
    if (m_nScreenWidth <= 0 || m_nScreenHeight <= 0)
        GetScreenSize(&m_nScreenWidth, &m_nScreenHeight);
    if (!m_pDirtyRects)
        m_pDirtyRects = std::make_unique<CDirtyRectList>();
    m_module->MakeDrawingLists();
    if (!m_module->scanner)
        m_module->scanner = std::make_unique<CScanMgr>(*this);
    for (auto& icon : m_Icons)
        if (!icon)
            icon = std::make_unique<CCorIcon>();
    if (!m_pPalette) {
        // The palette is loaded before it becomes the member, so a load that throws leaves the
        // application with no palette rather than a half-made one.
        auto palette = std::make_unique<CCorPalette>(0);
        palette->Load();
        m_pPalette = std::move(palette);
        m_nPaletteId = 0;
        m_nPendingPaletteId = 0;
        corescreen::ForgetRealizedPalette();
    }
    if (!m_pIconPalette) {
        m_pIconPalette = std::make_unique<CCorPalette>(0);
        m_pIconPalette->Load();
    }
    // Both pages are created with the identity of the screen's palette, which is why the palette
    // is made before them.
    CPalId* identity = &m_pPalette->GetPalId();
    if (!m_WorkPage) {
        m_WorkPage = std::make_unique<COffScreen>();
        m_WorkPage->Create(m_nScreenWidth, m_nScreenHeight, identity);
    }
    if (!m_BackgroundPage) {
        m_BackgroundPage = std::make_unique<COffScreen>();
        m_BackgroundPage->Create(m_nScreenWidth, m_nScreenHeight, identity);
    }
}

void CCoreApp::DestroyScreenObjects()
{
    // Despite its name this frees the saved copy of the work page; the work page itself goes
    // further down.
    FreeWorkPage();
    corescreen::ShownPicture().reset();
    // The background and icons show sprites of the cache that goes with the
    // lists.
    m_Background.reset();
    for (auto& icon : m_Icons)
        icon.reset();
    // An empty set takes the place of the lists while they go, so that
    // nothing reaches a list half taken down. A module kept under a pushed
    // one goes with them.
    m_module = std::make_unique<ModuleObjects>();
    m_pSuspended.reset();
    // The pages go before the palette whose identity they were created with.
    m_WorkPage.reset();
    m_BackgroundPage.reset();
    m_pDirtyRects.reset();
    m_pPalette.reset();
    m_pIconPalette.reset();
    corescreen::ForgetRealizedPalette();
}

// --- the idle task -------------------------------------------------------------------

void CCoreApp::IdleTask()
{
    if (!m_bStarted || IsEngineFailed())
        return;
    EngineDepthGuard depth;
    // Work that this turn may end (a sound whose end it reports, a picture
    // it draws) is seen by the module's entry in the turns after it.
    const bool workAtStart = HasTickWork();

    if (platform::EventQueue* queue = platform::GetEventQueue()) {
        using namespace platform;
        // At most one message of each of these kinds is dispatched in a turn; a second one of the
        // same kind waits for the next turn.
        for (uint32_t kind : {WM_CLOSE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATEAPP}) {
            // A close handled inside a nested turn would free the lists that
            // the engine calls further up are still using: it waits for the
            // outermost turn.
            if (kind == WM_CLOSE && corescreen::EngineDepth() > 1) {
                // Meanwhile the engine calls up there are to end soon: the
                // sounds that their waits would follow stop now.
                Message waiting;
                // PM_NOREMOVE leaves the close in the queue, where the outermost turn will find
                // it. Sounds are stopped again in each nested turn until then.
                if (queue->Peek(waiting, kAnyWindow, WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
                    DumpSounds();
                continue;
            }
            Message m;
            if (queue->Peek(m, kAnyWindow, kind, kind, PM_REMOVE))
                queue->Dispatch(m);
        }
        // A dispatched message, a close above all, may have stopped the application, so the state
        // is tested again before its objects are used.
        if (!m_bStarted || IsEngineFailed())
            return;
    }

    // The module's own work rests while it is being set up or left, once a quit is asked for and
    // in the adult section. Sounds and animations below do not depend on these flags.
    if (m_pJumpTable && !m_bLeavingModule && !m_bQuitRequested && !m_bInModuleInit &&
        !m_bInAdultSection) {
        const uint32_t t = TickCount();
        // "Not this tick yet" rather than "an earlier tick": the latter never
        // holds again once the clock has wrapped.
        if (!m_bInModuleIdle && m_nLastIdleTick != t) {
            // The tick and the flag are both set before the call. A turn run from inside the
            // module's Idle then skips this block instead of entering Idle a second time.
            m_nLastIdleTick = t;
            m_bInModuleIdle = 1;
            const uint64_t looks = platform::ClockLooks();
            if (m_pJumpTable && m_pJumpTable->Idle)
                m_pJumpTable->Idle();
            // An Idle that read the clock may be waiting for a moment to come, so it does not
            // count as quiet and has to be called again.
            const bool lookedAtClock = platform::ClockLooks() != looks;
            m_bInModuleIdle = 0;
            // The count stops at the limit, so it cannot overflow however long the module stays
            // quiet. NeedsIdleTick lets the application rest only once the limit is reached.
            m_nQuietIdles = lookedAtClock ? 0 : std::min(m_nQuietIdles + 1, kQuietIdlesBeforeRest);
        }
        if (m_module->scanner && m_module->scanner->IsActive())
            m_module->scanner->Tick();
        if (m_module->idlers)
            m_module->idlers->Service();
    }
    // The module's Idle, the scanner or an idler may have ended the application just now.
    if (!m_bStarted)
        return;

    // Asked after the module's code has returned, so a quit requested in its Idle is served in the
    // same turn. The flag is cleared first, so that a turn nested in DoQuitRequest does not start
    // the quit again, and nothing below runs afterwards.
    if (m_bQuitRequested) {
        m_bQuitRequested = 0;
        m_nQuietIdles = 0;
        DoQuitRequest();
        return;
    }
    if (m_SoundMgr)
        m_SoundMgr->ServiceSounds();
    if (m_bMoviesOpen)
        ServiceMovies();
    RunAnimations();
    // Work seen at the start or left at the end sets the quiet count back, and the module's Idle
    // must again be quiet for the full number of ticks before a rest.
    if (workAtStart || HasTickWork())
        m_nQuietIdles = 0;
}

// True means that the idle task must go on, which covers more than pending work: states in which
// quietness cannot be judged, such as a module being entered or left, answer true as well.
bool CCoreApp::HasTickWork() const
{
    if (!m_bStarted || IsEngineFailed() || !m_pJumpTable || m_bLeavingModule || m_bQuitRequested ||
        m_bInModuleInit || m_bInAdultSection || m_bInModuleIdle)
        return true;
    // `m_module` is used without a null test, here and elsewhere. DestroyScreenObjects keeps that
    // rule by putting an empty set in its place rather than a null pointer.
    if (m_module->scanner && m_module->scanner->IsActive())
        return true;
    if (m_module->idlers && !m_module->idlers->IsEmpty())
        return true;
    if (m_SoundMgr && m_SoundMgr->HasWork())
        return true;
    if (m_bMoviesOpen)
        return true;
    if (m_pDirtyRects && !m_pDirtyRects->IsEmpty())
        return true;
    if (m_module->anims)
        for (const CCorAnim* anim : m_module->anims->Anims()) {
            const int16_t status = anim->GetStatus();
            // Animations in other states need no ticks, so a list full of stopped ones does not
            // keep the idle task awake.
            if (status == CCorAnim::kRunning || status == CCorAnim::kEndless)
                return true;
        }
    return false;
}

// A rest needs three things at once: enough quiet idles in a row, no tick work and an empty
// message queue.
bool CCoreApp::NeedsIdleTick() const
{
    if (m_nQuietIdles < kQuietIdlesBeforeRest || HasTickWork())
        return true;
    platform::Message waiting;
    platform::EventQueue* queue = platform::GetEventQueue();
    // The kinds 0 to 0 put no filter on the search, and PM_NOREMOVE leaves the message for the
    // loop that will dispatch it.
    return queue && queue->Peek(waiting, platform::kAnyWindow, 0, 0, platform::PM_NOREMOVE);
}

void CCoreApp::RunAnimations()
{
    // Holding the animations also holds the refresh at the end of this method; dirty rectangles
    // then wait for another caller of RefreshScreen.
    if (m_bAnimationsHeld || !m_module->anims)
        return;
    // The whole list steps on one reading of the clock, so animations due at the same tick move
    // together.
    m_module->anims->StepAll(TickCount());
    RefreshScreen();
}

// --- composition ------------------------------------------------------------------------

void* CCoreApp::GetViewDC()
{
    // The view's handle is the platform display passed as an untyped pointer, which DrawScreen
    // casts back. Nothing is acquired, so ReleaseViewDC has nothing to give up.
    return platform::GetDisplay();
}

void CCoreApp::ReleaseViewDC(void*)
{
}

void CCoreApp::InvalidateRect(const DibRect* rect)
{
    if (!m_pDirtyRects)
        return;
    if (rect) {
        m_pDirtyRects->AddRect(rect);
    } else {
        const DibRect whole{0, 0, m_nScreenWidth, m_nScreenHeight};
        m_pDirtyRects->AddRect(&whole);
    }
}

// The counterpart of InvalidateRect: a null rectangle empties the whole list, and the areas taken
// out are not composed until they are marked dirty again.
void CCoreApp::ValidateRect(const DibRect* rect)
{
    if (!m_pDirtyRects)
        return;
    if (rect)
        m_pDirtyRects->Subtract(rect);
    else
        m_pDirtyRects->RemoveAll();
}

void CCoreApp::RefreshScreen()
{
    if (m_bRedrawOff || !m_pDirtyRects)
        return;
    const DibRect screen{0, 0, m_nScreenWidth, m_nScreenHeight};
    // Clipping comes before the test for emptiness, so that changes wholly off the screen do not
    // cause a composition.
    m_pDirtyRects->ClipTo(&screen);
    if (m_pDirtyRects->IsEmpty())
        return;
    void* dc = GetViewDC();
    DrawScreen(dc, m_pDirtyRects.get(), 0);
    ReleaseViewDC(dc);
    // DrawScreen leaves the list filled on some early returns, for example in the adult section,
    // so it is emptied here. The pointer is tested again because DrawScreen can run other code,
    // such as the start of the application.
    if (m_pDirtyRects)
        m_pDirtyRects->RemoveAll();
}

void CCoreApp::ComposeScreen()
{
    if (!m_pDirtyRects)
        return;
    const DibRect screen{0, 0, m_nScreenWidth, m_nScreenHeight};
    m_pDirtyRects->ClipTo(&screen);
    if (m_pDirtyRects->IsEmpty())
        return;
    void* dc = GetViewDC();
    // Transition 5 composes the dirty rectangles on the work page without showing them. The
    // display keeps the old picture until a later present or transition.
    DrawScreen(dc, m_pDirtyRects.get(), 5);
    ReleaseViewDC(dc);
    if (m_pDirtyRects)
        m_pDirtyRects->RemoveAll();
}

// The view's paint: the whole screen, no effect.
void CCoreApp::DrawScreen(void* dc)
{
    DrawScreen(dc, nullptr, 0);
}

void CCoreApp::DrawScreen(void* dc, CDirtyRectList* rects, int16_t transition)
{
    if (m_bRedrawOff)
        return;
    EngineDepthGuard depth;
    // While the screen is held, any effect asked for gives way to 5: the work page is kept up to
    // date and the display stays as it is.
    if (m_bScreenHeld)
        transition = 5;
    // Doubles as the guard against re-entry. Transitions serve the window while they wait, and a
    // paint arriving then must not compose over the page being shown. Every return below has to
    // clear it, or drawing stays off.
    m_bRedrawOff = 1;
    if (!m_bStarted) {
        StartApplication();
        m_bRedrawOff = 0;
        return;
    }
    if (!m_pDirtyRects || !m_WorkPage || !m_BackgroundPage) {
        m_bRedrawOff = 0;
        return;
    }
    if (!rects) {
        m_pDirtyRects->RemoveAll();
        InvalidateRect(nullptr);
    } else if (rects != m_pDirtyRects.get()) {
        // A foreign list is copied into the application's own. The test against the own list
        // matters, since emptying it first would lose the very rectangles asked for.
        m_pDirtyRects->RemoveAll();
        for (const DibRect& r : *rects)
            m_pDirtyRects->AddRect(&r);
    }
    // A palette change is put off until here, before anything is composed, so that the picture and
    // its colours change together.
    if (m_nPendingPaletteId != m_nPaletteId)
        LoadPalette(m_nPendingPaletteId, 0);
    if (m_pDirtyRects->IsEmpty() || m_bInAdultSection) {
        m_bRedrawOff = 0;
        return;
    }

    // The pushes move the picture on screen, so they need it before the work
    // page is composed over.
    if (transition == 9 || transition == 10) {
        auto& shown = corescreen::ShownPicture();
        // A kept page of the right size is used again; otherwise a fresh object replaces it. The
        // work page still holds the last composed picture at this point.
        if (!shown || shown->GetWidth() != m_WorkPage->GetWidth() ||
            shown->GetHeight() != m_WorkPage->GetHeight())
            shown = std::make_unique<COffScreen>();
        shown->CopyFrom(*m_WorkPage, false);
    }

    CDirtyRectList& dirty = *m_pDirtyRects;
    // The background wipes the dirty areas and every layer after it draws over the ones before. A
    // layer moved up or down in this sequence would change what covers what on the screen.
    for (const DibRect& r : dirty)
        m_WorkPage->CopyRect(*m_BackgroundPage, {r.left, r.top}, {r.left, r.top},
                             {r.Width(), r.Height()});
    if (m_bSpotsVisible && m_module->spots)
        m_module->spots->DrawHighlights(*m_WorkPage, dirty);
    if (m_module->anims)
        m_module->anims->DrawAll(*m_WorkPage, dirty);
    if (m_module->texts)
        m_module->texts->Draw(*m_WorkPage, dirty);
    for (auto& icon : m_Icons)
        if (icon)
            icon->Draw(*m_WorkPage, dirty);
    if (gDragMode != 0 && m_Drag)
        m_Drag->Draw(*m_WorkPage, dirty);
    if (m_module->scanner)
        m_module->scanner->DrawHighlight(*m_WorkPage, dirty);

    auto* display = static_cast<platform::Display*>(dc ? dc : GetViewDC());
    // The pages hold palette indices, so the colours must reach the display before the pixels do.
    // A palette already realised is left alone.
    if (display && m_pPalette && g_realizedPalette != m_pPalette.get()) {
        display->RealizePalette(m_pPalette->GetPalId().GetEntries());
        g_realizedPalette = m_pPalette.get();
    }

    const std::vector<DibRect> movieRects = VisibleMovieRects();
    if (transition == 0) {
        for (const DibRect& r : dirty)
            PresentAroundMovies(display, *m_WorkPage, r, movieRects);
    } else {
        const BOOL shown = ScreenTransition(display, m_WorkPage.get(), transition);
        // Code 5 reports success and so skips this copy. After the other effects the dirty
        // rectangles are copied as well, and a code without an effect, which returns 0, is shown
        // by this copy alone.
        if (transition != 5 || !shown)
            for (const DibRect& r : dirty)
                PresentAroundMovies(display, *m_WorkPage, r, movieRects);
    }
    corescreen::ShownPicture().reset();
    if (m_pDirtyRects)
        m_pDirtyRects->RemoveAll();
    m_bRedrawOff = 0;
}

// Shows part of the page as last composed: no layer is drawn and the dirty list is not touched.
// Parts of the rectangle outside the page are cut off first.
void CCoreApp::PresentWorkRect(const DibRect& rect)
{
    if (!m_WorkPage || !m_WorkPage->IsValid())
        return;
    auto* display = static_cast<platform::Display*>(GetViewDC());
    if (display && m_pPalette && g_realizedPalette != m_pPalette.get()) {
        display->RealizePalette(m_pPalette->GetPalId().GetEntries());
        g_realizedPalette = m_pPalette.get();
    }
    const DibRect screen{0, 0, m_WorkPage->GetWidth(), m_WorkPage->GetHeight()};
    PresentAroundMovies(display, *m_WorkPage, IntersectDibRect(rect, screen), VisibleMovieRects());
}

std::vector<DibRect> CCoreApp::VisibleMovieRects() const
{
    std::vector<DibRect> rects;
    if (m_bMoviesOpen && m_module->movies)
        for (CMciAvi* movie : *m_module->movies) {
            DibRect r;
            // A movie counts only if it is visible and GetRect returns 0 for success; otherwise
            // its area is copied like the rest of the page.
            if (movie->IsVisible() && movie->GetRect(&r) == 0)
                rects.push_back(r);
        }
    return rects;
}

// Keeps the picture that Dissolve starts from, so it has to be called before the new picture is
// composed on the work page.
void CCoreApp::SaveWorkPage()
{
    if (!m_WorkPage)
        return;
    if (!m_pSavedPage) {
        g_ChunkList.CanAllocate(500000);
        m_pSavedPage = std::make_unique<COffScreen>();
    } else {
        m_pSavedPage->FreeSurface();
    }
    m_pSavedPage->CopyFrom(*m_WorkPage, true);
}

void CCoreApp::FreeWorkPage()
{
    m_pSavedPage.reset();
}

void CCoreApp::SetBackground(int32_t id)
{
    // The id is kept even when there is no page yet, so that a later redraw can ask for the same
    // picture.
    m_nBackgroundId = id;
    if (!m_BackgroundPage)
        return;
    if (!m_Background)
        m_Background = std::make_unique<CCorStatic>();
    m_Background->Init({0, 0}, id, false);
    m_Background->SetTransparent(false);
    // What the picture does not cover shows black, not the last module.
    m_BackgroundPage->Fill(0);
    m_Background->Draw(*m_BackgroundPage, {0, 0, m_nScreenWidth, m_nScreenHeight});
    // Only the background page has changed so far; the screen follows when the dirty rectangles
    // are next composed.
    InvalidateRect(nullptr);
}

// --- transitions ------------------------------------------------------------------------------

// A transition's showing of the composed page: every copy keeps out of the
// movies showing, as the plain copy does, and the last shows the page whole.
class CCoreApp::Transition
{
public:
    // The steps work on the page less two columns and two rows, 638 by 478 for a page of 640 by
    // 480, and Finish brings in the remaining edge. The movies' places are read once and hold for
    // the whole effect.
    Transition(CCoreApp& app, platform::Display* display, COffScreen& page)
        : m_app(app), m_display(display), m_page(page), m_w(page.GetWidth() - 2),
          m_h(page.GetHeight() - 2), m_whole{0, 0, page.GetWidth(), page.GetHeight()},
          m_movies(app.VisibleMovieRects())
    {
    }
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    BOOL Slide(int16_t code);
    BOOL Wipe(int16_t code);
    BOOL Iris(int16_t code);
    BOOL Push(int16_t code);
    BOOL Dissolve();

private:
    void Show(const COffScreen& from, const DibRect& source, int dstX, int dstY) const
    {
        PresentAroundMovies(m_display, from, source, dstX, dstY, m_movies);
    }
    void ShowRect(const DibRect& r) const { Show(m_page, r, r.left, r.top); }
    BOOL Finish() const
    {
        ShowRect(m_whole);
        return 1;
    }

    CCoreApp& m_app;
    platform::Display* const m_display;
    COffScreen& m_page;
    const int m_w;
    const int m_h;
    const DibRect m_whole;
    const std::vector<DibRect> m_movies;
};

// Returns 1 when the code was dealt with and 0 when the caller has to show the page itself, which
// includes a Dissolve without a usable saved page.
BOOL CCoreApp::ScreenTransition(void* dc, COffScreen* page, int16_t code)
{
    if (!page || !page->IsValid())
        return 0;
    Transition transition(*this, static_cast<platform::Display*>(dc), *page);
    switch (code) {
    case -2:
    case -1:
        return transition.Slide(code);
    case 1:
    case 7:
    case 8:
        return transition.Iris(code);
    case 2:
    case 3:
        return transition.Wipe(code);
    case 4:
        return transition.Dissolve();
    case 5:
        return 1;
    case 9:
    case 10:
        return transition.Push(code);
    default:
        return 0; // 0, 6 and codes out of range: the caller copies the rectangles
    }
}

// The new picture slides in from the right (-2) or from the left (-1).
BOOL CCoreApp::Transition::Slide(int16_t code)
{
    // Runs without a timer, two columns more at each copy. With m_w at 638 the first copy for -2
    // puts columns 0 to 2 at x 636, and for -1 it puts columns 636 to 638 at x 0; the old picture
    // lies still beneath.
    for (int x = 0; x < m_w; x += 2) {
        const int n = std::min(x + 2, m_w);
        if (code == -2)
            Show(m_page, {0, 0, n, m_h}, m_w - n, 0);
        else
            Show(m_page, {m_w - n, 0, m_w, m_h}, 0, 0);
    }
    return Finish();
}

// Strips of the new picture from the left (2) or from the right (3), wider
// at every step the machine falls behind.
BOOL CCoreApp::Transition::Wipe(int16_t code)
{
    int width = 8, drawn = 0;
    StepTimer timer(12);
    // Stops before a strip would reach the edge; Finish shows what is left. From the left the
    // first strip is 0 to 8, and as the first step never waits, the second is 10 wide and covers 8
    // to 18.
    while (drawn + width < m_w) {
        const bool waited = timer.Wait();
        const DibRect strip = code == 2 ? DibRect{drawn, 0, drawn + width, m_h}
                                        : DibRect{m_w - drawn - width, 0, m_w - drawn, m_h};
        ShowRect(strip);
        drawn += width;
        if (!waited)
            width += 2;
    }
    return Finish();
}

// A box of the new picture that opens from the middle (1, 7) or closes in
// from the edges (8).
BOOL CCoreApp::Transition::Iris(int16_t code)
{
    // A 24th of the size per step, 26 by 19 for 638 by 478. The minimum of 1 keeps a tiny page
    // from giving steps of zero, with which the loops below would not advance.
    int dx = std::max(m_w / 24, 1), dy = std::max(m_h / 24, 1);
    if (code == 8) {
        int top = 0, bottom = m_h, left = 0, right = m_w;
        StepTimer timer(20);
        // Ends when the top and bottom bands would meet or the sides have crossed, and Finish
        // fills the middle.
        while (top + dy < bottom - dy && left < right) {
            const bool waited = timer.Wait();
            ShowRect({0, top, m_w, top + dy});
            ShowRect({0, bottom - dy, m_w, bottom});
            ShowRect({left, top + dy, left + dx, bottom});
            ShowRect({right - dx, top + dy, right, bottom - dy});
            top += dy;
            bottom -= dy;
            left += dx;
            right -= dx;
            if (!waited) {
                dx += 2;
                dy += 2;
            }
        }
        return Finish();
    }
    // Centres the first box: for 638 by 478 it starts at 306, 229 and ends at 332, 248.
    DibRect shown{(m_w - dx) >> 1, (m_h - dy) >> 1, 0, 0};
    shown.right = shown.left + dx;
    shown.bottom = shown.top + dy;
    ShowRect(shown);
    StepTimer timer(20);
    for (;;) {
        const bool waited = timer.Wait();
        if (!waited) {
            dx += 2;
            dy += 2;
        }
        const DibRect next{shown.left - dx, shown.top - dy, shown.right + dx, shown.bottom + dy};
        // Only the top edge ends the growth. On a page of other proportions the sides may pass the
        // edge sooner, which is why the box is cut to the page before it is shown.
        if (next.top <= 0)
            break;
        ShowRect(IntersectDibRect(next, m_whole));
        shown = next;
    }
    return Finish();
}

// The new picture pushes the one shown out to the right (9) or to the left
// (10).
BOOL CCoreApp::Transition::Push(int16_t code)
{
    // Null when DrawScreen kept no picture; the new one then slides in over whatever the display
    // shows.
    const COffScreen* before = corescreen::ShownPicture().get();
    int step = 8, pushed = 0;
    StepTimer timer(12);
    while (pushed + step < m_w) {
        const bool waited = timer.Wait();
        pushed += step;
        // With 8 columns pushed and m_w at 638, code 9 shows the old columns 0 to 630 at x 8 and
        // the new columns 630 to 638 at x 0. Code 10 shows the old columns 8 to 638 at x 0 and the
        // new columns 0 to 8 at x 630.
        if (code == 9) {
            if (before)
                Show(*before, {0, 0, m_w - pushed, m_h}, pushed, 0);
            Show(m_page, {m_w - pushed, 0, m_w, m_h}, 0, 0);
        } else {
            if (before)
                Show(*before, {pushed, 0, m_w, m_h}, 0, 0);
            Show(m_page, {0, 0, pushed, m_h}, m_w - pushed, 0);
        }
        if (!waited)
            step += 2;
    }
    return Finish();
}

// The saved picture turns into the new one a random pixel at a time, over
// the app's steps; without a saved picture the caller copies the rectangles.
BOOL CCoreApp::Transition::Dissolve()
{
    std::unique_ptr<COffScreen>& saved = m_app.m_pSavedPage;
    if (!saved || !saved->IsValid() || !m_app.m_pDirtyRects)
        return 0;
    DibRect r;
    m_app.m_pDirtyRects->TakeUnion(r);
    // The effect covers one rectangle around the changes, cut to the page so that the pixel calls
    // below stay inside it.
    r = IntersectDibRect(r, m_whole);
    const size_t n = r.IsEmpty() ? 0 : size_t(r.Width()) * size_t(r.Height());
    std::vector<DibPoint> points;
    COffScreen old;
    // Memory is claimed before either page is altered, so a failure here leaves both pictures as
    // they were. The reserve also means that filling the list later does not allocate.
    try {
        points.reserve(n);
        old.CopyFrom(*saved, true);
    } catch (...) {
        return 0;
    }
    if (!old.IsValid())
        return 0;
    // The pages trade contents through `old`, which must already hold the saved picture. From here
    // to the copy at the end the work page does not hold the picture just composed.
    saved->CopyFrom(m_page, true); // the new picture
    m_page.CopyFrom(old, true);    // the old one, turned into the new below
    old.FreeSurface();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            points.push_back({x, y});
    // A reference to the member, not a copy of the pointer: if the sound manager goes while the
    // window is served, the tests below see it.
    std::unique_ptr<CSoundMgr>& sounds = m_app.m_SoundMgr;
    if (sounds)
        sounds->ServiceSounds();
    for (size_t i = 0; i < n; ++i) {
        const uint64_t a = static_cast<uint64_t>(CoreRand());
        const uint64_t b = static_cast<uint64_t>(CoreRand());
        // Swapping only reorders the list, so each pixel still occurs once. The product is formed
        // in 64 bits and the remainder keeps the index below n; with n at zero the loop is not
        // entered and nothing is divided by zero.
        std::swap(points[i], points[(a * b) % n]);
    }
    const int steps = std::max(m_app.m_nTransitionSteps, 1);
    // Rounds down, so some pixels can be left over: 1000 pixels in 3 steps give 333 a step and
    // leave one, which the copy after the loop sets.
    const size_t k = n / size_t(steps);
    platform::Clock& clock = platform::GetClock();
    const uint32_t start = clock.Milliseconds();
    size_t next = 0;
    for (int s = 0; s < steps; ++s) {
        for (size_t i = 0; i < k && next < n; ++i, ++next)
            m_page.SetPixel(points[next], saved->GetPixel(points[next]));
        // Due times count from the start of the effect, so one late step does not delay the rest:
        // with a delay of 50 they fall at 50, 100 and 150, and an overdue step is shown without a
        // wait.
        const uint32_t due = start + uint32_t(s + 1) * uint32_t(m_app.m_nTransitionStepDelay);
        CModalLoop loop(CModalLoop::kServeWindow);
        while (static_cast<int32_t>(clock.Milliseconds() - due) < 0)
            loop.Turn();
        ShowRect(r);
        if (sounds)
            sounds->ServiceSounds();
    }
    // Gives the work page the complete new picture again, including pixels left over by the
    // rounding. Later compositions build on this page.
    m_page.CopyFrom(*saved, true);
    return Finish();
}

// --- colours ---------------------------------------------------------------------------------

COLORREF CCoreApp::GetColorCodeRGB(int16_t code)
{
    // The codes have gaps, and a code not listed gives black. Red sits in the low byte of the
    // result, so code 2 is 0x0000FF.
    switch (code) {
    case 1:
        return MakeColorRef(255, 255, 0);
    case 2:
        return MakeColorRef(255, 0, 0);
    case 6:
        return MakeColorRef(255, 0, 255);
    case 7:
        return MakeColorRef(0, 0, 255);
    case 8:
        return MakeColorRef(0, 255, 0);
    case 9:
        return MakeColorRef(0, 128, 0);
    case 12:
        return MakeColorRef(0, 255, 255);
    case 13:
        return MakeColorRef(128, 128, 128);
    case 14:
        return MakeColorRef(255, 255, 255);
    default:
        return MakeColorRef(0, 0, 0);
    }
}

int CCoreApp::FindNearestColor(COLORREF rgb, int first, int last)
{
    if (!m_pPalette)
        return -1;
    // Compares by the sum of squared differences. For pure red, an entry 250,0,0 scores 25 and an
    // entry 255,10,0 scores 100, so the first is chosen.
    const platform::PaletteEntry* entries = m_pPalette->GetPalId().GetEntries();
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    int best = -1;
    // The greatest sum there can be, 195075 for black against white. An entry must score below it
    // to be chosen.
    long bestSum = 3L * 255 * 255;
    // Both ends of the range are included, and they are held to the 256 entries of the palette. A
    // range that is empty after that gives -1.
    for (int i = std::max(first, 0); i <= std::min(last, 255); ++i) {
        const long dr = entries[i].red - r, dg = entries[i].green - g, db = entries[i].blue - b;
        const long sum = dr * dr + dg * dg + db * db;
        // The strict comparison gives the lowest index when several entries are equally near.
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

int CCoreApp::FindColorIndex(int16_t code, int first, int last)
{
    // An unknown code becomes black above, so the answer is then the entry nearest to black; -1
    // comes through unchanged.
    return FindNearestColor(GetColorCodeRGB(code), first, last);
}
