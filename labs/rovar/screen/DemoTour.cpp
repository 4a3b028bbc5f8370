#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/SpriteGlue.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "platform/trace.h"

namespace {

constexpr int16_t kSyntheticSprite = -10000;
constexpr int16_t kProbeLeftPicture = 6926;
constexpr int16_t kProbeRightPicture = 6932;

TableButton TourButton(int16_t target)
{
    switch (target) {
    case kTourBeamsOnly:
        return TableButton::BeamsOnly;
    case kTourGrid:
        return TableButton::Grid;
    case kTourHelp:
        return TableButton::Help;
    case kTourBeam:
        return TableButton::Beam;
    case kTourClear:
        return TableButton::Clear;
    case kTourChallengeSpare:
        return TableButton::ChallengeSpare;
    case kTourProbe:
        return TableButton::Probe;
    case kTourOpen:
        return TableButton::Open;
    case kTourSave:
        return TableButton::Save;
    case kTourNextExample:
        return TableButton::NextExample;
    case kTourPrint:
        return TableButton::Print;
    default:
        return TableButton(-1);
    }
}

// Whether the placed part is the one the tour target means.
bool IsTourPart(CObstacle* e, int16_t target)
{
    if (target == kTourPlacedMirror)
        return e->GetType() == optics::kMirrorType;
    return e->GetType() == optics::kFilterType && e->GetColour() == optics::kCyanLight;
}

} // namespace

// --- tour targets --------------------------------------------------------------------------

CPoint16 CUserTableWizard::GetTourPoint(int16_t target) const
{
    if (target == kTourPlacedMirror || target == kTourPlacedCyanFilter) {
        for (CObstacle* e : mObjects)
            if (IsTourPart(e, target))
                return LabToScreen(e->GetPosition());
        return CPoint16(0, 0);
    }
    return TableButtonCentre(Button(TourButton(target)));
}

CCorAnim* CUserTableWizard::GetTourSprite(int16_t target) const
{
    if (target == kTourPlacedMirror || target == kTourPlacedCyanFilter) {
        for (CObstacle* e : mObjects)
            if (IsTourPart(e, target))
                return e->GetMainAnim();
        return nullptr;
    }
    if (target < kTourBeamsOnly || target > kTourProbe)
        return nullptr;
    CCoreBtn* b = Button(TourButton(target));
    return b ? TableButtonAnim(b) : nullptr;
}

// --- the tour's moves ----------------------------------------------------------------------

bool CUserTableWizard::StopWanted()
{
    return m_ghostStopRequest != 0 || GetMouseClick(0) != 0;
}

bool CUserTableWizard::Glide(CPoint16 to, double speed)
{
    StartGhostMove(m_ghostPos, to, speed, 1);
    if (WaitAnimationsOrClick())
        return false;
    return !StopWanted();
}

bool CUserTableWizard::Drag(CPoint16 to, double speed, CCorAnim* anim, bool setShape)
{
    m_ghostButton = 1;
    if (setShape) {
        SetCursorShape(kCursorClosedHand, 0);
        SetLabCursorShape(kCursorClosedHand);
    }
    StartGhostMove(m_ghostPos, to, speed, 0);
    // The grab offset of the drag loops is taken from here.
    m_ghostClick = m_ghostPos;
    // A part from the bin goes through the lab's click entry too, which
    // drops it on the table at the end of the drag.
    if (anim)
        LabAnimClicked(anim, kSyntheticSprite);
    // Nothing took the press: the pointer still ends where it was going.
    if (m_ghostButton) {
        m_ghostButton = 0;
        m_glideLeft = 0;
        m_ghostPos = to;
        const CPoint16 at = to - m_ghostHotSpot;
        AnimAddMoveTo(m_ghostAnim, at.x, at.y);
    }
    return !StopWanted();
}

bool CUserTableWizard::ClickTarget(CCorAnim* anim, bool fromBin)
{
    m_ghostClick = m_ghostPos;
    if (anim) {
        if (fromBin)
            LabBinClick(anim, kSyntheticSprite);
        else
            LabAnimClicked(anim, kSyntheticSprite);
    }
    return !StopWanted();
}

void CUserTableWizard::Settle()
{
    Delay(0);
    UpdateScreen(0);
    Delay(20);
}

void CUserTableWizard::Quiet()
{
    while (IsSoundActive(-1) && !GetMouseClick(0))
        Delay(0);
}

// --- the tour ------------------------------------------------------------------------------

