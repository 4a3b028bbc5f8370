#include "book/FBDemoFrame.h"

#include "book/BookLayout.h"
#include "book/DemoPlan.h"
#include "book/FBModule.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EAnimation.h"

#include <new>

namespace {

constexpr int16_t kSlotLayer = 6;

} // namespace

FBDemoFrame::FBDemoFrame(EDirector* parent) : EDirector(parent)
{
    for (EAnimation*& slot : m_Slots)
        slot =
            new (std::nothrow) EAnimation(this, kBookDemoSlotPoint, kSlotLayer, kNoPicture, 0, 1);
    m_Played.fill(-1);
}

FBDemoFrame::~FBDemoFrame()
{
    for (EAnimation*& slot : m_Slots) {
        delete slot;
        slot = nullptr;
    }
}

const FBPageRecord* FBDemoFrame::Record() const
{
    const FBModule* screen = GetBookScreen();
    return screen ? screen->GetPageRecord() : nullptr;
}

int16_t FBDemoFrame::GetButtonState(int16_t n) const
{
    return n >= 1 && n <= kBookDemoCount ? m_ButtonRows[n - 1] : 0;
}

void FBDemoFrame::SetButtonState(int16_t n, int16_t row)
{
    if (n >= 1 && n <= kBookDemoCount)
        m_ButtonRows[n - 1] = row;
}

void FBDemoFrame::ResetDemoButtons()
{
    m_ButtonRows.fill(0);
}

void FBDemoFrame::SelectDemoButton(int16_t n)
{
    for (int16_t i = 1; i <= kBookDemoCount; ++i)
        SetButtonState(i, i == n ? 1 : 0);
}

int16_t FBDemoFrame::GetCombination(int16_t count) const
{
    bool on[kBookDemoCount];
    for (int i = 0; i < kBookDemoCount; ++i)
        on[i] = m_ButtonRows[i] == 1;
    return DemoCombination(on, count);
}

void FBDemoFrame::ClearSlots()
{
    for (EAnimation* slot : m_Slots) {
        if (!slot)
            continue;
        slot->SetPicture(kNoPicture, 0);
        slot->SetPosition(kBookDemoSlotPoint);
    }
}

void FBDemoFrame::LoadPageDemos()
{
    m_nDemoCount = 0;
    m_nPlayedCount = 0;
    m_Played.fill(-1);
    const FBPageRecord* record = Record();
    ClearSlots();
    if (!record)
        return;
    for (const FBDemoEntry& demo : record->demos) {
        if (demo.id > 0)
            ++m_nDemoCount;
    }
    if (m_Slots[0]) {
        m_Slots[0]->SetPosition(kBookDemoSlotPoint);
        m_Slots[0]->SetPicture(static_cast<int16_t>(record->basePicture), 0);
    }
    if (record->demoType == 1)
        SelectDemoButton(1);
    else
        ResetDemoButtons();
}

void FBDemoFrame::PlayDemo(int16_t n)
{
    const FBPageRecord* record = Record();
    if (!record)
        return;
    const int16_t previous = m_nPlayedCount > 0 ? m_Played[m_nPlayedCount - 1] : -1;
    m_Played[m_nPlayedCount] = n;
    const FBDemoPlan plan = PlanDemo(*record, n, previous, GetCombination(m_nDemoCount));
    if (plan.plays) {
        if (plan.preloadPicture > 0)
            PreLoadSprite(plan.preloadPicture);
        for (int16_t id : plan.preloadScripts) {
            if (id > 0)
                PreloadAnimResources(id);
        }
        int used = 0;
        for (size_t i = 0; i < plan.slots.size(); ++i) {
            EAnimation* slot = m_Slots[i];
            if (!slot)
                continue;
            const FBSlotFill& fill = plan.slots[i];
            slot->SetPosition(kBookDemoSlotPoint);
            if (fill.kind == FBSlotFill::Kind::Script) {
                slot->RunScript(fill.id);
                used = static_cast<int>(i) + 1;
            } else {
                slot->SetPicture(fill.kind == FBSlotFill::Kind::Picture ? fill.id : kNoPicture, 0);
            }
        }
        if (plan.waits)
            WaitForSlots(used);
    }
    if (++m_nPlayedCount >= kBookPlayedMax) {
        m_Played.fill(-1);
        m_nPlayedCount = 0;
    }
}

void FBDemoFrame::WaitForSlots(int used)
{
    Delay(0);
    const FBPageRecord* record = Record();
    for (int i = 0; i < used; ++i) {
        EAnimation* slot = m_Slots[i];
        while (slot && slot->IsMoving()) {
            // The click stays queued: the button's action flushes it.
            if (GetMouseClick(0)) {
                StopDemo();
                if (record && record->reload)
                    LoadPageDemos();
                break;
            }
            Delay(0);
        }
    }
}

void FBDemoFrame::StopDemo()
{
    const FBPageRecord* record = Record();
    const int first = record && record->baseHidden == 0 ? 1 : 0;
    for (int i = first; i < kBookDemoSlots; ++i) {
        if (m_Slots[i]) {
            m_Slots[i]->StopMotion();
            Delay(0);
        }
    }
    DumpSounds();
}
