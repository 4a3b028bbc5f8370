// The wave reader on any bytes: the header, the frame count, IMA ADPCM
// decoding, and the mixer playing the image through a device the fuzzer
// drives itself.
#include "platform/audio.h"
#include "platform/audio_wave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Renders on the caller's thread, when asked.
class PullDevice final : public platform::AudioDevice
{
public:
    bool Open(const platform::AudioFormat& format, platform::AudioRenderer& renderer) override
    {
        m_format = format;
        m_renderer = &renderer;
        return true;
    }
    void Close() override { m_renderer = nullptr; }
    bool Release() override { return true; }
    bool Reacquire() override { return true; }
    std::string Describe() const override { return "fuzz"; }

    void Pull(size_t frames)
    {
        if (!m_renderer)
            return;
        std::vector<int16_t> out(frames * m_format.channels);
        m_renderer->Render(out.data(), frames);
    }

private:
    platform::AudioFormat m_format;
    platform::AudioRenderer* m_renderer = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::WaveInfo info;
    if (!platform::ParseWaveImage(data, size, info))
        return 0;
    if (info.dataOffset > size || info.dataSize > size - info.dataOffset)
        std::abort();
    const uint64_t frames = platform::WaveFrameCount(info);
    if (!platform::IsPlayableWave(info))
        return 0;

    if (info.formatTag == platform::kWaveFormatImaAdpcm) {
        std::vector<int16_t> pcm;
        if (!platform::DecodeImaAdpcm(data + info.dataOffset, info.dataSize, info.channels,
                                      info.blockAlign, pcm))
            std::abort();
        // The count the sound code plans with must be what decoding gives.
        if (pcm.size() != frames * info.channels)
            std::abort();
    }

    PullDevice* device = nullptr;
    platform::AudioSystem audio(
        [&device]() {
            auto d = std::make_unique<PullDevice>();
            device = d.get();
            return d;
        },
        false);
    audio.Startup();
    const platform::AudioFormat format{22050, static_cast<uint16_t>(1 + (size & 1)), 16};
    if (!audio.OpenOutput(format) || !device)
        std::abort();
    platform::SampleHandle sample = audio.AllocateSample();
    if (!sample || !audio.SetSampleFile(sample, data, size))
        std::abort();
    audio.SetSampleLoopCount(sample, 2);
    audio.StartSample(sample);
    for (int i = 0; i < 4; ++i)
        device->Pull(1024);
    audio.Shutdown();
    return 0;
}
