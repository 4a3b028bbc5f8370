// The file, slot-dialog, example, print and probe commands of the table
// screen. The slot dialogs run no loop of their own: the screen opens them,
// passes them its clicks and keys and deletes them once they are done.

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CTextBox.h"
#include "framework/ToolboxText.h"
#include "labs/rovar/LabShared.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/slots/SaveScroll.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableFileCommands.h"
#include "platform/files.h"

namespace {

constexpr uint8_t kSlotPanelColours[5] = {134, 134, 132, 25, 132};
constexpr int16_t kSlotFontList = 831;
constexpr int16_t kSlotFontSize = 12;
constexpr int16_t kSlotRows = 20;
constexpr int16_t kSlotColumns = 3;
constexpr uint8_t kSlotFrameColour = 25;
constexpr int16_t kSavedWorkUnopenedText = 10;
constexpr int16_t kSavedWorkPlace = 7;
constexpr int16_t kSamplesUnreadText = 11;
constexpr int16_t kSamplesPlace = 8;

// The table whose open or save dialog is showing, for the file buttons'
// callbacks.
CUserTableWizard* s_openingTable = nullptr;
CUserTableWizard* s_savingTable = nullptr;

// The dialog takes a plain function pointer, so the callback finds its table through
// s_openingTable. With no table set it answers 0 and opens nothing.
int16_t OnSavedWorkClosed(std::vector<uint8_t>*)
{
    return s_openingTable ? s_openingTable->OpenFromSavedWork() : 0;
}

int16_t OnSaveToFile(const uint8_t* table, size_t size)
{
    return s_savingTable ? s_savingTable->SaveToFile(table, size) : 0;
}

} // namespace

void CUserTableWizard::UpdateProbe(CPoint16 point)
{
    if (IsGhostActive())
        return;
    UpdateProbeAnim(m_probeAnim, m_probePicture, m_probeHotSpot,
                    ReadProbe(GetSurfaceSprite(), point), point);
}

