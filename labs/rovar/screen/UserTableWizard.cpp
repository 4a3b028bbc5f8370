/*
 * Ties the optical table's model to the controls around it: it makes the buttons, reacts to how a
 * ray trace ended, keeps the targets' display in step and switches the overlay and the probe tool.
 * Init registers the table as g_LabTable and as the drag loops' pointer source, and the destructor
 * takes both back. Several states have no field of their own but are read from a button, so
 * IsBeamSwitchDown and IsOverlayOn ask whether it is pressed. That makes the order of Press,
 * Release and EnableButton calls matter. Keys are passed on to whichever slot dialog is open.
 */
#include "labs/rovar/screen/UserTableWizard.h"

#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/optics/MixerObstacle.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/slots/SaveScroll.h"
#include "labs/rovar/table/TableFileCommands.h"

int16_t g_RetraceAfterOpen = 0;

namespace {

constexpr int16_t kOverlayPicture = 48;
// The panel's picture, whose opaque pixels take presses while it is up.
constexpr int16_t kPanelPicture = 236;
// Clip numbers serve twice: the narrator is offered the clip first, and the same number goes to
// PlaySound if it declines.
constexpr int16_t kClipTooManyRays = 4320;
constexpr int16_t kClipNoLight = 4323;
constexpr int16_t kSampleNameFont = 831;
constexpr int16_t kSampleNameFontSize = 12;
constexpr uint8_t kSampleNameColour = 24;
// The sample's name is kept in a box off the screen.
constexpr CPoint16 kSampleNameBoxPos(-10000, -10000);
constexpr CRect16 kSampleNameBoxRect(-10000, -10000, -9900, -9900);

// The class code is compared before the cast because static_cast checks nothing itself; f
// therefore receives only objects that report themselves as targets.
template <class F> void ForTargets(const std::vector<CObstacle*>& list, F f)
{
    for (CObstacle* e : list)
        if (e->GetClassCode() == int32_t(ClassCode::Target))
            f(static_cast<CTargetObstacle*>(e));
}

} // namespace

CUserTableWizard::CUserTableWizard() = default;

CUserTableWizard::~CUserTableWizard()
{
    // The two globals are cleared only while they still point here, so a table registered later
    // keeps its place.
    if (GetObstaclePointer() == &m_pointer)
        SetObstaclePointer(nullptr);
    if (g_LabTable == this)
        g_LabTable = nullptr;
    m_openDialog.reset();
    m_sampleDialog.reset();
    m_saveDialog.reset();
    DisposeAnim(m_overlayAnim);
    m_heldObject.reset();
    DisposeAnim(m_probeAnim);
    DisposeAnim(m_extraAnim1);
    DisposeAnim(m_extraAnim2);
    DisposeAnim(m_ghostAnim);
    DeleteButtons();
    // The box was built with pointers to the font and to m_sampleName, so it has to go before the
    // font.
    m_sampleNameBox.reset();
    m_sampleNameFont.reset();
    m_heldTable.clear();
    // Balances the one hide that HideRealCursor made, in case the table goes away while the probe
    // is in hand.
    if (m_realCursorHidden)
        ShowMouseCursor();
}

void CUserTableWizard::CreateControls()
{
    m_challengeOption = LabChallengeOption();
    // The spec's place picks the array index, so the order of entries in kTableButtonSpecs does
    // not matter here.
    for (const TableButtonSpec& spec : kTableButtonSpecs)
        m_buttons[size_t(spec.place)] = MakeTableButton(spec);
    // Matches the beam-off state that SetBeamButtons(0) sets later: without rays there is nothing
    // to isolate or probe.
    EnableButton(TableButton::BeamsOnly, false);
    EnableButton(TableButton::Probe, false);
    if (!LabPrefsAllowSave())
        EnableButton(TableButton::Save, false);
    if (!LabPrefsAllowPrint())
        EnableButton(TableButton::Print, false);
    m_panelShown = 0;
}

