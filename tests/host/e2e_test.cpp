// The lab program itself, started headless with a configuration and a data
// folder of its own: it reaches the lab and shows the lab's background, a
// second start ends at once and leaves it alone, and ending it from outside
// takes the exit path, which saves the preferences and tells the launcher.

#include "lab_picture.h"
#include "platform/peers.h"
#include "platform/process.h"
#include "platform/qt/qt_services.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "host_e2e_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Waits, letting Qt deliver events, until the condition holds or the bound
// passes; the caller checks the condition.
bool WaitFor(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return done();
}

class ProgramTest : public ::testing::Test
{
protected:
    ProgramTest()
    {
        App();
        // The program finds its data folder beside its bin folder.
        fs::create_directories(root / "bin");
        fs::create_directories(root / "data");
        fs::copy_file(KV_PROGRAM, root / "bin" / "KvRovar");
        for (const auto& entry : fs::directory_iterator(KV_DATA_DIR))
            if (entry.path().extension() == ".res")
                fs::copy_file(entry.path(), root / "data" / entry.path().filename());
        setenv("KV_SNAPSHOT", (root / "shot.png").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    }
    ~ProgramTest() override
    {
        for (auto* p : {&first, &second})
            if (*p && !(*p)->HasExited()) {
                ::kill((*p)->Pid(), SIGKILL);
                (*p)->Wait();
            }
        unsetenv("KV_SNAPSHOT");
    }

    // Started with its standard error going to a file.
    std::unique_ptr<platform::ChildProcess> StartLogged(const fs::path& log)
    {
        const std::string program = (root / "bin" / "KvRovar").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, (root / "data").c_str());
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        return rc == 0 ? std::make_unique<platform::ChildProcess>(pid) : nullptr;
    }

    std::unique_ptr<platform::ChildProcess> Start()
    {
        std::string error;
        auto child = platform::StartProcess({(root / "bin" / "KvRovar").string()},
                                            (root / "data").string(), &error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    static constexpr double kLabShare = kvtest::kLabShare;

    // Waits until the first program shows the lab's background (the start-up,
    // with its saves of the preferences, is then over); the share of its
    // pixels on screen, 0 when the program ended first.
    double WaitForLab()
    {
        double share = 0;
        WaitFor(
            [&] {
                if (first->HasExited())
                    return true;
                share = kvtest::LabBackgroundShare(root / "shot.png", root / "data" / "Zudur4.res");
                return share > kLabShare;
            },
            30000);
        return share;
    }

    kvtest::TempDir root;
    std::unique_ptr<platform::ChildProcess> first;
    std::unique_ptr<platform::ChildProcess> second;
};

// Once the program holds its single-instance lock it is past the point where
// a second start could get in.
bool HoldsLock()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && fs::exists(fs::path(config) / "KvRovar" / "Kavoro_Zudur_Demo.lock");
}

TEST_F(ProgramTest, SecondStartEndsAtOnceAndTheExitPathSavesAndTellsTheLauncher)
{
    std::vector<platform::Message> launcher;
    platform::QtPeerService peers;
    platform::ScopedServices usePeers(platform::WithService(&platform::Services::peers, &peers));
    platform::PeerListener listener("TSFLauncher",
                                    [&](const platform::Message& m) { launcher.push_back(m); });
    ASSERT_TRUE(listener.IsListening());

    first = Start();
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return HoldsLock() || first->HasExited(); }, 20000));
    ASSERT_FALSE(first->HasExited()) << "the program ended by itself";

    // Kept in the user's data folder, not beside the program's data.
    const fs::path prefs = root / "share" / "KvRovar" / "Zudur.PRF";
    ASSERT_GT(WaitForLab(), kLabShare);
    ASSERT_TRUE(fs::exists(prefs));
    const std::string prefsBefore = kvtest::TempDir::read(prefs);
    const auto timeBefore = fs::last_write_time(prefs);

    second = Start();
    ASSERT_TRUE(second);
    ASSERT_TRUE(WaitFor([&] { return second->HasExited(); }, 20000))
        << "a second start did not end";
    EXPECT_TRUE(WIFEXITED(second->Status()) && WEXITSTATUS(second->Status()) == 0);
    EXPECT_FALSE(first->HasExited()) << "the second start disturbed the first";
    EXPECT_EQ(kvtest::TempDir::read(prefs), prefsBefore);
    EXPECT_EQ(fs::last_write_time(prefs), timeBefore)
        << "the second start wrote the first one's preferences";
    EXPECT_TRUE(HoldsLock()) << "the second start took the first one's lock";

    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0)
        << "status " << first->Status();
    ASSERT_TRUE(fs::exists(prefs));
    EXPECT_EQ(fs::file_size(prefs), 318u);
    EXPECT_FALSE(HoldsLock());
    ASSERT_TRUE(WaitFor([&] { return !launcher.empty(); }, 5000));
    EXPECT_EQ(launcher[0].message, platform::WM_COMMAND);
    EXPECT_EQ(launcher[0].wParam, 666u);
}

TEST_F(ProgramTest, ShowsTheLabBackground)
{
    first = Start();
    ASSERT_TRUE(first);
    const double share = WaitForLab();
    ASSERT_FALSE(first->HasExited()) << "the program ended by itself";
    EXPECT_GT(share, kLabShare) << "the lab's background is not what the window shows";
    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0);
}

TEST_F(ProgramTest, AStartKilledOutrightLeavesNothingThatStopsTheNext)
{
    first = Start();
    ASSERT_TRUE(first);
    ASSERT_GT(WaitForLab(), kLabShare);
    // Killed without a chance to clean up: its lock and socket stay behind.
    ::kill(first->Pid(), SIGKILL);
    first->Wait();
    ASSERT_TRUE(HoldsLock());
    fs::remove(root / "shot.png");

    first = Start();
    ASSERT_TRUE(first);
    EXPECT_GT(WaitForLab(), kLabShare) << "the next start did not take over";
    ASSERT_FALSE(first->HasExited());
    // It answers at its socket: a further start finds it and ends at once.
    second = Start();
    ASSERT_TRUE(second);
    ASSERT_TRUE(WaitFor([&] { return second->HasExited(); }, 20000));
    EXPECT_TRUE(WIFEXITED(second->Status()) && WEXITSTATUS(second->Status()) == 0);
    EXPECT_FALSE(first->HasExited());
    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000));
    EXPECT_FALSE(HoldsLock());
}

TEST_F(ProgramTest, WithoutResourceFilesTheEndIsReportedAndASignalClosesThePrompt)
{
    for (const auto& entry : fs::directory_iterator(root / "data"))
        fs::remove(entry.path());
    const fs::path log = root / "stderr.txt";
    first = StartLogged(log);
    ASSERT_TRUE(first);
    ASSERT_TRUE(WaitFor([&] { return HoldsLock() || first->HasExited(); }, 20000));
    ASSERT_FALSE(first->HasExited()) << "the program did not wait at the prompt";
    // The prompt for the files is up; nobody answers it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(first->HasExited());
    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000))
        << "a signal did not end the program while the prompt was up";
    ASSERT_TRUE(WIFEXITED(first->Status())) << "status " << first->Status();
    EXPECT_EQ(WEXITSTATUS(first->Status()), 1);
    const std::string errors = kvtest::TempDir::read(log);
    EXPECT_NE(errors.find("Zudur0.res was not found"), std::string::npos) << errors;
    EXPECT_NE(errors.find((root / "data").string()), std::string::npos) << errors;
    EXPECT_FALSE(HoldsLock());
}

} // namespace
