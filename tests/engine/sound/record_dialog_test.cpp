/*
 * Runs the recording dialog from opening to closing with scripted clicks, a fake clock and a
 * headless wave service in place of a user, real time and sound hardware. A test queues clicks,
 * calls Run, which returns when the dialog closes, and then checks the saved file, the button
 * states, the message boxes and the temporary files left over. At each dialog step the wave
 * service is moved on by the time the clock has gained, so recorded and played lengths are exact.
 * The delay of a click counts from the click before it.
 */
#include "engine/media/CRecordDlg.h"
#include "engine/media/SoundHost.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/null/null_events.h"
#include "platform/null/null_record_dialog.h"
#include "platform/null/null_wave.h"
#include "platform/services.h"
#include "platform/strings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kRate = 22050;

// What the headless microphone hears in `ms`, moved on in the dialog's
// 50 ms steps.
size_t Heard(uint32_t ms)
{
    // A step is rounded down on its own: 50 ms at 22050 one-byte samples a second is 1102.5, so
    // 1102. 200 ms is therefore 4 x 1102 = 4408 bytes, not 4410.
    return ms / 50 * (50 * kRate / 1000);
}

std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> v(n);
    // The value wraps to 0 after 255, just as the microphone signal set in SetUp does, so
    // comparing with a ramp of the same length finds bytes out of order.
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i);
    return v;
}

class RecordDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        m_oldTmp = old ? old : "";
        // Kept apart from the text, so that TearDown can tell a variable that was unset from one
        // that was empty.
        m_hadTmp = old != nullptr;
        // Sends the temporary files into a directory of this test's own, where TempFilesLeft can
        // count them.
        setenv("TMPDIR", temp.str().c_str(), 1);
        Services s;
        s.events = &queue;
        s.messageBox = &boxes;
        s.wave = &wave;
        s.dialogs = &dialogs;
        m_use.emplace(s);
        wave.signal = [](uint64_t n) { return static_cast<uint8_t>(n); };
        // The user's clicks come at the dialog's steps; the devices move on
        // with the clock there too.
        dialogs.onStep = [this] {
            // The devices get only the time since the last step. m_lastStep is kept between runs,
            // so a second Run in the same test does not count the time of the first again.
            const uint32_t now = clock.Milliseconds();
            wave.Advance(now - m_lastStep);
            m_lastStep = now;
        };
    }
    void TearDown() override
    {
        m_use.reset();
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    int Run(uint32_t maxMs = 5000, const char* title = "Say your name")
    {
        // A new dialog for each call, so what carries over between runs is the file at path and
        // the fixture's services. The result is 1 after a successful save and 0 after a cancel.
        CRecordDlg dialog(title, path, maxMs);
        return dialog.DoModal();
    }
    std::vector<uint8_t> Recording() const
    {
        std::vector<uint8_t> out;
        ReadWholeFile(path, out);
        return out;
    }
    void WriteRecording(const std::vector<uint8_t>& bytes) const
    {
        ASSERT_TRUE(WriteFileAtomic(path, bytes));
    }
    int TempFilesLeft() const
    {
        int n = 0;
        // rfind with position 0 is a test for names that begin with snd, and a match adds 1.
        for (const auto& e : std::filesystem::directory_iterator(temp.str()))
            n += e.path().filename().string().rfind("snd", 0) == 0;
        return n;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const auto& box : boxes.Log())
            out.push_back(box.text);
        return out;
    }

    FakeClock clock;
    ScopedClock useClock{clock};
    NullEventQueue queue;
    ScriptedMessageBox boxes;
    NullWaveService wave;
    NullDialogService dialogs;
    kvtest::TempDir temp;
    kvtest::TempDir home;
    std::string path = (home / "voice.raw").string();

private:
    std::string m_oldTmp;
    bool m_hadTmp = false;
    // Optional because the services are installed in SetUp and removed in TearDown, not when the
    // fixture is constructed.
    std::optional<ScopedServices> m_use;
    uint32_t m_lastStep = 0;
};

