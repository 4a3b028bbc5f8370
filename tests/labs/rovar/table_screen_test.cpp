// The table screen's commands: the beam switch and the buttons it enables,
// the recovery from a trace that fails, the targets' hold, Ctrl on parts,
// grabbing, turning and the ghost cursor's simulated drags.

#include "screen_fixture.h"

#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/optics/SourceObstacle.h"
#include "labs/rovar/optics/TargetObstacle.h"
#include "labs/rovar/screen/LabLinks.h"
#include "platform/events.h"

#include <gtest/gtest.h>

namespace {

using namespace screentest;
using Button = platform::NullEventQueue::Button;

// Runs the table's commands by calling HandleCommand with a button's or part's anim, so no engine
// loop is needed. The second argument tells the two callers apart in these tests: 0 goes with the
// mouse and -10000 with the ghost.
class CommandTest : public TableScreenTest
{
protected:
    // The controls must exist before a test body runs, because B() hands out the table's buttons
    // and the helpers use them at once.
    CommandTest() { table.CreateControls(); }

    CCoreBtn* B(TableButton place) { return table.GetButton(place); }

    // A press released over the button, through the engine's press tracking.
    int16_t Click(TableButton place)
    {
        // The release is queued before HandleCommand is called, so the press tracking finds the
        // button already let up over its own centre. The result is 1 when the button takes the
        // press and 0 when it is disabled.
        const CPoint16 c = B(place)->GetCentre();
        app.SetLastClickPos(c.x, c.y);
        queue.InjectMouseMove(c.x, c.y);
        queue.InjectMouseUp(Button::Left, c.x, c.y);
        return table.HandleCommand(B(place)->GetAnim(), 0);
    }
    // The ghost presses buttons at once and lets two-state buttons up.
    int16_t GhostClick(TableButton place)
    {
        // The ghost flag is on just for this one call and is left off afterwards, so a test that
        // keeps the ghost on would have to set it again.
        table.SetGhost(true);
        const int16_t taken = table.HandleCommand(B(place)->GetAnim(), -10000);
        table.SetGhost(false);
        return taken;
    }

    CSourceObstacle* Source(CPoint16 tablePoint, float angle = 0.0f)
    {
        auto* s = new CSourceObstacle;
        s->InitSource(13, tablePoint, angle, 90.0f, 7, 0, &table);
        s->ShowPlaced();
        // Ownership passes to the table here. The raw pointer that is returned is for looking at
        // the part and must not be deleted by the test.
        table.AddObject(std::unique_ptr<CObstacle>(s));
        return s;
    }

