#pragma once

// Buttons made of film strips: row 0 is the normal look, row 1 the pressed
// one, row 2 the disabled one (a strip of fewer rows hides the button while
// it is disabled). A completed click leaves the row that was shown during
// the press as the button's state row, so the base button toggles between
// rows 0 and 1; a push button that should spring back sets its state row to
// 0 in Clicked.

#include "framework/EFilmStrip.h"

#include <cstdint>

class EFilmStripButton : public EFilmStrip
{
public:
    enum : int32_t {
        kNotifyBeforeClick = 0,
        kNotifyAfterClick = 1,
        kNotifyNever = 2,
    };

    EFilmStripButton(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec, int16_t layer,
                     int16_t track, int16_t stateRow, int16_t clickSound);

    int16_t AddScanItem(CPoint16 highlightOffset, int16_t index) override;
    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    int16_t SetPicture(int16_t pictureId, int16_t share) override;
    // Shows the button in its state row again (or at all, when it hides
    // while disabled) and lets it take clicks.
    void Enable() override;
    // Shows row 2, or hides the button when its strip has no row 2.
    void Disable() override;

    virtual void Clicked(int16_t modifiers) = 0;
    virtual int16_t IsActive() { return m_bDisabled ? 0 : 1; }

    void UpdateHitRect();
    // Follows the press; 1 when it ended over the button.
    int16_t TrackPress(CPoint16 point);
    int16_t IsPointerInside();
    int16_t IsDisabled() const { return m_bDisabled; }
    // 0 when the row already is the state row.
    int16_t SetStateRow(int16_t row, int16_t update);
    int16_t GetStateRow() const { return m_nStateRow; }
    // The owner's Command with the command id and this button.
    void NotifyOwner();
    void SetCommandId(int16_t id) { m_nCommandId = id; }
    int16_t GetCommandId() const { return m_nCommandId; }
    void SetNotifyMode(int32_t mode) { m_nNotifyMode = mode; }
    int32_t GetNotifyMode() const { return m_nNotifyMode; }
    int16_t IsShaped() const { return m_bShaped; }
    // Relative to the window.
    const CRect16& GetHitRect() const { return m_HitRect; }

private:
    int16_t m_bHideWhenDisabled;
    int16_t m_bTrack;
    int16_t m_bShaped = 0;
    int16_t m_bDisabled = 0;
    int16_t m_nStateRow;
    int16_t m_nClickSound;
    int32_t m_nNotifyMode = kNotifyNever;
    int16_t m_nCommandId = -1;
    CRect16 m_HitRect;
};

// Stays in the look it was clicked into.
class EFilmStripToggleButton : public EFilmStripButton
{
public:
    using EFilmStripButton::EFilmStripButton;

    void Clicked(int16_t modifiers) override { Action(modifiers); }
    virtual void Action(int16_t /*modifiers*/) {}
};

// Goes down when clicked and stays down until the program puts it up; a
// second click within half a second of the one that put it down is a double
// click.
class EFilmStripUpDownButton : public EFilmStripButton
{
public:
    static constexpr uint32_t kDoubleClickTicks = 30;

    EFilmStripUpDownButton(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec,
                           int16_t layer, int16_t track, int16_t clickSound);

    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    void Clicked(int16_t modifiers) override { Action(modifiers); }
    int16_t IsActive() override { return !IsDisabled() && !IsDown() ? 1 : 0; }
    virtual void Action(int16_t /*modifiers*/) {}
    virtual void Released() {}
    virtual void DoubleClicked() {}

    int16_t IsDown() const { return GetStateRow() == 1 ? 1 : 0; }
    int16_t SetDown(int16_t update) { return SetStateRow(1, update); }
    int16_t SetUp(int16_t update) { return SetStateRow(0, update); }
    // Down, running the action when it was up.
    void Press(int16_t update);
    // Up, reporting the release when it was down.
    void Release(int16_t update);

private:
    uint32_t m_nLastClickTime = 0;
    bool m_bHasLastClick = false;
};

// Runs its action on the press, then its repeat action after the initial
// delay and every repeat interval while it is held over the button.
class ERepeatFilmStripButton : public EFilmStripUpDownButton
{
public:
    ERepeatFilmStripButton(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec,
                           int16_t layer, uint32_t initialDelay, uint32_t repeatInterval);

    int16_t MouseDown(CPoint16 point, int16_t modifiers) override;
    virtual void RepeatAction(int16_t /*modifiers*/) {}

    uint32_t GetInitialDelay() const { return m_nInitialDelay; }
    uint32_t GetRepeatInterval() const { return m_nRepeatInterval; }

private:
    uint32_t m_nInitialDelay;
    uint32_t m_nRepeatInterval;
};
