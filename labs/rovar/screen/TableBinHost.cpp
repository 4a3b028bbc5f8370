// The table screen as the parts bin sees it: the table's own services
// directly, the lab's brackets and flags through the screen's links.

#include "framework/CCoreBtn.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/UserTableWizard.h"

IRayQueue& CTableBinHost::GetRayQueue()
{
    return m_table;
}

// Places without a button are skipped. The extra layer is raised last, so it ends up in front of
// the buttons just raised.
void CTableBinHost::RaiseTableOverBin()
{
    for (TableButton place : {TableButton::Tour, TableButton::Open, TableButton::Save,
                              TableButton::NextExample, TableButton::Print})
        if (CCoreBtn* button = m_table.GetButton(place))
            button->BringToFront();
    m_table.RaiseCursorLayer(kCursorLayerExtra2);
}

int32_t CTableBinHost::GetTableToolMode()
{
    return m_table.GetToolMode();
}

void CTableBinHost::ClearRaysIfBeamOn()
{
    if (m_table.IsBeamSwitchDown())
        m_table.ClearRays();
}

void CTableBinHost::RequestTourStop()
{
    m_table.RequestGhostStop();
}

void CTableBinHost::BeginBusy()
{
    LabBeginBusy();
}

void CTableBinHost::EndBusy()
{
    LabEndBusy();
}

int16_t CTableBinHost::GetPointerShape()
{
    return LabCursorShape();
}

// Both calls are needed: the lab's shape decides what a click on a part does in HandlePartClick,
// while the table's call changes the picture on screen. With only one of them, the hand shown and
// the hand acted on would differ.
void CTableBinHost::SetPointerShape(int16_t shape)
{
    SetLabCursorShape(shape);
    m_table.SetCursorShape(shape, 0);
}

void CTableBinHost::AddBubbleHelp(CCoreBtn& button)
{
    LabAddBubbleHelp(&button);
}
