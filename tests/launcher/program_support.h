#pragma once

// Running the built programs from the launcher's tests.

#include <string>
#include <sys/types.h>

namespace kvtest {

// Copies a program into `folder`, where it then looks for its INI file.
std::string CopyProgram(const std::string& program, const std::string& folder);

// Starts `program` with no arguments, its standard error going to `errFile`.
pid_t Spawn(const std::string& program, const std::string& errFile);

// Waits for the program and returns its raw wait status.
int WaitFor(pid_t pid);

// Polls for a file, for at most `seconds`.
bool WaitForFile(const std::string& path, int seconds);

// Writes the test window's "window.cfg" into `folder`.
void WriteWindowConfig(const std::string& folder, const std::string& mode,
                       const std::string& title = {}, const std::string& names = "net",
                       int closeAfterMs = 0);

} // namespace kvtest
