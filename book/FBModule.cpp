/*
 * Runs the book screen: title page, section tabs, page buttons, history, keys and printing.
 * g_BookSection and g_BookPage hold the place; SwitchSection rebuilds the look and the notes and
 * demo frames for a section, and GoToPage then loads a page record and passes it to those frames.
 * Actions set g_BookPage before calling GoToPage, which puts it back if the page cannot be read,
 * and they finish by refreshing the buttons. Buttons and keys meet in the same action methods, and
 * notes being edited are saved before the screen is left or rebuilt.
 */
#include "book/FBModule.h"

#include "book/BookLayout.h"
#include "book/BookPlace.h"
#include "book/BookStrips.h"
#include "book/FBButtons.h"
#include "book/FBDemoFrame.h"
#include "book/FBNotesFrame.h"
#include "book/FBTextScrollbar.h"
#include "engine/media/ResTypes.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/LabLevels.h"
#include "engine/runtime/Printing.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/EAnimation.h"
#include "framework/EFilmStrip.h"
#include "framework/EGraphicText.h"
#include "framework/EObjectCORE.h"
#include "framework/EResources.h"
#include "framework/ESoundPlayer.h"
#include "framework/FontRegistry.h"
#include "platform/events.h"

#include <array>
#include <new>
#include <utility>

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no book screen exists.
FBModule* g_BookScreen = nullptr;

// The full-stop key of the main block, which the platform's key names leave
// out.
constexpr int16_t kKeyFullStop = 190;
// Enter adds a line only below this many laid-out lines of notes; the other
// characters one line more.
constexpr int16_t kNotesLineLimit = 50;
// Counts characters of the page text: at 2000 or more KeyDown does nothing, and typing stops at
// 1999.
constexpr int32_t kKeysIgnoredFrom = 2000;

constexpr int16_t kSoundBack = 5097;
constexpr int16_t kSoundPageStep = 5098;
constexpr int16_t kSoundExit = 5093;
constexpr int16_t kExitChannel = 3;
constexpr int16_t kTitleBase = 5000;

constexpr int16_t kButtonLayer = 8;
constexpr int16_t kTitleItemLayer = 2;
constexpr int16_t kBackdropLayer = 4;
constexpr int16_t kBackdropPicture = 65;
constexpr int16_t kPrintSpot = 25;
constexpr int16_t kSheetLines = 27;
constexpr int16_t kNotesSheetLines = 29;

// Indexed by title row and column, in the same row order as the levels in BuildTitlePage.
constexpr std::array<std::array<int16_t, 8>, 3> kTitlePictureIds{{
    {{5042, 5037, 5043, 5040, 5038, 5048, 5039, 5041}},
    {{5025, 5029, 5026, 5030, 5027, 5031, 5028, 5032}},
    {{5033, 5047, 5034, 5046, 5036, 5045, 5035, 5044}},
}};
constexpr uint16_t kTitleFirstHelpId = 15;

// The title page has no numbered pages, so a page count above zero marks a section with pages.
bool IsSubjectSection(int16_t section)
{
    return BookPageCount(section) > 0;
}

// Accepts null, so callers can pass items whose allocation failed or that were never built.
void ShowItem(EVisualItem* item, bool shown)
{
    if (!item)
        return;
    if (shown)
        item->Show(0);
    else
        item->Hide(0);
}

void EnableItem(EVisualItem* item, bool enabled)
{
    if (!item)
        return;
    if (enabled)
        item->Enable();
    else
        item->Disable();
}

// Moves a text item and gives its box a new size.
void PlaceText(EGraphicText* item, CPoint16 at, int16_t width, int16_t height)
{
    if (!item)
        return;
    item->GetTextBox().MoveTo(at.x, at.y);
    item->GetTextBox().SetBounds(CRect16(0, 0, width, height));
    item->Invalidate();
    item->Render();
}

} // namespace

FBModule* GetBookScreen()
{
    return g_BookScreen;
}

