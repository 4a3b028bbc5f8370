/*
 * Supplies the sound host's default behaviour for waiting, the recording dialog and the capture
 * test, and picks the installed host or a shared fallback.
 */
#include "engine/media/SoundHost.h"

#include "engine/media/CRecordDlg.h"
#include "platform/clock.h"
#include "platform/record_dialog.h"
#include "platform/wave.h"

bool CSoundHost::WaitStep()
{
    platform::GetClock().Sleep(10);
    // No input is read here, so this default never ends a wait early.
    return false;
}

int16_t CSoundHost::RunRecordDialog(const std::string& title, const std::string& path,
                                    uint32_t maxMs)
{
    CRecordDlg dialog(title.c_str(), path, maxMs);
    return static_cast<int16_t>(dialog.DoModal());
}

bool CSoundHost::CanRecordInput()
{
    platform::WaveService* wave = platform::GetWaveService();
    if (!wave || !platform::GetDialogService())
        return false;
    platform::WaveFormat format;
    format.rate = static_cast<uint32_t>(GetSampleRate());
    platform::WaveResult result = platform::WaveResult::Error;
    // Opening the device at the host's own rate is the real test; it is closed again at once so
    // that a recording can open it.
    std::unique_ptr<platform::WaveIn> in = wave->OpenIn(format, platform::kAnyWindow, result);
    if (!in || result != platform::WaveResult::Ok)
        return false;
    in->Close();
    return true;
}

CSoundHost& GetSoundHost()
{
    static CSoundHost fallback;
    CSoundHost* host = GetMediaHosts().sound;
    return host ? *host : fallback;
}
