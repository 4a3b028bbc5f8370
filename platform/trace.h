#pragma once

// The program's one debug trace. Each line belongs to an area; lines of the
// areas named in the environment variable KV_TRACE (a comma-separated list,
// or "all") go to standard error, the others nowhere.

#include <string_view>

namespace platform {

enum class TraceArea {
    Core,    // start-up, modules, configuration
    Surface, // pictures, sprites, the work page
    Sound,
    Text,
    Movie,
};

bool TraceEnabled(TraceArea area);
void Trace(TraceArea area, std::string_view text);

} // namespace platform