FBModule::FBModule(EDirector* parent) : EDirector(parent)
{
    // Opened on top of another module, the book starts at the section and page already in the
    // globals; opened on its own, it starts at the title page.
    m_bNested = IsModulePushed() ? 1 : 0;
    if (!m_bNested) {
        g_BookSection = kBookTitleSection;
        g_BookPage = 1;
    } else {
        // Kept so that the destructor can undo section changes made during this visit.
        m_nEntrySection = g_BookSection;
        if (g_BookSection == kBookTitleSection)
            g_BookPage = 1;
    }
    g_BookScreen = this;
    m_pExitBtn.reset(new (std::nothrow)
                         FBExitBtn(this, *this, kBookExitPointTitle, kBookExitStrip, kButtonLayer));
    if (m_pExitBtn) {
        struct ExitLook
        {
            int16_t section, column, help;
        };
        // One row per section: the exit strip's column and the help number. On the title page the
        // help number also depends on whether the book is nested.
        const ExitLook looks[] = {{kBookTitleSection, 1, int16_t(m_bNested ? 5 : 1)},
                                  {kBookRovarSection, 2, 2},
                                  {kBookSoundSection, 3, 4},
                                  {kBookElecSection, 4, 3}};
        for (const ExitLook& look : looks) {
            if (look.section == g_BookSection) {
                // The row is kept as it is, because it carries the button's up or down state; only
                // the column follows the section.
                m_pExitBtn->SetCell(m_pExitBtn->GetRow(), look.column);
                m_pExitBtn->SetHelpId(uint16_t(look.help));
            }
        }
    }
    auto tab = [this](CPoint16 at, const EFilmStripSpec& strip, int16_t section) {
        return new (std::nothrow) FBSectionBtn(this, *this, at, strip, kButtonLayer, section);
    };
    m_pRovarTab.reset(tab(kBookRovarTabPoint, kBookRovarTabStrip, kBookRovarSection));
    m_pElecTab.reset(tab(kBookElecTabPoint, kBookElecTabStrip, kBookElecSection));
    m_pSoundTab.reset(tab(kBookSoundTabPoint, kBookSoundTabStrip, kBookSoundSection));
    m_pTitleTab.reset(tab(kBookTitleTabPoint, kBookTitleTabStrip, kBookTitleSection));
    RegisterFont(70, 13, 1);
    RegisterFont(71, 13, 1);
    RegisterFont(72, 12, 1);
    // The page buttons must exist before SwitchSection, which gives them the section's pictures
    // and shows or hides them.
    CreatePageButtons();
    const int16_t page = g_BookPage;
    SwitchSection(g_BookSection, 1, 1);
    // SwitchSection prepares a section but loads no page, so a nested book still has to open the
    // page it came with.
    if (m_bNested && g_BookSection != kBookTitleSection) {
        g_BookPage = page;
        // A page the section does not have opens the section at its start.
        if (!GoToPage(g_BookPage)) {
            // No page has been shown yet, so GoToPage has none to fall back on and leaves the bad
            // number in g_BookPage; it is corrected here.
            g_BookPage = 1;
            GoToPage(1);
        }
    }
}

FBModule::~FBModule()
{
    if (m_bNested && g_BookSection != m_nEntrySection)
        g_BookSection = m_nEntrySection;
    // Another book screen may have registered itself since; its pointer must survive this
    // destructor.
    if (g_BookScreen == this)
        g_BookScreen = nullptr;
}

void FBModule::CreatePageButtons()
{
    m_pBackBtn.reset(new (std::nothrow)
                         FBBackBtn(this, *this, kBookBackPoint, kBookBackStrip, kButtonLayer));
    m_pPrevBtn.reset(new (std::nothrow)
                         FBPrevPgBtn(this, *this, kBookPrevPoint, kBookPrevStrip, kButtonLayer));
    m_pNextBtn.reset(new (std::nothrow)
                         FBNextPgBtn(this, *this, kBookNextPoint, kBookNextStrip, kButtonLayer));
    m_pPrintBtn.reset(new (std::nothrow)
                          FBPrintBtn(this, *this, kBookPrintPoint, kBookPrintStrip, kButtonLayer));
    const std::pair<EVisualItem*, uint16_t> helps[] = {{m_pBackBtn.get(), 9},
                                                       {m_pPrevBtn.get(), 11},
                                                       {m_pNextBtn.get(), 10},
                                                       {m_pPrintBtn.get(), 6}};
    for (const auto& [button, help] : helps) {
        if (button)
            button->SetHelpId(help);
    }
    // Nothing is loaded yet, so the moving buttons start disabled until RefreshPageControls works
    // out where one can go.
    EnableItem(m_pBackBtn.get(), false);
    EnableItem(m_pPrevBtn.get(), false);
    EnableItem(m_pNextBtn.get(), false);
    EnableItem(m_pPrintBtn.get(), GetPrefsField8() != 0);
}

