#pragma once

// Small types of the engine's interfaces that stand in for the platform's.

#include <cstdint>

// A 32-bit truth value, as the engine's flags and many results are.
using BOOL = int32_t;
// 0x00BBGGRR.
using COLORREF = uint32_t;
// A cursor of the platform's cursor layer; null is the system's own.
using HCURSOR = void*;

constexpr COLORREF MakeColorRef(uint8_t r, uint8_t g, uint8_t b)
{
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16);
}

// The format of the sound device's samples.
struct CoreSoundFormat
{
    static constexpr uint16_t kPcm = 1;

    uint16_t formatTag = kPcm;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

// A point and a rectangle of 32-bit values, for window coordinates.
struct CPoint32
{
    int32_t x = 0;
    int32_t y = 0;
};

struct CRect32
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};
