// No sprite buttons yet: every place is empty.
#include "labs/rovar/screen/TableButtons.h"
// TableButtons.cpp defines this same function, so a program can link only one of the two files.
CCoreBtn* MakeTableButton(const TableButtonSpec&)
{
    return nullptr;
}
// With no hit on any place, the button handlers in HandleCommand all decline and only dialogs and
// parts can take a click.
bool CUserTableWizard::Hit(TableButton, CCorAnim*) const
{
    return false;
}
bool CUserTableWizard::IsEnabled(TableButton) const
{
    return false;
}
bool CUserTableWizard::IsPressed(TableButton) const
{
    return false;
}
void CUserTableWizard::Release(TableButton)
{
}
void CUserTableWizard::Press(TableButton)
{
}
bool CUserTableWizard::Track(TableButton)
{
    return false;
}
void CUserTableWizard::EnableButton(TableButton, bool)
{
}
void CUserTableWizard::DeleteButtons()
{
}
CCorAnim* TableButtonAnim(CCoreBtn*)
{
    return nullptr;
}