// Null for an unknown section and for a tab that could not be allocated.
FBSectionBtn* FBModule::GetTab(int16_t section) const
{
    switch (section) {
    case kBookRovarSection:
        return m_pRovarTab.get();
    case kBookElecSection:
        return m_pElecTab.get();
    case kBookSoundSection:
        return m_pSoundTab.get();
    case kBookTitleSection:
        return m_pTitleTab.get();
    default:
        return nullptr;
    }
}

void FBModule::SetSectionLook(int16_t section)
{
    const bool title = section == kBookTitleSection;
    if (m_pExitBtn) {
        m_pExitBtn->SetPicture(PageResourceIdFor(section, 21), 0);
        m_pExitBtn->SetPosition(title ? kBookExitPointTitle : kBookExitPointSection);
    }
    // The title page uses the strips' own pictures; a section takes its versions through
    // PageResourceIdFor.
    const std::pair<FBSectionBtn*, int16_t> tabs[] = {
        {m_pTitleTab.get(), int16_t(title ? 18 : PageResourceIdFor(section, 8))},
        {m_pRovarTab.get(), int16_t(title ? 15 : PageResourceIdFor(section, 5))},
        {m_pSoundTab.get(), int16_t(title ? 16 : PageResourceIdFor(section, 6))},
        {m_pElecTab.get(), int16_t(title ? 17 : PageResourceIdFor(section, 7))}};
    for (const auto& [tab, picture] : tabs) {
        if (!tab)
            continue;
        tab->SetPicture(picture, 0);
        // The light section offers no way into another section.
        ShowItem(tab, section != kBookRovarSection);
        // The tab of the section being shown is disabled, so a click cannot reopen the same
        // section.
        EnableItem(tab, tab != GetTab(section));
    }
}

// Pictures are set again at each call because they depend on g_BookSection, which must already
// hold the new section.
void FBModule::ShowPageButtons(int16_t)
{
    const std::pair<EFilmStripButton*, int16_t> buttons[] = {{m_pBackBtn.get(), 10},
                                                             {m_pPrevBtn.get(), 12},
                                                             {m_pNextBtn.get(), 13},
                                                             {m_pPrintBtn.get(), 16}};
    for (const auto& [button, n] : buttons) {
        if (!button)
            continue;
        button->SetPicture(PageResourceIdFor(g_BookSection, n), 0);
        button->Show(0);
    }
}

void FBModule::HidePageButtons(int16_t)
{
    EVisualItem* buttons[] = {m_pBackBtn.get(), m_pPrevBtn.get(), m_pNextBtn.get(),
                              m_pPrintBtn.get()};
    for (EVisualItem* button : buttons)
        ShowItem(button, false);
}

// The items are hidden, not destroyed, so BuildTitlePage can reuse them on the next visit; before
// the first visit the pointers are null and are skipped.
void FBModule::HideTitleItems()
{
    for (int r = 0; r < kBookTitleRows; ++r) {
        for (int c = 0; c < kBookTitleColumns; ++c) {
            ShowItem(m_TitlePictures[r][c].get(), false);
            ShowItem(m_TitleLamps[r][c].get(), false);
        }
    }
}

