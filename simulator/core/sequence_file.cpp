#include "core/sequence_file.h"

#include "platform/files.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nidora {

namespace {

// A real sequence file is under 1 KiB; anything far larger is not one.
constexpr size_t kMaxFileSize = 64 * 1024;

// The temporary name a save writes before it renames, less what mkstemp puts
// in place of its XXXXXX.
constexpr std::string_view kTempPrefix = ".nidora-";

std::string LineText(size_t line)
{
    return "Line " + std::to_string(line);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits one line into its comma-separated integers. Fails on an empty or
// non-numeric value; a value too large for a long reads as the largest one,
// so the range checks turn it down.
bool SplitNumbers(std::string_view line, std::vector<long>& values)
{
    values.clear();
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        std::string_view field =
            Trim(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start));
        if (field.empty())
            return false;
        long value = 0;
        auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
        if (end != field.data() + field.size())
            return false;
        if (ec == std::errc::result_out_of_range)
            value = field.front() == '-' ? LONG_MIN : LONG_MAX;
        else if (ec != std::errc())
            return false;
        values.push_back(value);
        if (comma == std::string_view::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

std::string FormatSequence(const Program& program)
{
    std::string text =
        std::to_string(program.count) + "," + std::to_string(program.position) + "\r\n";
    for (const ProgramRow& row : program.rows)
        text += std::to_string(row.channel) + "," + std::to_string(row.state) + "," +
                std::to_string(row.delay) + "\r\n";
    return text;
}

bool ParseSequence(std::string_view text, Program& out, std::string& error)
{
    if (text.size() > kMaxFileSize) {
        error = "The file is too large to be a sequence file.";
        return false;
    }
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // Blank lines after the last row (a final line end, an editor's extra
    // line) carry nothing.
    while (!lines.empty() && Trim(lines.back()).empty())
        lines.pop_back();

    if (lines.empty()) {
        error = "The file is empty.";
        return false;
    }

    Program program;
    std::vector<long> values;
    if (!SplitNumbers(lines[0], values) || values.size() != 2) {
        error = "Line 1 must hold two numbers, the command count and the position.";
        return false;
    }
    if (values[0] < 0 || values[0] > kProgramRows) {
        error = "Line 1: the command count must be 0 to " + std::to_string(kProgramRows) + ".";
        return false;
    }
    if (values[1] < 0 || values[1] > kProgramRows) {
        error = "Line 1: the position must be 0 to " + std::to_string(kProgramRows) + ".";
        return false;
    }
    program.count = static_cast<int16_t>(values[0]);
    program.position = static_cast<int16_t>(values[1]);

    if (lines.size() < 1 + static_cast<size_t>(kProgramRows)) {
        error = "The file ends after " + std::to_string(lines.size() - 1) + " of the " +
                std::to_string(kProgramRows) + " program rows.";
        return false;
    }
    if (lines.size() > 1 + static_cast<size_t>(kProgramRows)) {
        error = LineText(kProgramRows + 2) + " is more than the " + std::to_string(kProgramRows) +
                " program rows a sequence holds.";
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(kProgramRows); ++i) {
        size_t line = i + 2;
        if (!SplitNumbers(lines[i + 1], values) || values.size() != 3) {
            error = LineText(line) + " must hold three numbers: channel, state and delay.";
            return false;
        }
        if (values[0] < 0 || values[0] > 4) {
            error = LineText(line) + ": the channel must be 0 to 4.";
            return false;
        }
        if (values[1] != -1 && values[1] != 0) {
            error = LineText(line) + ": the state must be -1 (on) or 0 (off).";
            return false;
        }
        if (values[2] < 0 || values[2] > kMaxDelay) {
            error = LineText(line) + ": the delay must be 0 to " + std::to_string(kMaxDelay) + ".";
            return false;
        }
        program.rows[i] = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                           static_cast<int16_t>(values[2])};
    }
    out = program;
    return true;
}

bool ReadSequenceFile(const std::string& path, Program& out, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::string("The file could not be opened: ") + std::strerror(errno) + ".";
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    bool failed = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
        if (text.size() > kMaxFileSize)
            break;
    }
    if (std::ferror(file))
        failed = true;
    std::fclose(file);
    if (failed) {
        error = "The file could not be read.";
        return false;
    }
    return ParseSequence(text, out, error);
}

bool WriteSequenceFile(const std::string& path, const Program& program, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = path;
    // Write through a link to the file it names, not over the link itself.
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    if (fs::is_directory(target, ec)) {
        error = "A folder of that name is in the way.";
        return false;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    // What saves killed before their rename left goes first.
    platform::RemoveStaleTemps(folder.string(), {kTempPrefix});
    // A short name of its own, so that every name the folder allows for the
    // file itself can be saved; the rename puts it in place.
    std::string temp = (folder / (std::string(kTempPrefix) + "XXXXXX")).string();

    int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = std::string("The file could not be written: ") + std::strerror(errno) + ".";
        return false;
    }
    // mkstemp makes the file private; give it what a plainly created file
    // would get, or the mode of the file it replaces.
    struct stat old
    {
    };
    mode_t mode;
    if (stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    std::string text = FormatSequence(program);
    const char* p = text.data();
    size_t left = text.size();
    int saved = 0;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            saved = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (saved == 0 && fsync(fd) != 0)
        saved = errno;
    if (close(fd) != 0 && saved == 0)
        saved = errno;
    if (saved == 0 && std::rename(temp.c_str(), target.c_str()) != 0)
        saved = errno;
    if (saved != 0) {
        unlink(temp.c_str());
        error = std::string("The file could not be written: ") + std::strerror(saved) + ".";
        return false;
    }
    return true;
}

} // namespace nidora
