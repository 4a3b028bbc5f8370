/*
 * Runs the demo corner of a section page. LoadPageDemos sets the window, buttons, labels and first
 * slot from the host's page record and forgets which demos were played. A click then reaches
 * DemoButtonAction, which sets the button rows by demo type and calls PlayDemo; that asks PlanDemo
 * for the slot fills, applies them and, for animations, waits in WaitForSlots until they end or a
 * click stops them. The record belongs to the host and may be null, which leaves the corner empty.
 */
#include "book/FBDemoFrame.h"

#include "book/BookFrameHost.h"
#include "book/BookLayout.h"
#include "book/BookPlace.h"
#include "book/BookStrips.h"
#include "book/DemoPlan.h"
#include "book/FBButtons.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/EAnimation.h"
#include "framework/EFilmStrip.h"
#include "framework/EGraphicText.h"

#include <new>

namespace {

constexpr int16_t kSlotLayer = 6;
constexpr int16_t kWindowLayer = 2;
constexpr int16_t kButtonLayer = 4;
constexpr int16_t kLabelLayer = 6;
constexpr int16_t kLabelFont = 70;
constexpr uint8_t kLabelCentred = 68;

// Reads the section when the frame is constructed, so g_BookSection must be set before the frame
// is made, as FBModule::SwitchSection does. Sections without a case of their own get the first
// strip.
EFilmStripSpec WindowStrip()
{
    switch (g_BookSection) {
    case kBookSoundSection:
        return kBookDemoWindowStripSound;
    case kBookElecSection:
        return kBookDemoWindowStripElec;
    default:
        return kBookDemoWindowStripRovar;
    }
}

void RenderLabels(const std::array<std::unique_ptr<EGraphicText>, kBookDemoCount>& labels)
{
    for (const std::unique_ptr<EGraphicText>& label : labels) {
        if (label)
            label->Render();
    }
}

} // namespace

FBDemoFrame::FBDemoFrame(EDirector* parent, const IBookFrameHost& host)
    : EDirector(parent), m_host(host)
{
    // A slot that cannot be allocated stays null; the methods that work on the slots skip such
    // entries.
    for (std::unique_ptr<EAnimation>& slot : m_Slots)
        slot.reset(new (std::nothrow)
                       EAnimation(this, kBookDemoSlotPoint, kSlotLayer, kNoPicture, 0, 1));
    m_pWindow.reset(new (std::nothrow) EFilmStrip(this, kBookDemoWindowPoint, WindowStrip(),
                                                  kWindowLayer, 0, 0, 1, 0));
    const bool rovar = g_BookSection == kBookRovarSection;
    for (int16_t n = 1; n <= kBookDemoCount; ++n) {
        const CPoint16 at = kBookDemoButtonPoints[n - 1];
        FBDemoBtn* button = nullptr;
        switch (n) {
        case 1:
            button =
                new (std::nothrow) FBDemo1Btn(this, *this, at, kBookDemoButtonStrip, kButtonLayer);
            break;
        case 2:
            button =
                new (std::nothrow) FBDemo2Btn(this, *this, at, kBookDemoButtonStrip, kButtonLayer);
            break;
        case 3:
            button =
                new (std::nothrow) FBDemo3Btn(this, *this, at, kBookDemoButtonStrip, kButtonLayer);
            break;
        default:
            button =
                new (std::nothrow) FBDemo4Btn(this, *this, at, kBookDemoButtonStrip, kButtonLayer);
            break;
        }
        // The shared strip supplies the cell grid, and this puts the section's own picture in its
        // place.
        if (button)
            button->SetPicture(PageResourceIdFor(g_BookSection, 9), 0);
        m_Buttons[n - 1].reset(button);
        const CPoint16 labelAt =
            rovar ? kBookDemoLabelPointsRovar[n - 1] : kBookDemoLabelPoints[n - 1];
        m_Labels[n - 1].reset(new (std::nothrow) EGraphicText(
            this, labelAt, kLabelLayer, int16_t(rovar ? 126 : 131), 19, kLabelFont, kLabelCentred,
            0, CPoint16(0, 0), -1, -1));
    }
    // -1 is no valid demo number, so it marks an entry as not played.
    m_Played.fill(-1);
}