void FBModule::BuildTitlePage()
{
    // The rows show the levels stored in the current user's record.
    LoadUserPrefs();
    const int16_t levels[kBookTitleRows] = {CLabLevels::GetLab4Level(), CLabLevels::GetLab2Level(),
                                            CLabLevels::GetLab3Level()};
    for (int r = 0; r < kBookTitleRows; ++r) {
        // A row is built once, on the first visit, and its first picture stands for the whole row.
        // Later visits only update what is shown.
        if (!m_TitlePictures[r][0]) {
            for (int c = 0; c < kBookTitleColumns; ++c) {
                std::unique_ptr<EAnimation>& picture = m_TitlePictures[r][c];
                picture.reset(new (std::nothrow)
                                  EAnimation(this, kBookTitlePicturePoints[r][c], kTitleItemLayer,
                                             kTitlePictureIds[r][c], 1, 0));
                // Help numbers run on across the rows: with eight columns, row 1, column 2 gets 15
                // + 8 + 2 = 25.
                if (picture)
                    picture->SetHelpId(uint16_t(kTitleFirstHelpId + r * kBookTitleColumns + c));
                m_TitleLamps[r][c].reset(new (std::nothrow) EFilmStrip(
                    this, kBookTitleLampPoints[r][c], kBookLampStrip, kTitleItemLayer, 0, 0, 1, 0));
            }
        }
        for (int c = 0; c < kBookTitleColumns; ++c) {
            // A level of 3 shows the pictures and lights the lamps in columns 0 to 2; the lamps of
            // the other columns stay visible but unlit.
            const bool reached = c < levels[r];
            ShowItem(m_TitlePictures[r][c].get(), reached);
            if (EFilmStrip* lamp = m_TitleLamps[r][c].get()) {
                lamp->SetCell(reached ? 1 : 0, 0);
                lamp->Show(0);
            }
        }
    }
}

// The old frame goes before the new one is made.
void FBModule::SetNotesFrame(int16_t create)
{
    m_pNotesFrame.reset();
    if (create)
        m_pNotesFrame.reset(new (std::nothrow) FBNotesFrame(this, *this, *this));
}

// The old frame is destroyed before the new one is constructed, so two demo frames never exist
// side by side. If allocation fails the pointer stays null and pages work without demos.
void FBModule::SetDemoFrame(int16_t create)
{
    m_pDemoFrame.reset();
    if (create)
        m_pDemoFrame.reset(new (std::nothrow) FBDemoFrame(this, *this));
}

// Replaces the screen's look for a section but loads no page; callers follow it with GoToPage for
// a section with pages. The flags choose which frames are torn down and, in a section with pages,
// made anew.
void FBModule::SwitchSection(int16_t section, int16_t notes, int16_t demo)
{
    if (!IsBookSection(g_BookSection))
        g_BookSection = kBookTitleSection;
    if (g_BookPage < 1)
        g_BookPage = 1;
    // The frames go before the page record is dropped, since they read the record through this
    // object.
    if (notes)
        SetNotesFrame(0);
    if (demo)
        SetDemoFrame(0);
    m_PageRecord.reset();
    // The page number belonged to the old section. Left in place, a failed GoToPage would return
    // to it in the new section.
    m_nShownPage = 0;
    HideTitleItems();
    if (IsSubjectSection(section)) {
        // Set before the frames are made, because the demo frame picks its window strip, pictures
        // and label places from g_BookSection in its constructor.
        g_BookSection = section;
        SetBackground(BookSectionBase(section));
        SetScreenPalette(BookSectionBase(section));
        SetSectionLook(section);
        if (notes)
            SetNotesFrame(1);
        if (demo)
            SetDemoFrame(1);
        ShowPageButtons(0);
    } else if (section == kBookTitleSection) {
        g_BookSection = kBookTitleSection;
        SetBackground(kTitleBase);
        SetScreenPalette(kTitleBase);
        SetSectionLook(section);
        HidePageButtons(0);
        BuildTitlePage();
    }
}

