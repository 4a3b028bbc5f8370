/*
 * Drives the simulator box through its buttons and checks what it records and how it plays that
 * back. Channel presses during a recording become rows of channel, state and the delay that
 * follows, and a run plays the rows in a loop with a pause at the end. Time comes from the
 * fixture: either single ticks through Ticks, or the clock in now together with OnTimer1. The
 * tests read the results from the lamps, labels, list lines and program rows.
 */
#include "sim_fixture.h"

#include "core/sim_text.h"

using nidora::Lamp;
using nidora::Mode;
using nidora::ModelKind;

namespace {

using simtest::BoxTest;

TEST_F(BoxTest, StartsIdleWithEverythingOff)
{
    EXPECT_EQ(box.GetMode(), Mode::Idle);
    EXPECT_EQ(box.StatusLamp(), Lamp::Amber);
    EXPECT_EQ(box.Label1(), "Total commands: 0");
    EXPECT_EQ(box.Label2(), "Running command: 0");
    EXPECT_FALSE(box.Label3Enabled());
    EXPECT_FALSE(box.Timer1Enabled());
    EXPECT_TRUE(box.ProgramPaneShown());
    EXPECT_FALSE(box.KeyClicksOn());
    EXPECT_TRUE(box.SoundsOn());
    EXPECT_EQ(box.CheckedModel(), ModelKind::None);
}

TEST_F(BoxTest, ChannelButtonsSwitchOnlyWhileRecording)
{
    box.ChannelButton(1);
    EXPECT_FALSE(box.LedOn(1));
    box.RecordButton();
    EXPECT_EQ(box.StatusLamp(), Lamp::Red);
    EXPECT_EQ(box.RecordTip(), "Stop Recording");
    box.ChannelButton(1);
    EXPECT_TRUE(box.LedOn(1));
    EXPECT_EQ(box.ChannelState(1), -1);
    box.ChannelButton(1);
    EXPECT_FALSE(box.LedOn(1));
    // Switching off is a command too, so on and off make two rows.
    EXPECT_EQ(box.GetProgram().count, 2);
}

TEST_F(BoxTest, RecordsDelaysFromTheClock)
{
    // Three presses 0.5 s apart, stopped 1 s after the last, on the window's
    // timer events rather than single ticks.
    auto wait = [this](int ms) {
        // The clock moves in 10 ms steps with a timer event after each, and one step is one tick:
        // 500 ms gives the delay 50, and 1000 ms gives 100.
        for (int t = 0; t < ms; t += 10) {
            now += 10;
            box.OnTimer1();
        }
    };
    box.RecordButton();
    box.ChannelButton(1);
    wait(500);
    box.ChannelButton(2);
    wait(500);
    box.ChannelButton(1);
    wait(1000);
    box.RecordButton();

    const nidora::Program& p = box.GetProgram();
    ASSERT_EQ(p.count, 3);
    EXPECT_EQ(p.rows[0], (nidora::ProgramRow{1, -1, 50}));
    EXPECT_EQ(p.rows[1], (nidora::ProgramRow{2, -1, 50}));
    EXPECT_EQ(p.rows[2], (nidora::ProgramRow{1, 0, 100}));
    EXPECT_EQ(box.ListLines(),
              (std::vector<std::string>{" 1. Ch. 1   ON    500 ms", " 2. Ch. 2   ON    500 ms",
                                        " 3. Ch. 1   OFF   1 s"}));
    EXPECT_EQ(box.Label1(), "Total commands: 3");
    EXPECT_EQ(box.StatusLamp(), Lamp::Amber);
    EXPECT_EQ(box.RecordTip(), "Record Sequence");
    // Stopping switches everything off.
    EXPECT_FALSE(box.LedOn(2));
}

TEST_F(BoxTest, TheSixtyFifthPressSwitchesButRecordsNothing)
{
    box.RecordButton();
    // 64 presses go round the four channels, 16 for each, which leaves them all off with the
    // program full. The next press still switches channel 1, but rows[64] must stay blank.
    for (int i = 0; i < 64; ++i)
        box.ChannelButton(1 + i % 4);
    ASSERT_EQ(box.GetProgram().count, 64);
    bool before = box.LedOn(1);
    box.ChannelButton(1);
    EXPECT_NE(box.LedOn(1), before);
    EXPECT_EQ(box.GetProgram().count, 64);
    EXPECT_EQ(box.ListLines().size(), 64u);
    EXPECT_EQ(box.GetProgram().rows[64], nidora::ProgramRow{});
    EXPECT_EQ(box.Label1(), "Total commands: 64");
}

TEST_F(BoxTest, LongRecordingSaturatesTheDelay)
{
    box.RecordButton();
    box.ChannelButton(3);
    // 40000 ticks do not fit a signed 16-bit delay, so it stops at 32767 instead of wrapping; at
    // 10 ms a tick that reads 327.67 s.
    Ticks(40000);
    box.RecordButton();
    EXPECT_EQ(box.GetProgram().rows[0].delay, 32767);
    EXPECT_EQ(box.ListLines()[0], " 1. Ch. 3   ON    327.67 s");
}

TEST_F(BoxTest, RunPlaysTheProgramInALoop)
{
    Record({1, 2}, 3, 5); // rows: ch1 on d3, ch2 on d5
    box.RunButton();
    EXPECT_EQ(box.GetMode(), Mode::Running);
    EXPECT_EQ(box.StatusLamp(), Lamp::Green);
    EXPECT_EQ(box.RunTip(), "Stop Running");
    EXPECT_TRUE(box.Label2Enabled());

    // The first tick of a run plays nothing; row 0 comes with the second.
    Ticks(1);
    EXPECT_FALSE(box.LedOn(1));
    Ticks(1); // row 0
    EXPECT_TRUE(box.LedOn(1));
    EXPECT_EQ(box.Label2(), "Running command: 1");
    EXPECT_EQ(box.Label3(), "Ch. 1   ON    30 ms");
    EXPECT_EQ(box.ListIndex(), 0);
    // A delay of d puts d + 1 ticks between two commands.
    Ticks(3);
    EXPECT_FALSE(box.LedOn(2));
    Ticks(1);
    EXPECT_TRUE(box.LedOn(2));
    EXPECT_EQ(box.ListIndex(), 1);

    // After the last row's delay: the end pause, red then amber, then all off.
    Ticks(6);
    // Row 1 has delay 5, so the pause begins 5 + 1 = 6 ticks after it. Channel 2 is still on here,
    // as the channels go off at the end of the pause.
    EXPECT_EQ(box.StatusLamp(), Lamp::Red);
    EXPECT_TRUE(box.LedOn(2));
    Ticks(nidora::kEndPauseTicks);
    EXPECT_EQ(box.StatusLamp(), Lamp::Amber);
    Ticks(nidora::kEndPauseTicks);
    EXPECT_EQ(box.StatusLamp(), Lamp::Green);
    EXPECT_FALSE(box.LedOn(1));
    EXPECT_FALSE(box.LedOn(2));
    Ticks(1); // starts again at row 0
    EXPECT_TRUE(box.LedOn(1));
    EXPECT_EQ(box.Label2(), "Running command: 1");

    box.RunButton();
    EXPECT_EQ(box.GetMode(), Mode::Idle);
    EXPECT_EQ(box.StatusLamp(), Lamp::Amber);
    EXPECT_FALSE(box.Timer1Enabled());
    EXPECT_FALSE(box.LedOn(1));
    EXPECT_EQ(box.Label2(), "Running command: 0");
    EXPECT_FALSE(box.Label2Enabled());
    EXPECT_EQ(box.Label3(), "");
    EXPECT_EQ(box.ListIndex(), -1);
    EXPECT_EQ(box.RunTip(), "Run Sequence");
}

// selected is the list index before the run, -1 for no selection, which starts at row 0 just as
// index 0 does.
struct StartCase
{
    int selected;
    int firstRow;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << "selected " << c.selected;
}

// BoxTest is already a test fixture, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class RunStart : public BoxTest, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(RunStart, BeginsAtTheSelectedLine)
{
    Record({1, 2, 3, 4, 1}, 2, 2);
    box.SelectListIndex(GetParam().selected);
    box.RunButton();
    Ticks(2);
    int row = GetParam().firstRow;
    // SignedNumber keeps a place for the sign, so row 0 gives "Running command: 1" with its space,
    // and the literal must not add one.
    EXPECT_EQ(box.Label2(), "Running command:" + nidora::SignedNumber(row + 1));
    EXPECT_EQ(box.ListIndex(), row);
    // position already points past the row that was just played.
    EXPECT_EQ(box.GetProgram().position, row + 1);
}

INSTANTIATE_TEST_SUITE_P(Selections, RunStart,
                         ::testing::Values(StartCase{-1, 0}, StartCase{0, 0}, StartCase{1, 1},
                                           StartCase{3, 3}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             int s = info.param.selected;
                             return s < 0 ? std::string("NoSelection") : "Line" + std::to_string(s);
                         });

TEST_F(BoxTest, AnEmptyRunClicksShowsGreenAndDoesNotLoop)
{
    box.ToggleKeyClicks();
    // A recording leaves the timer on; the second one records nothing.
    Record({1}, 0, 4);
    Record({}, 0, 0);
    ASSERT_TRUE(box.Timer1Enabled());
    out.events.clear();

    box.RunButton();
    EXPECT_EQ(out.events, std::vector<std::string>{"beep"});
    EXPECT_EQ(box.GetMode(), Mode::Running);
    EXPECT_EQ(box.StatusLamp(), Lamp::Green);
    Ticks(200);
    EXPECT_EQ(box.StatusLamp(), Lamp::Green);
    EXPECT_EQ(box.Label2(), "Running command: 0");

    box.RunButton();
    EXPECT_EQ(box.GetMode(), Mode::Idle);
    EXPECT_EQ(box.StatusLamp(), Lamp::Amber);
}

TEST_F(BoxTest, KeyClicksFollowTheOption)
{
    box.ChannelButton(1);
    box.RecordButton();
    EXPECT_TRUE(out.events.empty());
    box.ToggleKeyClicks();
    box.ChannelButton(1);
    box.RecordButton();
    EXPECT_EQ(out.events, (std::vector<std::string>{"beep", "beep"}));
}

TEST_F(BoxTest, WithNoModelOnlyTheLampsChange)
{
    Record({1, 2, 3}, 1, 1);
    box.RunButton();
    // With delays of 1 the three rows play at ticks 2, 4 and 6, so the sixth tick just reaches
    // channel 3.
    Ticks(6);
    EXPECT_TRUE(box.LedOn(3));
    EXPECT_FALSE(box.Traffic().greenOn);
    EXPECT_EQ(box.Segment().image, 0);
    EXPECT_FALSE(box.House().upLit);
    EXPECT_FALSE(box.Pelican().redShown);
}

TEST_F(BoxTest, TheRecordButtonDoesNothingWhileRunning)
{
    Record({1}, 0, 2);
    box.RunButton();
    // Taking the press here would start a new recording and lose the row that the run is playing.
    box.RecordButton();
    EXPECT_EQ(box.GetMode(), Mode::Running);
    EXPECT_EQ(box.GetProgram().count, 1);
}

} // namespace
