/*
 * Reads wave images held in memory and expands IMA ADPCM to 16-bit samples. ParseWaveImage walks
 * the chunks and records the format fields and where the data lies, without judging whether they
 * can be played. IsPlayableWave makes that decision, and DecodeImaAdpcm then turns the data bytes
 * into interleaved samples. WaveFrameCount predicts the length without decoding, using the same
 * block arithmetic. The functions keep no state between calls.
 */
#include "platform/audio_wave.h"

#include "platform/byteorder.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

const int16_t kImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the whole nibble. The two halves are equal because bit 3 is only the sign: small
// differences shrink the step and large ones grow it.
const int8_t kImaIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Running state of one channel. It carries over from nibble to nibble and is reloaded from each
// block header, so blocks decode independently.
struct ImaChannel
{
    int predictor = 0;
    int index = 0;

    // Adds a signed difference built from fractions of the current step, then picks the step for
    // the next nibble. From predictor 0 and index 0 (step 7), nibble 7 gives 0 + 1 + 3 + 7 = 11
    // and moves the index to 8, where the step is 16.
    int16_t Decode(unsigned nibble)
    {
        int step = kImaStepTable[index];
        int diff = step >> 3;
        if (nibble & 1)
            diff += step >> 2;
        if (nibble & 2)
            diff += step >> 1;
        if (nibble & 4)
            diff += step;
        predictor += (nibble & 8) ? -diff : diff;
        predictor = std::clamp(predictor, -32768, 32767);
        // Keeps the next lookup inside the 89-entry step table.
        index = std::clamp(index + kImaIndexTable[nibble & 15], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

// Also rejects a blockAlign of zero, which the callers rely on before dividing by it.
bool AdpcmLayoutOk(uint16_t channels, uint16_t blockAlign)
{
    // Each block holds a 4-byte header per channel and then whole 4-byte
    // groups per channel.
    return (channels == 1 || channels == 2) && blockAlign > 4u * channels &&
           (blockAlign - 4u * channels) % (4u * channels) == 0;
}

// Frames in one block of `bytes` (at most blockAlign); 0 when not even the
// headers are there.
uint64_t AdpcmBlockFrames(size_t bytes, uint16_t channels)
{
    size_t header = 4u * channels;
    if (bytes < header)
        return 0;
    size_t groups = (bytes - header) / (4u * channels);
    // The header's predictor is itself a frame, and each group adds eight. A mono block of 256
    // bytes has 63 groups, so 505 frames.
    return 1 + groups * 8;
}

} // namespace

bool ParseWaveImage(const void* image, size_t size, WaveInfo& info)
{
    info = WaveInfo{};
    if (!image || size < 12)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(image);
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;

    bool haveFormat = false;
    bool haveData = false;
    size_t pos = 12;
    // Chunks may come in either order, and the walk ends once both are found. The bound guarantees
    // a whole chunk header, so the subtraction for the available bytes cannot wrap.
    while (pos + 8 <= size && !(haveFormat && haveData)) {
        const uint8_t* chunk = p + pos;
        uint32_t length = LoadU32LE(chunk + 4);
        size_t body = pos + 8;
        size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available)
                return false;
            info.formatTag = LoadU16LE(p + body);
            info.channels = LoadU16LE(p + body + 2);
            info.rate = LoadU32LE(p + body + 4);
            info.blockAlign = LoadU16LE(p + body + 12);
            info.bits = LoadU16LE(p + body + 14);
            // This field lies past the 16 bytes required above, so it is read only when the chunk
            // is long enough and otherwise keeps its default.
            if (length >= 20)
                info.samplesPerBlock = LoadU16LE(p + body + 18);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            info.dataOffset = body;
            // A data chunk claiming more than the image holds is cut to what is there, whereas an
            // overlong format chunk fails the parse.
            info.dataSize = std::min<size_t>(length, available);
            haveData = true;
            if (length > available)
                break;
        }
        // Chunks are padded to an even length.
        uint64_t next = static_cast<uint64_t>(body) + length + (length & 1);
        // The sum is 64-bit, so a length near 2^32 cannot wrap and send the walk backwards.
        if (next > size)
            break;
        pos = static_cast<size_t>(next);
    }
    return haveFormat && haveData;
}