// Shows a page of the current section and returns whether it could. It does not store a successful
// page number in g_BookPage; callers do that beforehand.
bool FBModule::GoToPage(int16_t page)
{
    const int16_t count = BookPageCount(g_BookSection);
    std::optional<FBPageRecord> record;
    if (page >= 1 && page <= count) {
        // The resource copy lives only inside this block, so the record is parsed here and used
        // afterwards from the optional.
        CResourceCopy copy(kResTypePageRecord, PageResourceIdFor(g_BookSection, page));
        record = ReadPageRecord(static_cast<const uint8_t*>(copy.Data()), copy.Size());
    }
    // The range check, a missing resource and an unreadable record all end here. The page on
    // screen stays as it was, and g_BookPage goes back to it if there is one.
    if (!record) {
        if (m_nShownPage > 0)
            g_BookPage = m_nShownPage;
        return false;
    }
    // Stored before the frames are told, because LoadPageDemos fetches the record back through
    // this object.
    m_PageRecord = record;
    m_nShownPage = page;
    if (m_pNotesFrame) {
        // The contents list and the normal page items take each other's place, so one is hidden
        // before the other is shown.
        if (record->IsContents()) {
            m_pNotesFrame->ShowPageItems(false);
            m_pNotesFrame->ShowContents(g_BookSection);
        } else {
            m_pNotesFrame->HideContents();
            m_pNotesFrame->ShowPageItems(true);
        }
        m_pNotesFrame->LoadPageText(static_cast<int16_t>(record->textId));
    }
    if (m_pDemoFrame)
        m_pDemoFrame->LoadPageDemos();
    if (g_BookSection != kBookTitleSection)
        RefreshPageControls();
    return true;
}

bool FBModule::IsNotesMode() const
{
    return m_pNotesFrame && m_pNotesFrame->IsNotesMode();
}

// Notes mode blocks leaving the page by the buttons, so text being edited is not replaced by
// another page's.
bool FBModule::CanGoNext() const
{
    return IsSubjectSection(g_BookSection) && g_BookPage < BookPageCount(g_BookSection) &&
           !IsNotesMode();
}

bool FBModule::CanGoPrevious() const
{
    return IsSubjectSection(g_BookSection) && g_BookPage > 1 && !IsNotesMode();
}

bool FBModule::CanGoBack() const
{
    return m_nHistoryCount != 0 && !IsNotesMode();
}

bool FBModule::CanPrint() const
{
    // A contents page cannot be printed; apart from that a preference field decides.
    const bool contents = m_pNotesFrame && m_pNotesFrame->IsContentsShown();
    return !contents && GetPrefsField8() != 0;
}

void FBModule::UpdatePageButtons()
{
    if (IsSubjectSection(g_BookSection)) {
        EnableItem(m_pNextBtn.get(), CanGoNext());
        EnableItem(m_pPrevBtn.get(), CanGoPrevious());
    }
    EnableItem(m_pPrintBtn.get(), CanPrint());
}

void FBModule::UpdateBackButton()
{
    EnableItem(m_pBackBtn.get(), CanGoBack());
}

// Has to follow each change of page, history or notes mode, since the buttons' enabled states are
// computed here and not kept up to date by themselves.
void FBModule::RefreshPageControls()
{
    if (m_pNotesFrame)
        m_pNotesFrame->UpdateContentsButton();
    UpdatePageButtons();
    UpdateBackButton();
}

void FBModule::FollowPageLink(int16_t page)
{
    // Pushed before g_BookPage changes, so the history receives the page being left and not the
    // target.
    PushHistory();
    g_BookPage = page;
    GoToPage(page);
    RefreshPageControls();
}

void FBModule::PushHistory()
{
    // When the history is full, the entries move down by one and the oldest is lost, which frees
    // the last place for the new entry.
    if (m_nHistoryCount >= kBookHistoryMax) {
        for (int i = 1; i < kBookHistoryMax; ++i) {
            m_HistorySections[i - 1] = m_HistorySections[i];
            m_HistoryPages[i - 1] = m_HistoryPages[i];
        }
        m_nHistoryCount = kBookHistoryMax - 1;
        m_HistorySections[m_nHistoryCount] = 0;
        m_HistoryPages[m_nHistoryCount] = 0;
    }
    m_HistorySections[m_nHistoryCount] = g_BookSection;
    m_HistoryPages[m_nHistoryCount] = g_BookPage;
    ++m_nHistoryCount;
}