FBDemoFrame::~FBDemoFrame() = default;

const FBPageRecord* FBDemoFrame::Record() const
{
    return m_host.GetPageRecord();
}

// A number out of range or a button that was never made reads as 0, which GetCombination takes as
// off.
int16_t FBDemoFrame::GetButtonState(int16_t n) const
{
    if (n < 1 || n > kBookDemoCount || !m_Buttons[n - 1])
        return 0;
    return m_Buttons[n - 1]->GetStateRow();
}

void FBDemoFrame::SetButtonState(int16_t n, int16_t row)
{
    if (n >= 1 && n <= kBookDemoCount && m_Buttons[n - 1])
        m_Buttons[n - 1]->SetStateRow(row, 1);
}

void FBDemoFrame::ResetDemoButtons()
{
    for (int16_t n = 1; n <= kBookDemoCount; ++n) {
        if (FBDemoBtn* button = m_Buttons[n - 1].get()) {
            // Enabling only a disabled button keeps the hidden ones hidden.
            if (button->IsDisabled())
                button->Enable();
            button->SetStateRow(0, 1);
        }
    }
}

// Works as a radio group: button n goes down and the others come up. A number outside the range
// raises them all.
void FBDemoFrame::SelectDemoButton(int16_t n)
{
    for (int16_t i = 1; i <= kBookDemoCount; ++i)
        SetButtonState(i, i == n ? 1 : 0);
}

// All four states are read, but only the first `count` enter the pattern. For a page with two
// demos where only button 1 is down, the pattern is binary 10, that is 2.
int16_t FBDemoFrame::GetCombination(int16_t count) const
{
    bool on[kBookDemoCount];
    for (int16_t i = 1; i <= kBookDemoCount; ++i)
        on[i - 1] = GetButtonState(i) == 1;
    return DemoCombination(on, count);
}

void FBDemoFrame::DemoButtonAction(int16_t n)
{
    const FBPageRecord* record = Record();
    // Without a page record the click is treated as on a page with no demo type, so nothing plays.
    switch (record ? record->demoType : kDemoTypeNone) {
    case kDemoTypePictureChoice:
        SelectDemoButton(n);
        PlayDemo(n);
        break;
    // The rows are left as the click toggled them, because PlayDemo reads them as the switches'
    // pattern.
    case kDemoTypePictureSwitches:
        PlayDemo(n);
        break;
    case kDemoTypeAnimationPress:
        StartWatchCursor();
        // The button comes up before the demo runs, so it acts as a push button and not as a
        // switch.
        SetButtonState(n, 0);
        PlayDemo(n);
        StopWatchCursor();
        break;
    case kDemoTypeAnimationChoice:
    case kDemoTypeAnimationIntro:
        StartWatchCursor();
        SelectDemoButton(n);
        PlayDemo(n);
        StopWatchCursor();
        break;
    default:
        break;
    }
    // The click that stopped an animation was left in the queue by WaitForSlots. Flushing here
    // keeps it from being handled again as a click on whatever lies under it.
    DumpSounds();
    FlushEvents(0xFFFF);
}

// The frame's owner uses this to take the labels off the screen for a printout and put them back.
void FBDemoFrame::ShowLabels(bool shown)
{
    for (const std::unique_ptr<EGraphicText>& label : m_Labels) {
        if (!label)
            continue;
        if (shown)
            label->Show(0);
        else
            label->Hide(0);
    }
}