void CUserTableWizard::ShowProbeOffTable(CPoint16 point)
{
    // The picture and its hot spot change together, and only when another picture was showing.
    // With hot spot (14, 0), a point at (100, 50) puts the sprite at (86, 50).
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

// Walks the parts on the table and adjusts the bin's count for those that are free and whose label
// is at least fromLabel. Objects pass giveBack on, while sources pass 0 whatever the caller asked
// for.
void CUserTableWizard::AdjustBinCounts(int16_t fromLabel, int16_t giveBack)
{
    const auto counts = [fromLabel](const CObstacle* part) {
        return part->GetLabel() >= fromLabel && part->GetMode() == kPartFree;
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
    // The flag is up for as long as the file dialog may run, and drops only after the button has
    // been released.
    m_fileDialogOpen = 1;
    ExportTablePicture(*this);
    Release(TableButton::Export);
    m_fileDialogOpen = 0;
}

void CUserTableWizard::OpenTable()
{
    // Reset first, so that an open which fails leaves kOpenedNothing behind. Only a successful
    // OpenTableFile sets kOpenedTable.
    m_openMode = kOpenedNothing;
    m_fileDialogOpen = 1;
    LabBeginBusy();
    if (OpenTableFile(*this))
        m_openMode = kOpenedTable;
    LabEndBusy();
    Release(TableButton::Open);
    m_fileDialogOpen = 0;
}

// Returns true only if the dialog is up and needs clicks routed to it. False means that another
// slot dialog is showing, or that this one was done as soon as it was built.
bool CUserTableWizard::ShowSavedWork()
{
    if (HasSlotDialog())
        return false;
    LabBeginBusy();
    // Set before the dialog is built, so that its callback has a table to work on from the start.
    // Each path that destroys the dialog must clear it again.
    s_openingTable = this;
    m_openDialog = std::make_unique<COpenScroll>(
        kSlotRows, kSlotColumns, kSlotPictureBase, int16_t(kLabFilesModule), kSlotPanelColours,
        &m_openedTable, nullptr, &m_openMode, kSlotFontList, kSlotFontSize, &OnSavedWorkClosed);
    LabEndBusy();
    if (!m_openDialog->IsDone())
        return true;
    // No saved-work file to show: the child hears why; the command is over.
    const int16_t status = m_openDialog->GetFileStatus();
    // The status had to be read first, because it comes from the dialog that is destroyed here.
    m_openDialog.reset();
    s_openingTable = nullptr;
    ErrorAlert(status, kSlotErrorWhatList, kSavedWorkUnopenedText, kSlotErrorWhereList,
               kSavedWorkPlace);
    return false;
}

// Runs as the dialog's callback while that dialog still exists. The rays are cleared before the
// load, and g_RetraceAfterOpen leaves the new trace to CloseOpenDialog. The result is 1 even if no
// table was opened; m_openMode tells the difference.
int16_t CUserTableWizard::OpenFromSavedWork()
{
    OverlayOffIfOn();
    if (IsBeamSwitchDown()) {
        ClearRays();
        g_RetraceAfterOpen = 1;
    }
    OpenTable();
    return 1;
}

// A showing dialog claims the click: the result is true even when the dialog had no use for it,
// and *taken holds the dialog's own answer. With no dialog the result is false and *taken is not
// written.
bool CUserTableWizard::RouteDialogs(CCorAnim* anim, int16_t spriteId, int16_t* taken)
{
    if (m_openDialog) {
        *taken = m_openDialog->OnSpriteClick(anim, spriteId) ? 1 : 0;
        // The dialog is destroyed only after its click handler has returned, not from within it.
        if (*taken && m_openDialog->IsDone())
            CloseOpenDialog();
        return true;
    }
    if (m_sampleDialog) {
        *taken = m_sampleDialog->OnSpriteClick(anim, spriteId) ? 1 : 0;
        if (*taken && m_sampleDialog->IsDone())
            CloseSampleDialog();
        return true;
    }
    if (m_saveDialog) {
        *taken = m_saveDialog->OnSpriteClick(anim, spriteId) ? 1 : 0;
        if (*taken && m_saveDialog->IsClosed())
            CloseSaveDialog();
        return true;
    }
    return false;
}

void CUserTableWizard::CloseOpenDialog()
{
    // Two outcomes need work once the dialog is gone. For kOpenedTable the bytes in m_openedTable
    // are still to be rebuilt into a table. For kOpenedThroughFile only the retrace that
    // OpenFromSavedWork asked for is left.
    const uint16_t mode = m_openMode;
    m_openDialog.reset();
    s_openingTable = nullptr;
    // The dialog's modal area gave Ctrl+A back when it closed.
    EnableAdultSectionKey(0);
    Delay(10);
    Release(TableButton::Open);
    if (mode == kOpenedTable) {
        RestoreTable();
    } else if (mode == kOpenedThroughFile && g_RetraceAfterOpen) {
        TraceRays(0);
        g_RetraceAfterOpen = 0;
    }
    // Cleared last, since RestoreTable reads these bytes.
    m_openedTable.clear();
}

void CUserTableWizard::CloseSampleDialog()
{
    const uint16_t mode = m_openMode;
    m_sampleDialog.reset();
    EnableAdultSectionKey(0);
    Delay(10);
    Release(TableButton::SampleTables);
    if (mode == kOpenedTable)
        RestoreSampleTable();
    m_openedTable.clear();
}

bool CUserTableWizard::RestoreTable()
{
    return RestoreOpened(false);
}

bool CUserTableWizard::RestoreSampleTable()
{
    return RestoreOpened(true);
}

// Rebuilds the table from m_openedTable. Opened work keeps the beam as it was and is traced again,
// whereas a sample starts with beam and grid switched off.
bool CUserTableWizard::RestoreOpened(bool sample)
{
    CLayout checked;
    // Checked before anything on screen changes, so bytes that do not read as a table leave the
    // present one as it was.
    if (!ReadOpenableTable(m_openedTable.data(), m_openedTable.size(), checked)) {
        TellNotATable();
        return false;
    }
    OverlayOffIfOn();
    const bool beam = IsBeamSwitchDown();
    if (beam) {
        if (sample)
            SetButtonPressed(int16_t(TableButton::Beam), 0);
        ClearRays();
        if (sample)
            SetBeamButtons(0);
    }
    const bool built = RestoreTableImage(*this, m_openedTable.data(), m_openedTable.size());
    if (sample) {
        SetGridSwitch(0);
        m_sampleName = "";
        if (m_sampleNameBox)
            m_sampleNameBox->Refresh(0);
    } else if (beam) {
        TraceRays(0);
    }
    UpdateScreen(0);
    return built;
}

int16_t CUserTableWizard::SaveToFile(const uint8_t* table, size_t size)
{
    m_fileDialogOpen = 1;
    const bool written = SaveTableFile(table, size);
    m_fileDialogOpen = 0;
    return written ? 1 : 0;
}

bool CUserTableWizard::ShowSaveDialog()
{
    // Needs a table already held in m_heldTable. The dialog is given a pointer into that buffer,
    // so the buffer must not change or be freed while the dialog exists.
    if (HasSlotDialog() || m_heldTable.empty())
        return false;
    LabBeginBusy();
    s_savingTable = this;
    const int16_t picture = RenderTableSnapshot(*this, kExportFramePicture);
    m_saveDialog = std::make_unique<CSaveScroll>(
        kSlotRows, kSlotColumns, kSlotPictureBase, int16_t(kLabFilesModule), picture, true,
        kSlotFrameColour, kSlotPanelColours, m_heldTable.data(), m_heldTable.size(), &m_saveResult,
        &OnSaveToFile, kSlotFontList, kSlotFontSize);
    LabEndBusy();
    if (!m_saveDialog->IsClosed())
        return true;
    // The saved-work file could not be opened; the dialog has said so.
    m_saveDialog.reset();
    s_savingTable = nullptr;
    return false;
}

void CUserTableWizard::CloseSaveDialog()
{
    // The dialog goes before FreeHeldTable, because it was given a pointer into the held table.
    m_saveDialog.reset();
    s_savingTable = nullptr;
    EnableAdultSectionKey(0);
    Delay(10);
    Release(TableButton::Save);
    FreeHeldTable();
}

bool CUserTableWizard::HandleScanPoint()
{
    if (!m_saveDialog)
        return false;
    // The answer is kept in a local because CloseSaveDialog destroys the dialog. Unlike a click, a
    // scan point leads to the closed check even when it was not taken.
    const bool taken = m_saveDialog->OnScanPoint();
    if (m_saveDialog->IsClosed())
        CloseSaveDialog();
    return taken;
}

bool CUserTableWizard::ShowLabFiles()
{
    if (HasSlotDialog())
        return false;
    LabBeginBusy();
    m_sampleDialog = std::make_unique<COpenScrollLab>(
        kSlotColumns, kSlotPictureBase, int16_t(kLabFilesModule), kSlotPanelColours, &m_openedTable,
        nullptr, &m_openMode, kSlotFontList, kSlotFontSize, &m_sampleName);
    LabEndBusy();
    // Being open is not enough here: at least one slot must be usable, or the dialog is taken down
    // again and an error is shown.
    if (!m_sampleDialog->IsDone() && m_sampleDialog->HasUsableSlot())
        return true;
    // Missing, damaged or without a table that reads: the child hears why
    // instead of meeting an empty dialog, and the teacher which file it is.
    // A file that opened but holds no table that reads is a damaged one.
    const int16_t status =
        m_sampleDialog->GetFileStatus() ? m_sampleDialog->GetFileStatus() : int16_t(kRscNoMap);
    // Copied as a string, since the dialog that supplies the path is destroyed on the next line.
    std::string file = m_sampleDialog->GetFilePath();
    m_sampleDialog.reset();
    EnableAdultSectionKey(0);
    const bool missing = status == kRscFileNotFound;
    // Only a missing file has its path replaced by the list of places. "labs/set.dat" is cut to
    // "set.dat"; without a slash, npos + 1 wraps to 0 and the whole string is the name. Two places
    // come out as "first or second".
    if (missing) {
        // Every place it was looked for.
        const std::string name = file.substr(file.rfind('/') + 1);
        file.clear();
        for (const std::string& place : ShippedFilePlaces(name))
            file += (file.empty() ? "" : " or ") + platform::NativePath(place);
    }
    ErrorAlert(status, kSlotErrorWhatList, kSamplesUnreadText, kSlotErrorWhereList, kSamplesPlace,
               file, missing);
    return false;
}
