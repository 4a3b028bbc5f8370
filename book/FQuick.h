#pragma once

// The slide-in quick panel: a picture card that slides onto the screen from
// one edge over a lab, shows one of the lab's help pages, pages backward and
// forward and slides away again. The panel's module object takes over the
// lab's jump table while the panel is up; when the panel closes the object
// goes, the lab gets its table back and the caller's close callback runs.

#include "framework/EDirector.h"
#include "framework/EFilmStripButton.h"
#include "framework/EObjectCORE.h"

#include <cstdint>
#include <memory>

class EAnimation;

class FQuickBtn : public EFilmStripUpDownButton
{
public:
    FQuickBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

class FQuickPrevBtn : public EFilmStripUpDownButton
{
public:
    FQuickPrevBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

class FQuickNextBtn : public EFilmStripUpDownButton
{
public:
    FQuickNextBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

class FQuickDlg : public EDirector
{
public:
    // `kind` is the lab module whose panel this is: 2, 3 or 4.
    FQuickDlg(EDirector* parent, int16_t kind, int16_t content);
    ~FQuickDlg() override;

    void Slide(int16_t in);
    void Close();
    void UpdatePageButtons();
    int16_t HandleOutsideClick(CPoint16 point);
    // The previous and next buttons' page change.
    void TurnPage(int16_t step);

    int16_t GetPageIndex() const { return m_nPageIndex; }
    int16_t GetPagePicture() const { return m_nPagePicture; }
    int16_t IsShown() const { return m_bShown; }
    EAnimation* GetBackground() const { return m_pBackground.get(); }
    FQuickBtn* GetCloseButton() const { return m_pCloseBtn.get(); }
    FQuickPrevBtn* GetPrevButton() const { return m_pPrevBtn.get(); }
    FQuickNextBtn* GetNextButton() const { return m_pNextBtn.get(); }
    int16_t GetCloseSound() const { return m_nCloseSound; }
    int16_t GetPageSound() const { return m_nPageSound; }

private:
    std::unique_ptr<EAnimation> m_pBackground;
    std::unique_ptr<EAnimation> m_pPage;
    std::unique_ptr<FQuickNextBtn> m_pNextBtn;
    std::unique_ptr<FQuickPrevBtn> m_pPrevBtn;
    std::unique_ptr<FQuickBtn> m_pCloseBtn;
    int16_t m_nKind = 4;
    int16_t m_nPageIndex = 0;
    int16_t m_nPagePicture = 0;
    int16_t m_bShown = 0;
    int16_t m_nLastPage = 0;
    int16_t m_nSteps = 0;
    int16_t m_nStep = 0;
    int32_t m_nEdge = 0;
    int16_t m_nDelay = 0;
    CPoint16 m_BackgroundHome{0, 0};
    CPoint16 m_CloseOffset{0, 0};
    CPoint16 m_PrevOffset{0, 0};
    CPoint16 m_NextOffset{0, 0};
    CPoint16 m_PageOffset{0, 0};
    int16_t m_nCloseSound = 0;
    int16_t m_nPageSound = 0;
};

class FQuick : public EObjectCORE
{
public:
    // A modal panel only slides in here; ShowQuickPanelTimed waits for it
    // and closes it once the object is whole.
    FQuick(ModuleJumpTable* table, Callback closed, int16_t kind, int16_t content, int32_t timeout,
           int16_t sound, int16_t modal);
    ~FQuick() override;

    int16_t MouseDown(CPoint16 point) override;
};

// The light lab's panel, left up; returns at once.
void ShowQuickPanel(int16_t content, EObjectCORE::Callback closed);
// The light lab's panel, closed after the sound or `timeout` ticks, or at a
// click; returns when it has closed.
void ShowQuickPanelTimed(int16_t content, EObjectCORE::Callback closed, int32_t timeout,
                         int16_t sound);
FQuickDlg* GetQuickDialog();
