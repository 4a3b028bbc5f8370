/*
 * Checks the models that a program can drive, first alone and then inside the simulator box.
 * Alone, a model gets channel changes through Update, where -1 is on and 0 is off, and those that
 * move advance by Tick. Inside the box, a channel change goes to the checked model, and sounds are
 * collected in out.events. The pelican crossing has a step of its own, whose collision can end the
 * box's run. SetUpCollision is shared by the tests that need a car and a pedestrian to meet.
 */
#include "sim_fixture.h"

#include "core/models.h"

using nidora::Form3Logic;
using nidora::Form4Logic;
using nidora::Form5Logic;
using nidora::Mode;
using nidora::ModelKind;

namespace {

using simtest::BoxTest;

// Channel 1 is the highest bit and channel 4 the lowest, worth 8, 4, 2 and 1: channels 1 and 4 on
// give 8 + 1 = 9.
struct SegmentCase
{
    bool ch1, ch2, ch3, ch4;
    int image;
};

void PrintTo(const SegmentCase& c, std::ostream* os)
{
    *os << "seg" << c.image;
}

class SegmentDisplay : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(SegmentDisplay, ShowsTheBinaryValueOfTheChannels)
{
    const SegmentCase& c = GetParam();
    Form3Logic m;
    bool on[4] = {c.ch1, c.ch2, c.ch3, c.ch4};
    for (int ch = 1; ch <= 4; ++ch)
        m.Update(ch, on[ch - 1] ? -1 : 0);
    EXPECT_EQ(m.image, c.image);
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(m.lampOn[static_cast<size_t>(ch - 1)], on[ch - 1]);
}

INSTANTIATE_TEST_SUITE_P(Values, SegmentDisplay,
                         ::testing::Values(SegmentCase{false, false, false, false, 0},
                                           SegmentCase{true, false, false, true, 9},
                                           SegmentCase{true, true, true, true, 15},
                                           SegmentCase{true, false, false, false, 8},
                                           SegmentCase{false, false, false, true, 1},
                                           SegmentCase{false, true, true, false, 6}),
                         [](const ::testing::TestParamInfo<SegmentCase>& info) {
                             // Names within a suite must be unique, so two cases with the same
                             // image would clash.
                             return "Seg" + std::to_string(info.param.image);
                         });

TEST(SegmentPatterns, AreTheHexDigits)
{
    using namespace nidora;
    EXPECT_EQ(SegmentPattern(8), kSegA | kSegB | kSegC | kSegD | kSegE | kSegF | kSegG);
    EXPECT_EQ(SegmentPattern(1), kSegB | kSegC);
    EXPECT_EQ(SegmentPattern(9), kSegA | kSegB | kSegC | kSegD | kSegF | kSegG);
    EXPECT_EQ(SegmentPattern(11), kSegC | kSegD | kSegE | kSegF | kSegG); // b
    EXPECT_EQ(SegmentPattern(15), kSegA | kSegE | kSegF | kSegG);         // F
    // Every value has a pattern of its own.
    for (int a = 0; a < 16; ++a)
        for (int b = a + 1; b < 16; ++b)
            EXPECT_NE(SegmentPattern(a), SegmentPattern(b)) << a << " " << b;
}

TEST_F(BoxTest, TheBellRingsOnlyOnSwitchingOn)
{
    box.ToggleModel(ModelKind::House);
    // A channel button switches nothing when the box is idle, so the bell needs a recording first.
    // Key clicks are off at the start and add no beeps to the events.
    box.RecordButton();
    box.ChannelButton(3); // on
    box.ChannelButton(3); // off
    box.ChannelButton(3); // on
    EXPECT_EQ(out.events, (std::vector<std::string>{"wave Sound10.wav", "wave Sound10.wav"}));
    box.ToggleSounds();
    box.ChannelButton(3); // off
    box.ChannelButton(3); // on, but sounds are off
    EXPECT_EQ(out.events.size(), 2u);
}

TEST(House, TheVisitorWalksOnlyWhenEnabledAndSwitchedOn)
{
    Form4Logic m;
    m.Update(4, -1);
    EXPECT_FALSE(m.timerEnabled);
    EXPECT_FALSE(m.personVisible);
    m.CheckClicked();
    EXPECT_TRUE(m.personVisible);
    EXPECT_FALSE(m.timerEnabled); // not until the next switch-on
    m.Update(4, 0);
    m.Update(4, -1);
    EXPECT_TRUE(m.timerEnabled);
    m.Tick();
    EXPECT_EQ(m.personLeft, nidora::kVisitorStartLeft + 20);
    // Walks past the house and starts again at the left.
    int steps = 0;
    while (m.personLeft != nidora::kVisitorStartLeft && steps < 1000) {
        EXPECT_LE(m.personLeft, nidora::kHouseWidth - 150 - nidora::kPersonWidth);
        m.Tick();
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    m.Update(4, 0);
    EXPECT_FALSE(m.timerEnabled);
}

TEST(House, LightsFollowTheirChannels)
{
    Form4Logic m;
    m.Update(1, -1);
    m.Update(2, 0);
    EXPECT_TRUE(m.downLit);
    EXPECT_FALSE(m.upLit);
    m.Update(2, -1);
    m.Update(1, 0);
    EXPECT_FALSE(m.downLit);
    EXPECT_TRUE(m.upLit);
}

TEST(Pelican, TheCarWaitsAtTheCrossingUntilGreen)
{
    Form5Logic m;
    m.Update(1, -1);
    // 200 ticks bring the car to its stop. It moves 50 per tick, so the stop is checked as a range
    // rather than one position, and one more tick must leave it there.
    for (int i = 0; i < 200; ++i)
        m.Tick();
    EXPECT_GE(m.carLeft, nidora::kCarWaitFrom);
    EXPECT_LE(m.carLeft, nidora::kCarWaitTo);
    int waiting = m.carLeft;
    m.Tick();
    EXPECT_EQ(m.carLeft, waiting);

    m.Update(1, 0);
    m.Update(3, -1);
    m.Tick();
    EXPECT_EQ(m.carLeft, waiting - 50);
    // Drives off to the left and comes back at its start.
    int steps = 0;
    while (m.carLeft != nidora::kCarStartLeft && steps < 500) {
        m.Tick();
        ++steps;
    }
    EXPECT_EQ(m.carTop, nidora::kCarStartTop);
}

TEST(Pelican, ThePedestrianWaitsForTheGreenManThenKeepsWalking)
{
    Form5Logic m;
    for (int i = 0; i < 20; ++i)
        m.Tick();
    EXPECT_EQ(m.personLeft, nidora::kWalkerStartLeft);
    m.Update(4, -1);
    EXPECT_EQ(m.greenMan, -1);
    m.Tick();
    EXPECT_EQ(m.personLeft, nidora::kWalkerStartLeft + 50);
    EXPECT_EQ(m.personTop, nidora::kWalkerStartTop - 5);
    // The green man goes off in mid-crossing, yet the next tick takes another 50: the signal
    // matters at the start position, and the walk then runs to its end.
    m.Update(4, 0);
    m.Tick();
    EXPECT_EQ(m.personLeft, nidora::kWalkerStartLeft + 100);
    // Past the window's edge it starts again and waits.
    while (m.personLeft != nidora::kWalkerStartLeft)
        m.Tick();
    EXPECT_EQ(m.personTop, nidora::kWalkerStartTop);
    m.Tick();
    EXPECT_EQ(m.personLeft, nidora::kWalkerStartLeft);
}

TEST(Pelican, AWaitingCarNeverHitsAPedestrianOnTheCrossing)
{
    Form5Logic m;
    m.Update(1, -1);
    m.Update(4, -1);
    // Tick returns true on a collision. With red and the green man both on, the car is held while
    // the pedestrian crosses.
    for (int i = 0; i < 400; ++i)
        EXPECT_FALSE(m.Tick()) << "step " << i;
}

// A scene where the pedestrian steps onto the road as the car drives through
// on green: the car partway over the crossing, the green man just lit.
void SetUpCollision(Form5Logic& m)
{
    // Reset comes first, as it would undo the positions set after it. The car's path is slanted,
    // 15 less in top for each 50 to the left, so a car that has covered 500 stands 150 above its
    // start. Multiplying before dividing keeps the integer result from losing a partial step.
    m.Reset();
    m.carLeft = 1500;
    m.carTop = nidora::kCarStartTop - 15 * (nidora::kCarStartLeft - 1500) / 50;
    m.Update(3, -1);
    m.Update(4, -1);
}

TEST(Pelican, TheCarHitsAPedestrianOnTheCrossingWhenGreen)
{
    Form5Logic m;
    SetUpCollision(m);
    bool hit = false;
    for (int i = 0; i < 40 && !hit; ++i)
        hit = m.Tick();
    EXPECT_TRUE(hit);
}

TEST_F(BoxTest, ACollisionRingsThenStopsTheRun)
{
    box.ToggleModel(ModelKind::Pelican);
    Record({4}, 0, 1000);
    box.RunButton();
    EXPECT_TRUE(box.Pelican().running);
    EXPECT_FALSE(box.Pelican().resetEnabled);
    SetUpCollision(box.PelicanForTest());
    // Sounds from the set-up are dropped so that the collision's wave is the one event left.
    // PelicanStep is called directly, without moving the clock.
    out.events.clear();
    for (int i = 0; i < 40 && box.GetMode() == Mode::Running; ++i)
        box.PelicanStep();
    EXPECT_EQ(out.events, std::vector<std::string>{"wave Sound7.wav"});
    EXPECT_EQ(box.GetMode(), Mode::Idle);
    EXPECT_FALSE(box.Pelican().running);
    EXPECT_TRUE(box.Pelican().resetEnabled);
    EXPECT_FALSE(box.Timer1Enabled());
}

TEST_F(BoxTest, ResetIsOfferedOnlyOutsideARun)
{
    box.ToggleModel(ModelKind::Pelican);
    Record({1}, 0, 10);
    // A position off the start shows whether a reset took effect: during the run it is ignored and
    // 100 stays, after the run it goes through.
    box.PelicanForTest().carLeft = 100;
    box.RunButton();
    EXPECT_FALSE(box.Pelican().resetEnabled);
    box.PelicanReset();
    EXPECT_EQ(box.Pelican().carLeft, 100);
    box.RunButton();
    EXPECT_TRUE(box.Pelican().resetEnabled);
    box.PelicanReset();
    EXPECT_EQ(box.Pelican().carLeft, nidora::kCarStartLeft);
    EXPECT_EQ(box.Pelican().carTop, nidora::kCarStartTop);
    EXPECT_EQ(box.Pelican().personLeft, nidora::kWalkerStartLeft);
    EXPECT_EQ(box.Pelican().personTop, nidora::kWalkerStartTop);
}

TEST_F(BoxTest, AHiddenPelicanCannotStopAnotherModelsRun)
{
    box.ToggleModel(ModelKind::Pelican);
    Record({1}, 0, 1000);
    box.RunButton();
    ASSERT_TRUE(box.Pelican().running);
    box.ToggleModel(ModelKind::Traffic);
    EXPECT_FALSE(box.Pelican().running);
    SetUpCollision(box.PelicanForTest());
    // The timer event is sent 40 times with the clock moved on 20 ms each time, 800 ms in all. The
    // staged collision would end the run if the hidden model still stepped.
    for (int i = 0; i < 40; ++i) {
        now += 20;
        box.OnPelicanTimer();
    }
    EXPECT_EQ(box.GetMode(), Mode::Running);
    EXPECT_TRUE(out.events.empty());
}

TEST_F(BoxTest, TheCheckedModelFollowsTheChannels)
{
    box.ToggleModel(ModelKind::Traffic);
    box.ToggleModel(ModelKind::Segment); // unchecks the traffic lights
    EXPECT_EQ(box.CheckedModel(), ModelKind::Segment);
    Record({1, 4}, 1, 1);
    box.RunButton();
    nidora::Form1Logic& b = box;
    // With delays of 1, row 0 plays at the second tick and row 1 two ticks later, so four ticks
    // switch on channels 1 and 4: 8 + 1 = 9.
    for (int i = 0; i < 4; ++i)
        b.Tick();
    EXPECT_EQ(box.Segment().image, 9);
    EXPECT_FALSE(box.Traffic().redOn);
    box.ToggleModel(ModelKind::Segment);
    EXPECT_EQ(box.CheckedModel(), ModelKind::None);
}

TEST_F(BoxTest, AModelKeepsItsLooksWhileHiddenAndShowsWhatItWasLastSent)
{
    const nidora::Form2Logic& traffic = box.Traffic();
    box.ToggleModel(ModelKind::Traffic);
    box.RecordButton();
    box.ChannelButton(1); // red on

    // The traffic lights go behind the segment display with red on; the
    // changes meanwhile reach the display only.
    box.ToggleModel(ModelKind::Segment);
    box.ChannelButton(2);
    box.ChannelButton(1); // off again
    // 4 is channel 2 alone: the display was shown after channel 1 went on, and then received its
    // switching off.
    EXPECT_EQ(box.Segment().image, 4);
    ASSERT_FALSE(box.LedOn(1));
    ASSERT_TRUE(box.LedOn(2));

    box.ToggleModel(ModelKind::Traffic);
    EXPECT_TRUE(traffic.redOn) << "as it was hidden, though channel 1 is off now";
    EXPECT_FALSE(traffic.amberOn) << "channel 2 went on while it was hidden";
    box.ChannelButton(3);
    EXPECT_TRUE(traffic.greenOn);
    EXPECT_TRUE(traffic.redOn);

    box.ToggleModel(ModelKind::Segment);
    // With channel 3 the image would be 4 + 2 = 6.
    EXPECT_EQ(box.Segment().image, 4) << "channel 3 went on while it was hidden";
    EXPECT_FALSE(box.Segment().lampOn[2]);

    // A model never shown has the looks it starts with, and rings no bell
    // for a channel that is on.
    out.events.clear();
    box.ToggleModel(ModelKind::House);
    EXPECT_FALSE(box.House().downLit);
    EXPECT_FALSE(box.House().upLit);
    EXPECT_TRUE(out.events.empty());
    // Channel 2 is still on, so the first press switches it off and the second on again, which is
    // what sets upLit.
    box.ChannelButton(2);
    box.ChannelButton(2);
    EXPECT_TRUE(box.House().upLit) << "the next change reaches it";
}

} // namespace