TEST_F(RecordDialogTest, RecordingToTheMaximumStopsByItselfWithAFullBarAndSaves)
{
    dialogs.Click(0, kRecordRecordId);
    // No stop is clicked. Save comes 500 ms after the maximum of 1000 ms, so it can work only if
    // the recording has ended by itself.
    dialogs.Click(1500, kRecordSaveId);
    EXPECT_EQ(Run(1000), 1);
    EXPECT_EQ(dialogs.state.maxLevel, dialogs.levelWidth);
    const auto saved = Recording();
    EXPECT_EQ(saved.size(), Heard(1000));
    EXPECT_EQ(saved, Ramp(saved.size())); // the source in order
    EXPECT_EQ(TempFilesLeft(), 0);
    EXPECT_TRUE(boxes.Log().empty());
    EXPECT_FALSE(wave.IsInOpen());
    EXPECT_FALSE(wave.IsOutOpen());
}

TEST_F(RecordDialogTest, AShortRecordingIsSavedWithExactlyTheBytesRecorded)
{
    dialogs.Click(0, kRecordRecordId);
    dialogs.Click(200, kRecordStopId);
    dialogs.Click(100, kRecordSaveId);
    EXPECT_EQ(Run(), 1);
    const auto saved = Recording();
    EXPECT_EQ(saved.size(), Heard(200));
    // Less than one block was recorded, so the last, partly filled block has to be written with
    // its real length.
    EXPECT_LT(saved.size(), CRecordDlg::kBlockSize);
    EXPECT_EQ(saved, Ramp(saved.size()));
}

TEST_F(RecordDialogTest, CancelAfterRecordingKeepsThePreviousRecordingAndDeletesTheCopy)
{
    WriteRecording({1, 2, 3, 4});
    dialogs.Click(0, kRecordRecordId);
    dialogs.Click(300, kRecordStopId);
    dialogs.Click(100, kRecordCancelId);
    EXPECT_EQ(Run(), 0);
    // The old file is replaced on saving, not while recording, so a cancel leaves it as it was.
    EXPECT_EQ(Recording(), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(TempFilesLeft(), 0);
}

TEST_F(RecordDialogTest, ANewRecordingShowsAnEmptyBarWithPlayAndSaveDisabled)
{
    dialogs.Click(0, kRecordCancelId);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(dialogs.state.enabled[kRecordPlayId]);
    EXPECT_FALSE(dialogs.state.enabled[kRecordSaveId]);
    EXPECT_FALSE(dialogs.state.enabled[kRecordStopId]);
    EXPECT_EQ(dialogs.state.maxLevel, 0);
    EXPECT_EQ(dialogs.state.title, "Say your name");
    EXPECT_FALSE(dialogs.state.titleRemoved);
}

TEST_F(RecordDialogTest, AnExistingRecordingShowsItsLengthAndCanBePlayed)
{
    WriteRecording(Ramp(kRate / 2)); // half a second
    dialogs.Click(0, kRecordCancelId);
    // Half a second against a maximum of 1000 ms fills half the bar. The null title makes the
    // dialog remove its title.
    EXPECT_EQ(Run(1000, nullptr), 0);
    EXPECT_TRUE(dialogs.state.enabled[kRecordPlayId]);
    EXPECT_EQ(dialogs.state.level, dialogs.levelWidth / 2);
    EXPECT_TRUE(dialogs.state.titleRemoved);
}

TEST_F(RecordDialogTest, PlayingPlaysTheWholeRecordingOnceAndEnds)
{
    // The sizes lie around 10240 and its double: far below, exact, one byte over, exactly twice,
    // and 4520 over twice. The output must match byte for byte, so nothing may be padded, repeated
    // or dropped at the end.
    for (size_t size : {size_t{100}, size_t{10240}, size_t{10241}, size_t{20480}, size_t{25000}}) {
        SCOPED_TRACE(size);
        wave.played.clear();
        const auto recording = Ramp(size);
        WriteRecording(recording);
        // The script and the played bytes belong to the fixture and last through the loop, so each
        // round has to start by clearing them.
        dialogs.script.clear();
        dialogs.Click(0, kRecordPlayId);
        // The longest recording, 25000 bytes, lasts about 1.13 seconds, so it has ended well
        // before this click.
        dialogs.Click(3000, kRecordCancelId);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(wave.played, recording);
        EXPECT_TRUE(dialogs.state.enabled[kRecordRecordId]);
        EXPECT_FALSE(dialogs.state.enabled[kRecordStopId]);
        EXPECT_FALSE(wave.IsOutOpen());
    }
}

TEST_F(RecordDialogTest, StopEndsPlayingAtOnce)
{
    WriteRecording(Ramp(kRate * 3));
    dialogs.Click(0, kRecordPlayId);
    dialogs.Click(500, kRecordStopId);
    dialogs.Click(2000, kRecordCancelId);
    EXPECT_EQ(Run(), 0);
    // Stopped after 500 ms of a three-second recording, so less than one second may have been
    // played, and that must be its beginning.
    EXPECT_LT(wave.played.size(), size_t{kRate});
    EXPECT_EQ(wave.played, Ramp(wave.played.size()));
}

TEST_F(RecordDialogTest, RecordingAgainReplacesTheTakeBeforeIt)
{
    WriteRecording(Ramp(kRate));
    dialogs.Click(0, kRecordRecordId);
    dialogs.Click(100, kRecordStopId);
    dialogs.Click(100, kRecordRecordId);
    dialogs.Click(300, kRecordStopId);
    dialogs.Click(100, kRecordSaveId);
    EXPECT_EQ(Run(), 1);
    // The last take alone: 6 x 1102 = 6612 bytes. Had it been added to the first take, there would
    // be 8816.
    EXPECT_EQ(Recording().size(), Heard(300));
    EXPECT_EQ(TempFilesLeft(), 0);
}

TEST_F(RecordDialogTest, AFailedSaveKeepsTheDialogAndItsBuffersWorking)
{
    // The directory missing is never created, so the file can't be written there and the save
    // fails.
    path = (home / "missing" / "voice.raw").string();
    dialogs.Click(0, kRecordRecordId);
    dialogs.Click(100, kRecordStopId);
    dialogs.Click(100, kRecordSaveId);
    dialogs.Click(100, kRecordRecordId);
    dialogs.Click(100, kRecordStopId);
    dialogs.Click(100, kRecordPlayId);
    dialogs.Click(1000, kRecordCancelId);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{ProgramString(40031)});
    // What is heard is the second take, recorded after the failed save, which shows that recording
    // and playing still work.
    EXPECT_EQ(wave.played.size(), Heard(100));
    EXPECT_EQ(TempFilesLeft(), 0);
}

