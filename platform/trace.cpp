/*
 * Prints a debug line when its area is switched on; the environment variable is read again on each
 * call.
 */
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

const char* AreaName(TraceArea area)
{
    switch (area) {
    case TraceArea::Core:
        return "core";
    case TraceArea::Surface:
        return "surface";
    case TraceArea::Sound:
        return "sound";
    case TraceArea::Text:
        return "text";
    case TraceArea::Movie:
        return "movie";
    }
    return "";
}

} // namespace

bool TraceEnabled(TraceArea area)
{
    const char* wanted = std::getenv("KV_TRACE");
    if (!wanted || !*wanted)
        return false;
    // The added commas make the search match whole names: "sound,text" becomes ",sound,text,". A
    // space after a comma would keep the name behind it from matching.
    const std::string list = std::string(",") + wanted + ",";
    return list.find(",all,") != std::string::npos ||
           list.find(std::string(",") + AreaName(area) + ",") != std::string::npos;
}

void Trace(TraceArea area, std::string_view text)
{
    if (!TraceEnabled(area))
        return;
    // Trailing newlines go because the print adds its own.
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::fprintf(stderr, "%s: %.*s\n", AreaName(area), static_cast<int>(text.size()), text.data());
}

} // namespace platform
