/*
 * Routes a click on the table screen to the part or button it landed on and carries out the
 * command. HandleCommand offers the click to the dialogs first, then to parts, switches,
 * challenge, example and file buttons until one takes it; the tool button is asked separately at
 * the end. Button handlers share a pattern: Hit finds the button, Track follows the press and
 * tells whether it counts, and the action follows. A handler answers 1 for a click on its button
 * even when Track refuses the press, so that click goes no further down the chain.
 */
#include "engine/media/SoundApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "labs/rovar/screen/TableButtons.h"
#include "labs/rovar/screen/UserTableWizard.h"

namespace {

constexpr int16_t kSoundBeam = 895;
constexpr int16_t kSoundButton = 8989;
constexpr int16_t kSoundClear = 899;
constexpr int16_t kSoundHelp = 8977;
constexpr int16_t kSoundBook = 8982;
constexpr int16_t kSoundGrab = 894;
constexpr int16_t kSoundChallenge = 8983;
constexpr int16_t kSoundHint = 893;
constexpr int16_t kSoundTopics = 8981;

} // namespace

int16_t CUserTableWizard::ClickSound(int16_t id, int16_t channel)
{
    const int16_t c = PlayConsecutiveSound(id, channel, 0);
    // A zero answer from the sound call is replaced by the channel that was asked for.
    return c ? c : channel;
}

// --- grabbing and turning ------------------------------------------------------------------

void CUserTableWizard::GrabPart(CObstacle* part)
{
    if (LabCursorShape() != kCursorClosedHand) {
        SetLabCursorShape(kCursorClosedHand);
        SetCursorShape(kCursorClosedHand, 0);
    }
    // The rays are cleared while the part is still on the table, before RemoveObject takes it off
    // and the drag begins.
    if (IsBeamSwitchDown())
        ClearRays();
    m_heldObject = RemoveObject(part);
    PlayConsecutiveSound(kSoundGrab, 0, 0);
    part->DragMove();
}

void CUserTableWizard::TurnPart(CObstacle* part)
{
    m_rotating = 1;
    // The switch is read once before the drag, and the same answer decides at the end whether the
    // rays are traced again.
    const bool beam = IsBeamSwitchDown();
    if (beam)
        ClearRays();
    const float kept = part->GetAngle();
    PlayConsecutiveSound(kSoundGrab, 0, 0);
    part->DragRotate();
    PlayConsecutiveSound(kSoundPlaced, 0, 0);
    m_rotating = 0;
    CPoint16 proposed(0, 0);
    // The union equals the table's rectangle only when the part lies wholly inside it; a part
    // reaching 4 pixels past the right edge widens the union and fails the test. DropObject is
    // asked only when the part fits, and a nonzero answer also refuses the turn. Either way the
    // angle held before the drag comes back, and the handles are placed again to match it.
    if (part->GetBounds().Union(kTableRect) != kTableRect || DropObject(part, &proposed)) {
        part->SetAngle(kept);
        part->PlaceHandles();
        part->ShowPlaced();
    }
    // Only the verdict mattered; the place the search proposed is not used.
    g_TraceStatus = int32_t(TraceStatus::Normal);
    if (beam)
        TraceRays(0);
}

// --- routing a click -----------------------------------------------------------------------

int16_t CUserTableWizard::HandleCommand(CCorAnim* anim, int16_t spriteId)
{
    int16_t taken = 0;
    // Control is read before any handler runs, so a key change during a drag or a tracked press
    // does not alter how this click is treated.
    const bool ctrl = IsControlKeyDown() != 0;

    // A slot dialog is modal: while one is open it takes every click.
    if (RouteDialogs(anim, spriteId, &taken))
        return 1;

    taken = HandlePartClick(anim, spriteId, ctrl);
    if (!taken)
        taken = HandleSwitchCommand(anim);
    if (!taken)
        taken = HandleChallengeCommand(anim);
    if (!taken) {
        bool leftForBook = false;
        taken = HandleExampleCommand(anim, ctrl, &leftForBook);
        // The Book button ends the routing here, so neither the tool button nor the closing Delay
        // runs after it.
        if (leftForBook)
            return 1;
    }
    if (!taken)
        taken = HandleFileCommand(anim);
    // Asked even when the click is already taken; it can set the result to 1 but does not clear
    // it.
    if (HandleToolCommand(anim))
        taken = 1;
    Delay(0);
    return taken;
}

