/*
 * Turns a mouse press on a film strip into a lasting state. MouseDown plays the sound, TrackPress
 * follows the pointer and leaves the strip on one of its rows, and that row becomes the state row
 * before the owner and Clicked hear of it. The drawn row and m_nStateRow are kept apart, so a
 * disabled button can look different and still remember where it stood. The up-down button adds a
 * latched state and double-click timing to this path, while the repeating button replaces it with
 * a polling loop of its own.
 */
#include "framework/EFilmStripButton.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "framework/ECursorManager.h"
#include "framework/EDirector.h"
#include "framework/EObjectCORE.h"
#include "framework/ESoundPlayer.h"
#include "framework/ModalTurn.h"
#include "framework/SpriteGlue.h"

namespace {

// The union of two rectangles of which either may be empty.
CRect16 UnionOfNonEmpty(const CRect16& a, const CRect16& b)
{
    // An empty rectangle hands back the other one unchanged, so its coordinates cannot stretch the
    // result. Two empty ones give an empty one.
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return a.Union(b);
}

// The repeat loop does not return while the button is held, so it calls this to give the top
// director its idle turns.
void IdleTop()
{
    if (EDirector* top = GetTopDirector())
        top->IdleIfAllowed();
}

} // namespace

// --- the button -------------------------------------------------------------------

EFilmStripButton::EFilmStripButton(EDirector* owner, CPoint16 window, const EFilmStripSpec& spec,
                                   int16_t layer, int16_t track, int16_t stateRow,
                                   int16_t clickSound)
    : EFilmStrip(owner, window, spec, layer, stateRow, 0, 0, 1),
      m_bHideWhenDisabled(spec.rows < 3 ? 1 : 0), m_bTrack(track ? 1 : 0), m_nStateRow(stateRow),
      m_nClickSound(clickSound)
{
    // Without this call m_bShaped and the hit rectangle would keep their defaults until the first
    // SetPicture.
    UpdateHitRect();
}

int16_t EFilmStripButton::AddScanItem(CPoint16 highlightOffset, int16_t index)
{
    return IsActive() ? EFilmStrip::AddScanItem(highlightOffset, index) : int16_t(-1);
}

int16_t EFilmStripButton::SetPicture(int16_t pictureId, int16_t share)
{
    const int16_t id = EFilmStrip::SetPicture(pictureId, share);
    // The shapes were measured on the previous picture, so they are measured again once the base
    // class has switched.
    UpdateHitRect();
    return id;
}

// Sets m_bShaped when the normal and pressed cells differ in shape, and then makes the hit
// rectangle cover both. Each opaque area is first made relative to its own cell: if the normal one
// spans 2 to 20 and the pressed cell starts at 40 with pixels from 44 to 62, the latter becomes 4
// to 22 and the union spans 2 to 22.
void EFilmStripButton::UpdateHitRect()
{
    if (!m_bTrack)
        return;
    // With a single row there is no pressed look to compare.
    if (GetRowCount() < 2) {
        m_bShaped = 0;
        return;
    }
    const CRect16 normal = GetCellRect(0, GetColumn());
    const CRect16 pressed = GetCellRect(1, GetColumn());
    const CPoint16 normalAt(normal.left, normal.top);
    const CPoint16 pressedAt(pressed.left, pressed.top);
    m_bShaped = SameShape(GetPictureId(), normal, pressedAt - normalAt) ? 0 : 1;
    if (!m_bShaped)
        return;
    const CRect16 a = GetOpaqueBounds(GetPictureId(), normal).OffsetByNegative(normalAt);
    const CRect16 b = GetOpaqueBounds(GetPictureId(), pressed).OffsetByNegative(pressedAt);
    m_HitRect = UnionOfNonEmpty(a, b);
}

// For a shaped button the fixed union is tested, so the answer does not change with the row being
// shown.
int16_t EFilmStripButton::IsPointerInside()
{
    if (m_bShaped)
        return m_HitRect.OffsetBy(GetPosition()).Contains(GetCursorManager()->GetMousePosition())
                   ? 1
                   : 0;
    return IsUnderCursor() ? 1 : 0;
}

int16_t EFilmStripButton::TrackPress(CPoint16 point)
{
    const int16_t row = GetRow();
    const int16_t column = GetColumn();
    // Row 0 leads to row 1 and any other row leads back to 0, which is what makes the base button
    // toggle.
    const int16_t other = row == 0 ? 1 : 0;
    // Without tracking the click counts at once, wherever the mouse button is released later.
    if (!m_bTrack) {
        SetCell(other, column);
        Update();
        return 1;
    }
    if (m_bShaped) {
        const CRect16 rect = m_HitRect.OffsetBy(GetPosition());
        return TrackCellWhilePressedInRect(point, 0, &rect, other, column, row, column);
    }
    return TrackCellWhilePressed(point, 0, other, column, row, column);
}

int16_t EFilmStripButton::MouseDown(CPoint16 point, int16_t modifiers)
{
    if (!IsActive())
        return 0;
    // The sound comes before the tracking, so a press that is dragged off and dropped is heard
    // too.
    PlayButtonSound(m_nClickSound, 1);
    if (!TrackPress(point))
        return 0;
    // This must come before the notification and Clicked: both see the new state, and a row that
    // Clicked sets through SetStateRow is not overwritten.
    m_nStateRow = GetRow();
    if (m_nNotifyMode == kNotifyBeforeClick)
        NotifyOwner();
    Clicked(modifiers);
    if (m_nNotifyMode == kNotifyAfterClick)
        NotifyOwner();
    return 1;
}

