#pragma once

// Registry look-ups of the about box: a value as text, and where the system
// information program lies.

#include "platform/registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace nidora {

struct KeyValue
{
    std::string text;
    bool found = false;
};

// A string value as it stands, a number in decimal. A missing key or value,
// or one longer than the 1024-character buffer, is empty and not found.
KeyValue GetKeyValue(const platform::Registry& registry, platform::RegRoot root,
                     std::string_view key, std::string_view name);

// The system information program named by the registry, or nothing.
std::optional<std::string> FindSysInfoProgram(const platform::Registry& registry);

} // namespace nidora
