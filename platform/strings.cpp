/*
 * Serves the program's texts by id from a compiled-in table and converts between Windows-1252 and
 * UTF-8. The first lookup parses the table source line by line: the id is read, the text unescaped
 * and its UTF-8 runs converted. The resulting map is kept for the rest of the program and not
 * changed again. If the parse fails, the error goes to standard error and the table stays empty,
 * so lookups find nothing.
 */
#include "platform/strings.h"

#include "program_strings.inc" // kProgramStringSource, generated from resources/strings.txt

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Windows-1252 0x80-0x9F; 0 marks the five unassigned bytes.
const char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The lead byte tells the length and each following byte carries six bits: 0x20AC becomes E2 82
// AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Below 0x80 and from 0xA0 to 0xFF the code point is the byte itself; the rest is searched in the
// table. Its 0 entries never match, since a code point of 0 has already returned.
char ToCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const std::map<unsigned, std::string>& Table()
{
    static const std::map<unsigned, std::string> table = [] {
        std::map<unsigned, std::string> t;
        std::string error;
        if (!ParseStringTable(kProgramStringSource, t, &error))
            std::fprintf(stderr, "string table: %s\n", error.c_str());
        return t;
    }();
    return table;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps bytes from 0x80 up positive for the table index. Byte 0x80 reads
    // entry 0 and gives 0x20AC; the unassigned 0x81 gives the replacement character 0xFFFD.
    for (unsigned char b : text) {
        char32_t c = b;
        if (b >= 0x80 && b < 0xA0)
            c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of continuation bytes; -1 marks a byte
        // that cannot start a character.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Rejects a sequence cut off by the end of the text, so the loop below never reads past
        // it: a three-byte lead at index 8 of 10 bytes gives 8 + 2 >= 10.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            out += '?';
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += ToCp1252(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

UnescapedLine Unescape(std::string_view line)
{
    UnescapedLine out;
    // UTF-8 runs are converted whole; an \xNN byte goes between them as written.
    std::string run;
    auto flush = [&] {
        // A '?' written in the source appears in both counts, so only those put in by the
        // conversion raise the flag. Malformed UTF-8 raises it too.
        const std::string converted = Utf8ToCp1252(run);
        if (std::count(converted.begin(), converted.end(), '?') !=
            std::count(run.begin(), run.end(), '?'))
            out.unmappable = true;
        out.text += converted;
        run.clear();
    };
    for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] != '\\') {
            run += line[k];
            continue;
        }
        if (++k >= line.size()) {
            out.fault = EscapeFault::EndOfLine;
            break;
        }
        switch (line[k]) {
        case 'n':
            run += '\n';
            break;
        case 'r':
            run += '\r';
            break;
        case 't':
            run += '\t';
            break;
        case '\\':
            run += '\\';
            break;
        case '"':
            run += '"';
            break;
        case 'x': {
            // A missing digit counts as a bad one, so a line ending in "\x4" is a BadHex fault and
            // not a read past the end.
            const int hi = k + 1 < line.size() ? HexValue(line[k + 1]) : -1;
            const int lo = k + 2 < line.size() ? HexValue(line[k + 2]) : -1;
            if (hi < 0 || lo < 0) {
                out.fault = EscapeFault::BadHex;
                break;
            }
            // The pending text goes out first to keep the order, and the byte bypasses the run
            // because the UTF-8 conversion would turn a lone 0x80 into '?'.
            flush();
            out.text += static_cast<char>(hi * 16 + lo);
            out.zeroByte = out.zeroByte || hi * 16 + lo == 0;
            k += 2;
            break;
        }
        default:
            out.fault = EscapeFault::Unknown;
            out.escape = line[k];
            break;
        }
        // The breaks above leave only the switch; this one ends the scan. The text before the
        // fault is still converted and returned.
        if (out.fault != EscapeFault::None)
            break;
    }
    flush();
    return out;
}

// Builds a local map and moves it to `out` only at the end, so a failed parse leaves the caller's
// map as it was.
bool ParseStringTable(std::string_view source, std::map<unsigned, std::string>& out,
                      std::string* error)
{
    std::map<unsigned, std::string> table;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos)
            end = source.size();
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        size_t k = 0;
        unsigned long id = 0;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9') {
            id = id * 10 + static_cast<unsigned long>(line[k] - '0');
            // Checked after each digit, so a long number cannot overflow: 65535 passes, 65536
            // fails at its last digit.
            if (id > 0xFFFF) {
                if (error)
                    *error = "line " + std::to_string(lineNo) + ": id out of range";
                return false;
            }
            ++k;
        }
        if (k < line.size() && line[k] != ' ' && line[k] != '\t') {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": no space after the id";
            return false;
        }
        if (k < line.size())
            ++k; // one separator; further spaces belong to the text
        // A line with an id and nothing after it gives an empty text, which HasProgramString still
        // reports as present.
        UnescapedLine text = Unescape(line.substr(k));
        if (text.fault != EscapeFault::None) {
            if (error) {
                const char* what = text.fault == EscapeFault::EndOfLine ? "escape at end of line"
                                   : text.fault == EscapeFault::BadHex  ? "bad \\x escape"
                                                                        : "unknown escape";
                *error = "line " + std::to_string(lineNo) + ": " + what;
            }
            return false;
        }
        table[static_cast<unsigned>(id)] = std::move(text.text);
    }
    out = std::move(table);
    return true;
}

// The reference stays valid for the rest of the program, because both the table and the empty
// string are statics that do not change.
const std::string& ProgramString(unsigned id)
{
    static const std::string empty;
    const auto& t = Table();
    auto it = t.find(id);
    return it == t.end() ? empty : it->second;
}

bool HasProgramString(unsigned id)
{
    return Table().count(id) != 0;
}

} // namespace platform
