// The file, slot-dialog, example, print and probe commands of the table
// screen. Until the slot dialogs exist they answer as cancelled, and the open
// button goes straight to the file import.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/table/TableFileCommands.h"

void CUserTableWizard::UpdateProbe(CPoint16 point)
{
    if (IsGhostActive())
        return;
    UpdateProbeAnim(m_probeAnim, m_probePicture, m_probeHotSpot,
                    ReadProbe(GetSurfaceSprite(), point), point);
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

void CUserTableWizard::StepExampleLayout(int16_t backwards)
{
    LabBeginBusy();
    m_exampleIndex = NextExampleIndex(m_exampleIndex, m_exampleCount, backwards != 0);
    ShowExampleLayout(*this, m_exampleIndex);
    LabEndBusy();
}

void CUserTableWizard::PrintTable()
{
    LabBeginBusy();
    PrintTableFrame(*this, m_overlayAnim && GetAnimSprite(m_overlayAnim) != kNoSpriteId);
    LabEndBusy();
}

void CUserTableWizard::AdjustBinCounts(int16_t fromLabel, int16_t giveBack)
{
    const auto counts = [fromLabel](const CObstacle* part) {
        return part->GetLabel() >= fromLabel && part->GetMode() == 0;
    };
    for (CObstacle* part : GetObjects())
        if (counts(part))
            LabBinAdjustCount(part, giveBack);
    for (CObstacle* source : GetSources())
        if (counts(source))
            LabBinAdjustCount(source, 0);
}

void CUserTableWizard::ExportPicture()
{
    m_fileDialogOpen = 1;
    ExportTablePicture(*this);
    Release(TableButton::Export);
    m_fileDialogOpen = 0;
}

void CUserTableWizard::OpenTable()
{
    m_openMode = 0;
    m_fileDialogOpen = 1;
    LabBeginBusy();
    if (OpenTableFile(*this))
        m_openMode = 1;
    LabEndBusy();
    Release(TableButton::Open);
    m_fileDialogOpen = 0;
}

bool CUserTableWizard::ShowSavedWork()
{
    // The beam stays on: the opened table (or the old one) is traced again.
    const bool beam = IsBeamSwitchDown();
    if (beam) {
        OverlayOffIfOn();
        ClearRays();
    }
    OpenTable();
    if (beam)
        TraceRays(0);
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
