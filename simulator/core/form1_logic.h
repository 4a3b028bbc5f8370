#pragma once

#include "core/models.h"
#include "core/sequence_file.h"
#include "core/tick_clock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nidora {

enum class Mode : int16_t {
    Idle = 1,
    Recording = 2,
    Running = 3,
};

enum class Lamp {
    Amber,
    Red,
    Green,
};

// In the order of the Project menu.
enum class ModelKind {
    None,
    Traffic,
    Segment,
    House,
    Pelican,
};

// Ticks the status lamp shows red, then amber, when a run reaches the end of
// its program, before the program starts again.
constexpr int kEndPauseTicks = 25;

// What the box asks of its surroundings. The window draws and makes noises;
// tests record.
class Form1Output
{
public:
    virtual ~Form1Output() = default;
    // Something the window shows has changed.
    virtual void Changed() {}
    // The system beep of a key click.
    virtual void Beep() {}
    // Plays a sound file from the program's folder and returns when it has
    // finished. A missing or unplayable file is silence.
    virtual void PlayWave(const std::string& /*fileName*/) {}
};

// The control box: channels, recorder, player, options and the chosen model.
class Form1Logic
{
public:
    explicit Form1Logic(Form1Output& out, NowFn now = {});

    // Releases of the window's buttons.
    void ChannelButton(int channel);
    void RecordButton();
    void RunButton();

    // One event of the 10 ms timer: runs the player ticks the clock says are due.
    void OnTimer1();
    // One tick of the player clock.
    void Tick();

    void ClearChan();
    void StopMoving();
    void PlaySound(int number);
    void KeyClick();

    // The list box's selection, -1 for none.
    void SelectListIndex(int index);

    // Project menu: checks the model (unchecking the others) or unchecks it.
    void ToggleModel(ModelKind kind);
    // The model's window was closed by its close box.
    void ModelClosed(ModelKind kind);

    void ToggleProgramPane();
    void ToggleKeyClicks();
    void ToggleSounds();

    // House check box, pelican RESET, and the models' own 20 ms timers.
    void HouseCheckClicked();
    void PelicanReset();
    void OnHouseTimer();
    void OnPelicanTimer();
    void HouseStep();
    void PelicanStep();

    // Sequence files. On failure nothing changes and error says why.
    bool LoadSequence(const std::string& path, std::string& error);
    bool SaveSequence(const std::string& path, std::string& error) const;
    // Loading is offered only while the box is idle.
    bool CanLoad() const { return m_mode == Mode::Idle; }

    // What the window shows.
    Mode GetMode() const { return m_mode; }
    Lamp StatusLamp() const { return m_statusLamp; }
    bool LedOn(int channel) const;
    int16_t ChannelState(int channel) const;
    const std::vector<std::string>& ListLines() const { return m_list; }
    int ListIndex() const { return m_listIndex; }
    const std::string& Label1() const { return m_label1; }
    const std::string& Label2() const { return m_label2; }
    bool Label2Enabled() const { return m_label2Enabled; }
    const std::string& Label3() const { return m_label3; }
    bool Label3Enabled() const { return m_label3Enabled; }
    const std::string& RecordTip() const { return m_recordTip; }
    const std::string& RunTip() const { return m_runTip; }
    bool Timer1Enabled() const { return m_timerEnabled; }
    bool ProgramPaneShown() const { return m_programPane; }
    bool KeyClicksOn() const { return m_keyClicks; }
    bool SoundsOn() const { return m_sounds; }
    ModelKind CheckedModel() const { return m_checked; }

    const Program& GetProgram() const { return m_program; }
    int16_t TickCounter() const { return m_tick; }

    const Form2Logic& Traffic() const { return m_traffic; }
    const Form3Logic& Segment() const { return m_segment; }
    const Form4Logic& House() const { return m_house; }
    const Form5Logic& Pelican() const { return m_pelican; }
    // For setting up a scene in tests.
    Form5Logic& PelicanForTest() { return m_pelican; }

private:
    void InitBox();
    void SetMode(Mode mode);
    void SetChan(int channel, int state);
    // Passes a channel's state on to the checked model.
    void UpdateModel(int channel, int state);
    void AddCommand(int channel, int state);
    void ClearProgram();
    void SetLabel1();
    void EnableTimer();
    // The list line that shows a row, -1 for none.
    int LineOfRow(int row) const;
    void AppendListLine(int row);
    void ReplaceListLine(int row);
    void SetPelicanRunning(bool flag);
    void Changed() { m_out.Changed(); }

    Form1Output& m_out;
    TickClock m_timer1Clock;
    TickClock m_houseClock;
    TickClock m_pelicanClock;

    Program m_program;
    Mode m_mode = Mode::Idle;
    std::array<int16_t, 5> m_channels{};
    int16_t m_tick = 0;
    bool m_timerEnabled = false;
    int m_pausePhase = 0; // 1 red, 2 amber: the pause at the end of a program
    int m_pauseLeft = 0;

    Lamp m_statusLamp = Lamp::Amber;
    std::vector<std::string> m_list;
    // The program row each list line shows: a loaded file's empty rows have
    // no line, so lines and rows part wherever one lies between commands.
    std::vector<int> m_listRows;
    int m_listIndex = -1;
    std::string m_label1;
    std::string m_label2;
    bool m_label2Enabled = false;
    std::string m_label3;
    bool m_label3Enabled = false;
    std::string m_recordTip = "Record Sequence";
    std::string m_runTip = "Run Sequence";

    bool m_programPane = true;
    bool m_keyClicks = false;
    bool m_sounds = true;
    ModelKind m_checked = ModelKind::None;

    Form2Logic m_traffic;
    Form3Logic m_segment;
    Form4Logic m_house;
    Form5Logic m_pelican;
};

} // namespace nidora
