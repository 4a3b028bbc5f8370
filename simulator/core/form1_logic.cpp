/*
 * Records a timed sequence of on and off commands for four channels and plays it back, driving
 * whichever model is checked. While recording, each channel press adds a row and the timer
 * measures the delay to the next one. While running, the same timer steps through the rows and
 * sends them to SetChan, which updates the channel table and the model. The house and pelican
 * models move on clocks of their own, and a pelican collision ends the run.
 */
#include "core/form1_logic.h"

#include "core/sim_text.h"

#include <algorithm>

namespace nidora {

namespace {

constexpr int kTimer1Ms = 10;
constexpr int kModelTimerMs = 20;
constexpr int kMaxCatchUp = 10;

} // namespace

Form1Logic::Form1Logic(Form1Output& out, NowFn now)
    : m_out(out), m_timer1Clock(now, kTimer1Ms, kMaxCatchUp),
      m_houseClock(now, kModelTimerMs, kMaxCatchUp), m_pelicanClock(now, kModelTimerMs, kMaxCatchUp)
{
    InitBox();
}

// The program is cleared before the labels are built, because they print its count and position.
void Form1Logic::InitBox()
{
    m_timerEnabled = false;
    ClearProgram();
    SetMode(Mode::Idle);
    m_channels.fill(0);
    SetLabel1();
    m_label2 = "Running command:" + SignedNumber(m_program.position);
    m_label2Enabled = false;
    m_label3Enabled = false;
}

void Form1Logic::SetMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Idle:
        m_statusLamp = Lamp::Amber;
        break;
    case Mode::Recording:
        m_statusLamp = Lamp::Red;
        break;
    case Mode::Running:
        m_statusLamp = Lamp::Green;
        break;
    }
}

// State -1 is on and 0 is off. Channel 0 is accepted although buttons and LEDs use only 1 to 4:
// RunButton sends (0, 0) when a run starts.
void Form1Logic::SetChan(int channel, int state)
{
    // Only the channel table's own indexes; a stray number must not reach it.
    if (channel < 0 || channel > 4)
        return;
    m_channels[static_cast<size_t>(channel)] = static_cast<int16_t>(state);
    Changed();
    UpdateModel(channel, state);
}

void Form1Logic::UpdateModel(int channel, int state)
{
    switch (m_checked) {
    case ModelKind::Traffic:
        m_traffic.Update(channel, state);
        break;
    case ModelKind::Segment:
        m_segment.Update(channel, state);
        break;
    case ModelKind::House: {
        // Compared with the flag after Update, so the clock restarts only when the house timer
        // starts and not on channel changes while it is already going.
        bool walking = m_house.timerEnabled;
        bool bell = m_house.Update(channel, state);
        if (m_house.timerEnabled && !walking)
            m_houseClock.Restart();
        if (bell)
            PlaySound(10);
        break;
    }
    case ModelKind::Pelican:
        m_pelican.Update(channel, state);
        break;
    case ModelKind::None:
        break;
    }
}

// Goes through SetChan so that the checked model sees each channel switch off as well.
void Form1Logic::ClearChan()
{
    for (int channel = 1; channel <= 4; ++channel)
        SetChan(channel, 0);
}

bool Form1Logic::LedOn(int channel) const
{
    return channel >= 1 && channel <= 4 && m_channels[static_cast<size_t>(channel)] == -1;
}

int16_t Form1Logic::ChannelState(int channel) const
{
    if (channel < 0 || channel > 4)
        return 0;
    return m_channels[static_cast<size_t>(channel)];
}

void Form1Logic::KeyClick()
{
    if (m_keyClicks)
        m_out.Beep();
}

void Form1Logic::PlaySound(int number)
{
    if (m_sounds)
        m_out.PlayWave(SoundFileName(number));
}

void Form1Logic::SetLabel1()
{
    m_label1 = "Total commands:" + SignedNumber(m_program.count);
}

// AddCommand calls this for every command; a timer already going is left alone so that its clock
// is not restarted in the middle of a delay.
void Form1Logic::EnableTimer()
{
    if (!m_timerEnabled) {
        m_timerEnabled = true;
        m_timer1Clock.Restart();
    }
}

int Form1Logic::LineOfRow(int row) const
{
    auto it = std::find(m_listRows.begin(), m_listRows.end(), row);
    return it == m_listRows.end() ? -1 : static_cast<int>(it - m_listRows.begin());
}

void Form1Logic::AppendListLine(int row)
{
    const ProgramRow& r = m_program.rows[static_cast<size_t>(row)];
    m_list.push_back(FormatListLine(row + 1, r.channel, r.state, r.delay));
    m_listRows.push_back(row);
}

void Form1Logic::ReplaceListLine(int row)
{
    int line = LineOfRow(row);
    if (line < 0)
        return;
    const ProgramRow& r = m_program.rows[static_cast<size_t>(row)];
    m_list[static_cast<size_t>(line)] = FormatListLine(row + 1, r.channel, r.state, r.delay);
}

