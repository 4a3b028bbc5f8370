// Any bytes as the registry store's file: it loads, answers look-ups of the
// keys and names it seems to hold, takes a change, and the rewritten file
// loads again with the change in it.
#include "platform/registry.h"
#include "scratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    static const std::string file = fuzzing::ScratchFile("registry");
    fuzzing::WriteScratch(file, data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    platform::Registry reg(file);
    using platform::RegRoot;
    // Every "[...]" line names a key path, every "a = b" line a value.
    size_t pos = 0;
    int looked = 0;
    while (pos < text.size() && looked < 32) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++looked;
        for (RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser}) {
            reg.KeyExists(root, line);
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos) {
                reg.GetString(root, "Software", line.substr(0, eq));
                reg.GetNumber(root, "Software", line.substr(0, eq));
            }
        }
    }
    if (reg.SetString(RegRoot::LocalMachine, "Software\\Fuzz", "Name", "value\n=[x]") &&
        reg.SetNumber(RegRoot::CurrentUser, "Software\\Fuzz", "Count", 7)) {
        platform::Registry again(file);
        fuzzing::Check(again.GetString(RegRoot::LocalMachine, "software\\fuzz", "NAME") ==
                       "value\n=[x]");
        fuzzing::Check(again.GetNumber(RegRoot::CurrentUser, "Software\\Fuzz", "count") == 7u);
    }
    return 0;
}
