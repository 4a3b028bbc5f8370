#pragma once

// The book's one screen: sections and pages, the page record, the back
// history and the keys. The notes frame (page text, links, contents) and the
// demo frame are directors of their own that this screen creates at every
// section switch and hosts. The navigation actions live here, so that the
// buttons and the keys run the same code.

#include "book/BookActions.h"
#include "book/BookFormat.h"
#include "book/BookFrameHost.h"
#include "framework/EDirector.h"
#include "framework/EFilmStripButton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class EAnimation;
class EFilmStrip;
class FBBackBtn;
class FBDemoFrame;
class FBExitBtn;
class FBNextPgBtn;
class FBNotesFrame;
class FBPrevPgBtn;
class FBPrintBtn;
class FBSectionBtn;

inline constexpr int kBookHistoryMax = 80;

class FBModule : public EDirector, public IBookScreenActions, public IBookFrameHost
{
public:
    explicit FBModule(EDirector* parent);
    ~FBModule() override;

    int16_t KeyDown(int16_t key, int16_t modifiers) override;

    void SwitchSection(int16_t section, int16_t notes, int16_t demo);
    // Shows page n of the current section. A page outside the section or
    // without a readable record is refused: the page shown stays, and
    // g_BookPage is set back to it.
    bool GoToPage(int16_t page);
    void UpdatePageButtons();
    void UpdateBackButton();
    void PushHistory();
    void SetNotesFrame(int16_t create);
    void SetDemoFrame(int16_t create);
    void SetSectionLook(int16_t section);
    void ShowPageButtons(int16_t effect);
    void HidePageButtons(int16_t effect);
    void BuildTitlePage();
    void HideTitleItems();
    void HideControlsForPrint();
    void ShowControlsAfterPrint();
    void SetPrintLayout();
    void RestoreScreenLayout();

    // What the page buttons offer now.
    bool CanGoNext() const override;
    bool CanGoPrevious() const override;
    bool CanGoBack() const;
    bool CanPrint() const;

    // The actions of the book's buttons; `repeat` is a held button's turn.
    void BackAction(bool repeat) override;
    void PageStepAction(int16_t step, bool repeat) override;
    void ContentsAction() override;
    void SectionTabAction(int16_t section) override;
    // `button` is shown up again before the book ends.
    void ExitAction(EFilmStripUpDownButton* button = nullptr) override;
    // Prints the page text on as many sheets as it needs; false when a
    // sheet could not be printed (the user has been told why).
    bool PrintAction() override;

    // What the frames ask of the screen.
    const FBPageRecord* GetPageRecord() const override
    {
        return m_PageRecord ? &*m_PageRecord : nullptr;
    }
    void FollowPageLink(int16_t page) override;

    FBNotesFrame* GetNotesFrame() const { return m_pNotesFrame.get(); }
    FBDemoFrame* GetDemoFrame() const { return m_pDemoFrame.get(); }
    int16_t GetShownPage() const { return m_nShownPage; }
    int16_t GetHistoryCount() const { return m_nHistoryCount; }
    int16_t GetHistorySection(int i) const { return m_HistorySections[i]; }
    int16_t GetHistoryPage(int i) const { return m_HistoryPages[i]; }
    int16_t GetEntrySection() const { return m_nEntrySection; }
    FBExitBtn* GetExitButton() const { return m_pExitBtn.get(); }
    FBSectionBtn* GetTab(int16_t section) const;
    FBBackBtn* GetBackButton() const { return m_pBackBtn.get(); }
    FBPrevPgBtn* GetPrevButton() const { return m_pPrevBtn.get(); }
    FBNextPgBtn* GetNextButton() const { return m_pNextBtn.get(); }
    FBPrintBtn* GetPrintButton() const { return m_pPrintBtn.get(); }
    EAnimation* GetTitlePicture(int row, int column) const
    {
        return m_TitlePictures[row][column].get();
    }
    EFilmStrip* GetTitleLamp(int row, int column) const { return m_TitleLamps[row][column].get(); }
    // Sheets printed by the last print.
    int16_t GetSheetsPrinted() const { return m_nSheetsPrinted; }

private:
    bool IsNotesMode() const;
    void RefreshPageControls();
    // The controls that a printed sheet leaves out.
    void ShowPrintedOutControls(bool shown);

    void CreatePageButtons();

    // In the reverse of their going: the controls go first, the frames last.
    std::unique_ptr<FBNotesFrame> m_pNotesFrame;
    std::unique_ptr<FBDemoFrame> m_pDemoFrame;
    std::optional<FBPageRecord> m_PageRecord;
    std::array<std::array<std::unique_ptr<EFilmStrip>, 8>, 3> m_TitleLamps;
    std::array<std::array<std::unique_ptr<EAnimation>, 8>, 3> m_TitlePictures;
    std::unique_ptr<FBPrintBtn> m_pPrintBtn;
    std::unique_ptr<FBNextPgBtn> m_pNextBtn;
    std::unique_ptr<FBPrevPgBtn> m_pPrevBtn;
    std::unique_ptr<FBBackBtn> m_pBackBtn;
    std::unique_ptr<FBExitBtn> m_pExitBtn;
    std::unique_ptr<FBSectionBtn> m_pTitleTab;
    std::unique_ptr<FBSectionBtn> m_pSoundTab;
    std::unique_ptr<FBSectionBtn> m_pElecTab;
    std::unique_ptr<FBSectionBtn> m_pRovarTab;
    int16_t m_nSheetsPrinted = 0;
    int16_t m_nShownPage = 0;
    int16_t m_nEntrySection = 0;
    int16_t m_bNested = 0;
    int16_t m_nHistoryCount = 0;
    std::array<int16_t, kBookHistoryMax> m_HistorySections{};
    std::array<int16_t, kBookHistoryMax> m_HistoryPages{};
};

FBModule* GetBookScreen();