bool CUserTableWizard::HitsOverlayMask(CPoint16 point) const
{
    if (!m_extraAnim1)
        return false;
    // The picture's current position is asked for on each call, so the test follows the layer when
    // it moves.
    int16_t h = 0, v = 0;
    GetAnimLocation(m_extraAnim1, &h, &v);
    return MaskHitTest(point.x, point.y, kPanelPicture, h, v, false);
}

void CUserTableWizard::Init(const CRect16& area)
{
    CTableWizard::Init(area);
    m_toolMode = kToolModeNormal;
    m_rimSide = kNoRimSide;
    m_rimMarker = NewAnim(kRimMarkerPos.x, kRimMarkerPos.y, kNoSprite);
    m_overlayAnim = NewAnim(kBeamsOverlayPos.x, kBeamsOverlayPos.y, kNoSprite);
    // The overlay is sent behind the other sprites at once; later calls change only its picture,
    // between kOverlayPicture and kNoSprite.
    AnimSendToBack(m_overlayAnim);
    m_probeAnim = NewAnim(0, 0, kNoSprite);
    m_probePicture = kNoSprite;
    m_ghostAnim = NewAnim(0, 0, kNoSprite);
    m_ghostHotSpot = CPoint16(0, 0);
    for (int16_t spot = 1; spot <= 4; ++spot)
        EnableSpot(spot, 1);
    m_rotating = 0;
    // Minus one stands for no example shown yet, as 0 is already a valid index.
    m_exampleIndex = -1;
    m_exampleCount = CountExampleLayouts();
    m_sampleNameFont = std::make_unique<CTxtFont>(kSampleNameFont, kSampleNameFontSize, 1);
    m_sampleNameFont->SetTextColor(kSampleNameColour);
    m_sampleName = "";
    m_sampleNameBox = std::make_unique<CTextBox>(&m_sampleName, m_sampleNameFont.get(),
                                                 kSampleNameBoxPos, kSampleNameBoxRect,
                                                 uint8_t(textbox::kLeft | textbox::kMiddle), 0);
    m_sampleNameBox->Refresh(0);
    // From here on the drag loops of the parts read this table's virtual mouse, which can be
    // driven by the ghost cursor as well as by the real one.
    SetObstaclePointer(&m_pointer);
    g_LabTable = this;
}

// --- overrides ---------------------------------------------------------------------------

void CUserTableWizard::TraceRays(int16_t playSound)
{
    CTableWizard::TraceRays(playSound);
    // The base trace reports through g_TraceStatus. Both failures put the beam switch back up and
    // reset the status to Normal, so the next reader does not meet a stale failure; only an
    // overflow also clears the rays.
    if (g_TraceStatus == int32_t(TraceStatus::Overflow)) {
        LabBeginBusy();
        ClearRays();
        // The wait is needed only on the PlaySound path; a non-zero result from it cuts the clip
        // short.
        if (!LabNarratorSpeak(kClipTooManyRays)) {
            PlaySound(kClipTooManyRays, 0, 0);
            if (WaitSoundsOrClick())
                DumpSounds();
        }
        Release(TableButton::Beam);
        // The drawer is reopened only if the bin has something to offer.
        if (LabBinCountItems() > 0)
            LabBinOpenDrawer();
        g_TraceStatus = int32_t(TraceStatus::Normal);
        SetBeamButtons(0);
        LabEndBusy();
    } else if (g_TraceStatus == int32_t(TraceStatus::NoSource)) {
        Delay(60);
        PlaySound(kClipNoLight, 0, 0);
        if (WaitSoundsOrClick())
            DumpSounds();
        Release(TableButton::Beam);
        SetBeamButtons(0);
        g_TraceStatus = int32_t(TraceStatus::Normal);
    } else {
        // The challenge hears of a trace only when it ended without either failure.
        LabChallengeTraced();
    }
}

void CUserTableWizard::ClearRays()
{
    CTableWizard::ClearRays();
    // Mixers and targets carry results of the last trace in themselves, so dropping the rays alone
    // would leave old colours and lit targets on the table.
    for (CObstacle* e : mObjects) {
        if (e->GetClassCode() == int32_t(ClassCode::Mixer)) {
            static_cast<CMixerObstacle*>(e)->ResetColour();
        } else if (e->GetClassCode() == int32_t(ClassCode::Target)) {
            auto* t = static_cast<CTargetObstacle*>(e);
            t->SetLit(0);
            t->ResetHits();
            t->ResetDisplay();
        }
    }
}

