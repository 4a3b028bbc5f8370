#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// The program's string table (resources/strings.txt, compiled in). Texts are
// 8-bit Windows-1252, as the engine keeps them. A missing id gives an empty
// string; HasProgramString tells the two apart for callers with a fallback.
const std::string& ProgramString(unsigned id);
bool HasProgramString(unsigned id);

// Parses the table's text form; exposed for tests. Lines that are blank, start
// with '#', or do not start with a number are skipped; a later duplicate id
// replaces an earlier one.
// A malformed escape fails the parse and names the line in `error`.
bool ParseStringTable(std::string_view source, std::map<unsigned, std::string>& out,
                      std::string* error = nullptr);

// Windows-1252 <-> UTF-8 at the edge to the toolkit.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text); // unmappable characters become '?'

} // namespace platform
