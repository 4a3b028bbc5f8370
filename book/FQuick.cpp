/*
 * Slides a picture panel with page and close buttons in from a screen edge and runs it as a module
 * of its own. FQuick builds an FQuickDlg, pushes it and slides it in; the buttons find that dialog
 * through one file-wide pointer. Closing slides the panel out and then asks the module to quit.
 * ShowQuickPanel leaves the panel to the user, while ShowQuickPanelTimed blocks until a sound or a
 * count ends or the mouse is clicked, then closes it.
 */
#include "book/FQuick.h"

#include "book/BookFormat.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EAnimation.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

namespace {

// Set by the dialog's constructor and cleared by its destructor, so users must allow for null.
FQuickDlg* g_QuickDialog = nullptr;

constexpr int16_t kPanelLayer = 32000;
constexpr int16_t kCloseSound = 8979;
constexpr int16_t kPageSound = 8978;
constexpr int16_t kButtonChannel = 1;

// The home is where the background waits before it slides in; the offsets place the other items
// relative to the background.
struct PanelKind
{
    int16_t background;
    CPoint16 home;
    CPoint16 closeOffset;
    EFilmStripSpec closeStrip;
    CPoint16 prevOffset;
    EFilmStripSpec prevStrip;
    CPoint16 nextOffset;
    EFilmStripSpec nextStrip;
    CPoint16 pageOffset;
    std::vector<int16_t> pages;
    int32_t edge; // 0 top, 1 bottom, 2 left, 3 right
    int16_t steps;
    int16_t step;
    int16_t delay;
};

// The tables are built on first use and last until the program ends, so the returned reference
// stays valid. An unlisted kind gets the rovar panel.
const PanelKind& KindTable(int16_t kind)
{
    // Comes from the right: 31 steps of 10 take the background from x 642 to 332.
    static const PanelKind rovar{4769,       {642, 260},
                                 {-24, 133}, {4771, 2, 1, 24, 42},
                                 {23, 175},  {4772, 2, 1, 26, 28},
                                 {265, 175}, {4773, 2, 1, 26, 28},
                                 {49, 26},   {4774, 4775, 4776, 4777, 4778, 4779, 4780, 4781},
                                 3,          31,
                                 10,         0};
    // Comes from the left: 31 steps of 10 take the background from x -310 to 0.
    static const PanelKind sound{3046,       {-310, 0},
                                 {310, 0},   {3048, 2, 1, 32, 35},
                                 {7, 173},   {3049, 3, 1, 34, 34},
                                 {272, 173}, {3050, 3, 1, 34, 34},
                                 {51, 28},   {3045, 3043, 3042, 3044, 3910, 3911},
                                 2,          31,
                                 10,         1};
    // Fewer but longer steps: 17 of 18 make 306, so the background goes from x 640 to 334.
    static const PanelKind elec{
        2880,       {640, 258},
        {-32, 187}, {2882, 2, 1, 32, 35},
        {7, 173},   {2883, 3, 1, 34, 34},
        {272, 173}, {2884, 3, 1, 34, 34},
        {50, 28},   {2886, 2887, 2892, 2890, 2893, 2895, 2885, 2888, 2891, 2894, 2889},
        3,          17,
        18,         2};
    switch (kind) {
    case kBookElecSection:
        return elec;
    case kBookSoundSection:
        return sound;
    default:
        return rovar;
    }
}

CPoint16 Add(CPoint16 a, CPoint16 b)
{
    return CPoint16(static_cast<int16_t>(a.x + b.x), static_cast<int16_t>(a.y + b.y));
}

CPoint16 Scale(CPoint16 p, int16_t n)
{
    return CPoint16(static_cast<int16_t>(p.x * n), static_cast<int16_t>(p.y * n));
}

ModuleJumpTable* LabTable()
{
    return g_CoreApp ? g_CoreApp->ApplicationJumpTable(kRovarLabModule) : nullptr;
}

} // namespace

FQuickDlg* GetQuickDialog()
{
    return g_QuickDialog;
}

FQuickBtn::FQuickBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, 1, -1)
{
}

// The sound is started first, since Slide returns only when the motion is over. The quit is
// requested after that, so the panel is still there while it moves.
void FQuickBtn::Action(int16_t)
{
    FQuickDlg* dialog = GetQuickDialog();
    if (!dialog)
        return;
    PlayConsecutiveSound(dialog->GetCloseSound(), kButtonChannel, 0);
    dialog->Slide(0);
    RequestQuitModule();
}

FQuickPrevBtn::FQuickPrevBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                             int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, 1, -1)
{
}

void FQuickPrevBtn::Action(int16_t)
{
    if (FQuickDlg* dialog = GetQuickDialog()) {
        PlayConsecutiveSound(dialog->GetPageSound(), kButtonChannel, 0);
        dialog->TurnPage(-1);
    }
    // TurnPage leaves the buttons alone. They are updated after the release, so a button that has
    // just reached the first page is disabled only once its own press is done.
    Release(0);
    if (FQuickDlg* dialog = GetQuickDialog())
        dialog->UpdatePageButtons();
    UpdateScreen(0);
}

