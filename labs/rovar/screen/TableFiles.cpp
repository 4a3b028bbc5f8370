// The file, slot-dialog, example, print and probe commands of the table
// screen. Until their dialogs and services exist they answer as cancelled and
// leave the table as it was.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"

void CUserTableWizard::UpdateProbe(CPoint16 point)
{
    ShowProbeOffTable(point);
}

void CUserTableWizard::ShowProbeOffTable(CPoint16 point)
{
    if (m_probePicture != kCursorProbe) {
        AnimAddSetSprite(m_probeAnim, kCursorProbe);
        m_probePicture = kCursorProbe;
        m_probeHotSpot = CPoint16(14, 0);
    }
    const CPoint16 at = point - m_probeHotSpot;
    AnimAddMoveTo(m_probeAnim, at.x, at.y);
    UpdateScreen(0);
}

void CUserTableWizard::StepExampleLayout(int16_t)
{
}

void CUserTableWizard::PrintTable()
{
}

void CUserTableWizard::ExportPicture()
{
    Release(TableButton::Export);
}

bool CUserTableWizard::ShowSavedWork()
{
    return false;
}

bool CUserTableWizard::ShowSaveDialog()
{
    return false;
}

bool CUserTableWizard::ShowLabFiles()
{
    return false;
}
