#include "book/FBButtons.h"

#include "book/BookFormat.h"
#include "book/FBDemoFrame.h"
#include "book/FBModule.h"
#include "engine/runtime/CoreApi.h"

namespace {

constexpr int16_t kShaped = 1;
constexpr int16_t kNoSound = -1;
constexpr int16_t kTabSound = 5099;
constexpr int16_t kPrintSound = 5095;
constexpr int16_t kContentsSound = 5092;
constexpr int16_t kDemoSound = 5096;
constexpr uint32_t kRepeatTicks = 10;

} // namespace

FBExitBtn::FBExitBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kNoSound)
{
}

void FBExitBtn::Action(int16_t)
{
    if (FBModule* screen = GetBookScreen())
        screen->ExitAction(this);
}

FBSectionBtn::FBSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                           int16_t layer, int16_t section)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kTabSound), m_nSection(section)
{
}

void FBSectionBtn::Action(int16_t)
{
    Release(0);
    if (FBModule* screen = GetBookScreen())
        screen->SectionTabAction(m_nSection);
}

FBRovarSectionBtn::FBRovarSectionBtn(EDirector* owner, CPoint16 position,
                                     const EFilmStripSpec& spec, int16_t layer)
    : FBSectionBtn(owner, position, spec, layer, kBookRovarSection)
{
}

FBElecSectionBtn::FBElecSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                                   int16_t layer)
    : FBSectionBtn(owner, position, spec, layer, kBookElecSection)
{
}

FBSoundSectionBtn::FBSoundSectionBtn(EDirector* owner, CPoint16 position,
                                     const EFilmStripSpec& spec, int16_t layer)
    : FBSectionBtn(owner, position, spec, layer, kBookSoundSection)
{
}

FBTitleSectionBtn::FBTitleSectionBtn(EDirector* owner, CPoint16 position,
                                     const EFilmStripSpec& spec, int16_t layer)
    : FBSectionBtn(owner, position, spec, layer, kBookTitleSection)
{
}

FBPrintBtn::FBPrintBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                       int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kPrintSound)
{
}

void FBPrintBtn::Action(int16_t)
{
    Release(1);
    if (FBModule* screen = GetBookScreen())
        screen->PrintAction();
}

FBTOCBtn::FBTOCBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kContentsSound)
{
}

void FBTOCBtn::Action(int16_t)
{
    if (FBModule* screen = GetBookScreen())
        screen->ContentsAction();
    Release(1);
}

FBBackBtn::FBBackBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
    : ERepeatFilmStripButton(owner, position, spec, layer, kRepeatTicks, kRepeatTicks)
{
}

void FBBackBtn::Action(int16_t)
{
    if (FBModule* screen = GetBookScreen())
        screen->BackAction(false);
    Release(0);
}

void FBBackBtn::RepeatAction(int16_t)
{
    if (FBModule* screen = GetBookScreen())
        screen->BackAction(true);
}

FBPageStepBtn::FBPageStepBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                             int16_t layer, int16_t step)
    : ERepeatFilmStripButton(owner, position, spec, layer, kRepeatTicks, kRepeatTicks),
      m_nStep(step)
{
}

void FBPageStepBtn::Action(int16_t)
{
    if (FBModule* screen = GetBookScreen())
        screen->PageStepAction(m_nStep, false);
    Release(0);
}

void FBPageStepBtn::RepeatAction(int16_t)
{
    FBModule* screen = GetBookScreen();
    if (!screen || !(m_nStep > 0 ? screen->CanGoNext() : screen->CanGoPrevious()))
        return;
    screen->PageStepAction(m_nStep, true);
}

FBNextPgBtn::FBNextPgBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                         int16_t layer)
    : FBPageStepBtn(owner, position, spec, layer, 1)
{
}

FBPrevPgBtn::FBPrevPgBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                         int16_t layer)
    : FBPageStepBtn(owner, position, spec, layer, -1)
{
}

FBDemoBtn::FBDemoBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
                     int16_t n)
    : EFilmStripToggleButton(owner, position, spec, layer, kShaped, 0, kDemoSound), m_nDemo(n)
{
}

void FBDemoBtn::Action(int16_t)
{
    Delay(0);
    if (FBModule* screen = GetBookScreen()) {
        if (FBDemoFrame* frame = screen->GetDemoFrame())
            frame->DemoButtonAction(m_nDemo);
    }
}
