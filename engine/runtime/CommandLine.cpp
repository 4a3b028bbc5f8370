/*
 * Holds the program's arguments in one function-local static and looks switches up in it.
 */
#include "engine/runtime/CommandLine.h"

namespace {

std::vector<std::string>& Arguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

void SetCoreCommandLine(std::vector<std::string> arguments)
{
    Arguments() = std::move(arguments);
}

const std::vector<std::string>& GetCoreCommandLine()
{
    return Arguments();
}

bool HasCommandLineSwitch(std::string_view name)
{
    for (const std::string& arg : Arguments()) {
        // The size test comes first, so arg[0] is not read from an empty argument.
        if (arg.size() == name.size() + 1 && (arg[0] == '/' || arg[0] == '-') &&
            std::string_view(arg).substr(1) == name)
            return true;
    }
    return false;
}