void FBModule::BackAction(bool repeat)
{
    // A repeat comes from a held button and skips the click sound here and the event flush at the
    // end.
    if (!repeat) {
        PlaySound(kSoundBack, -1, 0);
        Delay(0);
    }
    StartWatchCursor();
    if (m_nHistoryCount > 0) {
        --m_nHistoryCount;
        const int16_t s = m_HistorySections[m_nHistoryCount];
        const int16_t p = m_HistoryPages[m_nHistoryCount];
        // Another section needs its frames and look rebuilt before the page is loaded; within the
        // section loading the page is enough. An entry equal to the current place is taken off
        // without reloading anything.
        if (s != g_BookSection) {
            g_BookSection = s;
            g_BookPage = p;
            SwitchSection(s, 1, 1);
            GoToPage(p);
        } else if (p != g_BookPage) {
            g_BookPage = p;
            GoToPage(p);
        }
        // The count already excludes this entry; clearing it leaves no old place behind in the
        // arrays.
        m_HistorySections[m_nHistoryCount] = 0;
        m_HistoryPages[m_nHistoryCount] = 0;
    }
    StopWatchCursor();
    if (g_BookSection != kBookTitleSection)
        RefreshPageControls();
    UpdateScreen(0);
    if (!repeat)
        FlushEvents(0xFFFF);
}

void FBModule::PageStepAction(int16_t step, bool repeat)
{
    if (!repeat) {
        PlaySound(kSoundPageStep, -1, 0);
        Delay(0);
    }
    StartWatchCursor();
    PushHistory();
    // No range check is made here. Stepping back from page 1 gives 0, which GoToPage refuses,
    // setting g_BookPage to 1 again.
    g_BookPage = static_cast<int16_t>(g_BookPage + step);
    GoToPage(g_BookPage);
    StopWatchCursor();
    RefreshPageControls();
    UpdateScreen(0);
    if (!repeat)
        FlushEvents(0xFFFF);
}

void FBModule::ContentsAction()
{
    StartWatchCursor();
    // Page 1 of a section serves as its contents page, and going there counts as an ordinary link,
    // so Back returns to the page left.
    FollowPageLink(1);
    FlushEvents(0xFFFF);
    StopWatchCursor();
}

void FBModule::SectionTabAction(int16_t section)
{
    StartWatchCursor();
    if (IsNotesMode()) {
        // Must happen before SwitchSection, which destroys the notes frame along with its text.
        m_pNotesFrame->SaveNotes(0, 1);
        if (EAnimation* caret = m_pNotesFrame->GetCaretPicture())
            caret->SetPosition(kBookCaretPoint);
        if (FBTextScrollbar* bar = m_pNotesFrame->GetScrollbar())
            bar->SetActive(1);
    }
    // The title page is not entered in the history, so Back does not lead to it from a section
    // opened there.
    if (g_BookSection != kBookTitleSection)
        PushHistory();
    // Set after PushHistory, which still needs the old page number.
    g_BookPage = 1;
    SwitchSection(section, 1, 1);
    if (section != kBookTitleSection)
        GoToPage(1);
    StopWatchCursor();
    if (section != kBookTitleSection)
        RefreshPageControls();
    FlushEvents(0xFFFF);
    DumpSounds();
    PurgeMemory();
    if (CCoreApp* app = g_CoreApp)
        app->FadeScreenToBlack(20);
    UpdateScreen(0);
}

void FBModule::ExitAction(EFilmStripUpDownButton* button)
{
    StartWatchCursor();
    PlayConsecutiveSound(kSoundExit, kExitChannel, 0);
    // Waits for the exit sound to finish, but a mouse click cuts the wait short.
    while (IsSoundActive(kExitChannel) && !GetMouseClick(1))
        Delay(0);
    DumpSounds();
    if (IsNotesMode())
        m_pNotesFrame->SaveNotes(0, 1);
    // The button may be null, so the exit can also be run without one to release.
    if (button)
        button->Release(1);
    StopWatchCursor();
    RequestQuitModule();
}

// Hiding and showing go through one list, so what is hidden for a printout is exactly what comes
// back. It sets visibility only and does not recompute which buttons are enabled.
void FBModule::ShowPrintedOutControls(bool shown)
{
    EVisualItem* controls[] = {
        m_pExitBtn.get(),  m_pBackBtn.get(),
        m_pPrevBtn.get(),  m_pNextBtn.get(),
        m_pPrintBtn.get(), m_pNotesFrame ? m_pNotesFrame->GetContentsButton() : nullptr};
    for (EVisualItem* item : controls)
        ShowItem(item, shown);
    // The demo buttons lie under the print backdrop: their labels go with
    // them rather than print on their own.
    if (m_pDemoFrame)
        m_pDemoFrame->ShowLabels(shown);
}

