#pragma once

// The demonstration corner of a section page: the demo window, four demo
// buttons and labels, and fifteen animation slots in which a demo shows
// still pictures or runs animation scripts.

#include "book/BookFormat.h"
#include "framework/EDirector.h"

#include <array>
#include <cstdint>

class EAnimation;

inline constexpr int kBookPlayedMax = 80;

class FBDemoFrame : public EDirector
{
public:
    explicit FBDemoFrame(EDirector* parent);
    ~FBDemoFrame() override;

    void LoadPageDemos();
    void PlayDemo(int16_t n);
    void StopDemo();
    void ClearSlots();
    void ResetDemoButtons();
    void SelectDemoButton(int16_t n);
    int16_t GetCombination(int16_t count) const;

    int16_t GetDemoCount() const { return m_nDemoCount; }
    int16_t GetPlayedCount() const { return m_nPlayedCount; }
    EAnimation* GetSlot(int i) const { return m_Slots[i]; }
    // Button n's state row (1 down), for the demo types that read it.
    int16_t GetButtonState(int16_t n) const;
    void SetButtonState(int16_t n, int16_t row);

private:
    const FBPageRecord* Record() const;
    // Waits for the running slots; a click stops them all.
    void WaitForSlots(int used);

    std::array<EAnimation*, kBookDemoSlots> m_Slots{};
    std::array<int16_t, kBookDemoCount> m_ButtonRows{};
    std::array<int16_t, kBookPlayedMax> m_Played{};
    int16_t m_nPlayedCount = 0;
    int16_t m_nDemoCount = 0;
};
