#pragma once

// What the book's buttons run, as the screens that own them offer it, so
// that a button reaches its own screen and includes neither the book
// screen nor its frames.

#include <cstdint>

class EFilmStripUpDownButton;

// The book screen's actions (its keys run the same ones); `repeat` is a
// held button's turn.
class IBookScreenActions
{
public:
    virtual ~IBookScreenActions() = default;
    virtual void BackAction(bool repeat) = 0;
    virtual void PageStepAction(int16_t step, bool repeat) = 0;
    virtual void ContentsAction() = 0;
    virtual void SectionTabAction(int16_t section) = 0;
    virtual void ExitAction(EFilmStripUpDownButton* button) = 0;
    virtual bool PrintAction() = 0;
    virtual bool CanGoNext() const = 0;
    virtual bool CanGoPrevious() const = 0;
};

// The demonstration frame's switches, 1 to 4.
class IBookDemoActions
{
public:
    virtual ~IBookDemoActions() = default;
    virtual void DemoButtonAction(int16_t n) = 0;
};
