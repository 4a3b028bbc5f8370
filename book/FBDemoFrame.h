#pragma once

// The demonstration corner of a section page: the demo window, four demo
// buttons and labels, and fifteen animation slots in which a demo shows
// still pictures or runs animation scripts.

#include "book/BookActions.h"
#include "book/BookFormat.h"
#include "framework/EDirector.h"

#include <array>
#include <cstdint>
#include <memory>

class EAnimation;
class EFilmStrip;
class EGraphicText;
class FBDemoBtn;
class IBookFrameHost;

inline constexpr int kBookPlayedMax = 80;

class FBDemoFrame : public EDirector, public IBookDemoActions
{
public:
    // The demos are those of the page record `host` shows.
    FBDemoFrame(EDirector* parent, const IBookFrameHost& host);
    ~FBDemoFrame() override;

    void LoadPageDemos();
    void PlayDemo(int16_t n);
    void StopDemo();
    void ClearSlots();
    void ResetDemoButtons();
    void SelectDemoButton(int16_t n);
    int16_t GetCombination(int16_t count) const;
    void ShowLabels(bool shown);

    int16_t GetDemoCount() const { return m_nDemoCount; }
    int16_t GetPlayedCount() const { return m_nPlayedCount; }
    EAnimation* GetSlot(int i) const { return m_Slots[i].get(); }
    // Button n's state row (1 down), for the demo types that read it.
    int16_t GetButtonState(int16_t n) const;
    void SetButtonState(int16_t n, int16_t row);
    // What a click on demo button n does, by the page's demo type.
    void DemoButtonAction(int16_t n) override;
    EFilmStrip* GetWindow() const { return m_pWindow.get(); }
    FBDemoBtn* GetButton(int16_t n) const { return m_Buttons[n - 1].get(); }
    EGraphicText* GetLabel(int16_t n) const { return m_Labels[n - 1].get(); }

private:
    const FBPageRecord* Record() const;
    // Waits for the running slots; a click stops them all.
    void WaitForSlots(int used);

    const IBookFrameHost& m_host;
    std::array<std::unique_ptr<EAnimation>, kBookDemoSlots> m_Slots;
    std::unique_ptr<EFilmStrip> m_pWindow;
    std::array<std::unique_ptr<EGraphicText>, kBookDemoCount> m_Labels;
    std::array<std::unique_ptr<FBDemoBtn>, kBookDemoCount> m_Buttons;
    std::array<int16_t, kBookPlayedMax> m_Played{};
    int16_t m_nPlayedCount = 0;
    int16_t m_nDemoCount = 0;
};
