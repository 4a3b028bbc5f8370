/*
 * Declares the buttons that FBModule and FBDemoFrame create for themselves. Each keeps a reference
 * to the interface it reports to, so the screen or frame must outlive its buttons; both own their
 * buttons, which keeps to that. Action runs for a click, and the repeating buttons add
 * RepeatAction for a button held down. The numbered and directional classes at the end of each
 * family merely fix a constructor argument of their base.
 */
#pragma once

// The book's film-strip buttons. Each fixes its options and runs one of the
// actions of the screen that made it (the keys run the same ones).

#include "book/BookActions.h"
#include "framework/EFilmStripButton.h"

#include <cstdint>

// Unlike the other buttons it hands itself to the screen, which decides when it is released.
class FBExitBtn : public EFilmStripUpDownButton
{
public:
    FBExitBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
              const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
};

// One class for the four tabs: the section is its only difference.
class FBSectionBtn : public EFilmStripUpDownButton
{
public:
    FBSectionBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                 const EFilmStripSpec& spec, int16_t layer, int16_t section);
    void Action(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
    // Passed unchanged to SectionTabAction as the section to open.
    int16_t m_nSection;
};

// Whether it is enabled is decided outside the class, by FBModule::CanPrint.
class FBPrintBtn : public EFilmStripUpDownButton
{
public:
    FBPrintBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
               const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
};

// Its action goes to page 1 of the current section and leaves the old page in the history.
class FBTOCBtn : public EFilmStripUpDownButton
{
public:
    FBTOCBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
             const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
};

// Each click or repeat takes one entry off the screen's history.
class FBBackBtn : public ERepeatFilmStripButton
{
public:
    FBBackBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
              const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
    void RepeatAction(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
};

// Serves both directions: the sign of the step also selects whether CanGoNext or CanGoPrevious
// must agree before a repeat.
class FBPageStepBtn : public ERepeatFilmStripButton
{
public:
    FBPageStepBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                  const EFilmStripSpec& spec, int16_t layer, int16_t step);
    void Action(int16_t modifiers) override;
    void RepeatAction(int16_t modifiers) override;

private:
    IBookScreenActions& m_screen;
    // Added to the page number: 1 for the next page, -1 for the previous one.
    int16_t m_nStep;
};

class FBNextPgBtn : public FBPageStepBtn
{
public:
    FBNextPgBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                const EFilmStripSpec& spec, int16_t layer);
};

class FBPrevPgBtn : public FBPageStepBtn
{
public:
    FBPrevPgBtn(EDirector* owner, IBookScreenActions& screen, CPoint16 position,
                const EFilmStripSpec& spec, int16_t layer);
};

// A toggle button whose state row, 1 for down, is what the demo frame reads as the switch being
// on. The frame sets the row itself for the demo types where a click must select one button or
// spring back.
class FBDemoBtn : public EFilmStripToggleButton
{
public:
    FBDemoBtn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
              const EFilmStripSpec& spec, int16_t layer, int16_t n);
    void Action(int16_t modifiers) override;

private:
    IBookDemoActions& m_frame;
    // Counts from 1, so it belongs to entry m_nDemo - 1 of the frame's arrays and of the record's
    // demos.
    int16_t m_nDemo;
};

// The four numbered classes differ in nothing but the demo number they pass to FBDemoBtn.
class FBDemo1Btn : public FBDemoBtn
{
public:
    FBDemo1Btn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
               const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, frame, position, spec, layer, 1)
    {
    }
};

class FBDemo2Btn : public FBDemoBtn
{
public:
    FBDemo2Btn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
               const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, frame, position, spec, layer, 2)
    {
    }
};

class FBDemo3Btn : public FBDemoBtn
{
public:
    FBDemo3Btn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
               const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, frame, position, spec, layer, 3)
    {
    }
};

class FBDemo4Btn : public FBDemoBtn
{
public:
    FBDemo4Btn(EDirector* owner, IBookDemoActions& frame, CPoint16 position,
               const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, frame, position, spec, layer, 4)
    {
    }
};