void FBDemoFrame::ClearSlots()
{
    for (const std::unique_ptr<EAnimation>& slot : m_Slots) {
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
    for (int i = 0; i < kBookDemoCount; ++i) {
        // Hiding comes after enabling, so each button ends up hidden whatever enabling does to its
        // visibility; the loop further down shows those that have a demo.
        if (m_Buttons[i]) {
            m_Buttons[i]->Enable();
            m_Buttons[i]->Hide(0);
        }
        if (m_Labels[i])
            m_Labels[i]->ClearText();
    }
    if (m_pWindow && (!record || record->demos[0].id == 0))
        m_pWindow->Hide(0);
    ClearSlots();
    if (!record) {
        RenderLabels(m_Labels);
        return;
    }
    // The section's base number also names its list of label strings; the labels in the record
    // count from 1 within it.
    const int16_t labels = BookSectionBase(g_BookSection);
    const int16_t labelCount = CountIndexedStrings(labels);
    for (int k = 1; k <= kBookDemoCount; ++k) {
        const FBDemoEntry& demo = record->demos[k - 1];
        if (demo.id <= 0)
            continue;
        // The last demo found decides the cell: with demos 1 to 3 the window ends on row 3, and
        // without a demo type on row 0.
        if (m_pWindow)
            m_pWindow->SetCell(int16_t(record->demoType != kDemoTypeNone ? k : 0), 0);
        if (record->demoType != kDemoTypeNone && m_Buttons[k - 1])
            m_Buttons[k - 1]->Show(0);
        // A label index the list lacks shows no label.
        char label[kDemoLabelMax + 1] = {};
        if (demo.label >= 1 && demo.label <= labelCount && m_Labels[k - 1] &&
            GetIndexedString(label, sizeof label, labels, int16_t(demo.label)))
            m_Labels[k - 1]->SetText(label);
        // This count becomes the number of leading buttons in the switches' pattern, so a record's
        // demos must fill its entries from the first without gaps.
        ++m_nDemoCount;
    }
    // The base picture stands in slot 0 at first even when the record hides it during demos; a
    // plan that hides it puts the demo's own first fill there.
    if (m_Slots[0]) {
        m_Slots[0]->SetPosition(kBookDemoSlotPoint);
        m_Slots[0]->SetPicture(static_cast<int16_t>(record->basePicture), 0);
    }
    // Demo 1 looks chosen but is not entered as played, so a first click on it still runs.
    if (record->demoType == kDemoTypePictureChoice)
        SelectDemoButton(1);
    else
        ResetDemoButtons();
    if (m_pWindow && record->demos[0].id > 0)
        m_pWindow->Show(0);
    RenderLabels(m_Labels);
}

void FBDemoFrame::PlayDemo(int16_t n)
{
    const FBPageRecord* record = Record();
    if (!record)
        return;
    // Taken before the new entry is written, so it is the demo before this one, or -1 right after
    // a page load.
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
        // Becomes one more than the last slot with a script: the base picture in slot 0 and
        // scripts in slots 1 to 3 give 4, so later slots are not waited for.
        int used = 0;
        // The plan may hold fewer fills than there are slots, as with the switches; slots beyond
        // it are not touched. It never holds more, so the index stays inside m_Slots.
        for (size_t i = 0; i < plan.slots.size(); ++i) {
            EAnimation* slot = m_Slots[i].get();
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
    // The list restarts when full, which keeps the next write inside the array; the demo after
    // that counts as the first. If a click made WaitForSlots reload the page, the count is already
    // back at 0 and entry 0 holds -1, so the next demo also finds no previous one.
    if (++m_nPlayedCount >= kBookPlayedMax) {
        m_Played.fill(-1);
        m_nPlayedCount = 0;
    }
}

void FBDemoFrame::WaitForSlots(int used)
{
    Delay(0);
    const FBPageRecord* record = Record();
    // Slots are waited for one after another, so the wait lasts as long as the longest script. The
    // break below ends the wait for one slot only; the loop still visits the remaining slots,
    // which StopDemo has stopped by then.
    for (int i = 0; i < used; ++i) {
        EAnimation* slot = m_Slots[i].get();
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
    // When the base picture is shown it occupies slot 0 and has no script to stop, so stopping
    // begins at slot 1.
    const int first = record && record->baseHidden == 0 ? 1 : 0;
    for (int i = first; i < kBookDemoSlots; ++i) {
        if (m_Slots[i]) {
            m_Slots[i]->StopMotion();
            Delay(0);
        }
    }
    DumpSounds();
}
