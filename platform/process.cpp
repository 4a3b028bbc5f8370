/*
 * Starts a program with posix_spawn in a session of its own and follows it until it ends.
 * StartProcess checks the folder, builds the argument list and returns a ChildProcess; its owner
 * then polls HasExited or blocks in Wait. Both collect the exit status once and keep it in
 * m_status.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

bool ChildProcess::HasExited()
{
    // Once collected, the pid may be given to another process, so it must not be waited for again.
    if (m_exited)
        return true;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    // waitpid answers 0 while the child runs. ECHILD means there is no child left to collect; it
    // counts as exited, with status 0.
    if (r == m_pid || (r < 0 && errno == ECHILD)) {
        m_exited = true;
        m_status = status;
    }
    return m_exited;
}

void ChildProcess::Wait()
{
    if (m_exited)
        return;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_pid, &status, 0);
    while (r < 0 && errno == EINTR);
    m_exited = true;
    m_status = r == m_pid ? status : 0;
}

std::unique_ptr<ChildProcess> StartProcess(const std::vector<std::string>& argv,
                                           const std::string& workdir, std::string* error)
{
    auto fail = [&](const std::string& what, int code) {
        if (error)
            *error = what + std::strerror(code);
        return nullptr;
    };
    if (argv.empty())
        return fail("", EINVAL);
    if (!workdir.empty()) {
        struct stat st;
        // Checked ahead of the spawn so that the error can name the folder.
        if (::stat(workdir.c_str(), &st) != 0)
            return fail("folder " + workdir + ": ", errno);
        if (!S_ISDIR(st.st_mode))
            return fail("folder " + workdir + ": ", ENOTDIR);
    }

    std::vector<char*> args;
    // The pointers borrow the strings of `argv`, which outlive the spawn call.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
    if (!workdir.empty())
        ::posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    // The program starts with the signal state of a fresh one, whatever ours is.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // The system doesn't let the handling of these two signals be changed.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr,
                               POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error code instead of setting errno.
    if (rc != 0)
        return fail("", rc);
    return std::make_unique<ChildProcess>(pid);
}

} // namespace platform
