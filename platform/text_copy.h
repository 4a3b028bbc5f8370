#pragma once

// The one copy of a text into a fixed buffer: as much as fits, always ended
// with a NUL.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace platform {

// Answers the bytes copied; a null buffer or a capacity of 0 takes nothing.
inline size_t CopyBounded(char* out, size_t capacity, std::string_view text)
{
    if (!out || capacity == 0)
        return 0;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    if (n)
        std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return n;
}

} // namespace platform
