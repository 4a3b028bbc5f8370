// The built launcher programs and the real process back end, without a display.
#include "launcher/launcher.h"
#include "launcher/posix_starter.h"
#include "program_support.h"

#include "platform/clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using kvtest::TempDir;

namespace {

// Nothing in these tests sets WaitWinTitle or WaitMessage, so this and NoTemp merely fill the
// constructor's parameters.
class NoWindows final : public launcher::WindowTitles
{
public:
    bool Available() override { return false; }
    std::vector<std::string> List() override { return {}; }
};

class NoTemp final : public launcher::TempFolder
{
public:
    size_t CountEntries() override { return 0; }
};

// Keeps the pid of every program the real starter starts.
class RecordingStarter final : public launcher::ProcessStarter
{
public:
    std::unique_ptr<launcher::Process> Start(const std::string& program, const std::string& workdir,
                                             std::string& error) override
    {
        std::unique_ptr<launcher::Process> p = m_real.Start(program, workdir, error);
        // The cast relies on PosixProcessStarter handing out PosixProcess objects. The pid is kept
        // because the launcher lets go of the last program while it still runs, and the test has
        // to stop it.
        if (p)
            pids.push_back(static_cast<launcher::PosixProcess&>(*p).Pid());
        return p;
    }
    std::vector<pid_t> pids;

private:
    launcher::PosixProcessStarter m_real;
};

// With `second` set the same program is listed twice, so the first is no longer the last and is
// waited for without a limit.
std::string Ini(const std::string& app0, const std::string& dir, bool second)
{
    std::string text = "[Launcher]\nApp0=" + app0 + "\nSearchDir0=" + dir + "\n";
    if (second)
        text += "App1=" + app0 + "\nSearchDir1=" + dir + "\n";
    return text;
}

} // namespace

// Combines real processes with the fake clock: the launcher's whole wait for the last program
// passes on the clock without taking that long in real time.
TEST(LauncherProcess, TheLastProgramIsWaitedForAndLeftRunning)
{
    TempDir dir;
    kvtest::WriteWindowConfig(dir.str(), "block");
    dir.write("KVRovar.ini", Ini(KV_TEST_WINDOW, dir.str(), false));

    platform::FakeClock clock;
    RecordingStarter starter;
    NoWindows titles;
    NoTemp temp;
    std::ostringstream log;
    launcher::Launcher l(dir.str(), "KVRovar.ini", starter, titles, temp, clock, log);
    EXPECT_EQ(l.Run(), 0) << log.str();
    EXPECT_EQ(clock.Milliseconds(), launcher::kLastProgramWaitMs);
    ASSERT_EQ(starter.pids.size(), 1u);

    // Still running, in the folder it was given.
    pid_t pid = starter.pids[0];
    // The program writes "started" into its working folder, so finding it here proves that
    // SearchDir0 was used. It needs real time to get there, unlike the launcher's wait.
    EXPECT_TRUE(kvtest::WaitForFile(dir.str() + "/started", 10));
    int status = 0;
    // With WNOHANG, 0 means the child exists and has not ended.
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie stays behind.
    waitpid(pid, &status, 0);
}

// Puts both builds in one folder with just KVElectr.ini present. The first must read it and report
// the missing program, the second must ask for KVRovar.ini; builds sharing one name would fail one
// of these checks.
TEST(LauncherProgram, EachBuildReadsItsOwnIniFile)
{
    // Spawn passes on this environment, so the launcher finds no display even on a desktop.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    TempDir dir;
    std::string rovar = kvtest::CopyProgram(KV_LAUNCHER, dir.str());
    std::string electr = kvtest::CopyProgram(KV_LAUNCHER_ELECTR, dir.str());
    std::string err = dir.str() + "/stderr.txt";
    dir.write("KVElectr.ini", "[Launcher]\nApp0=<SRCDIR>missing\n");

    int status = kvtest::WaitFor(kvtest::Spawn(electr, err));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(TempDir::read(err).find("launcher: KVElectr.ini App0: no program at " + dir.str() +
                                      "/missing\n"),
              std::string::npos)
        << TempDir::read(err);

    status = kvtest::WaitFor(kvtest::Spawn(rovar, err));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(TempDir::read(err).find("cannot find " + dir.str() + "/KVRovar.ini"),
              std::string::npos)
        << TempDir::read(err);

    // In "exit" mode the program ends at once, so the run succeeds now that KVRovar.ini exists.
    kvtest::WriteWindowConfig(dir.str(), "exit");
    dir.write("KVRovar.ini", Ini(KV_TEST_WINDOW, dir.str(), false));
    status = kvtest::WaitFor(kvtest::Spawn(rovar, err));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << TempDir::read(err);
}

TEST(LauncherProgram, SignalsEndItWhileItWaits)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // New for each signal, so a "started" file from the previous round cannot be mistaken for
        // this one.
        TempDir dir;
        std::string program = kvtest::CopyProgram(KV_LAUNCHER, dir.str());
        kvtest::WriteWindowConfig(dir.str(), "block");
        // With a second entry the wait for the first has no limit.
        dir.write("KVRovar.ini", Ini(KV_TEST_WINDOW, dir.str(), true));

        // Started with the signal ignored, as from a background shell.
        auto previous = std::signal(sig, SIG_IGN);
        // An ignored signal stays ignored across exec, so the launcher must restore its effect
        // itself for the kill below to end it.
        pid_t pid = kvtest::Spawn(program, dir.str() + "/stderr.txt");
        std::signal(sig, previous);
        ASSERT_GT(pid, 0);

        // The result is checked only after the cleanup, because an ASSERT here would leave both
        // processes running.
        bool started = kvtest::WaitForFile(dir.str() + "/started", 20);
        kill(pid, sig);
        int status = kvtest::WaitFor(pid);
        std::ifstream in(dir.str() + "/started");
        pid_t child = 0;
        // Demands a positive pid because kill with 0 would hit the test's own process group.
        if (in >> child && child > 0)
            kill(child, SIGKILL);
        ASSERT_TRUE(started);
        // The launcher must die from the signal itself, not catch it and exit with a status.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
    }
}