    // Clear is enabled while the beam is off, and Probe and BeamsOnly are disabled, the reverse of
    // the beam being on. Tests use this for the starting state as well as after a switch-off.
    void ExpectBeamOff()
    {
        EXPECT_FALSE(table.IsBeamSwitchDown());
        EXPECT_TRUE(B(TableButton::Clear)->IsEnabled());
        EXPECT_FALSE(B(TableButton::Probe)->IsEnabled());
        EXPECT_FALSE(B(TableButton::BeamsOnly)->IsEnabled());
    }
};

TEST_F(TableScreenTest, TheChallengeOptionIsTheProductRecordsSecondWord)
{
    // The 3 shows that the word comes through as a number and is not cut down to on or off.
    for (uint16_t word : {0, 3}) {
        app.record[1] = word;
        EXPECT_EQ(LabChallengeOption(), int16_t(word));
    }
    app.record[1] = 0;
    table.CreateControls();
    EXPECT_EQ(table.ChallengeOption(), 0);
}

TEST_F(CommandTest, TheProbeToolFollowsThePointerOrTheGhost)
{
    // Enables the probe button directly. A click on Beam would not do it here: with no source on
    // the table the trace fails and the buttons go back to their off state.
    table.SetBeamButtons(1);
    for (bool ghost : {false, true}) {
        SCOPED_TRACE(ghost ? "ghost" : "mouse");
        table.SetGhost(ghost);
        SetLabCursorShape(kCursorNormal);
        // The pointer is moved before the tool is chosen, since the mouse case below expects the
        // probe's picture at (300, 200) less its hot spot.
        queue.InjectMouseMove(300, 200);
        GetMouseClick(0);
        table.SetToolMode(2);
        EXPECT_EQ(table.GetToolMode(), 2);
        EXPECT_TRUE(B(TableButton::Probe)->IsPressed());
        WaitAnimDone(table.GetGhostAnim());
        WaitAnimDone(table.ProbeAnim());
        if (ghost) {
            // The ghost pointer shows the probe; the probe's own picture stays blank.
            EXPECT_EQ(LabCursorShape(), kCursorProbe);
            EXPECT_EQ(GetAnimSprite(table.GetGhostAnim()), kCursorProbe);
            EXPECT_EQ(table.HotSpot(), kProbeHotSpot);
        } else {
            EXPECT_EQ(LabCursorShape(), kCursorNormal);
            EXPECT_EQ(table.ProbePicture(), kCursorProbe);
            EXPECT_EQ(GetAnimSprite(table.ProbeAnim()), kCursorProbe);
            int16_t x = 0, y = 0;
            GetAnimLocation(table.ProbeAnim(), &x, &y);
            EXPECT_EQ(CPoint16(x, y), CPoint16(300, 200) - kProbeHotSpot);
        }
        // Asking again for the same tool changes nothing.
        B(TableButton::Probe)->Release();
        // The button was let up by hand just before. If a repeated request did its work again it
        // would press the button, so a button still up shows the call stopped early. It is then
        // pressed again so that the return to tool 1 has something to release.
        table.SetToolMode(2);
        EXPECT_FALSE(B(TableButton::Probe)->IsPressed());
        B(TableButton::Probe)->Press();

        table.SetToolMode(1);
        WaitAnimDone(table.GetGhostAnim());
        WaitAnimDone(table.ProbeAnim());
        EXPECT_EQ(table.GetToolMode(), 1);
        EXPECT_FALSE(B(TableButton::Probe)->IsPressed());
        EXPECT_EQ(GetAnimSprite(table.ProbeAnim()), kNoSpriteId);
        EXPECT_EQ(LabCursorShape(), kCursorNormal);
        if (ghost) {
            EXPECT_EQ(GetAnimSprite(table.GetGhostAnim()), kCursorGhostPointer);
        }
    }
    // The last pass of the loop leaves the ghost on.
    table.SetGhost(false);
}

TEST_F(CommandTest, TheBeamSwitchTracesAndSetsTheOtherButtons)
{
    ExpectBeamOff();
    Source(CPoint16(0, 200));
    EXPECT_EQ(Click(TableButton::Beam), 1);
    EXPECT_TRUE(table.IsBeamSwitchDown());
    EXPECT_FALSE(B(TableButton::Clear)->IsEnabled()) << "no clearing while the beam is on";
    EXPECT_TRUE(B(TableButton::Probe)->IsEnabled());
    EXPECT_TRUE(B(TableButton::BeamsOnly)->IsEnabled());
    EXPECT_FALSE(table.GetSegments().empty());

    // A disabled button does not take the click.
    EXPECT_EQ(Click(TableButton::Clear), 0);
    EXPECT_EQ(table.GetSources().size(), 1u);

    // The switch is down from the first click, so the ghost's press lets it up, which ends the
    // beam and drops its segments.
    EXPECT_EQ(GhostClick(TableButton::Beam), 1);
    ExpectBeamOff();
    EXPECT_TRUE(table.GetSegments().empty());

    // The same click was refused while the beam was on; now it is taken and removes the source
    // too.
    EXPECT_EQ(Click(TableButton::Clear), 1);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_FALSE(B(TableButton::Clear)->IsPressed()) << "released after clearing";
}

TEST_F(CommandTest, ATraceThatFailsPutsTheBeamSwitchBackUp)
{
    // No light source at all.
    EXPECT_EQ(Click(TableButton::Beam), 1);
    // The click still returned 1: the result says that the button took the press, not that the
    // trace worked.
    ExpectBeamOff();
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));

    // Too many rays: 28 point sources overflow the table's storage.
    for (int i = 0; i < 28; ++i) {
        auto* p = new CPtSourceObstacle;
        // The sources stand in a row 12 apart, from x = 20 to 20 + 12 * 27 = 344.
        p->InitSource(21, CPoint16(int16_t(20 + 12 * i), 200), 0.0f, 22.5f, 7, 0, &table);
        p->ShowPlaced();
        table.AddObject(std::unique_ptr<CObstacle>(p));
    }
    EXPECT_EQ(Click(TableButton::Beam), 1);
    ExpectBeamOff();
    // The failure must not outlast the command: the status is Normal again, and the storage no
    // longer counts as full.
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    EXPECT_TRUE(table.GetSegments().empty()) << "the beams are cleared";
    EXPECT_FALSE(table.IsFull());
}

TEST_F(CommandTest, TheGridSwitchSetsPlacement)
{
    EXPECT_EQ(Click(TableButton::Grid), 1);
    EXPECT_EQ(table.mGridPlacement, 1);
    EXPECT_EQ(GhostClick(TableButton::Grid), 1);
    EXPECT_EQ(table.mGridPlacement, 0);
}

TEST_F(CommandTest, ATraceResultStaysOnATargetForItsHold)
{
    auto* t = new CTargetObstacle;
    // The target's colour is 1 and it needs one hit, so the hit of colour 4 below is a wrong one
    // and gives it a look other than its idle sprite.
    t->InitTarget(12, CPoint16(200, 200), 0.0f, 22.5f, 1, 0, 1);
    t->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(t));
    RunFor(2);
    CTargetHit hit;
    hit.colour = 4;
    t->AddWrongHit(hit);
    t->ShowTraceResult(0);
    RunFor(2);
    const int16_t shown = GetAnimSprite(t->GetMainAnim());
    EXPECT_NE(shown, t->GetMainSpriteId());
    // The hold is counted from this event. The first check comes after 85 and the second after 85
    // + 10 + 15 = 110, so the hold has to end between them. The run of 10 after each check lets a
    // changed picture reach the anim.
    table.NoteTargetAnimEvent(t->GetMainAnim());
    RunFor(85);
    table.CheckTargetHolds();
    RunFor(10);
    EXPECT_EQ(GetAnimSprite(t->GetMainAnim()), shown) << "still held";
    RunFor(15);
    table.CheckTargetHolds();
    RunFor(10);
    EXPECT_EQ(GetAnimSprite(t->GetMainAnim()), t->GetMainSpriteId()) << "back to its idle look";
}

