#pragma once

// The recording dialog: a child records a sound of their own, listens to it,
// and saves it over the recording file of a sound item. Recording and playing
// go through the wave devices while the dialog's window shows the level; all
// work happens on a temporary copy, and only Save replaces the recording.

#include "platform/record_dialog.h"
#include "platform/wave.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The dialog's file writes: the blocks of the temporary copy as they are
// recorded, and the recording replaced on Save. Tests install their own to
// make one of them fail.
class CRecordFileIo
{
public:
    virtual ~CRecordFileIo() = default;
    virtual bool Write(std::FILE* file, const void* data, size_t size);
    virtual bool Flush(std::FILE* file);
    // Replaces the file whole, or leaves it as it was.
    virtual bool Replace(const std::string& path, const std::vector<uint8_t>& data);
};

CRecordFileIo& GetRecordFileIo();

// Installs a layer for a scope; the one before comes back at its end.
class ScopedRecordFileIo
{
public:
    explicit ScopedRecordFileIo(CRecordFileIo& io);
    ~ScopedRecordFileIo();
    ScopedRecordFileIo(const ScopedRecordFileIo&) = delete;
    ScopedRecordFileIo& operator=(const ScopedRecordFileIo&) = delete;

private:
    CRecordFileIo* m_previous;
};

class CRecordDlg
{
public:
    static constexpr uint32_t kBlockSize = 10240;
    static constexpr uint32_t kBarStepMs = 50;

    CRecordDlg(const char* title, std::string recordingPath, uint32_t maxMs);
    ~CRecordDlg();
    CRecordDlg(const CRecordDlg&) = delete;
    CRecordDlg& operator=(const CRecordDlg&) = delete;

    // 1 when a recording was saved, 0 when cancelled or the dialog could not
    // be shown.
    int DoModal();

    // The length the level bar shows, in ms.
    uint32_t ShownMs() const { return m_shownMs; }

private:
    bool OnInitDialog();
    void OnRecord();
    void OnStop();
    void OnPlay();
    void OnOK();
    void OnCancel();
    void OnWaveInData(platform::WaveBlock* header);
    void OnWaveOutDone(platform::WaveBlock* header);
    void DrawLevel(uint32_t ms);

    void Handle(const platform::Message& m);
    void RunProgress();
    // One look at the queue for the dialog: true when a message was taken.
    bool NextMessage(platform::Message& m, bool dialogOnly);
    void DropDialogMessages();

    bool OpenWaveIn();
    void CloseWaveIn();
    bool OpenWaveOut();
    void CloseWaveOut();
    void PrepareInHeader(platform::WaveBlock& h);
    void PrepareOutHeader(platform::WaveBlock& h, uint32_t length);
    void Write(platform::WaveBlock& h);
    void FreeBuffers();
    bool AllocBuffers();

    void Enable(int id, bool enabled);
    void EnableIdle(bool idle);
    void DeleteTempFile();
    void CloseTempFile();
    void EndDialog(int result);
    void Tell(unsigned stringId, unsigned icon);
    void TellText(const std::string& text, unsigned icon);
    uint32_t BytesToMs(uint64_t bytes) const;

    std::string m_title;
    std::string m_path;
    uint32_t m_maxMs;

    std::unique_ptr<platform::RecordDialogWindow> m_window;
    platform::EventQueue* m_queue = nullptr;
    platform::WaveService* m_wave = nullptr;
    std::unique_ptr<platform::WaveIn> m_in;
    std::unique_ptr<platform::WaveOut> m_out;
    platform::WaveBlock m_headers[2];
    std::vector<uint8_t> m_blocks[2];
    platform::WaveFormat m_format;

    bool m_recording = false;
    bool m_moreToPlay = false;
    int m_outQueued = 0; // blocks written and not yet handed back
    bool m_running = false;
    bool m_writeFailed = false;
    std::string m_tempPath;
    std::FILE* m_temp = nullptr;
    uint64_t m_bytesRecorded = 0;
    uint32_t m_startMs = 0;
    uint32_t m_shownMs = 0;
    bool m_enabled[5] = {};

    bool m_ended = false;
    int m_result = 0;
};