int16_t CUserTableWizard::HandlePartClick(CCorAnim* anim, int16_t spriteId, bool ctrl)
{
    // The loop walks a copy of the list, so changes made to the list while a part is handled
    // cannot upset the iteration.
    for (CObstacle* s : std::vector<CObstacle*>(mSources)) {
        if (!s->OwnsAnimation(anim, spriteId))
            continue;
        // Control switches a source between free and fixed. Without it, only the open hand grabs,
        // yet the click counts as taken under any other shape too.
        if (ctrl)
            s->CycleMode(s->GetMode() == kPartFree ? kPartFixed : kPartFree);
        else if (LabCursorShape() == kCursorOpenHand)
            GrabPart(s);
        return 1;
    }
    for (CObstacle* e : std::vector<CObstacle*>(mObjects)) {
        if (!e->OwnsAnimation(anim, spriteId))
            continue;
        if (ctrl) {
            e->CycleMode(-1);
            return 1;
        }
        // A fixed part declines the click before it is brought to the front, so its place in the
        // stacking stays as it was.
        if (e->GetMode() == kPartFixed)
            return 0;
        e->BringToFront();
        const int16_t shape = LabCursorShape();
        if (shape == kCursorTurn) {
            TurnPart(e);
            return 1;
        }
        if (e->GetMode() == kPartTurnOnly)
            return 0; // not carried: it only turns
        // The closed hand grabs only during a tour, where the ghost may already show it when the
        // click arrives; with the real mouse the hand has to be open.
        if (shape == kCursorOpenHand || (m_ghostOn && shape == kCursorClosedHand)) {
            GrabPart(e);
            return 1;
        }
        return 0;
    }
    return 0;
}

int16_t CUserTableWizard::HandleSwitchCommand(CCorAnim* anim)
{
    if (Hit(TableButton::Beam, anim)) {
        ClickSound(kSoundBeam, 0);
        if (Track(TableButton::Beam)) {
            // IsPressed is read after Track, so it gives the switch's new position: down lights
            // the beam, up clears the rays and opens the drawer if the bin holds anything.
            if (IsPressed(TableButton::Beam)) {
                SetBeamButtons(1);
                TraceRays(1);
            } else {
                ClearRays();
                if (LabBinCountItems() > 0)
                    LabBinOpenDrawer();
                SetBeamButtons(0);
                Delay(0);
            }
        }
        return 1;
    }
    if (Hit(TableButton::Grid, anim)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::Grid))
            mGridPlacement = IsPressed(TableButton::Grid) ? 1 : 0;
        return 1;
    }
    if (Hit(TableButton::BeamsOnly, anim) && IsEnabled(TableButton::BeamsOnly)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::BeamsOnly))
            SetOverlaySwitch(IsPressed(TableButton::BeamsOnly) ? 1 : 0);
        return 1;
    }
    if (Hit(TableButton::Clear, anim) && IsEnabled(TableButton::Clear)) {
        if (Track(TableButton::Clear)) {
            // The challenge state is read once and used on both sides of Reset: the bin counts are
            // adjusted before the table is emptied, and the challenge's layout is loaded again
            // only after it.
            const bool challenge = LabChallengeActive();
            if (challenge)
                AdjustBinCounts(1, 1);
            Reset();
            ClickSound(kSoundClear, 0);
            Delay(10);
            Release(TableButton::Clear);
            if (challenge)
                LabChallengeReloadLayout();
            Delay(0);
            UpdateScreen(0);
        }
        return 1;
    }
    return 0;
}

int16_t CUserTableWizard::HandleChallengeCommand(CCorAnim* anim)
{
    if (Hit(TableButton::ChallengeStart, anim) && IsEnabled(TableButton::ChallengeStart)) {
        ClickSound(kSoundChallenge, 0);
        if (Track(TableButton::ChallengeStart)) {
            OverlayOffIfOn();
            // A lit beam is put out in full before the challenge starts or stops: switch up, rays
            // cleared, dependent buttons set.
            if (IsBeamSwitchDown()) {
                Release(TableButton::Beam);
                ClearRays();
                SetBeamButtons(0);
            }
            // This button works the other way round from the Beam switch: the up position after
            // tracking starts the challenges, and the down position stops them.
            if (!IsPressed(TableButton::ChallengeStart)) {
                if (CCoreBtn* hint = Button(TableButton::ChallengeHint))
                    hint->Draw();
                if (CCoreBtn* topics = Button(TableButton::ChallengeChoice);
                    topics && m_challengeOption)
                    topics->Draw();
                LabChallengeStart();
            } else {
                if (CCoreBtn* hint = Button(TableButton::ChallengeHint))
                    hint->Hide();
                if (CCoreBtn* topics = Button(TableButton::ChallengeChoice))
                    topics->Hide();
                // Stopping hides the topics button whatever m_challengeOption says, although
                // starting draws it only when that is set, and it turns the grid switch on.
                SetGridSwitch(1);
                LabChallengeStop();
            }
        }
        return 1;
    }
    if (Hit(TableButton::ChallengeHint, anim) && IsEnabled(TableButton::ChallengeHint)) {
        ClickSound(kSoundHint, 0);
        if (Track(TableButton::ChallengeHint)) {
            // The short delay keeps the pressed picture visible before the button comes up.
            Delay(10);
            Release(TableButton::ChallengeHint);
            LabChallengeHint();
        }
        return 1;
    }
    if (Hit(TableButton::ChallengeChoice, anim) && IsEnabled(TableButton::ChallengeChoice) &&
        !LabChallengePanelShown()) {
        ClickSound(kSoundTopics, 0);
        if (Track(TableButton::ChallengeChoice)) {
            Delay(10);
            Release(TableButton::ChallengeChoice);
            UpdateScreen(0);
            PreloadAnimResources(109);
            LabChallengeChooseTopic();
        }
        return 1;
    }
    if (Hit(TableButton::Help, anim) && IsEnabled(TableButton::Help)) {
        if (Track(TableButton::Help)) {
            PreloadAnimResources(106);
            ClickSound(kSoundHelp, 0);
            LabShowQuickPanel(LabChallengeTopicPanel());
            // The button stays down until the panel call returns.
            Release(TableButton::Help);
        }
        return 1;
    }
    return 0;
}