void CUserTableWizard::UpdateTargets()
{
    // The flag's former value is put back at the end instead of 0, so a caller that had already
    // set it keeps it set.
    const int16_t wasBusy = LabIdleBusy();
    LabSetIdleBusy(1);
    ForTargets(mObjects, [this](CTargetObstacle* t) {
        // A satisfied target that is already lit is left alone, which avoids lighting it again on
        // each trace. An unsatisfied one is redrawn only if its result changed, and gets 0 instead
        // of 1 while a part is being turned.
        if (t->IsSatisfied()) {
            if (!t->IsLit())
                t->SetLit(1);
        } else if (t->IsChanged()) {
            t->ShowTraceResult(m_rotating == 0 ? 1 : 0);
        }
    });
    Delay(0);
    LabSetIdleBusy(wasBusy);
}

// --- target hooks ------------------------------------------------------------------------

void CUserTableWizard::ResetTargets(int16_t keepLit)
{
    ForTargets(mObjects, [keepLit](CTargetObstacle* t) {
        // With keepLit set, targets already reached keep their hits and display; with 0 each
        // target is reset.
        if (keepLit && t->IsLit())
            return;
        t->SetLit(0);
        t->ResetHits();
        t->ResetDisplay();
    });
}

void CUserTableWizard::CheckTargetHolds()
{
    // Puts a target's display back once its hold time, started by NoteTargetAnimEvent, has run
    // out. Lit targets keep theirs.
    ForTargets(mObjects, [](CTargetObstacle* t) {
        if (t->GetType() == optics::kTargetType && t->IsHoldOver() && !t->IsLit())
            t->ResetDisplay();
    });
}

void CUserTableWizard::NoteTargetAnimEvent(CCorAnim* anim)
{
    ForTargets(mObjects, [anim](CTargetObstacle* t) {
        if (t->GetMainAnim() == anim)
            t->StampHoldStart();
    });
}

void CUserTableWizard::NoteDotAnimEvent(CCorAnim* anim)
{
    ForTargets(mObjects, [anim](CTargetObstacle* t) {
        if (t->GetType() == optics::kTargetType && t->GetDotAnim() == anim)
            t->DisposeExtraSprite();
    });
}

// --- button states -----------------------------------------------------------------------

bool CUserTableWizard::IsBeamSwitchDown() const
{
    return IsPressed(TableButton::Beam);
}

bool CUserTableWizard::IsOverlayOn() const
{
    return IsPressed(TableButton::BeamsOnly);
}

bool CUserTableWizard::IsBusy() const
{
    return m_fileDialogOpen != 0 || HasSlotDialog();
}

// Clear is available only while the beam is off, BeamsOnly and Probe only while it is on.
void CUserTableWizard::SetBeamButtons(int16_t on)
{
    if (on) {
        EnableButton(TableButton::Clear, false);
        EnableButton(TableButton::BeamsOnly, true);
        EnableButton(TableButton::Probe, true);
        return;
    }
    EnableButton(TableButton::Clear, true);
    EnableButton(TableButton::Probe, false);
    // The overlay must be tested and hidden before its button is released, since IsOverlayOn reads
    // that button. Unlike SetOverlaySwitch(0), this path leaves the bin's drawer as it is.
    if (IsOverlayOn()) {
        HideOverlay();
        Release(TableButton::BeamsOnly);
    }
    EnableButton(TableButton::BeamsOnly, false);
}

void CUserTableWizard::SetButtonPressed(int16_t place, int16_t pressed)
{
    // The place comes in as a bare number and becomes an array index, so only 0 to 17 pass. A
    // disabled button is then left unchanged.
    if (place < 0 || place >= kTableButtonPlaces)
        return;
    const auto p = TableButton(place);
    if (!IsEnabled(p))
        return;
    if (pressed)
        Press(p);
    else
        Release(p);
}

