#pragma once

// The headless wave devices: time moves only when a test says so. A started
// input records a signal the test chooses; an output plays into a record of
// every byte played. Opening answers what the test set, and a second device
// of a kind while one is open is "in use". The service outlives its devices.

#include "platform/wave.h"

#include <functional>
#include <vector>

namespace platform {

class NullWaveService : public WaveService
{
public:
    NullWaveService();
    ~NullWaveService() override;

    WaveResult inResult = WaveResult::Ok;
    WaveResult outResult = WaveResult::Ok;
    // Byte n of what the microphone hears.
    std::function<uint8_t(uint64_t)> signal;
    std::vector<uint8_t> played;

    std::unique_ptr<WaveIn> OpenIn(const WaveFormat& format, WindowId window,
                                   WaveResult& result) override;
    std::unique_ptr<WaveOut> OpenOut(const WaveFormat& format, WindowId window,
                                     WaveResult& result) override;
    // Moves the devices' time on by `ms` milliseconds.
    void Advance(uint32_t ms);
    bool IsInOpen() const { return m_in != nullptr; }
    bool IsOutOpen() const { return m_out != nullptr; }

private:
    friend class NullWaveIn;
    friend class NullWaveOut;
    class NullWaveIn* m_in = nullptr;
    class NullWaveOut* m_out = nullptr;
    uint64_t m_heard = 0;
};

} // namespace platform
