// Reads arbitrary bytes as an INI file: every section the bytes seem to name is
// listed and each of its keys read back, through both the string layer and the
// Win32-shaped calls with small buffers; then a key is written and deleted and
// the file must say so.
#include "platform/profile.h"
#include "scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const std::string& FuzzFile()
{
    static const std::string path = fuzzing::ScratchFile("fuzz.ini");
    return path;
}

// Section names as a reader of the text would see them: what follows a '['.
std::vector<std::string> CandidateSections(std::string_view text)
{
    std::vector<std::string> names;
    size_t i = 0;
    while (i < text.size() && names.size() < 16) {
        size_t open = text.find('[', i);
        if (open == std::string_view::npos)
            break;
        size_t end = text.find_first_of("]\n", open + 1);
        if (end == std::string_view::npos)
            end = text.size();
        names.emplace_back(text.substr(open + 1, end - open - 1));
        i = end;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const std::string& file = FuzzFile();
    fuzzing::WriteScratch(file, data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    char small[8];
    // The list checks hold for the section names as for the key names.
    auto checkList = [&small](uint32_t n) {
        fuzzing::Check(n < sizeof small && small[n] == '\0');
        fuzzing::Check(n == 0 || small[n - 1] == '\0' ||
                       (n == sizeof small - 2 && small[n + 1] == '\0'));
    };
    checkList(
        platform::GetPrivateProfileString(nullptr, nullptr, "", small, sizeof small, file.c_str()));
    for (const std::string& section : CandidateSections(text)) {
        std::vector<std::string> keys = platform::ReadProfileKeys(file, section);
        for (const std::string& key : keys) {
            std::optional<std::string> value = platform::ReadProfileValue(file, section, key);
            fuzzing::Check(value.has_value());
            if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos)
                continue;
            uint32_t n = platform::GetPrivateProfileString(section.c_str(), key.c_str(), "", small,
                                                           sizeof small, file.c_str());
            fuzzing::Check(n < sizeof small && small[n] == '\0');
            fuzzing::Check(std::memcmp(small, value->data(), n) == 0);
        }
        if (section.find('\0') != std::string::npos)
            continue;
        uint32_t n = platform::GetPrivateProfileString(section.c_str(), nullptr, "", small,
                                                       sizeof small, file.c_str());
        // Either the whole list with its closing NUL, or a cut one ending in two NULs.
        checkList(n);
        platform::GetPrivateProfileInt(section.c_str(), "x", 0, file.c_str());

        // A write is read back, and its deletion leaves the key missing again.
        if (platform::WriteProfileValue(file, section, "FuzzKey", "value")) {
            fuzzing::Check(platform::ReadProfileValue(file, section, "fuzzkey") == "value");
            fuzzing::Check(platform::DeleteProfileKey(file, section, "FUZZKEY"));
            fuzzing::Check(!platform::ReadProfileValue(file, section, "FuzzKey"));
        }
    }
    return 0;
}