FQuickNextBtn::FQuickNextBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                             int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, 1, -1)
{
}

// Keeps the same order as the previous-page button: turn, release, then update. The sound plays
// even when TurnPage ignores the step.
void FQuickNextBtn::Action(int16_t)
{
    if (FQuickDlg* dialog = GetQuickDialog()) {
        PlayConsecutiveSound(dialog->GetPageSound(), kButtonChannel, 0);
        dialog->TurnPage(1);
    }
    Release(0);
    if (FQuickDlg* dialog = GetQuickDialog())
        dialog->UpdatePageButtons();
    UpdateScreen(0);
}

FQuickDlg::FQuickDlg(EDirector* parent, int16_t kind, int16_t content) : EDirector(parent)
{
    g_QuickDialog = this;
    const PanelKind& k = KindTable(kind);
    m_nKind = kind;
    m_BackgroundHome = k.home;
    m_CloseOffset = k.closeOffset;
    m_PrevOffset = k.prevOffset;
    m_NextOffset = k.nextOffset;
    m_PageOffset = k.pageOffset;
    // Each item may be null when memory runs out, so the other methods test them before use.
    m_pBackground.reset(new (std::nothrow)
                            EAnimation(this, k.home, kPanelLayer, k.background, 0, 1));
    // Starts without a picture; the constructor sets it below, once the page index is known.
    m_pPage.reset(new (std::nothrow)
                      EAnimation(this, Add(k.home, k.pageOffset), kPanelLayer, kNoPicture, 0, 1));
    m_pCloseBtn.reset(new (std::nothrow)
                          FQuickBtn(this, Add(k.home, k.closeOffset), k.closeStrip, kPanelLayer));
    m_pPrevBtn.reset(new (std::nothrow)
                         FQuickPrevBtn(this, Add(k.home, k.prevOffset), k.prevStrip, kPanelLayer));
    m_pNextBtn.reset(new (std::nothrow)
                         FQuickNextBtn(this, Add(k.home, k.nextOffset), k.nextStrip, kPanelLayer));
    const int16_t pages = static_cast<int16_t>(k.pages.size());
    // The content number counts from 1 and is forced into range. For the rovar panel's 8 pages, 3
    // gives index 2 and picture 4776, 0 gives the first page and 12 gives the last, index 7.
    m_nPageIndex = static_cast<int16_t>(std::clamp<int16_t>(content, 1, pages) - 1);
    m_nPagePicture = k.pages[m_nPageIndex];
    m_nLastPage = static_cast<int16_t>(pages - 1);
    m_nSteps = k.steps;
    m_nStep = k.step;
    m_nEdge = k.edge;
    m_nDelay = k.delay;
    m_nCloseSound = kCloseSound;
    m_nPageSound = kPageSound;
    if (m_pPage)
        m_pPage->SetPicture(m_nPagePicture, 0);
}

FQuickDlg::~FQuickDlg()
{
    // A dialog built later may have taken the pointer over, and it must keep it.
    if (g_QuickDialog == this)
        g_QuickDialog = nullptr;
}

void FQuickDlg::UpdatePageButtons()
{
    if (m_pPrevBtn) {
        if (m_nPageIndex > 0)
            m_pPrevBtn->Enable();
        else
            m_pPrevBtn->Disable();
    }
    if (m_pNextBtn) {
        if (m_nPageIndex < m_nLastPage)
            m_pNextBtn->Enable();
        else
            m_pNextBtn->Disable();
    }
}

// The last page is an index, not a count: the sound panel has 6 pages, so a step from index 5 to 6
// is ignored. Pages don't wrap round.
void FQuickDlg::TurnPage(int16_t step)
{
    const int16_t index = static_cast<int16_t>(m_nPageIndex + step);
    if (index < 0 || index > m_nLastPage)
        return;
    m_nPageIndex = index;
    m_nPagePicture = KindTable(m_nKind).pages[m_nPageIndex];
    if (m_pPage)
        m_pPage->SetPicture(m_nPagePicture, 0);
}

