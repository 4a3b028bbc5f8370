/*
 * Turns text sources into numbered lines of words, and words into range-checked numbers.
 * ReadTextFile gives the raw bytes, SplitLines cuts them into words without comments, and
 * ParseInt, ParsePair and ParseNumbers make values of such words. The number SplitLines gives a
 * line travels with its words, so that a BuildError from a later parse can still name the place.
 * No state is kept between calls.
 */
#include "tools/resbuild/Text.h"

#include "tools/resbuild/Error.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace resbuild {

namespace {

// '\r' counts as a blank because ReadTextFile opens files in binary mode and SplitLines cuts only
// at '\n', so a CRLF line still ends in one.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

// A comment is a '#' that starts a word and is followed by a blank or the end
// of the line, so that colours ("#ff8000") and type codes ("SP#") stay words.
std::string_view StripComment(std::string_view line)
{
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#')
            continue;
        bool wordStart = i == 0 || IsSpace(line[i - 1]);
        // A second '#' also counts, so "## title" is cut at its first character.
        bool followed = i + 1 == line.size() || IsSpace(line[i + 1]) || line[i + 1] == '#';
        if (wordStart && followed)
            return line.substr(0, i);
    }
    return line;
}

std::vector<TextLine> SplitLines(std::string_view text)
{
    std::vector<TextLine> lines;
    int number = 0;
    size_t pos = 0;
    // With <= a text that ends in '\n' gets one last pass over an empty line, which is dropped
    // like other lines without words.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        ++number;
        line = StripComment(line);
        TextLine out;
        out.number = number;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() &&
                   (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == ','))
                ++i;
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != ',')
                ++i;
            if (i > start)
                out.words.emplace_back(line.substr(start, i - start));
        }
        if (!out.words.empty())
            lines.push_back(std::move(out));
        if (end == text.size())
            break;
        pos = end + 1;
    }
    return lines;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw BuildError(path, 0, "cannot read the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad())
        throw BuildError(path, 0, "cannot read the file");
    return ss.str();
}

int64_t ParseInt(const std::string& word, int64_t lo, int64_t hi, const std::string& file, int line,
                 const char* what)
{
    int64_t value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    int base = 10;
    bool negative = false;
    if (first != last && (*first == '-' || *first == '+')) {
        negative = *first == '-';
        ++first;
    }
    // Asks for at least one character after the prefix: a bare "0x" is read as decimal, stops at
    // the 'x' and is refused. The sign is already taken off, so "-0x10" gives -16.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    // An empty word or a lone sign leaves nothing to parse, "12a" leaves ptr short of the end, and
    // a number too large for 64 bits sets ec; they all get the same message.
    if (first == last || ec != std::errc() || ptr != last)
        throw BuildError(file, line, std::string(what) + ": '" + word + "' is not a number");
    if (negative)
        value = -value;
    if (value < lo || value > hi)
        throw BuildError(file, line,
                         std::string(what) + ": " + word + " is outside " + std::to_string(lo) +
                             ".." + std::to_string(hi));
    return value;
}

void ParsePair(const std::string& word, int& a, int& b, const std::string& file, int line,
               const char* what)
{
    // Cuts at the first 'x' or ',', so the first number cannot be hexadecimal: "0x10x20" becomes
    // "0" and "10x20", and the second is refused.
    size_t sep = word.find_first_of("x,");
    if (sep == std::string::npos)
        throw BuildError(file, line,
                         std::string(what) + ": expected two numbers, got '" + word + "'");
    a = static_cast<int>(ParseInt(word.substr(0, sep), -32768, 32767, file, line, what));
    b = static_cast<int>(ParseInt(word.substr(sep + 1), -32768, 32767, file, line, what));
}

std::vector<int64_t> ParseNumbers(const std::vector<TextLine>& lines, int64_t lo, int64_t hi,
                                  const std::string& file)
{
    std::vector<int64_t> values;
    for (const TextLine& line : lines)
        for (const std::string& word : line.words)
            values.push_back(ParseInt(word, lo, hi, file, line.number, "value"));
    return values;
}

std::string RelativeTo(const std::string& baseFile, const std::string& path)
{
    std::filesystem::path p(path);
    if (p.is_absolute())
        return path;
    // Works on the text of the paths alone, without looking at the disk: "data/a.txt" and
    // "../img/b.svg" give "img/b.svg".
    return (std::filesystem::path(baseFile).parent_path() / p).lexically_normal().string();
}

} // namespace resbuild
