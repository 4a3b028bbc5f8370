#pragma once

namespace launcher {

// The launcher program: the black window, and the list of `iniName` (in the
// program's own folder) run behind it. Without any display the list runs with
// no window. Returns the exit status.
int RunLauncher(int argc, char** argv, const char* iniName);

} // namespace launcher
