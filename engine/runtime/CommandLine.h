#pragma once

// The program's command line as the host was given it. Switches are matched
// as whole arguments ("/R" or "-R"), never as parts of other arguments, so a
// path such as "/run/x" switches nothing on.

#include <string>
#include <string_view>
#include <vector>

void SetCoreCommandLine(std::vector<std::string> arguments);
const std::vector<std::string>& GetCoreCommandLine();
// Whether an argument is the switch: its name after a '/' or '-', compared
// with the case as given.
bool HasCommandLineSwitch(std::string_view name);
