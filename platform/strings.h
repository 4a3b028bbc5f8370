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

// One line of a text source with backslash escapes: \n \r \t \\ \" and \xNN.
// The line's own characters are UTF-8 and become Windows-1252; an \xNN byte
// is taken as written.
enum class EscapeFault {
    None,
    EndOfLine, // a backslash ends the line
    BadHex,    // \x without two hex digits
    Unknown,   // a backslash before any other character (in `escape`)
};
struct UnescapedLine
{
    std::string text;
    EscapeFault fault = EscapeFault::None;
    char escape = 0;
    bool zeroByte = false;   // an \x00 was among the escapes
    bool unmappable = false; // a character had no Windows-1252 form and became '?'
};
UnescapedLine Unescape(std::string_view line);

// Windows-1252 <-> UTF-8 at the edge to the toolkit.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text); // unmappable characters become '?'

} // namespace platform
