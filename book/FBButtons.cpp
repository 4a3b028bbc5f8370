/*
 * Gives each book button its strip options and sound, and forwards its click to the screen or demo
 * frame it was built with. No button changes the page or section itself; what differs between them
 * is when the button is released relative to the action, and whether holding it repeats the
 * action. The repeating buttons pass true for a repeat, and the screen then leaves out the sound
 * and the event flush.
 */
#include "book/FBButtons.h"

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

FBExitBtn::FBExitBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                     const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kNoSound), m_screen(screen)
{
}

void FBExitBtn::Action(int16_t)
{
    // The button passes itself on because ExitAction releases it, after the exit sound has
    // finished or been cut short.
    m_screen.ExitAction(this);
}

FBSectionBtn::FBSectionBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                           const EFilmStripSpec& spec, int16_t layer, int16_t section)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kTabSound), m_screen(screen),
      m_nSection(section)
{
}

void FBSectionBtn::Action(int16_t)
{
    // Released before the action, since the section switch gives the tabs new pictures and
    // disables the tab of the section it opens.
    Release(0);
    m_screen.SectionTabAction(m_nSection);
}

FBPrintBtn::FBPrintBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                       const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kPrintSound), m_screen(screen)
{
}

void FBPrintBtn::Action(int16_t)
{
    // Released before the action, because PrintAction hides this button while the sheets are
    // printed and shows it again afterwards.
    Release(1);
    m_screen.PrintAction();
}

FBTOCBtn::FBTOCBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                   const EFilmStripSpec& spec, int16_t layer)
    : EFilmStripUpDownButton(owner, position, spec, layer, kShaped, kContentsSound),
      m_screen(screen)
{
}

void FBTOCBtn::Action(int16_t)
{
    // The action comes first here, so the contents page is loaded and the controls are refreshed
    // before the button comes up.
    m_screen.ContentsAction();
    Release(1);
}

FBBackBtn::FBBackBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                     const EFilmStripSpec& spec, int16_t layer)
    : ERepeatFilmStripButton(owner, position, spec, layer, kRepeatTicks, kRepeatTicks),
      m_screen(screen)
{
}

void FBBackBtn::Action(int16_t)
{
    m_screen.BackAction(false);
    Release(0);
}

void FBBackBtn::RepeatAction(int16_t)
{
    // No check is needed before a repeat: BackAction moves nowhere once the history is empty.
    m_screen.BackAction(true);
}

FBPageStepBtn::FBPageStepBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                             const EFilmStripSpec& spec, int16_t layer, int16_t step)
    : ERepeatFilmStripButton(owner, position, spec, layer, kRepeatTicks, kRepeatTicks),
      m_screen(screen), m_nStep(step)
{
}

void FBPageStepBtn::Action(int16_t)
{
    m_screen.PageStepAction(m_nStep, false);
    Release(0);
}

void FBPageStepBtn::RepeatAction(int16_t)
{
    // PageStepAction records the current page in the history before it tries the step. Without
    // this test, a button held at the first or last page would go on filling the history with that
    // same page.
    if (!(m_nStep > 0 ? m_screen.CanGoNext() : m_screen.CanGoPrevious()))
        return;
    m_screen.PageStepAction(m_nStep, true);
}

FBNextPgBtn::FBNextPgBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                         const EFilmStripSpec& spec, int16_t layer)
    : FBPageStepBtn(owner, screen, position, spec, layer, 1)
{
}

FBPrevPgBtn::FBPrevPgBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                         const EFilmStripSpec& spec, int16_t layer)
    : FBPageStepBtn(owner, screen, position, spec, layer, -1)
{
}

FBDemoBtn::FBDemoBtn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
                     const EFilmStripSpec& spec, int16_t layer, int16_t n)
    : EFilmStripToggleButton(owner, position, spec, layer, kShaped, 0, kDemoSound), m_frame(frame),
      m_nDemo(n)
{
}

void FBDemoBtn::Action(int16_t)
{
    Delay(0);
    m_frame.DemoButtonAction(m_nDemo);
}