void FBModule::HideControlsForPrint()
{
    ShowPrintedOutControls(false);
}

void FBModule::ShowControlsAfterPrint()
{
    ShowPrintedOutControls(true);
}

// Moves the title, text and see-also items to their places on the sheet; RestoreScreenLayout is
// its counterpart and must follow once printing ends, even after a failure.
void FBModule::SetPrintLayout()
{
    if (!m_pNotesFrame)
        return;
    PlaceText(m_pNotesFrame->GetTitleItem(), kBookPrintTitlePoint, 279, 28);
    if (EGraphicText* text = m_pNotesFrame->GetTextItem()) {
        text->SetBounds(IsNotesMode() ? kBookPrintNotesArea : kBookPrintTextArea);
        PlaceText(text, kBookPrintTextPoint, 275, 1500);
    }
    PlaceText(m_pNotesFrame->GetSeeAlsoItem(), kBookPrintSeeAlsoPoint, 279, 28);
}

void FBModule::RestoreScreenLayout()
{
    if (!m_pNotesFrame)
        return;
    PlaceText(m_pNotesFrame->GetTitleItem(), kBookTitleTextPoint, 210, 28);
    if (EGraphicText* text = m_pNotesFrame->GetTextItem()) {
        text->SetBounds(IsNotesMode() ? kBookNotesArea : kBookTextArea);
        // Printing leaves the text scrolled to its last sheet, so it is taken back to the first
        // line before it is placed.
        text->GetTextBox().ScrollToLine(0);
        PlaceText(text, kBookTextPoint, 185, 1500);
    }
    PlaceText(m_pNotesFrame->GetSeeAlsoItem(), kBookSeeAlsoPoint, 185, 28);
    // The text is back at its home and top: so are the links.
    m_pNotesFrame->ResetScroll();
}

// Prints by arranging the screen as a sheet and printing the screen area, once per sheet of text.
// Returns false if a sheet failed; the screen is put back either way.
bool FBModule::PrintAction()
{
    StartWatchCursor();
    if (IsNotesMode())
        m_pNotesFrame->SaveNotes(0, 0);
    HideControlsForPrint();
    SetPrintLayout();
    std::unique_ptr<EAnimation> backdrop(new (std::nothrow) EAnimation(
        this, kBookZeroPoint, kBackdropLayer, kBackdropPicture, 0, 1));
    EGraphicText* text = m_pNotesFrame ? m_pNotesFrame->GetTextItem() : nullptr;
    const int16_t perSheet = IsNotesMode() ? kNotesSheetLines : kSheetLines;
    int16_t top = 0;
    // Counted after SetPrintLayout, because the text box is wider for print than on screen and the
    // lines may break differently.
    const int16_t lines = text ? text->GetLineCount() : 0;
    if (text)
        text->GetTextBox().ScrollToLine(0);
    bool printed = true;
    m_nSheetsPrinted = 0;
    // The sheets are named after the page, so that a printout to a file
    // says which page it holds.
    const PrintRun run(m_pNotesFrame ? m_pNotesFrame->GetPageText().title : std::string());
    for (;;) {
        // The screen is redrawn before each sheet, as what is printed is the screen area itself.
        UpdateScreen(5);
        // A sheet that fails is reported by the printing layer; the rest
        // would fail the same way.
        if (!PrintScreenArea(kPrintSpot, CRect16(0, 0, 640, 480))) {
            printed = false;
            break;
        }
        ++m_nSheetsPrinted;
        // At 27 lines a sheet, 60 lines print with tops 0, 27 and 54, three sheets; exactly 54
        // lines stop after two. Empty or missing text still gives one sheet.
        if (!text || lines <= top + perSheet)
            break;
        text->GetTextBox().ScrollBy(perSheet);
        text->Render();
        top = static_cast<int16_t>(top + perSheet);
    }
    // The backdrop goes before the layout and controls return, so that it does not cover them.
    backdrop.reset();
    RestoreScreenLayout();
    ShowControlsAfterPrint();
    StopWatchCursor();
    Delay(0);
    return printed;
}

