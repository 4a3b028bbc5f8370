/*
 * Reads registry values as text and uses that to find the system information program, trying a
 * full path first and an install folder second.
 */
#include "core/registry_value.h"

#include "platform/files.h"

namespace nidora {

namespace {

constexpr size_t kValueBufferSize = 1024;

} // namespace

KeyValue GetKeyValue(const platform::Registry& registry, platform::RegRoot root,
                     std::string_view key, std::string_view name)
{
    if (!registry.KeyExists(root, key))
        return {};
    // Text is tried before a number, and text of over 1023 characters ends the look-up without
    // trying the number.
    if (auto text = registry.GetString(root, key, name)) {
        // The value and its terminating NUL have to fit the buffer.
        if (text->size() + 1 > kValueBufferSize)
            return {};
        return {*text, true};
    }
    if (auto number = registry.GetNumber(root, key, name))
        return {std::to_string(*number), true};
    return {};
}

std::optional<std::string> FindSysInfoProgram(const platform::Registry& registry)
{
    using platform::RegRoot;
    KeyValue path = GetKeyValue(registry, RegRoot::LocalMachine,
                                "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH");
    // This path is returned without checking that the file exists, and the folder is then not
    // consulted.
    if (path.found)
        return path.text;
    KeyValue folder = GetKeyValue(registry, RegRoot::LocalMachine,
                                  "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO");
    if (folder.found) {
        std::string program = folder.text + "\\MSINFO32.EXE";
        // The name is built here rather than read, so it counts only if the file exists.
        if (platform::FileExists(program))
            return program;
    }
    return std::nullopt;
}

} // namespace nidora
