#pragma once

#include <stdexcept>
#include <string>

namespace resbuild {

// A fault in a content source. The message names the file and, where there is
// one, the line, so that whoever edits the content can find it at once.
class BuildError : public std::runtime_error
{
public:
    BuildError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Format(file, line, message))
    {
    }
    explicit BuildError(const std::string& message) : std::runtime_error(message) {}

private:
    static std::string Format(const std::string& file, int line, const std::string& message)
    {
        if (line > 0)
            return file + ":" + std::to_string(line) + ": " + message;
        return file + ": " + message;
    }
};

} // namespace resbuild