// Sends a key to the scroll bar, to the notes when they are being edited, or to the page buttons
// otherwise. It returns 1 on each path, whether or not the key did anything.
int16_t FBModule::KeyDown(int16_t key, int16_t)
{
    if (g_BookSection == kBookTitleSection)
        return 1;
    FBNotesFrame* notes = m_pNotesFrame.get();
    EGraphicText* text = notes ? notes->GetTextItem() : nullptr;
    const int32_t chars = text ? CEmbedableString::GetCharCount(text->GetText()) : 0;
    if (chars >= kKeysIgnoredFrom)
        return 1;
    FBTextScrollbar* bar = notes ? notes->GetScrollbar() : nullptr;
    // The scroll keys leave a page that fits its window where it is.
    if (bar && !bar->CanScroll())
        bar = nullptr;
    const bool editing = IsNotesMode() && text;
    const int16_t lines = text ? text->GetLineCount() : 0;
    const int16_t caret = notes ? notes->GetCaret() : 0;
    // Keys press the button instead of calling its action, so a key does nothing where the button
    // is disabled.
    auto press = [](EFilmStripUpDownButton* button) {
        if (button && !button->IsDisabled())
            button->Press(0);
    };
    // The notes stay below the count at which every key is ignored, so
    // that they can still be edited and always fit their record.
    auto insert = [&](char c, int16_t lineLimit) {
        // With Enter's limit of 50, a new line is accepted up to 49 lines, other characters up to
        // 50. At 1998 characters one more fits; at 1999 it is refused.
        if (editing && lines < lineLimit && chars + 1 < kKeysIgnoredFrom)
            notes->InsertAtCaret(c);
    };
    switch (key) {
    case platform::VK_PRIOR:
        if (bar)
            bar->PageBackCommand();
        break;
    case platform::VK_NEXT:
        if (bar)
            bar->PageForwardCommand();
        break;
    case platform::VK_END:
        if (bar)
            bar->ThumbToEnd();
        break;
    case platform::VK_HOME:
        if (bar)
            bar->UpdateThumb();
        break;
    case platform::VK_UP:
        if (bar)
            bar->ClickFirstArrow();
        break;
    case platform::VK_DOWN:
        if (bar)
            bar->ClickSecondArrow();
        break;
    // While editing, the caret steps back and the character now at it is deleted: from caret 5 it
    // moves to 4 and deletes there. At caret 0 nothing happens.
    case platform::VK_BACK:
        if (!editing) {
            press(m_pBackBtn.get());
        } else if (caret > 0) {
            notes->SetCaret(static_cast<int16_t>(caret - 1));
            notes->DeleteAtCaret();
        }
        break;
    case platform::VK_LEFT:
        if (!editing) {
            press(m_pPrevBtn.get());
        } else if (caret > 0) {
            notes->SetCaret(static_cast<int16_t>(caret - 1));
            notes->UpdateCaret();
        }
        break;
    case platform::VK_RIGHT:
        if (!editing) {
            // The caret may stand after the last character, at position `chars`, but not beyond
            // it.
            press(m_pNextBtn.get());
        } else if (caret < chars) {
            notes->SetCaret(static_cast<int16_t>(caret + 1));
            notes->UpdateCaret();
        }
        break;
    case platform::VK_DELETE:
        if (editing)
            notes->DeleteAtCaret();
        break;
    case platform::VK_RETURN:
        insert('\n', kNotesLineLimit);
        break;
    case platform::VK_SPACE:
        insert(' ', kNotesLineLimit + 1);
        break;
    case kKeyFullStop:
        insert('.', kNotesLineLimit + 1);
        break;
    default:
        // A letter or digit key's code is its character; other keys (shift,
        // function keys, the keypad) would put stray bytes into the notes,
        // and the highest ones would start a picture block.
        if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
            insert(static_cast<char>(key), kNotesLineLimit + 1);
        break;
    }
    Delay(0);
    return 1;
}
