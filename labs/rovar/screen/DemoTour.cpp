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
// Off the table and off the bin: the lab's press there only puts the probe
// away.
constexpr CPoint16 kProbeLeavePoint(416, 278);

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

// --- the tour's steps ----------------------------------------------------------------------

// What a step does. Each step says whether the tour goes on; the moves and
// the waits stop it when a click or a stop request came.
enum class TourAct : uint8_t {
    Glide,       // to the place
    Drag,        // to the place, pressing on the part at `part`
    Click,       // on the part or button at `part`
    Press,       // a glide to the part or button at `part`, then a click on it
    Settle,      // show the screen, then wait `ticks`
    Delay,       // `ticks`, without looking for a click
    Pointer,     // the ghost's plain pointer
    Say,         // the clip `item`, once the sounds before it have ended
    DumpSounds,  // whatever is queued
    WaitSounds,  // until the sounds end or a click comes
    WaitAnims,   // until the animations end or a click comes
    CheckStop,   // a click or a stop request since the last look
    Blink,       // press and release the button at `part` three times
    Show,        // a glide to the button at `part`, held down there `ticks`
    ScrollTo,    // down the bin's window until the part at `part` shows
    Reading,     // the probe's picture `item` at the ghost less `at`
    LeaveProbe,  // the lab's own press that puts the probe away
    GhostToFront // the ghost pointer above whatever came up meanwhile
};

// A place on the screen, or a part or button: fixed, relative to the ghost,
// or one of the bin's or the table screen's tour targets.
enum class TourFrom : uint8_t { Screen, Ghost, Bin, Table };

struct TourPlace
{
    TourFrom from = TourFrom::Screen;
    int16_t target = 0;
    CPoint16 offset = CPoint16(0, 0);
};

struct TourStep
{
    TourAct act;
    TourPlace at{};
    TourPlace part{};
    double speed = kGlideNormal;
    int16_t ticks = 0;
    // The clip to say, or the probe's picture to show.
    int16_t item = 0;
    // Drags: the closed hand is shown for the drag.
    bool grab = true;
    // Steps taken with the probe out: when one of them stops the tour, the
    // probe is put away first.
    bool probeOut = false;
    // Readings: the probe's picture comes up above the rest first.
    bool raise = false;
};