void CUserTableWizard::SetGridSwitch(int16_t on)
{
    mGridPlacement = on ? 1 : 0;
    if (on)
        Press(TableButton::Grid);
    else
        Release(TableButton::Grid);
}

// Moves button, overlay and bin drawer together: the drawer closes while only the beams are shown
// and opens again afterwards.
void CUserTableWizard::SetOverlaySwitch(int16_t on)
{
    if (on) {
        Press(TableButton::BeamsOnly);
        ShowOverlay();
        LabBinCloseDrawer();
    } else {
        Release(TableButton::BeamsOnly);
        HideOverlay();
        LabBinOpenDrawer();
    }
}

void CUserTableWizard::ShowOverlay()
{
    ShowAllInBin();
    AnimAddSetSprite(m_overlayAnim, kOverlayPicture);
    Delay(0);
    Delay(0);
    UpdateScreen(0);
}

void CUserTableWizard::HideOverlay()
{
    ShowAllPlaced();
    AnimAddSetSprite(m_overlayAnim, kNoSprite);
    Delay(0);
    Delay(0);
    UpdateScreen(0);
}

void CUserTableWizard::OverlayOffIfOn()
{
    if (IsOverlayOn())
        SetOverlaySwitch(0);
}

// Asking for the current mode does nothing, so a repeated call cannot hide the cursor or press the
// button again. Any mode other than normal ends as kToolModeProbe.
void CUserTableWizard::SetToolMode(int32_t mode)
{
    if (mode == m_toolMode)
        return;
    if (mode == kToolModeNormal) {
        Release(TableButton::Probe);
        if (m_ghostOn) {
            SetCursorShape(kCursorNormal, 0);
            SetLabCursorShape(kCursorNormal);
        } else {
            ShowRealCursor();
        }
        AnimAddSetSprite(m_probeAnim, kNoSprite);
        m_probePicture = kNoSprite;
        m_toolMode = kToolModeNormal;
        return;
    }
    Press(TableButton::Probe);
    if (m_ghostOn) {
        // The ghost pointer itself shows the probe.
        SetCursorShape(kCursorProbe, 0);
        SetLabCursorShape(kCursorProbe);
    } else {
        // The probe sprite stands in for the hidden cursor, so its corner is set back by the hot
        // spot: with the pointer at (300, 200) and a hot spot of (5, 10) it goes to (295, 190).
        const CPoint16 pointer = GetMousePos();
        HideRealCursor();
        m_probeHotSpot = kProbeHotSpot;
        m_probePicture = kCursorProbe;
        AnimAddSetSprite(m_probeAnim, kCursorProbe);
        const CPoint16 at = pointer - m_probeHotSpot;
        AnimAddMoveTo(m_probeAnim, at.x, at.y);
        AnimBringToFront(m_probeAnim);
        UpdateScreen(0);
    }
    m_toolMode = kToolModeProbe;
}

void CUserTableWizard::HideRealCursor()
{
    // The guard makes repeated calls count as one hide, which a single ShowRealCursor undoes.
    if (m_realCursorHidden)
        return;
    HideMouseCursor();
    m_realCursorHidden = true;
}

void CUserTableWizard::ShowRealCursor()
{
    if (!m_realCursorHidden)
        return;
    ShowMouseCursor();
    m_realCursorHidden = false;
}

void CUserTableWizard::Speak(int16_t clip)
{
    if (!LabNarratorSpeak(clip))
        PlaySound(clip, 0, 0);
}

// --- keys --------------------------------------------------------------------------------

void CUserTableWizard::HandleKey(int16_t key)
{
    // At most one dialog gets the key. The dialog only marks itself finished; it is closed here,
    // after its own HandleKey has returned.
    if (m_openDialog) {
        m_openDialog->HandleKey(key);
        if (m_openDialog->IsDone())
            CloseOpenDialog();
    } else if (m_sampleDialog) {
        m_sampleDialog->HandleKey(key);
        if (m_sampleDialog->IsDone())
            CloseSampleDialog();
    } else if (m_saveDialog) {
        m_saveDialog->HandleKey(key);
        if (m_saveDialog->IsClosed())
            CloseSaveDialog();
    }
}