int16_t CUserTableWizard::HandleExampleCommand(CCorAnim* anim, bool ctrl, bool* leftForBook)
{
    if (Hit(TableButton::NextExample, anim) && IsEnabled(TableButton::NextExample)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::NextExample)) {
            // Rays of the old layout are cleared before the next one is loaded. The beam is on
            // afterwards whatever it was before, so the switch is set by hand to match the rays
            // traced below.
            if (IsBeamSwitchDown()) {
                OverlayOffIfOn();
                ClearRays();
            }
            StepExampleLayout(ctrl ? 1 : 0);
            SetBeamButtons(1);
            SetButtonPressed(int16_t(TableButton::Beam), 1);
            TraceRays(0);
            Release(TableButton::NextExample);
        }
        return 1;
    }
    // The flag is set for any click on the enabled button, even one Track refuses, and makes
    // HandleCommand return at once.
    if (Hit(TableButton::Book, anim) && IsEnabled(TableButton::Book)) {
        ClickSound(kSoundBook, 0);
        if (Track(TableButton::Book)) {
            Delay(10);
            Release(TableButton::Book);
            LabEnterBook();
        }
        *leftForBook = true;
        return 1;
    }
    if (Hit(TableButton::Tour, anim) && IsEnabled(TableButton::Tour) && !LabChallengeActive()) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::Tour)) {
            OverlayOffIfOn();
            Delay(10);
            // Released before the tour runs, so the button is already up when the tour begins.
            Release(TableButton::Tour);
            RunDemoTour();
        }
        return 1;
    }
    return 0;
}

int16_t CUserTableWizard::HandleFileCommand(CCorAnim* anim)
{
    if (Hit(TableButton::Print, anim) && IsEnabled(TableButton::Print)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::Print)) {
            PrintTable();
            Delay(10);
            Release(TableButton::Print);
        }
        return 1;
    }
    if (Hit(TableButton::Open, anim) && IsEnabled(TableButton::Open)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::Open)) {
            PreloadAnimResources(110);
            // The button comes up here only when the dialog fails to open; otherwise it is left
            // pressed.
            if (!ShowSavedWork()) {
                Delay(10);
                Release(TableButton::Open);
            }
        }
        return 1;
    }
    if (Hit(TableButton::Save, anim) && IsEnabled(TableButton::Save)) {
        if (Track(TableButton::Save)) {
            // The layout is captured before the dialog appears, and m_heldTable keeps that image
            // while the dialog is open.
            m_heldTable = WriteSavedTable(SaveLayout());
            // A dialog that could not open closes at once; the image goes too.
            if (!ShowSaveDialog()) {
                Delay(10);
                Release(TableButton::Save);
                FreeHeldTable();
            }
        }
        return 1;
    }
    if (Hit(TableButton::SampleTables, anim) && IsEnabled(TableButton::SampleTables)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::SampleTables)) {
            PreloadAnimResources(110);
            if (!ShowLabFiles()) {
                Delay(10);
                Release(TableButton::SampleTables);
            }
        }
        return 1;
    }
    if (Hit(TableButton::Export, anim) && IsEnabled(TableButton::Export)) {
        ClickSound(kSoundButton, 0);
        if (Track(TableButton::Export))
            ExportPicture();
        return 1;
    }
    return 0;
}

int16_t CUserTableWizard::HandleToolCommand(CCorAnim* anim)
{
    // The probe button is tested without IsEnabled, unlike the file buttons, and the tool mode
    // changes only when Track accepts the press.
    if (!Hit(TableButton::Probe, anim))
        return 0;
    if (Track(TableButton::Probe)) {
        PlaySound(kSoundGrab, 0, 0);
        PreloadAnimResources(111);
        SetToolMode(kToolModeProbe);
    }
    return 1;
}
