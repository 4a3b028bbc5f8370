/*
 * Runs a modal record-and-play dialog over a message queue. DoModal sets up window and buffers,
 * then passes messages to Handle until EndDialog sets m_ended; Record and Play start a device and
 * stay in a nested loop, RunProgress, until m_running goes false. Two blocks travel between the
 * dialog and the open device: each comes back as a message, is written to or refilled from the
 * temporary file, and may be queued again. OnStop, or the last block played, closes device and
 * file and enables the idle buttons. The blocks may be freed only after the devices have given
 * them back.
 */
#include "engine/media/CRecordDlg.h"

#include "engine/media/MediaHost.h"
#include "engine/media/SoundHost.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace platform;

namespace {

// Ids of program strings, which Tell looks up through ProgramString. The texts below have no id
// and go to TellText directly.
enum : unsigned {
    kNoInputDevice = 40014,
    kDeviceInUse = 40015,
    kInputNoMemory = 40016,
    kInputBadFormat = 40017,
    kCloseInvalidHandle = 40020,
    kCloseStillQueued = 40021,
    kNoOutputDevice = 40023,
    kOutputBadFormat = 40024,
    kOutputUnknown = 40025,
    kNoMemory = 40026,
    kTempNotReadable = 40027,
    kTempNotDeleted = 40028,
    kTempNotMade = 40029,
    kRecordingNotRead = 40030,
    kRecordingNotSaved = 40031,
};

constexpr const char* kInputUnknown =
    "An unknown error occurred while trying to open input device.";
constexpr const char* kCloseUnknown = "Could not close input device - unknown error.";
constexpr const char* kRecordingCaption = "Recording...";
// The zero level of unsigned 8-bit samples; a block filled with 0 would sit at the lowest level
// instead.
constexpr uint8_t kSilence = 0x80;
constexpr uintptr_t kBarTimer = 1;

// Maps a button id to its slot in m_enabled, 0 to 4. The -1 for other ids must be checked before
// indexing, as Handle and Enable do.
int EnabledIndex(int id)
{
    switch (id) {
    case kRecordSaveId:
        return 0;
    case kRecordCancelId:
        return 1;
    case kRecordRecordId:
        return 2;
    case kRecordStopId:
        return 3;
    case kRecordPlayId:
        return 4;
    default:
        return -1;
    }
}

bool IsInput(uint32_t message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

CRecordFileIo g_defaultRecordFileIo;
// The layer in use. ScopedRecordFileIo swaps this pointer without owning the object, so an
// installed layer must outlive its scope, and scopes must end in reverse order of their start.
CRecordFileIo* g_recordFileIo = &g_defaultRecordFileIo;

} // namespace

bool CRecordFileIo::Write(std::FILE* file, const void* data, size_t size)
{
    // With an element size of 1, fwrite returns the bytes it took, so a short write compares
    // unequal and counts as a failure.
    return std::fwrite(data, 1, size, file) == size;
}

bool CRecordFileIo::Flush(std::FILE* file)
{
    return std::fflush(file) == 0;
}

bool CRecordFileIo::Replace(const std::string& path, const std::vector<uint8_t>& data)
{
    return WriteFileAtomic(path, data.data(), data.size());
}

CRecordFileIo& GetRecordFileIo()
{
    return *g_recordFileIo;
}

ScopedRecordFileIo::ScopedRecordFileIo(CRecordFileIo& io) : m_previous(g_recordFileIo)
{
    g_recordFileIo = &io;
}

ScopedRecordFileIo::~ScopedRecordFileIo()
{
    g_recordFileIo = m_previous;
}

// A maximum of 0 becomes 1 because DrawLevel divides by it.
CRecordDlg::CRecordDlg(const char* title, std::string recordingPath, uint32_t maxMs)
    : m_title(title ? title : ""), m_path(std::move(recordingPath)), m_maxMs(maxMs ? maxMs : 1)
{
}

// m_headers and m_blocks are declared after the devices and therefore destroyed before them. The
// resets make the devices give up the blocks while that memory still exists.
CRecordDlg::~CRecordDlg()
{
    if (m_in)
        m_in->Reset();
    if (m_out)
        m_out->Reset();
    CloseTempFile();
    DeleteTempFile();
}

int CRecordDlg::DoModal()
{
    m_queue = GetEventQueue();
    m_wave = GetWaveService();
    DialogService* dialogs = GetDialogService();
    if (!m_queue || !m_wave || !dialogs)
        return 0;
    // Messages left from an earlier dialog would carry the same window id and be taken for this
    // one's.
    DropDialogMessages();
    m_window = dialogs->MakeRecordDialog();
    if (!m_window || !OnInitDialog()) {
        m_window.reset();
        return 0;
    }
    m_queue->SetTimer(kRecordDialogWindow, kBarTimer, kBarStepMs);
    m_window->Show();
    while (!m_ended) {
        Message m;
        if (!NextMessage(m, false)) {
            if (!m_queue->WaitMessage())
                OnCancel(); // nothing can come: nobody is there to answer
            continue;
        }
        Handle(m);
    }
    m_queue->KillTimer(kRecordDialogWindow, kBarTimer);
    m_window->Hide();
    m_window.reset();
    // The devices are reset before the final drop so that the messages for blocks they hand back
    // are cleared from the queue too.
    if (m_in)
        m_in->Reset();
    if (m_out)
        m_out->Reset();
    m_in.reset();
    m_out.reset();
    DropDialogMessages();
    return m_result;
}

void CRecordDlg::DropDialogMessages()
{
    // Late clicks and handed-back blocks belong to this dialog only.
    Message m;
    while (m_queue->Peek(m, kRecordDialogWindow, 0, 0, PM_REMOVE)) {
    }
}

// The dialog's own messages come first. With dialogOnly set, as in RunProgress, messages for other
// windows stay in the queue, so their handlers cannot delay the device blocks.
bool CRecordDlg::NextMessage(Message& m, bool dialogOnly)
{
    if (m_queue->Peek(m, kRecordDialogWindow, 0, 0, PM_REMOVE))
        return true;
    if (dialogOnly)
        return false;
    // Other windows still paint and keep time; their input waits for the
    // dialog to close.
    Message other;
    while (m_queue->Peek(other, kAnyWindow, 0, 0, PM_REMOVE)) {
        // Dispatching to another window may have posted something for the dialog since the first
        // look; it is returned rather than dispatched.
        if (other.window == kRecordDialogWindow) {
            m = other;
            return true;
        }
        if (!IsInput(other.message))
            m_queue->Dispatch(other);
    }
    return false;
}

void CRecordDlg::Handle(const Message& m)
{
    switch (m.message) {
    case MM_WIM_DATA:
        OnWaveInData(reinterpret_cast<WaveBlock*>(m.lParam));
        break;
    case MM_WOM_DONE:
        OnWaveOutDone(reinterpret_cast<WaveBlock*>(m.lParam));
        break;
    case WM_TIMER:
        // While a device runs, RunProgress draws the bar itself.
        if (!m_running)
            DrawLevel(m_shownMs);
        break;
    case WM_COMMAND: {
        const int id = static_cast<int>(m.wParam);
        const int index = EnabledIndex(id);
        // A click may have been queued before its button was disabled, so the state is checked
        // again here. This also keeps Record and Play from starting a second RunProgress inside
        // the first.
        if (index < 0 || !m_enabled[index] || m_ended)
            break;
        switch (id) {
        case kRecordPlayId:
            OnPlay();
            break;
        case kRecordRecordId:
            OnRecord();
            break;
        case kRecordStopId:
            OnStop();
            break;
        case kRecordSaveId:
            OnOK();
            break;
        case kRecordCancelId:
            OnCancel();
            break;
        }
        break;
    }
    default:
        break;
    }
}

bool CRecordDlg::OnInitDialog()
{
    m_enabled[EnabledIndex(kRecordSaveId)] = true;
    m_enabled[EnabledIndex(kRecordCancelId)] = true;
    m_enabled[EnabledIndex(kRecordRecordId)] = true;
    Enable(kRecordStopId, false);
    Enable(kRecordPlayId, false);
    Enable(kRecordSaveId, false);

    m_format = WaveFormat{};
    m_format.rate = static_cast<uint32_t>(GetSoundHost().GetSampleRate());

    // Opened and closed only to find out whether recording is possible. If not, OpenWaveIn has
    // told the user and DoModal returns 0 before the window is shown.
    if (!OpenWaveIn())
        return false;
    CloseWaveIn();

    if (!AllocBuffers()) {
        Tell(kNoMemory, MB_ICONEXCLAMATION);
        return false;
    }

    m_window->SetTitle(m_title);

    // An existing recording is copied so that it can be played at once. If the copy fails, the
    // dialog simply starts with nothing to play.
    if (FileExists(m_path)) {
        std::vector<uint8_t> recording;
        std::string temp = MakeTempFile(TempDirectory(), "snd");
        if (!temp.empty()) {
            if (ReadWholeFile(m_path, recording) &&
                WriteFileAtomic(temp, recording.data(), recording.size())) {
                // Set only after the copy is complete, since EnableIdle takes a non-empty path to
                // mean there is something to play and save.
                m_tempPath = temp;
                m_shownMs = BytesToMs(recording.size());
                Enable(kRecordPlayId, true);
            } else {
                std::remove(temp.c_str());
            }
        }
    }
    DrawLevel(m_shownMs);
    return true;
}

// Scales ms to the bar's width, capped at full. With m_maxMs 60000 and width 200, 15000 ms fills
// 50. The product is taken in 64 bits because it can exceed 32.
void CRecordDlg::DrawLevel(uint32_t ms)
{
    const int width = m_window->LevelWidth();
    const uint64_t filled =
        uint64_t{std::min(ms, m_maxMs)} * static_cast<uint64_t>(width) / m_maxMs;
    m_window->ShowLevel(static_cast<int>(filled));
}

// Shared by recording and playing. It returns once OnStop, OnWaveOutDone or EndDialog clears
// m_running, so the caller must have queued its blocks first.
void CRecordDlg::RunProgress()
{
    Clock& clock = GetClock();
    m_startMs = clock.Milliseconds();
    uint32_t lastStep = m_startMs;
    m_shownMs = 0;
    DrawLevel(0);
    m_running = true;
    while (m_running && !m_ended) {
        Message m;
        if (NextMessage(m, true))
            Handle(m);
        else if (!m_queue->WaitMessage())
            OnStop(); // nothing can come, not even the devices' buffers
        if (m_recording && m_writeFailed) {
            OnStop();
            break;
        }
        const uint32_t now = clock.Milliseconds();
        // Unsigned differences stay right when the clock wraps: from 0xFFFFFFF0 to 0x22 gives 50,
        // which is one step.
        if (m_running && now - lastStep >= kBarStepMs) {
            lastStep = now;
            m_shownMs = std::min(now - m_startMs, m_maxMs);
            DrawLevel(m_shownMs);
            // Only recording is cut off at the maximum; playing runs to the end of its data while
            // the bar stays full.
            if (m_recording && now - m_startMs >= m_maxMs)
                OnStop();
        }
    }
    m_running = false;
}

void CRecordDlg::OnRecord()
{
    // The device is opened before the old temporary file is touched, so a failure here keeps the
    // previous take.
    if (!OpenWaveIn())
        return;
    if (!m_tempPath.empty()) {
        CloseTempFile();
        if (std::remove(m_tempPath.c_str()) != 0)
            Tell(kTempNotDeleted, 0);
        m_tempPath.clear();
    }
    m_tempPath = MakeTempFile(TempDirectory(), "snd");
    m_temp = m_tempPath.empty() ? nullptr : std::fopen(m_tempPath.c_str(), "wb");
    if (!m_temp) {
        if (!m_tempPath.empty())
            std::remove(m_tempPath.c_str());
        m_tempPath.clear();
        Tell(kTempNotMade, MB_ICONINFORMATION);
        CloseWaveIn();
        return;
    }

    // Set before any block is queued: OnWaveInData requeues blocks only while this is true, and
    // OnStop uses it to choose which device to shut.
    m_recording = true;
    m_writeFailed = false;
    m_bytesRecorded = 0;
    Enable(kRecordRecordId, false);
    Enable(kRecordPlayId, false);
    Enable(kRecordSaveId, false);
    Enable(kRecordStopId, true);

    m_in->Reset();
    for (WaveBlock& h : m_headers) {
        PrepareInHeader(h);
        m_in->AddBuffer(&h);
    }
    m_window->SetCaption(kRecordingCaption);
    m_in->Start();

    RunProgress();
    // Cancel has already deleted the file and freed the buffers, so there is nothing left to show.
    if (m_ended)
        return;
    m_window->SetCaption("");
    if (m_writeFailed) {
        // A recording the disk could not take is not kept as if it were good.
        DeleteTempFile();
        // OnStop ran while the temporary path was still set and so enabled Play and Save; with the
        // file gone both go off again.
        Enable(kRecordPlayId, false);
        Enable(kRecordSaveId, false);
        m_shownMs = 0;
        DrawLevel(0);
        Tell(kRecordingNotSaved, MB_ICONEXCLAMATION);
        return;
    }
    // The final length comes from the bytes written, replacing the clock's estimate shown during
    // recording.
    m_shownMs = BytesToMs(m_bytesRecorded);
    DrawLevel(m_shownMs);
}

void CRecordDlg::OnWaveInData(WaveBlock* header)
{
    // The pointer comes from a message, so it is compared with the two known headers before it is
    // read. With no open device the message is stale and ignored.
    if (!m_in || (header != &m_headers[0] && header != &m_headers[1]))
        return;
    if (m_temp && !m_writeFailed && header->recorded > 0) {
        if (!GetRecordFileIo().Write(m_temp, header->data, header->recorded))
            m_writeFailed = true;
        else
            m_bytesRecorded += header->recorded;
    }
    // After OnStop clears m_recording, blocks are still written but no longer queued. A failed
    // write also ends the requeuing, and RunProgress then stops the recording.
    if (m_recording && !m_writeFailed) {
        std::memset(header->data, kSilence, kBlockSize);
        PrepareInHeader(*header);
        m_in->AddBuffer(header);
    }
}

void CRecordDlg::OnStop()
{
    m_running = false;
    if (m_recording) {
        // Cleared first, so that the blocks drained below are not given back to the device.
        m_recording = false;
        if (m_in) {
            m_in->Stop();
            m_in->Reset();
            Message m;
            // Reset hands back the blocks still queued, the partly filled one included. Writing
            // them here, before the file closes, keeps the end of the recording.
            while (m_queue->Peek(m, kRecordDialogWindow, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE))
                OnWaveInData(reinterpret_cast<WaveBlock*>(m.lParam));
        }
        // Successful writes may still sit in the stream's buffer, so a full disk may show only at
        // this flush.
        if (m_temp && !GetRecordFileIo().Flush(m_temp))
            m_writeFailed = true;
        CloseTempFile();
        CloseWaveIn();
    } else if (m_out) {
        // Stop silences the playing at once, queued blocks and all.
        m_moreToPlay = false;
        m_out->Reset();
        m_outQueued = 0;
        Message m;
        // Play uses the same two headers each time, so a leftover message would be counted against
        // the next playing.
        while (m_queue->Peek(m, kRecordDialogWindow, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
        }
        CloseWaveOut();
        CloseTempFile();
    }
    EnableIdle(true);
}

void CRecordDlg::OnPlay()
{
    if (!OpenWaveOut())
        return;
    m_temp = m_tempPath.empty() ? nullptr : std::fopen(m_tempPath.c_str(), "rb");
    if (!m_temp) {
        Tell(kTempNotReadable, MB_ICONEXCLAMATION);
        CloseWaveOut();
        return;
    }
    EnableIdle(false);

    for (auto& block : m_blocks)
        std::fill(block.begin(), block.end(), kSilence);
    const size_t first = std::fread(m_blocks[0].data(), 1, kBlockSize, m_temp);
    size_t second = 0;
    // A short first read means the file has ended, so the second block is left unused.
    if (first == kBlockSize)
        second = std::fread(m_blocks[1].data(), 1, kBlockSize, m_temp);
    m_moreToPlay = second > 0;

    PrepareOutHeader(m_headers[0], static_cast<uint32_t>(first));
    if (second > 0)
        PrepareOutHeader(m_headers[1], static_cast<uint32_t>(second));
    m_out->Reset();
    m_outQueued = 0;
    Write(m_headers[0]);
    if (second > 0)
        Write(m_headers[1]);
    RunProgress();
}

// Refills the returned block and queues it again until the file runs out. For 25000 bytes, OnPlay
// queues 10240 and 10240. The first return reads the last 4520 and leaves two queued; the second
// reads 0, clears m_moreToPlay and leaves one; the third brings the count to 0 and ends the
// playing.
void CRecordDlg::OnWaveOutDone(WaveBlock* header)
{
    if (!m_out || (header != &m_headers[0] && header != &m_headers[1]))
        return;
    --m_outQueued;
    if (m_moreToPlay) {
        std::fill(m_blocks[header == &m_headers[0] ? 0 : 1].begin(),
                  m_blocks[header == &m_headers[0] ? 0 : 1].end(), kSilence);
        const size_t n = m_temp ? std::fread(header->data, 1, kBlockSize, m_temp) : 0;
        if (n == 0) {
            m_moreToPlay = false;
        } else {
            PrepareOutHeader(*header, static_cast<uint32_t>(n));
            Write(*header);
        }
    }
    // The end comes with the last block played, not with the last one read.
    if (!m_moreToPlay && m_outQueued <= 0) {
        // This lets RunProgress return; the buttons enabled below are not served until it has.
        m_running = false;
        m_out->Reset();
        Message m;
        while (m_queue->Peek(m, kRecordDialogWindow, MM_WOM_DONE, MM_WOM_DONE, PM_REMOVE)) {
        }
        CloseWaveOut();
        CloseTempFile();
        EnableIdle(true);
    }
}

// If reading or replacing fails, the dialog stays open with its temporary file, so the user can
// try again. That file is deleted only after the replacement succeeded.
void CRecordDlg::OnOK()
{
    if (m_running || m_recording || m_out)
        OnStop();
    std::vector<uint8_t> data;
    if (m_tempPath.empty() || !ReadWholeFile(m_tempPath, data)) {
        Tell(kRecordingNotRead, MB_ICONINFORMATION);
        return;
    }
    // The new recording replaces the old one whole or not at all.
    if (!GetRecordFileIo().Replace(m_path, data)) {
        Tell(kRecordingNotSaved, MB_ICONINFORMATION);
        return;
    }
    DeleteTempFile();
    FreeBuffers();
    EndDialog(1);
}

void CRecordDlg::OnCancel()
{
    // Cancel can arrive inside RunProgress. OnStop closes the device first, so that FreeBuffers
    // does not take memory a device still holds.
    if (m_running || m_recording || m_out)
        OnStop();
    CloseTempFile();
    DeleteTempFile();
    FreeBuffers();
    EndDialog(0);
}

bool CRecordDlg::OpenWaveIn()
{
    std::unique_ptr<WaveIn> in;
    WaveResult r = WaveResult::Error;
    in = m_wave->OpenIn(m_format, kRecordDialogWindow, r);
    // m_in changes only on full success; otherwise the result picks the message and the local
    // handle is dropped.
    if (in && r == WaveResult::Ok) {
        m_in = std::move(in);
        return true;
    }
    switch (r) {
    case WaveResult::BadDevice:
        Tell(kNoInputDevice, MB_ICONINFORMATION);
        break;
    case WaveResult::Allocated:
        Tell(kDeviceInUse, MB_ICONINFORMATION);
        break;
    case WaveResult::NoMemory:
        Tell(kInputNoMemory, MB_ICONINFORMATION);
        break;
    case WaveResult::BadFormat:
        Tell(kInputBadFormat, MB_ICONINFORMATION);
        break;
    default:
        TellText(kInputUnknown, MB_ICONINFORMATION);
        break;
    }
    return false;
}

// Leaves m_in null whatever Close answers. A failure is told to the user but does not keep the
// device.
void CRecordDlg::CloseWaveIn()
{
    if (!m_in)
        return;
    switch (m_in->Close()) {
    case WaveResult::Ok:
        m_in.reset();
        return;
    case WaveResult::InvalidHandle:
        Tell(kCloseInvalidHandle, MB_ICONINFORMATION);
        break;
    case WaveResult::StillPlaying:
        Tell(kCloseStillQueued, MB_ICONINFORMATION);
        break;
    default:
        TellText(kCloseUnknown, MB_ICONINFORMATION);
        break;
    }
    // The device must not keep the blocks: hand them back and let it go.
    m_in->Reset();
    m_in.reset();
}

bool CRecordDlg::OpenWaveOut()
{
    std::unique_ptr<WaveOut> out;
    WaveResult r = WaveResult::Error;
    out = m_wave->OpenOut(m_format, kRecordDialogWindow, r);
    if (out && r == WaveResult::Ok) {
        m_out = std::move(out);
        return true;
    }
    switch (r) {
    case WaveResult::BadDevice:
        Tell(kNoOutputDevice, MB_ICONINFORMATION);
        break;
    case WaveResult::Allocated:
        Tell(kDeviceInUse, MB_ICONINFORMATION);
        break;
    case WaveResult::BadFormat:
    case WaveResult::NoMemory:
        Tell(kOutputBadFormat, MB_ICONINFORMATION);
        break;
    default:
        Tell(kOutputUnknown, MB_ICONINFORMATION);
        break;
    }
    return false;
}

void CRecordDlg::CloseWaveOut()
{
    if (!m_out)
        return;
    // Unlike CloseWaveIn, a failed close is not reported; the blocks are taken back and the device
    // is released.
    if (m_out->Close() != WaveResult::Ok)
        m_out->Reset();
    m_out.reset();
}

void CRecordDlg::PrepareInHeader(WaveBlock& h)
{
    h.length = kBlockSize;
    h.recorded = 0;
    h.done = false;
}

// The length is the number of bytes read, so a short last block plays only its real data.
void CRecordDlg::PrepareOutHeader(WaveBlock& h, uint32_t length)
{
    h.length = length;
    h.recorded = 0;
    h.done = false;
}

void CRecordDlg::Write(WaveBlock& h)
{
    // Only an accepted block is counted, because OnWaveOutDone counts down once for each block
    // handed back.
    if (m_out->Write(&h) == WaveResult::Ok)
        ++m_outQueued;
}

bool CRecordDlg::AllocBuffers()
{
    try {
        for (int i = 0; i < 2; ++i) {
            m_blocks[i].assign(kBlockSize, 0);
            m_headers[i] = WaveBlock{};
            // The header points into the vector's storage, so m_blocks must not be resized while
            // the headers are in use; later code only overwrites the contents.
            m_headers[i].data = m_blocks[i].data();
        }
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return false;
    }
    return true;
}

void CRecordDlg::FreeBuffers()
{
    for (int i = 0; i < 2; ++i) {
        m_headers[i] = WaveBlock{};
        // Swapping with an empty vector releases the memory, which clear() would keep.
        std::vector<uint8_t>().swap(m_blocks[i]);
    }
}

// Keeps m_enabled and the window in step: Handle trusts the array, while the user sees the window.
void CRecordDlg::Enable(int id, bool enabled)
{
    const int index = EnabledIndex(id);
    if (index >= 0)
        m_enabled[index] = enabled;
    m_window->Enable(id, enabled);
}

// Stop is the opposite of the other three, and Play and Save also need a temporary file. Call this
// after m_tempPath has its final value.
void CRecordDlg::EnableIdle(bool idle)
{
    Enable(kRecordRecordId, idle);
    Enable(kRecordPlayId, idle && !m_tempPath.empty());
    Enable(kRecordSaveId, idle && !m_tempPath.empty());
    Enable(kRecordStopId, !idle);
}

// Clearing the path as well marks that no take exists. The stream should be closed first, since
// some systems refuse to remove an open file.
void CRecordDlg::DeleteTempFile()
{
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

void CRecordDlg::CloseTempFile()
{
    if (m_temp) {
        std::fclose(m_temp);
        m_temp = nullptr;
    }
}

// Only sets flags that end both loops. The window stays valid until DoModal leaves its loop, so
// handlers up the stack may still use it.
void CRecordDlg::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    m_running = false;
}

void CRecordDlg::Tell(unsigned stringId, unsigned icon)
{
    TellText(ProgramString(stringId), icon);
}

void CRecordDlg::TellText(const std::string& text, unsigned icon)
{
    platform::MessageBox(text, GetMediaHost().GetTitle(), MB_OK | icon);
}

// At 11025 samples a second, 1 channel and 8 bits, a 10240-byte block gives 10240 * 1000 / 11025 =
// 928 ms, rounded down. The format must have a nonzero rate, channel count and sample size.
uint32_t CRecordDlg::BytesToMs(uint64_t bytes) const
{
    const uint64_t perSec = uint64_t{m_format.rate} * m_format.channels * m_format.bits / 8;
    return static_cast<uint32_t>(bytes * 1000 / perSec);
}