namespace {

constexpr TourPlace At(int16_t x, int16_t y)
{
    return {TourFrom::Screen, 0, CPoint16(x, y)};
}
constexpr TourPlace Ahead(int16_t dx, int16_t dy)
{
    return {TourFrom::Ghost, 0, CPoint16(dx, dy)};
}
constexpr TourPlace Bin(int16_t target)
{
    return {TourFrom::Bin, target};
}
constexpr TourPlace Table(int16_t target, CPoint16 offset = CPoint16(0, 0))
{
    return {TourFrom::Table, target, offset};
}

constexpr TourStep GlideTo(TourPlace at, double speed = kGlideNormal, bool probeOut = false)
{
    return {.act = TourAct::Glide, .at = at, .speed = speed, .probeOut = probeOut};
}
constexpr TourStep DragTo(TourPlace at, TourPlace part, double speed = kGlideNormal,
                          bool grab = true)
{
    return {.act = TourAct::Drag, .at = at, .part = part, .speed = speed, .grab = grab};
}
constexpr TourStep ClickOn(TourPlace part)
{
    return {.act = TourAct::Click, .part = part};
}
constexpr TourStep PressOn(TourPlace part, double speed = kGlideNormal)
{
    return {.act = TourAct::Press, .part = part, .speed = speed};
}
constexpr TourStep Settle(int16_t ticks = 20)
{
    return {.act = TourAct::Settle, .ticks = ticks};
}
constexpr TourStep Pause(int16_t ticks)
{
    return {.act = TourAct::Delay, .ticks = ticks};
}
constexpr TourStep Say(int16_t clip)
{
    return {.act = TourAct::Say, .item = clip};
}
constexpr TourStep Do(TourAct act)
{
    return {.act = act};
}
constexpr TourStep Show(int16_t button, double speed = kGlideNormal)
{
    return {.act = TourAct::Show, .part = Table(button), .speed = speed, .ticks = 50};
}
constexpr TourStep Reading(int16_t dx, int16_t dy, int16_t picture, bool raise)
{
    return {.act = TourAct::Reading,
            .at = Ahead(int16_t(-dx), int16_t(-dy)),
            .ticks = 90,
            .item = picture,
            .probeOut = true,
            .raise = raise};
}

// The tour, after the table has been made ready for it.
constexpr TourStep kTourSteps[] = {
    // A white light onto the table.
    GlideTo(Bin(kTourBinWhiteBeam)),
    Settle(),
    DragTo(At(209, 167), Bin(kTourBinWhiteBeam)),
    GlideTo(Ahead(0, 30)),
    Do(TourAct::Pointer),
    Pause(0),
    // A mirror beside it, turned on its handle and moved.
    PressOn(Bin(kTourBinDrawer2)),
    GlideTo(Bin(kTourBinMirror)),
    Settle(),
    DragTo(At(483, 172), Bin(kTourBinMirror)),
    GlideTo(At(502, 158), kGlideSlow),
    Settle(),
    DragTo(At(486, 154), Table(kTourPlacedMirror), kGlideSlow, false),
    Settle(45),
    DragTo(At(468, 156), Table(kTourPlacedMirror), kGlideSlow, false),
    GlideTo(Ahead(0, 17)),
    Do(TourAct::Pointer),
    // The light on.
    Say(4464),
    PressOn(Table(kTourBeam)),
    Do(TourAct::WaitSounds),
    Do(TourAct::CheckStop),
    // The cyan filter into the beam, moved on the grid.
    PressOn(Bin(kTourBinDrawer4), kGlideFast),
    PressOn(Bin(kTourBinDownButton)),
    {.act = TourAct::ScrollTo, .part = Bin(kTourBinCyanFilter)},
    Do(TourAct::WaitAnims),
    Do(TourAct::DumpSounds),
    Say(4467),
    GlideTo(Bin(kTourBinCyanFilter)),
    Settle(),
    DragTo(At(408, 173), Bin(kTourBinCyanFilter)),
    Do(TourAct::Pointer),
    Pause(90),
    GlideTo(Ahead(0, 17)),
    Do(TourAct::Pointer),
    Pause(0),
    PressOn(Table(kTourGrid)),
    Pause(90),
    GlideTo(At(413, 173)),
    Settle(),
    DragTo(At(399, 165), Table(kTourPlacedCyanFilter), kGlideSlow),
    GlideTo(Ahead(17, 17)),
    Pause(10),
    Do(TourAct::WaitAnims),
    // The help button.
    Say(4465),
    GlideTo(Table(kTourHelp, CPoint16(0, 7))),
    Pause(60),
    {.act = TourAct::Blink, .part = Table(kTourHelp), .ticks = 30},
    Do(TourAct::CheckStop),
    // The light probe, read on both sides of the filter.
    Say(4466),
    PressOn(Table(kTourProbe)),
    Pause(0),
    GlideTo(At(378, 173), kGlideNormal, true),
    Reading(14, 67, kProbeLeftPicture, true),
    GlideTo(At(388, 193), kGlideSlow, true),
    GlideTo(At(446, 173), kGlideSlow, true),
    Reading(174, 67, kProbeRightPicture, false),
    GlideTo(At(446, 193), kGlideSlow, true),
    Do(TourAct::LeaveProbe),
    // The beams-only view on and off.
    Say(4468),
    PressOn(Table(kTourBeamsOnly)),
    Do(TourAct::WaitSounds),
    ClickOn(Table(kTourBeamsOnly)),
    // The light off, the table cleared.
    Say(4469),
    PressOn(Table(kTourBeam)),
    GlideTo(Table(kTourClear), kGlideSlow),
    Do(TourAct::WaitSounds),
    ClickOn(Table(kTourClear)),
    // The file and example buttons.
    Say(4470),
    Do(TourAct::GhostToFront),
    Show(kTourOpen),
    Show(kTourSave, kGlideSlow),
    Show(kTourPrint, kGlideSlow),
    Show(kTourNextExample, kGlideSlow),
    Pause(0),
    Do(TourAct::WaitSounds),
};

} // namespace