void Form1Logic::ClearProgram()
{
    m_program = Program{};
    m_list.clear();
    m_listRows.clear();
    m_listIndex = -1;
}

void Form1Logic::AddCommand(int channel, int state)
{
    // At or above (a loaded count may exceed it): the recorder's limit, well
    // inside the table's 81 rows.
    if (m_program.count >= kMaxCommands)
        return;
    int count = m_program.count;
    m_program.rows[static_cast<size_t>(count)] = {static_cast<int16_t>(channel),
                                                  static_cast<int16_t>(state), 0};
    // A delay belongs to the row before it, as it is known only when the next command comes.
    // Channel 1 followed 50 ticks later by channel 2 puts 50 into row 0, while row 1 starts with
    // 0.
    if (count > 0)
        m_program.rows[static_cast<size_t>(count - 1)].delay = m_tick;
    EnableTimer();
    m_program.count = static_cast<int16_t>(count + 1);
    SetLabel1();
    if (count > 0)
        ReplaceListLine(count - 1);
    AppendListLine(count);
    m_tick = 0;
}

void Form1Logic::ChannelButton(int channel)
{
    if (channel < 1 || channel > 4)
        return;
    KeyClick();
    if (m_mode == Mode::Recording) {
        int state = m_channels[static_cast<size_t>(channel)] == 0 ? -1 : 0;
        AddCommand(channel, state);
        SetChan(channel, state);
    }
    Changed();
}

void Form1Logic::RecordButton()
{
    KeyClick();
    if (m_mode == Mode::Idle) {
        SetMode(Mode::Recording);
        ClearProgram();
        SetLabel1();
        m_recordTip = "Stop Recording";
        m_tick = 0;
    } else if (m_mode == Mode::Recording) {
        SetMode(Mode::Idle);
        // No further command will set the last row's delay, so the ticks since that command are
        // stored here.
        if (m_program.count > 0) {
            int last = std::min<int>(m_program.count, kProgramRows) - 1;
            m_program.rows[static_cast<size_t>(last)].delay = m_tick;
            ReplaceListLine(last);
        }
        m_recordTip = "Record Sequence";
        ClearChan();
    }
    Changed();
}

void Form1Logic::RunButton()
{
    if (m_program.count > 0)
        KeyClick();
    if (m_mode == Mode::Idle) {
        m_mode = Mode::Running;
        m_pausePhase = 0;
        ClearChan();
        m_statusLamp = Lamp::Green;
        // Starts at the selected line's row; no selection and the first line both start at row 0.
        // The line is mapped through m_listRows because its number need not be the row's.
        m_program.position = static_cast<int16_t>(
            m_listIndex >= 1 ? m_listRows[static_cast<size_t>(m_listIndex)] : 0);
        if (m_program.count == 0) {
            KeyClick();
        } else {
            // The first tick counts this down and the second one sends the first row.
            m_tick = 1;
            EnableTimer();
            m_label2Enabled = true;
            m_label3Enabled = true;
            m_runTip = "Stop Running";
            if (m_checked == ModelKind::Pelican)
                SetPelicanRunning(true);
            SetChan(0, 0);
        }
    } else if (m_mode == Mode::Running) {
        ClearChan();
        StopMoving();
    }
    Changed();
}

void Form1Logic::OnTimer1()
{
    if (!m_timerEnabled)
        return;
    for (int due = m_timer1Clock.TakeDue(); due > 0 && m_timerEnabled; --due)
        Tick();
}

// m_tick has two meanings: while recording it counts up the time since the last command, while
// running it counts down to the next row. A row with delay 3 is followed by three counting ticks,
// and the fourth sends the next row.
void Form1Logic::Tick()
{
    if (m_mode == Mode::Recording) {
        // Saturates: a delay longer than the row can hold stays the longest one.
        if (m_tick < kMaxDelay)
            ++m_tick;
        return;
    }
    if (m_mode != Mode::Running)
        return;

    // The pause at the end of the sequence plays nothing: the lamp is red for kEndPauseTicks
    // ticks, then amber for as many. After that it turns green, the channels are cleared and the
    // sequence starts over at row 0.
    if (m_pausePhase != 0) {
        if (--m_pauseLeft > 0)
            return;
        if (m_pausePhase == 1) {
            m_statusLamp = Lamp::Amber;
            m_pausePhase = 2;
            m_pauseLeft = kEndPauseTicks;
        } else {
            m_statusLamp = Lamp::Green;
            m_pausePhase = 0;
            ClearChan();
            m_program.position = 0;
            m_tick = 0;
        }
        Changed();
        return;
    }

    if (m_tick > 0) {
        --m_tick;
        return;
    }
    // The player wraps at the count, never beyond the table; an empty program
    // has nothing to wrap to and simply waits.
    int end = std::min<int>(m_program.count, kProgramRows);
    if (end <= 0)
        return;
    if (m_program.position < 0 || m_program.position >= end) {
        m_statusLamp = Lamp::Red;
        m_pausePhase = 1;
        m_pauseLeft = kEndPauseTicks;
        Changed();
        return;
    }
    int position = m_program.position;
    const ProgramRow row = m_program.rows[static_cast<size_t>(position)];
    m_tick = row.delay;
    m_label2 = "Running command:" + SignedNumber(position + 1);
    m_label3 = FormatCommand(row.channel, row.state, row.delay);
    // Moves the list selection along with the playback; it becomes -1 for a row that has no line.
    m_listIndex = LineOfRow(position);
    SetChan(row.channel, row.state);
    m_program.position = static_cast<int16_t>(position + 1);
    Changed();
}

