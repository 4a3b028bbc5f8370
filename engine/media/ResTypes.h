#pragma once

// The type codes of the engine's resource items, and the ids with a meaning
// of their own. Each is defined here once.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The in-memory value of a resource type code: the code's characters with the
// first one in the most significant nonzero byte ("SPR" is 0x00535052).
constexpr uint32_t MakeResType(std::string_view code)
{
    uint32_t value = 0;
    for (size_t i = 0; i < code.size() && i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(code[i]);
    return value;
}

constexpr uint32_t kResTypePalette = MakeResType("PAL");
constexpr uint32_t kResTypeSprite = MakeResType("SPR");
constexpr uint32_t kResTypeHotSpots = MakeResType("HT#");
constexpr uint32_t kResTypeSpot = MakeResType("SPT");
constexpr uint32_t kResTypeSpotList = MakeResType("SP#");
constexpr uint32_t kResTypeSound = MakeResType("SND");
constexpr uint32_t kResTypeAnimScript = MakeResType("ANI");
constexpr uint32_t kResTypeAnimSounds = MakeResType("AN_"); // an animation's sounds with cues
constexpr uint32_t kResTypeCues = MakeResType("CUE");
constexpr uint32_t kResTypeCursor = MakeResType("CUR");
constexpr uint32_t kResTypeCursorHotSpot = MakeResType("CHT");
constexpr uint32_t kResTypePoint = MakeResType("PNT");
constexpr uint32_t kResTypeStrings = MakeResType("IST");
constexpr uint32_t kResTypeMovie = MakeResType("MOV");
constexpr uint32_t kResTypeIntList = MakeResType("IN#");
constexpr uint32_t kResTypeByteList = MakeResType("BY#");

// The sprite id (within each module's thousand) that stands for "no picture":
// a sprite or static set to it draws nothing.
constexpr int16_t kNoSpriteId = 2;