bool CUserTableWizard::TourSteps()
{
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
    if (LabBinCurrentDrawer() != 1 && !RunTourStep(PressOn(Bin(kTourBinDrawer1))))
        return false;

    for (const TourStep& step : kTourSteps) {
        if (!RunTourStep(step)) {
            if (step.probeOut)
                LabMouseDown(kProbeLeavePoint);
            return false;
        }
    }
    return true;
}

CPoint16 CUserTableWizard::TourPoint(const TourPlace& place) const
{
    switch (place.from) {
    case TourFrom::Ghost:
        return m_ghostPos + place.offset;
    case TourFrom::Bin:
        return LabBinTourPoint(place.target) + place.offset;
    case TourFrom::Table:
        return GetTourPoint(place.target) + place.offset;
    case TourFrom::Screen:
        break;
    }
    return place.offset;
}

CCorAnim* CUserTableWizard::TourPart(const TourPlace& place) const
{
    return place.from == TourFrom::Bin ? LabBinTourSprite(place.target)
                                       : GetTourSprite(place.target);
}

bool CUserTableWizard::RunTourStep(const TourStep& step)
{
    switch (step.act) {
    case TourAct::Glide:
        return Glide(TourPoint(step.at), step.speed);
    case TourAct::Drag:
        return Drag(TourPoint(step.at), step.speed, TourPart(step.part), step.grab);
    case TourAct::Press:
        if (!Glide(TourPoint(step.part), step.speed))
            return false;
        [[fallthrough]];
    case TourAct::Click:
        return ClickTarget(TourPart(step.part), step.part.from == TourFrom::Bin);
    case TourAct::Settle:
        Delay(0);
        UpdateScreen(0);
        Delay(step.ticks);
        return true;
    case TourAct::Delay:
        Delay(step.ticks);
        return true;
    case TourAct::Pointer:
        SetCursorShape(kCursorGhostPointer, 0);
        SetLabCursorShape(kCursorGhostPointer);
        return true;
    case TourAct::Say:
        while (IsSoundActive(-1) && !GetMouseClick(0))
            Delay(0);
        PlaySound(step.item, 0, 0);
        return true;
    case TourAct::DumpSounds:
        DumpSounds();
        return true;
    case TourAct::WaitSounds:
        return !WaitSoundsOrClick();
    case TourAct::WaitAnims:
        return !WaitAnimationsOrClick();
    case TourAct::CheckStop:
        return !StopWanted();
    case TourAct::Blink:
        for (int i = 0; i < 3; ++i) {
            Press(TourButton(step.part.target));
            Delay(step.ticks);
            Release(TourButton(step.part.target));
            Delay(step.ticks);
        }
        return true;
    case TourAct::Show:
        if (!Glide(TourPoint(step.part), step.speed))
            return false;
        Press(TourButton(step.part.target));
        Delay(step.ticks);
        Release(TourButton(step.part.target));
        return true;
    case TourAct::ScrollTo:
        return ScrollBinTo(step.part);
    case TourAct::Reading: {
        if (step.raise)
            AnimBringToFront(m_probeAnim);
        const CPoint16 at = TourPoint(step.at);
        AnimAddMoveTo(m_probeAnim, at.x, at.y);
        AnimAddSetSprite(m_probeAnim, step.item);
        Delay(step.ticks);
        AnimAddSetSprite(m_probeAnim, kNoSprite);
        return true;
    }
    case TourAct::LeaveProbe:
        LabMouseDown(kProbeLeavePoint);
        return true;
    case TourAct::GhostToFront:
        AnimBringToFront(m_ghostAnim);
        return true;
    }
    return true;
}

// The part may lie further down the drawer than one step brings into the
// window; the hand must end over the part it then takes.
bool CUserTableWizard::ScrollBinTo(const TourPlace& part)
{
    for (CPoint16 seen = TourPoint(part); !kBinWindowRect.Contains(seen);) {
        if (!ClickTarget(LabBinTourSprite(kTourBinDownButton), true))
            return false;
        const CPoint16 now = TourPoint(part);
        if (now == seen)
            break;
        seen = now;
    }
    return true;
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