int16_t EFilmStripButton::SetStateRow(int16_t row, int16_t update)
{
    if (row == m_nStateRow)
        return 0;
    // While disabled only the row number is recorded, and the disabled look stays until Enable
    // draws the recorded row.
    if (!m_bDisabled) {
        SetCell(row, GetColumn());
        if (update)
            Update();
    }
    m_nStateRow = row;
    return 1;
}

void EFilmStripButton::Enable()
{
    if (!m_bDisabled)
        return;
    if (m_bHideWhenDisabled)
        Show(kEffectPlain);
    SetCell(m_nStateRow, GetColumn());
    EFilmStrip::Enable();
    m_bDisabled = 0;
}

void EFilmStripButton::Disable()
{
    if (m_bDisabled)
        return;
    // m_nStateRow is left alone, because row 2 is only a look and Enable needs the row from
    // before.
    if (m_bHideWhenDisabled)
        Hide(kEffectPlain);
    else
        SetCell(2, GetColumn());
    EFilmStrip::Disable();
    m_bDisabled = 1;
}

void EFilmStripButton::NotifyOwner()
{
    if (EDirector* owner = GetOwner())
        owner->Command(m_nCommandId, reinterpret_cast<intptr_t>(this));
}

// --- up and down --------------------------------------------------------------------

EFilmStripUpDownButton::EFilmStripUpDownButton(EDirector* owner, CPoint16 window,
                                               const EFilmStripSpec& spec, int16_t layer,
                                               int16_t track, int16_t clickSound)
    : EFilmStripButton(owner, window, spec, layer, track, 0, clickSound)
{
}

int16_t EFilmStripUpDownButton::MouseDown(CPoint16 point, int16_t modifiers)
{
    if (IsDisabled())
        return 0;
    // The time is taken before the base call, which may last as long as the press, so double
    // clicks are measured from press to press. With a first press at 100, one at 120 is a double
    // click (20 of 30 ticks) and one at 131 is not.
    const uint32_t now = TickCount();
    // Only a click that put the button down starts the double-click time.
    const bool isDouble =
        m_bHasLastClick && now >= m_nLastClickTime && now - m_nLastClickTime <= kDoubleClickTicks;
    int16_t result = EFilmStripButton::MouseDown(point, modifiers);
    // On the second click the button is already down, so IsActive makes the base call return 0.
    // The double click is reported here and the result raised to 1.
    if (IsDown()) {
        if (isDouble) {
            DoubleClicked();
            m_bHasLastClick = false;
            result = 1;
        } else {
            m_nLastClickTime = now;
            m_bHasLastClick = true;
        }
    } else {
        m_bHasLastClick = false;
    }
    return result;
}

void EFilmStripUpDownButton::Press(int16_t update)
{
    if (SetDown(update))
        Action(0);
}

void EFilmStripUpDownButton::Release(int16_t update)
{
    if (SetUp(update))
        Released();
}

// --- repeating ----------------------------------------------------------------------

ERepeatFilmStripButton::ERepeatFilmStripButton(EDirector* owner, CPoint16 window,
                                               const EFilmStripSpec& spec, int16_t layer,
                                               uint32_t initialDelay, uint32_t repeatInterval)
    : EFilmStripUpDownButton(owner, window, spec, layer, 1, -1), m_nInitialDelay(initialDelay),
      m_nRepeatInterval(repeatInterval)
{
}

// Does not go through the base MouseDown, so there is no click sound, no toggling and no
// notification of the owner.
int16_t ERepeatFilmStripButton::MouseDown(CPoint16, int16_t modifiers)
{
    if (!IsActive())
        return 0;
    SetDown(1);
    Action(modifiers);
    // Action may have disabled the button, in which case no repeating starts.
    if (!IsDisabled() && !IsScanningEngaged()) {
        uint32_t next = TickCount() + m_nInitialDelay;
        ECursorManager* cursor = GetCursorManager();
        while (cursor->StillDown()) {
            if (IsPointerInside()) {
                SetDown(1);
                const uint32_t now = TickCount();
                // The signed difference still works when the tick counter wraps: now 5 and next
                // 0xFFFFFFFB give 10, which is due.
                if (static_cast<int32_t>(now - next) >= 0) {
                    RepeatAction(GetModifierState());
                    if (IsDisabled())
                        break;
                    // Counted from the end of the action, so a slow one causes no burst of overdue
                    // repeats. With an interval of 6, an action that ends at 140 is followed by
                    // one at 146 at the earliest.
                    next = TickCount() + m_nRepeatInterval;
                }
            } else {
                // The due time is not moved while the pointer is away, so coming back after it has
                // passed repeats at once.
                SetUp(1);
            }
            IdleTop();
            if (!FrameworkModalTurn())
                break;
            cursor = GetCursorManager();
        }
    }
    // Each way out of the loop leads here, so Released follows even when the pointer had left and
    // the button was already up.
    SetUp(1);
    Released();
    return 1;
}