bool IsPlayableWave(const WaveInfo& info)
{
    if (info.channels != 1 && info.channels != 2)
        return false;
    if (info.rate == 0)
        return false;
    if (info.formatTag == kWaveFormatPcm)
        return info.bits == 8 || info.bits == 16;
    if (info.formatTag == kWaveFormatImaAdpcm)
        return info.bits == 4 && AdpcmLayoutOk(info.channels, info.blockAlign);
    return false;
}

bool DecodeImaAdpcm(const uint8_t* data, size_t size, uint16_t channels, uint16_t blockAlign,
                    std::vector<int16_t>& out)
{
    out.clear();
    if (!AdpcmLayoutOk(channels, blockAlign))
        return false;
    size_t fullBlocks = size / blockAlign;
    // An upper bound that leaves room for a partial last block.
    out.reserve((fullBlocks + 1) * AdpcmBlockFrames(blockAlign, channels) * channels);

    ImaChannel state[2];
    for (size_t offset = 0; offset < size; offset += blockAlign) {
        size_t bytes = std::min<size_t>(blockAlign, size - offset);
        // A tail too short for its headers ends decoding without an error; the blocks before it
        // are kept.
        if (bytes < 4u * channels)
            break;
        const uint8_t* block = data + offset;
        for (unsigned c = 0; c < channels; ++c) {
            state[c].predictor = static_cast<int16_t>(LoadU16LE(block + 4 * c));
            // The index byte comes from the data and may exceed the table, so it is capped before
            // Decode uses it.
            state[c].index = std::min<int>(block[4 * c + 2], 88);
            out.push_back(static_cast<int16_t>(state[c].predictor));
        }
        // In a short last block, bytes that do not fill a group for every channel are ignored.
        size_t groups = (bytes - 4u * channels) / (4u * channels);
        const uint8_t* group = block + 4u * channels;
        for (size_t g = 0; g < groups; ++g, group += 4u * channels) {
            // Eight samples per channel; the channels' nibbles are in
            // separate 4-byte runs and are interleaved on output.
            int16_t decoded[2][8];
            for (unsigned c = 0; c < channels; ++c) {
                const uint8_t* run = group + 4 * c;
                for (int i = 0; i < 4; ++i) {
                    // The low nibble is the earlier sample.
                    decoded[c][2 * i] = state[c].Decode(run[i] & 0x0F);
                    decoded[c][2 * i + 1] = state[c].Decode(run[i] >> 4);
                }
            }
            for (int i = 0; i < 8; ++i)
                for (unsigned c = 0; c < channels; ++c)
                    out.push_back(decoded[c][i]);
        }
    }
    return true;
}

uint64_t WaveFrameCount(const WaveInfo& info)
{
    if (info.formatTag == kWaveFormatPcm) {
        unsigned frame = info.channels * (info.bits / 8u);
        // Bit depths below 8 make the frame size zero, which yields no frames instead of a
        // division by zero.
        return frame ? info.dataSize / frame : 0;
    }
    if (info.formatTag == kWaveFormatImaAdpcm && AdpcmLayoutOk(info.channels, info.blockAlign)) {
        uint64_t full = info.dataSize / info.blockAlign;
        size_t rest = info.dataSize % info.blockAlign;
        // Equals the frames DecodeImaAdpcm outputs. For mono with 256-byte blocks, 300 bytes give
        // 505 + 81 = 586, the 44-byte rest holding a header and ten groups.
        return full * AdpcmBlockFrames(info.blockAlign, info.channels) +
               AdpcmBlockFrames(rest, info.channels);
    }
    return 0;
}

} // namespace platform
