#pragma once

#include "platform/wave.h"

namespace platform {

// Wave input and output on the system's sound card through SDL's capture and
// playback devices; the blocks are filled and played on SDL's device thread
// and their messages posted from there.
class SdlWaveService final : public WaveService
{
public:
    std::unique_ptr<WaveIn> OpenIn(const WaveFormat& format, WindowId window,
                                   WaveResult& result) override;
    std::unique_ptr<WaveOut> OpenOut(const WaveFormat& format, WindowId window,
                                     WaveResult& result) override;
};

} // namespace platform