// Moves all items together, one step and one delay at a time, and returns only when they have
// arrived. The items move by differences, so a slide out must start where the slide in ended.
void FQuickDlg::Slide(int16_t in)
{
    UpdatePageButtons();
    FlushEvents(0xFFFF);
    CPoint16 d(0, 0);
    switch (m_nEdge) {
    case 0:
        d = CPoint16(0, m_nStep);
        break;
    case 1:
        d = CPoint16(0, static_cast<int16_t>(-m_nStep));
        break;
    case 2:
        d = CPoint16(m_nStep, 0);
        break;
    default:
        d = CPoint16(static_cast<int16_t>(-m_nStep), 0);
        break;
    }
    // The direction above is the way in; the way out is its reverse.
    if (!in)
        d = Scale(d, -1);
    EAnimation* items[] = {m_pBackground.get(), m_pCloseBtn.get(), m_pPrevBtn.get(),
                           m_pNextBtn.get(), m_pPage.get()};
    // Must stay in the same order as the items, because the two arrays are paired by index below.
    const CPoint16 offsets[] = {CPoint16(0, 0), m_CloseOffset, m_PrevOffset, m_NextOffset,
                                m_PageOffset};
    for (int16_t i = 0; i < m_nSteps; ++i) {
        for (EAnimation* item : items) {
            if (item)
                item->MoveBy(d);
        }
        Delay(static_cast<uint32_t>(m_nDelay));
        // A click ends the slide at once. Positions are then set outright instead of adding the
        // steps left: a rovar panel sliding in goes straight to x 642 - 31 * 10 = 332, however far
        // it had come.
        if (GetMouseClick(1)) {
            // Sliding in, d is the way in; sliding out, every item goes home.
            const CPoint16 base = in ? Add(m_BackgroundHome, Scale(d, m_nSteps)) : m_BackgroundHome;
            for (int j = 0; j < 5; ++j) {
                if (items[j])
                    items[j]->SetPosition(Add(base, offsets[j]));
            }
            // The click also cuts off the sounds, including a close sound that is still playing.
            DumpSounds();
            break;
        }
    }
    // Set after the motion, also when a click cut it short, so an outside press closes only a
    // panel that has arrived.
    m_bShown = in;
}

void FQuickDlg::Close()
{
    Slide(0);
    RequestQuitModule();
}

// Returns 0 for a press on the panel, which then takes the normal route, and 1 for a press
// elsewhere, which goes no further. The close button is tested by itself because in two kinds it
// starts left of the background, at x -24 or -32.
int16_t FQuickDlg::HandleOutsideClick(CPoint16 point)
{
    if ((m_pBackground && m_pBackground->HitTest(point, 0)) ||
        (m_pCloseBtn && m_pCloseBtn->HitTest(point, 0)))
        return 0;
    // Runs the button's own action, so the sound, the slide and the quit are the same as for a
    // press on it.
    if (m_bShown && m_pCloseBtn)
        m_pCloseBtn->Action(0);
    return 1;
}

FQuick::FQuick(ModuleJumpTable* table, Callback closed, int16_t kind, int16_t content,
               int32_t /*timeout*/, int16_t /*sound*/, int16_t modal)
    : EObjectCORE(table, closed, 0)
{
    if (FQuickDlg* dialog = new (std::nothrow) FQuickDlg(nullptr, kind, content))
        PushDirector(dialog);
    RunDeferredTransitions();
    // The watch cursor stays on for a modal panel until ShowQuickPanelTimed has closed it.
    if (modal)
        StartWatchCursor();
    if (FQuickDlg* dialog = GetQuickDialog())
        dialog->Slide(1);
    UpdateScreen(0);
    // Only a panel left to the user starts the table's entry; a modal one is driven by its
    // caller's wait loop.
    if (!modal && table && table->Start) {
        table->Start();
        StopWatchCursor();
    }
}

FQuick::~FQuick() = default;

int16_t FQuick::MouseDown(CPoint16 point)
{
    FQuickDlg* dialog = GetQuickDialog();
    if (dialog && dialog->HandleOutsideClick(point))
        return 1;
    return EObjectCORE::MouseDown(point);
}

// Returns once the panel has slid in. The panel stays until the user closes it, and its quit comes
// from its own buttons or an outside press.
void ShowQuickPanel(int16_t content, EObjectCORE::Callback closed)
{
    new (std::nothrow) FQuick(LabTable(), closed, 4, content, 0, 0, 0);
}

void ShowQuickPanelTimed(int16_t content, EObjectCORE::Callback closed, int32_t timeout,
                         int16_t sound)
{
    // The constructor returns after the slide in, so the wait below begins with the panel in
    // place.
    FQuick* panel = new (std::nothrow) FQuick(LabTable(), closed, 4, content, timeout, sound, 1);
    if (!panel)
        return;
    // With a sound the timeout is not used: the panel stays until the sound ends or a click comes.
    // If no channel above 0 was given, the wait is skipped.
    if (sound > 0) {
        const int16_t channel = PlaySound(sound, -1, 0);
        while (channel > 0 && IsSoundActive(channel) && !GetMouseClick(1))
            Delay(0);
        DumpSounds();
    } else {
        // The timeout counts turns of Delay(1), with a click tested before each; 0 or less closes
        // the panel at once.
        for (int32_t i = 0; i < timeout; ++i) {
            if (GetMouseClick(1))
                break;
            Delay(1);
        }
    }
    if (FQuickDlg* dialog = GetQuickDialog())
        dialog->Close();
    UpdateScreen(0);
    StopWatchCursor();
    // The panel may already be deleted, so its address is checked before it is used to run the
    // transitions still waiting.
    if (EObjectCORE::IsLive(panel))
        panel->RunDeferredTransitions();
}
