/*
 * Handles real programs and files for the tests that run the built launcher. A test copies a
 * program into its folder, writes the INI file and window configuration, then starts the program
 * with Spawn and collects it with WaitFor. WaitForFile lets it wait for a sign from a running
 * program.
 */
#include "program_support.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed on by Spawn, so variables a test unsets are gone in the program too.
extern char** environ;

namespace kvtest {

std::string CopyProgram(const std::string& program, const std::string& folder)
{
    std::filesystem::path to =
        std::filesystem::path(folder) / std::filesystem::path(program).filename();
    // Throws if the copy fails; an earlier copy is replaced.
    std::filesystem::copy_file(program, to, std::filesystem::copy_options::overwrite_existing);
    return to.string();
}

pid_t Spawn(const std::string& program, const std::string& errFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncates, so a reused file holds the latest run's errors only.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool WaitForFile(const std::string& path, int seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Catches a file that appeared during the last sleep.
    return std::filesystem::exists(path);
}

void WriteWindowConfig(const std::string& folder, const std::string& mode, const std::string& title,
                       const std::string& names, int closeAfterMs)
{
    std::ofstream(folder + "/window.cfg") << mode << "\n"
                                          << title << "\n"
                                          << names << "\n"
                                          << closeAfterMs << "\n";
}

} // namespace kvtest