TEST_F(CommandTest, CtrlCyclesModesAndFixedPartsPassTheClickOn)
{
    CPlaneObstacle* m = Placed(CPoint16(400, 200));
    CSourceObstacle* s = Source(CPoint16(0, 100));
    queue.InjectKeyDown(platform::VK_CONTROL);
    // The mirror goes round three modes and the list stops at 1 on purpose, which leaves it fixed
    // for the last check. The source below has two modes and goes from 1 straight back to 0.
    for (int32_t expected : {1, 2, 0, 1}) {
        EXPECT_EQ(table.HandleCommand(m->GetMainAnim(), 0), 1);
        EXPECT_EQ(m->GetMode(), expected);
    }
    for (int32_t expected : {1, 0}) {
        EXPECT_EQ(table.HandleCommand(s->GetMainAnim(), 0), 1);
        EXPECT_EQ(s->GetMode(), expected);
    }
    queue.InjectKeyUp(platform::VK_CONTROL);
    SetLabCursorShape(kCursorOpenHand);
    // With Ctrl up, a press on a fixed part is not taken, even though the open hand is showing.
    EXPECT_EQ(table.HandleCommand(m->GetMainAnim(), 0), 0) << "a fixed part";
    SetLabCursorShape(kCursorNormal);
}

TEST_F(CommandTest, TheGhostDragsAPartAndTheDropPlacesIt)
{
    CPlaneObstacle* m = Placed(CPoint16(400, 200));
    Placed(CPoint16(500, 300));
    table.SetGhost(true);
    table.SetGhostButton(1);
    table.StartGhostMove(CPoint16(400, 200), CPoint16(300, 150), 17.0, 0);
    // The cursor shape decides what a press on a part does: the closed hand grabs it, while the
    // turning cursor in the next test turns it. It has to be set before HandleCommand.
    SetLabCursorShape(kCursorClosedHand);
    EXPECT_EQ(table.HandleCommand(m->GetMainAnim(), -10000), 1);
    EXPECT_TRUE(table.HasPendingObject());
    table.DropHeld();
    EXPECT_FALSE(table.HasPendingObject());
    EXPECT_EQ(LabToScreen(m->GetPosition()), CPoint16(300, 150));
    // The part was placed first, yet after the drop it stands last in the table's list.
    EXPECT_EQ(table.GetObjects().back(), m);

    // Dropped onto the other part it is pushed aside.
    table.SetGhostButton(1);
    table.StartGhostMove(CPoint16(300, 150), CPoint16(510, 300), 17.0, 0);
    SetLabCursorShape(kCursorClosedHand);
    table.HandleCommand(m->GetMainAnim(), -10000);
    table.DropHeld();
    // The drop point lies 10 to the right of the other part's centre at x = 500, and the part ends
    // 73 to the right of it, at the same height.
    EXPECT_EQ(LabToScreen(m->GetPosition()), CPoint16(573, 300));
    table.SetGhost(false);
    SetLabCursorShape(kCursorNormal);
}

TEST_F(CommandTest, ATurnIntoAnotherPartIsTakenBack)
{
    CPlaneObstacle* m = Placed(CPoint16(400, 200));
    // The handles are placed first because the ghost's path starts at GetHandle(1).
    m->PlaceHandles();
    table.SetGhost(true);
    // Up and to the right: the mirror turns to 45 degrees.
    table.SetGhostButton(1);
    // The end point is 50 right of the part's middle and 50 above it, and screen y grows
    // downwards, which makes 45 degrees.
    table.StartGhostMove(m->GetHandle(1), CPoint16(450, 150), 8.0, 0);
    SetLabCursorShape(kCursorTurn);
    EXPECT_EQ(table.HandleCommand(m->GetMainAnim(), -10000), 1);
    EXPECT_FLOAT_EQ(m->GetAngle(), 45.0f);
    // The whole turn runs inside HandleCommand, so nothing is left turning when it returns.
    EXPECT_FALSE(table.IsRotating());

    // A turn that leaves the part covering another is taken back.
    CPlaneObstacle* covered = Placed(CPoint16(420, 210));
    const float before = covered->GetAngle();
    table.SetGhostButton(1);
    // The path again ends 50 right and 50 up, and the turning cursor is still set. The part
    // overlaps the mirror at (400, 200), so its old angle comes back.
    table.StartGhostMove(CPoint16(420, 210), CPoint16(470, 160), 8.0, 0);
    table.HandleCommand(covered->GetMainAnim(), -10000);
    EXPECT_FLOAT_EQ(covered->GetAngle(), before);
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    table.SetGhost(false);
    SetLabCursorShape(kCursorNormal);
}

} // namespace