// The file writes fail as a full disk makes them fail, at one step or
// another.
class FailingRecordFiles final : public CRecordFileIo
{
public:
    bool failWrite = false, failFlush = false, failReplace = false;
    int writes = 0;

    bool Write(std::FILE* file, const void* data, size_t size) override
    {
        // Counts failed attempts too. When a failure is set, the real function is not called, so
        // nothing reaches the file in that step.
        ++writes;
        return !failWrite && CRecordFileIo::Write(file, data, size);
    }
    bool Flush(std::FILE* file) override { return !failFlush && CRecordFileIo::Flush(file); }
    bool Replace(const std::string& path, const std::vector<uint8_t>& data) override
    {
        return !failReplace && CRecordFileIo::Replace(path, data);
    }
};

// A write that fails while recording, or at its end, or when the recording
// is saved, keeps the old recording whole and tells the child; nothing of
// the failed take can be played or saved.
TEST_F(RecordDialogTest, AFailedWriteKeepsTheOldRecordingAndSaysSo)
{
    struct Case
    {
        const char* what;
        bool write, flush, replace;
    };
    // The three cases fail at one step each: a block during recording, the flush at its end, and
    // the replacing of the old file on saving.
    for (const Case& c : {Case{"a block", true, false, false}, Case{"the end", false, true, false},
                          Case{"the save", false, false, true}}) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        WriteRecording({1, 2, 3, 4});
        FailingRecordFiles files;
        files.failWrite = c.write;
        files.failFlush = c.flush;
        files.failReplace = c.replace;
        // Puts files in place of the normal file functions until the end of the round. It is
        // declared after files, so it is gone before files is destroyed.
        ScopedRecordFileIo use(files);
        dialogs.Click(0, kRecordRecordId);
        dialogs.Click(1500, kRecordStopId);
        // In the first two cases the take has already failed, so this click must do nothing. Just
        // one message is expected in each case, and a second one from saving would fail the check.
        dialogs.Click(100, kRecordSaveId);
        dialogs.Click(100, kRecordCancelId);
        EXPECT_EQ(Run(1000), 0);
        EXPECT_EQ(Recording(), (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(Shown(), std::vector<std::string>{ProgramString(40031)});
        EXPECT_GT(files.writes, 0);
        EXPECT_EQ(TempFilesLeft(), 0);
        EXPECT_FALSE(wave.IsInOpen());
    }
}

TEST_F(RecordDialogTest, InputDeviceFailuresAreReportedAndTheDialogIsNotShown)
{
    struct Case
    {
        WaveResult result;
        std::string text;
    };
    const Case cases[] = {
        {WaveResult::BadDevice, ProgramString(40014)},
        {WaveResult::Allocated, ProgramString(40015)},
        {WaveResult::NoMemory, ProgramString(40016)},
        {WaveResult::BadFormat, ProgramString(40017)},
        {WaveResult::Error, "An unknown error occurred while trying to open input device."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.Clear();
        // No click is scripted, because the input device is tried before the dialog appears. A
        // failure there makes Run return 0 straight away, without a temporary file left behind.
        wave.inResult = c.result;
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.text});
        EXPECT_FALSE(dialogs.state.shown);
        EXPECT_EQ(TempFilesLeft(), 0);
    }
}

