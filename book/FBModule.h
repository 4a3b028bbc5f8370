#pragma once

// The book's one screen: sections and pages, the page record, the back
// history and the keys. The notes frame (page text, links, contents) and the
// demo frame are directors of their own that this screen creates at every
// section switch. The navigation actions live here, so that the buttons and
// the keys run the same code.

#include "book/BookFormat.h"
#include "framework/EDirector.h"

#include <array>
#include <cstdint>
#include <optional>

class FBDemoFrame;
class FBNotesFrame;

inline constexpr int kBookHistoryMax = 80;

class FBModule : public EDirector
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

    // What the page buttons offer now.
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanGoBack() const;
    bool CanPrint() const;

    // The actions of the book's buttons; `repeat` is a held button's turn.
    void BackAction(bool repeat);
    void PageStepAction(int16_t step, bool repeat);
    void ContentsAction();
    void SectionTabAction(int16_t section);
    void ExitAction();

    FBNotesFrame* GetNotesFrame() const { return m_pNotesFrame; }
    FBDemoFrame* GetDemoFrame() const { return m_pDemoFrame; }
    // Null before the first page and on the title page.
    const FBPageRecord* GetPageRecord() const { return m_PageRecord ? &*m_PageRecord : nullptr; }
    int16_t GetShownPage() const { return m_nShownPage; }
    int16_t GetHistoryCount() const { return m_nHistoryCount; }
    int16_t GetHistorySection(int i) const { return m_HistorySections[i]; }
    int16_t GetHistoryPage(int i) const { return m_HistoryPages[i]; }
    int16_t GetEntrySection() const { return m_nEntrySection; }

private:
    bool IsNotesMode() const;
    void RefreshPageControls();

    FBNotesFrame* m_pNotesFrame = nullptr;
    FBDemoFrame* m_pDemoFrame = nullptr;
    std::optional<FBPageRecord> m_PageRecord;
    int16_t m_nShownPage = 0;
    int16_t m_nEntrySection = 0;
    int16_t m_bNested = 0;
    int16_t m_nHistoryCount = 0;
    std::array<int16_t, kBookHistoryMax> m_HistorySections{};
    std::array<int16_t, kBookHistoryMax> m_HistoryPages{};
};

FBModule* GetBookScreen();
