#include "book/FBModule.h"

#include "book/FBDemoFrame.h"
#include "book/FBNotesFrame.h"
#include "book/FBook.h"
#include "engine/media/ResTypes.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EObjectCORE.h"
#include "framework/EResources.h"
#include "framework/FontRegistry.h"

#include <new>

namespace {

FBModule* g_BookScreen = nullptr;

constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyLeft = 37;
constexpr int16_t kKeyRight = 39;

constexpr int16_t kSoundBack = 5097;
constexpr int16_t kSoundPageStep = 5098;
constexpr int16_t kSoundExit = 5093;
constexpr int16_t kExitChannel = 3;
constexpr int16_t kTitleBase = 5000;

bool IsSubjectSection(int16_t section)
{
    return BookPageCount(section) > 0;
}

} // namespace

FBModule* GetBookScreen()
{
    return g_BookScreen;
}

FBModule::FBModule(EDirector* parent) : EDirector(parent)
{
    m_bNested = IsModulePushed() ? 1 : 0;
    if (!m_bNested) {
        g_BookSection = kBookTitleSection;
        g_BookPage = 1;
    } else {
        m_nEntrySection = g_BookSection;
        if (g_BookSection == kBookTitleSection)
            g_BookPage = 1;
    }
    g_BookScreen = this;
    RegisterFont(70, 13, 1);
    RegisterFont(71, 13, 1);
    RegisterFont(72, 12, 1);
    const int16_t page = g_BookPage;
    SwitchSection(g_BookSection, 1, 1);
    if (m_bNested && g_BookSection != kBookTitleSection) {
        g_BookPage = page;
        // A page the section does not have opens the section at its start.
        if (!GoToPage(g_BookPage)) {
            g_BookPage = 1;
            GoToPage(1);
        }
    }
}

FBModule::~FBModule()
{
    if (m_bNested && g_BookSection != m_nEntrySection)
        g_BookSection = m_nEntrySection;
    m_PageRecord.reset();
    SetDemoFrame(0);
    SetNotesFrame(0);
    if (g_BookScreen == this)
        g_BookScreen = nullptr;
}

void FBModule::SetNotesFrame(int16_t create)
{
    delete m_pNotesFrame;
    m_pNotesFrame = create ? new (std::nothrow) FBNotesFrame(this) : nullptr;
}

void FBModule::SetDemoFrame(int16_t create)
{
    delete m_pDemoFrame;
    m_pDemoFrame = create ? new (std::nothrow) FBDemoFrame(this) : nullptr;
}

void FBModule::SwitchSection(int16_t section, int16_t notes, int16_t demo)
{
    if (!IsBookSection(g_BookSection))
        g_BookSection = kBookTitleSection;
    if (g_BookPage < 1)
        g_BookPage = 1;
    if (notes)
        SetNotesFrame(0);
    if (demo)
        SetDemoFrame(0);
    m_PageRecord.reset();
    m_nShownPage = 0;
    if (IsSubjectSection(section)) {
        g_BookSection = section;
        SetBackground(BookSectionBase(section));
        SetScreenPalette(BookSectionBase(section));
        if (notes)
            SetNotesFrame(1);
        if (demo)
            SetDemoFrame(1);
    } else if (section == kBookTitleSection) {
        g_BookSection = kBookTitleSection;
        SetBackground(kTitleBase);
        SetScreenPalette(kTitleBase);
    }
}

bool FBModule::GoToPage(int16_t page)
{
    const int16_t count = BookPageCount(g_BookSection);
    std::optional<FBPageRecord> record;
    if (page >= 1 && page <= count) {
        CResourceCopy copy(kResTypePageRecord, PageResourceIdFor(g_BookSection, page));
        record = ReadPageRecord(static_cast<const uint8_t*>(copy.Data()), copy.Size());
    }
    if (!record) {
        if (m_nShownPage > 0)
            g_BookPage = m_nShownPage;
        return false;
    }
    m_PageRecord = record;
    m_nShownPage = page;
    if (m_pNotesFrame) {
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
    const bool contents = m_pNotesFrame && m_pNotesFrame->IsContentsShown();
    return !contents && GetPrefsField8() != 0;
}

void FBModule::UpdatePageButtons()
{
}

void FBModule::UpdateBackButton()
{
}

void FBModule::RefreshPageControls()
{
    if (m_pNotesFrame)
        m_pNotesFrame->UpdateContentsButton();
    UpdatePageButtons();
    UpdateBackButton();
}

void FBModule::PushHistory()
{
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
    if (!repeat) {
        PlaySound(kSoundBack, -1, 0);
        Delay(0);
    }
    StartWatchCursor();
    if (m_nHistoryCount > 0) {
        --m_nHistoryCount;
        const int16_t s = m_HistorySections[m_nHistoryCount];
        const int16_t p = m_HistoryPages[m_nHistoryCount];
        if (s != g_BookSection) {
            g_BookSection = s;
            g_BookPage = p;
            SwitchSection(s, 1, 1);
            GoToPage(p);
        } else if (p != g_BookPage) {
            g_BookPage = p;
            GoToPage(p);
        }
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
    PushHistory();
    g_BookPage = 1;
    GoToPage(1);
    RefreshPageControls();
    FlushEvents(0xFFFF);
    StopWatchCursor();
}

void FBModule::SectionTabAction(int16_t section)
{
    StartWatchCursor();
    if (g_BookSection != kBookTitleSection)
        PushHistory();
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

void FBModule::ExitAction()
{
    StartWatchCursor();
    PlayConsecutiveSound(kSoundExit, kExitChannel, 0);
    while (IsSoundActive(kExitChannel) && !GetMouseClick(1))
        Delay(0);
    DumpSounds();
    StopWatchCursor();
    RequestQuitModule();
}

int16_t FBModule::KeyDown(int16_t key, int16_t)
{
    if (g_BookSection == kBookTitleSection)
        return 1;
    switch (key) {
    case kKeyBackspace:
        if (CanGoBack())
            BackAction(false);
        break;
    case kKeyLeft:
        if (CanGoPrevious())
            PageStepAction(-1, false);
        break;
    case kKeyRight:
        if (CanGoNext())
            PageStepAction(1, false);
        break;
    default:
        break;
    }
    Delay(0);
    return 1;
}