TEST_F(RecordDialogTest, OutputDeviceFailuresAreReportedAndTheDialogGoesOn)
{
    const std::pair<WaveResult, unsigned> cases[] = {
        {WaveResult::BadDevice, 40023}, {WaveResult::Allocated, 40015},
        {WaveResult::BadFormat, 40024}, {WaveResult::NoMemory, 40024},
        {WaveResult::Error, 40025},
    };
    // Without an existing recording Play would be disabled, and the output device would not be
    // opened at all.
    WriteRecording(Ramp(100));
    for (const auto& [result, text] : cases) {
        SCOPED_TRACE(text);
        boxes.Clear();
        wave.outResult = result;
        dialogs.script.clear();
        dialogs.Click(0, kRecordPlayId);
        dialogs.Click(100, kRecordCancelId);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{ProgramString(text)});
        // After the message the dialog goes back to its idle state, so the user can try to play
        // again.
        EXPECT_TRUE(dialogs.state.enabled[kRecordPlayId]);
    }
}

TEST_F(RecordDialogTest, DisabledButtonsDoNothing)
{
    // With no recording yet, Play, Save and Stop are disabled. A Save that got through would end
    // the dialog with 1 and create the file.
    dialogs.Click(0, kRecordPlayId);
    dialogs.Click(0, kRecordSaveId);
    dialogs.Click(0, kRecordStopId);
    dialogs.Click(100, kRecordCancelId);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes.Log().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(RecordDialogTest, RecordingIsPossibleOnlyWithACaptureDeviceAndADialog)
{
    EXPECT_TRUE(GetSoundHost().CanRecordInput());
    // The answer follows the current state of the device: it changes with inResult and is true
    // again once that is back to Ok.
    wave.inResult = WaveResult::BadDevice;
    EXPECT_FALSE(GetSoundHost().CanRecordInput());
    wave.inResult = WaveResult::Ok;
    {
        // Takes the dialog service away for this block alone, so the wave service is the one thing
        // missing in the check after it.
        ScopedServices none(WithService(&Services::dialogs, nullptr));
        EXPECT_FALSE(GetSoundHost().CanRecordInput());
    }
    // Not tied to a scope of its own, so the wave service stays away for the rest of the test. Run
    // then has no device to open and returns 0.
    InstallServices(WithService(&Services::wave, nullptr));
    EXPECT_FALSE(GetSoundHost().CanRecordInput());
    EXPECT_EQ(Run(), 0);
}

} // namespace
