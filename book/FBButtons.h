#pragma once

// The book's film-strip buttons. Each fixes its options and runs one of the
// book screen's actions (the keys run the same ones).

#include "framework/EFilmStripButton.h"

#include <cstdint>

class FBExitBtn : public EFilmStripUpDownButton
{
public:
    FBExitBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

// One class for the four tabs: the section is its only difference.
class FBSectionBtn : public EFilmStripUpDownButton
{
public:
    FBSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
                 int16_t section);
    void Action(int16_t modifiers) override;

private:
    int16_t m_nSection;
};

class FBRovarSectionBtn : public FBSectionBtn
{
public:
    FBRovarSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                      int16_t layer);
};

class FBElecSectionBtn : public FBSectionBtn
{
public:
    FBElecSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                     int16_t layer);
};

class FBSoundSectionBtn : public FBSectionBtn
{
public:
    FBSoundSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                      int16_t layer);
};

class FBTitleSectionBtn : public FBSectionBtn
{
public:
    FBTitleSectionBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec,
                      int16_t layer);
};

class FBPrintBtn : public EFilmStripUpDownButton
{
public:
    FBPrintBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

class FBTOCBtn : public EFilmStripUpDownButton
{
public:
    FBTOCBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
};

class FBBackBtn : public ERepeatFilmStripButton
{
public:
    FBBackBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
    void Action(int16_t modifiers) override;
    void RepeatAction(int16_t modifiers) override;
};

class FBPageStepBtn : public ERepeatFilmStripButton
{
public:
    FBPageStepBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
                  int16_t step);
    void Action(int16_t modifiers) override;
    void RepeatAction(int16_t modifiers) override;

private:
    int16_t m_nStep;
};

class FBNextPgBtn : public FBPageStepBtn
{
public:
    FBNextPgBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
};

class FBPrevPgBtn : public FBPageStepBtn
{
public:
    FBPrevPgBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer);
};

class FBDemoBtn : public EFilmStripToggleButton
{
public:
    FBDemoBtn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer,
              int16_t n);
    void Action(int16_t modifiers) override;

private:
    int16_t m_nDemo;
};

class FBDemo1Btn : public FBDemoBtn
{
public:
    FBDemo1Btn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, position, spec, layer, 1)
    {
    }
};

class FBDemo2Btn : public FBDemoBtn
{
public:
    FBDemo2Btn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, position, spec, layer, 2)
    {
    }
};

class FBDemo3Btn : public FBDemoBtn
{
public:
    FBDemo3Btn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, position, spec, layer, 3)
    {
    }
};

class FBDemo4Btn : public FBDemoBtn
{
public:
    FBDemo4Btn(EDirector* owner, CPoint16 position, const EFilmStripSpec& spec, int16_t layer)
        : FBDemoBtn(owner, position, spec, layer, 4)
    {
    }
};
