#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Wave file images held in memory: the header fields the sound code asks
// about, and decoding of the one compressed form it plays.

namespace platform {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatImaAdpcm = 0x11;

struct WaveInfo
{
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t blockAlign = 0;
    uint16_t samplesPerBlock = 0; // IMA ADPCM only
    size_t dataOffset = 0;        // of the sample data within the image
    size_t dataSize = 0;          // clipped to the image
};

// Reads the RIFF/WAVE header and finds the "fmt " and "data" chunks. False
// when the bytes are no wave image or a chunk runs past the end. A data chunk
// that claims more than the image holds is cut to what is there.
bool ParseWaveImage(const void* image, size_t size, WaveInfo& info);

// Whether the image is one the mixer plays: PCM with 8 or 16 bits, or IMA
// ADPCM with 4 bits, mono or stereo.
bool IsPlayableWave(const WaveInfo& info);

// Decodes IMA ADPCM blocks (the layout of wave files: per channel a 4-byte
// header with the first sample and step index, then 4-byte groups of nibbles
// per channel, low nibble first) into interleaved 16-bit samples. A short last
// block decodes as far as it goes. False for a layout it cannot decode.
bool DecodeImaAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign,
                    std::vector<int16_t>& out);

// Sample frames a wave image holds once decoded.
uint64_t WaveFrameCount(const WaveInfo& info);

} // namespace platform
