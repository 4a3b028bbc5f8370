/*
 * Creates the table's sprite buttons and wraps the operations on them by place. The wrappers look
 * the button up on each call and accept an empty place: queries answer false and actions do
 * nothing, so click handlers need no null checks of their own.
 */
#include "labs/rovar/screen/TableButtons.h"

#include "framework/CCoreBtn.h"
#include "framework/CTwoStateBtn.h"
#include "labs/rovar/screen/LabLinks.h"

CCoreBtn* MakeTableButton(const TableButtonSpec& spec)
{
    CCoreBtn* b = spec.twoState ? new CTwoStateBtn : new CCoreBtn;
    b->Create(spec.picture, spec.x, spec.y, spec.width, spec.height);
    // A two-state button is not drawn here; only the plain kind gets its first Draw at this point.
    if (!spec.twoState)
        b->Draw();
    LabAddBubbleHelp(b);
    return b;
}

// --- button helpers ------------------------------------------------------------------------

bool CUserTableWizard::Hit(TableButton place, CCorAnim* anim) const
{
    CCoreBtn* b = Button(place);
    return b && anim && b->OwnsSprite(anim);
}

bool CUserTableWizard::IsEnabled(TableButton place) const
{
    CCoreBtn* b = Button(place);
    return b && b->IsEnabled();
}

bool CUserTableWizard::IsPressed(TableButton place) const
{
    CCoreBtn* b = Button(place);
    return b && b->IsPressed();
}

void CUserTableWizard::Release(TableButton place)
{
    if (CCoreBtn* b = Button(place))
        b->Release();
}

void CUserTableWizard::Press(TableButton place)
{
    if (CCoreBtn* b = Button(place))
        b->Press();
}

bool CUserTableWizard::Track(TableButton place)
{
    CCoreBtn* b = Button(place);
    return b && b->Track();
}

void CUserTableWizard::EnableButton(TableButton place, bool enabled)
{
    CCoreBtn* b = Button(place);
    if (!b)
        return;
    if (enabled)
        b->Enable();
    else
        b->Disable();
}

void CUserTableWizard::DeleteButtons()
{
    // The loop variable is a reference to the stored pointer, so the slot itself is cleared and a
    // second call deletes only nulls.
    for (CCoreBtn*& b : m_buttons) {
        delete b;
        b = nullptr;
    }
}

CCorAnim* TableButtonAnim(CCoreBtn* button)
{
    return button ? button->GetAnim() : nullptr;
}

CPoint16 TableButtonCentre(CCoreBtn* button)
{
    return button ? button->GetCentre() : CPoint16(0, 0);
}
