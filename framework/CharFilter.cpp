#include "framework/CharFilter.h"

namespace {

// Ended by 0, which is not a member.
constexpr uint32_t kExtraChars[] = {0x5F, 0x2D, 0x2B, 0x2E, 0x2C, 0x20, 0x21, 0x29, 0x28,
                                    0x23, 0x26, 0x3D, 0x3C, 0x3E, 0x3F, 0x27, 0x08, 0x00};

// isalnum in the "C" locale, without handing it codes outside its domain.
bool IsAsciiAlnum(uint32_t code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z');
}

} // namespace

int32_t IsAllowedChar(uint32_t code)
{
    if (IsAsciiAlnum(code))
        return 1;
    for (const uint32_t* entry = kExtraChars; *entry != 0; ++entry) {
        if (*entry == code)
            return 1;
    }
    return 0;
}
