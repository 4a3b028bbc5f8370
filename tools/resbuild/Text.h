#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace resbuild {

// One meaningful line of a text source: its words, with '#' comments and
// blank lines dropped.
struct TextLine
{
    int number = 0; // 1-based line number in the file
    std::vector<std::string> words;
};

std::vector<TextLine> SplitLines(std::string_view text);

// One line without its '#' comment, as SplitLines drops it.
std::string_view StripComment(std::string_view line);

// Reads a whole text file; throws BuildError naming the file when it cannot.
std::string ReadTextFile(const std::string& path);

// Whole-number parsing that refuses trailing junk and values outside the
// range; the error names the file and line.
int64_t ParseInt(const std::string& word, int64_t lo, int64_t hi, const std::string& file, int line,
                 const char* what);

// "WxH" or "W,H".
void ParsePair(const std::string& word, int& a, int& b, const std::string& file, int line,
               const char* what);

// Every number on the lines, in order ("1 2, 3" gives 1 2 3).
std::vector<int64_t> ParseNumbers(const std::vector<TextLine>& lines, int64_t lo, int64_t hi,
                                  const std::string& file);

// Joins a path relative to the folder of another file.
std::string RelativeTo(const std::string& baseFile, const std::string& path);

} // namespace resbuild