void CUserTableWizard::RunDemoTour()
{
    if (m_ghostOn)
        return;
    HideRealCursor();
    m_ghostOn = 1;
    m_ghostStopRequest = 0;
    AnimBringToFront(m_ghostAnim);
    const bool hadCopy = !IsEmpty();
    if (hadCopy) {
        m_tourCopy = SaveLayout();
        if (IsBeamSwitchDown()) {
            Release(TableButton::Beam);
            SetBeamButtons(0);
            ClearRays();
        }
        Reset();
    }
    platform::Trace(platform::TraceArea::Core, "the tour begins");
    TourSteps();
    EndTour(hadCopy);
}

bool CUserTableWizard::TourSteps()
{
    const auto pointer = [this] {
        SetCursorShape(kCursorGhostPointer, 0);
        SetLabCursorShape(kCursorGhostPointer);
    };
    const auto at = [this](CPoint16 d) { return m_ghostPos + d; };

    if (!IsPressed(TableButton::Grid))
        SetGridSwitch(1);
    if (!LabBinShowsDrawerStart(1)) {
        LabBinSelectDrawer(1);
        if (WaitAnimationsOrClick())
            return false;
    }
    DumpSounds();
    PlayConsecutiveSound(4463, 0, 0);
    Delay(45);
    SetCursorShape(kCursorGhostPointer, 0);
    GetMouse(&m_ghostPos.x, &m_ghostPos.y);
    if (StopWanted())
        return false;

    if (LabBinCurrentDrawer() != 1) {
        if (!Glide(LabBinTourPoint(kTourBinDrawer1), kGlideNormal) ||
            !ClickTarget(LabBinTourSprite(kTourBinDrawer1), true))
            return false;
    }
    if (!Glide(LabBinTourPoint(kTourBinWhiteBeam), kGlideNormal))
        return false;
    Settle();
    if (!Drag(CPoint16(209, 167), kGlideNormal, LabBinTourSprite(kTourBinWhiteBeam), true))
        return false;
    if (!Glide(at(CPoint16(0, 30)), kGlideNormal))
        return false;
    pointer();
    Delay(0);

    if (!Glide(LabBinTourPoint(kTourBinDrawer2), kGlideNormal) ||
        !ClickTarget(LabBinTourSprite(kTourBinDrawer2), true))
        return false;
    if (!Glide(LabBinTourPoint(kTourBinMirror), kGlideNormal))
        return false;
    Settle();
    if (!Drag(CPoint16(483, 172), kGlideNormal, LabBinTourSprite(kTourBinMirror), true))
        return false;

    if (!Glide(CPoint16(502, 158), kGlideSlow))
        return false;
    Settle();
    if (!Drag(CPoint16(486, 154), kGlideSlow, GetTourSprite(kTourPlacedMirror), false))
        return false;
    Delay(0);
    UpdateScreen(0);
    Delay(45);
    if (!Drag(CPoint16(468, 156), kGlideSlow, GetTourSprite(kTourPlacedMirror), false))
        return false;

    if (!Glide(at(CPoint16(0, 17)), kGlideNormal))
        return false;
    pointer();
    Quiet();
    PlaySound(4464, 0, 0);
    if (!Glide(GetTourPoint(kTourBeam), kGlideNormal) ||
        !ClickTarget(GetTourSprite(kTourBeam), false))
        return false;
    if (WaitSoundsOrClick() || StopWanted())
        return false;

    if (!Glide(LabBinTourPoint(kTourBinDrawer4), kGlideFast) ||
        !ClickTarget(LabBinTourSprite(kTourBinDrawer4), true))
        return false;
    if (!Glide(LabBinTourPoint(kTourBinDownButton), kGlideNormal) ||
        !ClickTarget(LabBinTourSprite(kTourBinDownButton), true))
        return false;
    // The filter may lie further down the drawer than one step brings into
    // the window; the hand must end over the part it then takes.
    for (CPoint16 seen = LabBinTourPoint(kTourBinCyanFilter); !kBinWindowRect.Contains(seen);) {
        if (!ClickTarget(LabBinTourSprite(kTourBinDownButton), true))
            return false;
        const CPoint16 now = LabBinTourPoint(kTourBinCyanFilter);
        if (now == seen)
            break;
        seen = now;
    }
    if (WaitAnimationsOrClick())
        return false;

    DumpSounds();
    Quiet();
    PlaySound(4467, 0, 0);
    if (!Glide(LabBinTourPoint(kTourBinCyanFilter), kGlideNormal))
        return false;
    Settle();
    if (!Drag(CPoint16(408, 173), kGlideNormal, LabBinTourSprite(kTourBinCyanFilter), true))
        return false;
    pointer();
    Delay(90);
    if (!Glide(at(CPoint16(0, 17)), kGlideNormal))
        return false;
    pointer();
    Delay(0);

    if (!Glide(GetTourPoint(kTourGrid), kGlideNormal) ||
        !ClickTarget(GetTourSprite(kTourGrid), false))
        return false;
    Delay(90);
    if (!Glide(CPoint16(413, 173), kGlideNormal))
        return false;
    Settle();
    if (!Drag(CPoint16(399, 165), kGlideSlow, GetTourSprite(kTourPlacedCyanFilter), true))
        return false;
    if (!Glide(at(CPoint16(17, 17)), kGlideNormal))
        return false;
    Delay(10);
    if (WaitAnimationsOrClick())
        return false;
    Quiet();
    PlaySound(4465, 0, 0);

    if (!Glide(GetTourPoint(kTourHelp) + CPoint16(0, 7), kGlideNormal))
        return false;
    Delay(60);
    for (int i = 0; i < 3; ++i) {
        Press(TableButton::Help);
        Delay(30);
        Release(TableButton::Help);
        Delay(30);
    }
    if (StopWanted())
        return false;

    Quiet();
    PlaySound(4466, 0, 0);
    if (!Glide(GetTourPoint(kTourProbe), kGlideNormal) ||
        !ClickTarget(GetTourSprite(kTourProbe), false))
        return false;
    Delay(0);
    bool going = Glide(CPoint16(378, 173), kGlideNormal);
    if (going) {
        AnimBringToFront(m_probeAnim);
        const CPoint16 left = m_ghostPos - CPoint16(14, 67);
        AnimAddMoveTo(m_probeAnim, left.x, left.y);
        AnimAddSetSprite(m_probeAnim, kProbeLeftPicture);
        Delay(90);
        AnimAddSetSprite(m_probeAnim, kNoSprite);
        going = Glide(CPoint16(388, 193), kGlideSlow) && Glide(CPoint16(446, 173), kGlideSlow);
    }
    if (going) {
        const CPoint16 right = m_ghostPos - CPoint16(174, 67);
        AnimAddMoveTo(m_probeAnim, right.x, right.y);
        AnimAddSetSprite(m_probeAnim, kProbeRightPicture);
        Delay(90);
        AnimAddSetSprite(m_probeAnim, kNoSprite);
        going = Glide(CPoint16(446, 193), kGlideSlow);
    }
    // Leaves the probe whatever happened on the way.
    LabMouseDown(CPoint16(416, 278));
    if (!going)
        return false;

    Quiet();
    PlaySound(4468, 0, 0);
    if (!Glide(GetTourPoint(kTourBeamsOnly), kGlideNormal) ||
        !ClickTarget(GetTourSprite(kTourBeamsOnly), false))
        return false;
    if (WaitSoundsOrClick() || !ClickTarget(GetTourSprite(kTourBeamsOnly), false))
        return false;
    Quiet();
    PlaySound(4469, 0, 0);
    if (!Glide(GetTourPoint(kTourBeam), kGlideNormal) ||
        !ClickTarget(GetTourSprite(kTourBeam), false))
        return false;
    if (!Glide(GetTourPoint(kTourClear), kGlideSlow) || WaitSoundsOrClick() ||
        !ClickTarget(GetTourSprite(kTourClear), false))
        return false;

    Quiet();
    PlaySound(4470, 0, 0);
    AnimBringToFront(m_ghostAnim);
    const std::pair<int16_t, double> shown[] = {{kTourOpen, kGlideNormal},
                                                {kTourSave, kGlideSlow},
                                                {kTourPrint, kGlideSlow},
                                                {kTourNextExample, kGlideSlow}};
    for (const auto& [target, speed] : shown) {
        if (!Glide(GetTourPoint(target), speed))
            return false;
        Press(TourButton(target));
        Delay(50);
        Release(TourButton(target));
    }
    Delay(0);
    return !WaitSoundsOrClick();
}

void CUserTableWizard::EndTour(bool hadCopy)
{
    DumpSounds();
    ClearAnimScript(m_ghostAnim);
    AnimAddSetSprite(m_ghostAnim, kNoSprite);
    UpdateScreen(0);
    Reset();
    if (IsBeamSwitchDown()) {
        OverlayOffIfOn();
        ClearRays();
        SetButtonPressed(int16_t(TableButton::Beam), 0);
        SetBeamButtons(0);
    }
    // The probe is left while the ghost still holds the pointer, so that
    // the real cursor is shown once.
    if (m_toolMode == kToolModeProbe)
        SetToolMode(kToolModeNormal);
    m_ghostOn = 0;
    m_ghostButton = 0;
    m_glideLeft = 0;
    m_ghostStopRequest = 0;
    ShowRealCursor();
    SetMouseCursorSprite(0, 0);
    SetLabCursorShape(kCursorNormal);
    if (hadCopy && m_tourCopy) {
        BuildFromLayout(*m_tourCopy, 0, nullptr, 0);
        ShowAllPlaced();
        UpdateScreen(0);
    }
    m_tourCopy.reset();
    FreeHeldTable();
}