// Ends a run for both the button and a pelican collision. The channels are not cleared here;
// RunButton does that before it calls this.
void Form1Logic::StopMoving()
{
    m_timerEnabled = false;
    m_pausePhase = 0;
    m_label2 = "Running command: 0";
    m_label2Enabled = false;
    m_label3.clear();
    m_label3Enabled = false;
    m_listIndex = -1;
    m_runTip = "Run Sequence";
    SetMode(Mode::Idle);
    // Whatever model is checked now: a crossing left running behind another
    // model's window could otherwise end that model's run with a collision.
    SetPelicanRunning(false);
    Changed();
}

void Form1Logic::SelectListIndex(int index)
{
    // RunButton uses this value as an index into m_listRows, so anything outside the list becomes
    // -1, no selection.
    if (index < -1 || index >= static_cast<int>(m_list.size()))
        index = -1;
    m_listIndex = index;
    Changed();
}

void Form1Logic::ToggleModel(ModelKind kind)
{
    if (kind == ModelKind::None)
        return;
    // One model at most is checked: choosing another replaces it, and choosing the same one again
    // unchecks it.
    m_checked = m_checked == kind ? ModelKind::None : kind;
    if (m_checked != ModelKind::Pelican)
        SetPelicanRunning(false);
    // A model comes back with the looks it had when it was hidden: it shows
    // what it was last sent, and only the next channel change reaches it.
    Changed();
}

void Form1Logic::ModelClosed(ModelKind kind)
{
    // Without this test, closing a model that is no longer checked would check it again.
    if (m_checked == kind)
        ToggleModel(kind);
}

void Form1Logic::ToggleProgramPane()
{
    m_programPane = !m_programPane;
    Changed();
}

void Form1Logic::ToggleKeyClicks()
{
    m_keyClicks = !m_keyClicks;
    Changed();
}

void Form1Logic::ToggleSounds()
{
    m_sounds = !m_sounds;
    Changed();
}

void Form1Logic::SetPelicanRunning(bool flag)
{
    // Only a change from stopped to running restarts the clock; asking again during a run leaves
    // its timing alone.
    if (flag && !m_pelican.running)
        m_pelicanClock.Restart();
    m_pelican.Running(flag);
}

void Form1Logic::HouseCheckClicked()
{
    m_house.CheckClicked();
    Changed();
}

void Form1Logic::PelicanReset()
{
    if (!m_pelican.resetEnabled)
        return;
    m_pelican.Reset();
    Changed();
}

void Form1Logic::OnHouseTimer()
{
    if (!m_house.timerEnabled)
        return;
    // The flag is tested before each due step, so when the house stops its timer the remaining
    // steps are dropped.
    for (int due = m_houseClock.TakeDue(); due > 0 && m_house.timerEnabled; --due)
        HouseStep();
}

void Form1Logic::HouseStep()
{
    if (!m_house.timerEnabled)
        return;
    m_house.Tick();
    Changed();
}

void Form1Logic::OnPelicanTimer()
{
    if (!m_pelican.running)
        return;
    for (int due = m_pelicanClock.TakeDue(); due > 0 && m_pelican.running; --due)
        PelicanStep();
}

void Form1Logic::PelicanStep()
{
    if (!m_pelican.running)
        return;
    bool hit = m_pelican.Tick();
    Changed();
    // A collision ends the whole run and not just the crossing; StopMoving also stops the pelican,
    // which ends the loop in OnPelicanTimer.
    if (hit) {
        PlaySound(7);
        StopMoving();
    }
}

bool Form1Logic::LoadSequence(const std::string& path, std::string& error)
{
    if (!CanLoad()) {
        error = "Stop the recording or the run before loading a sequence.";
        return false;
    }
    // Read into a local first, so a file that fails to load leaves the current sequence and list
    // in place.
    Program program;
    if (!ReadSequenceFile(path, program, error))
        return false;
    m_program = program;
    m_list.clear();
    m_listRows.clear();
    m_listIndex = -1;
    // Goes through the whole table and not just up to the count, so a row past the count is listed
    // too if it has a positive channel.
    for (int i = 0; i < kProgramRows; ++i)
        if (m_program.rows[static_cast<size_t>(i)].channel > 0)
            AppendListLine(i);
    SetLabel1();
    Changed();
    return true;
}

// Unlike loading, this does not check the mode. A save made while recording writes the newest row
// with a delay of 0, as its time is not stored yet.
bool Form1Logic::SaveSequence(const std::string& path, std::string& error) const
{
    return WriteSequenceFile(path, m_program, error);
}

} // namespace nidora
