#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// A program started by StartProcess. Destroying the object neither ends the
// program nor waits for it: it goes on running on its own.
class ChildProcess
{
public:
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Never blocks; true once the program has ended (it is then reaped).
    bool HasExited();
    // Blocks until the program has ended.
    void Wait();
    // The wait status of an ended program, as waitpid gives it.
    int Status() const { return m_status; }

private:
    pid_t m_pid;
    bool m_exited = false;
    int m_status = 0;
};

// Starts argv[0] with the argument vector `argv`, never through a shell, in
// the folder `workdir` (empty: ours), in a session of its own so that signals
// meant for us do not reach it. Returns null, with the reason in `error`, when
// the program cannot be started, the folder included.
std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& argv,
                                           const std::string& workdir,
                                           std::string* error = nullptr);

} // namespace platform
