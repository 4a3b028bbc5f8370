// The lab program itself, started headless with a configuration and a data
// folder of its own: it reaches the lab and shows the lab's background, a
// second start ends at once and leaves it alone, and ending it from outside
// takes the exit path, which saves the preferences and tells the launcher.

#include "lab_picture.h"
#include "platform/peers.h"
#include "platform/process.h"
#include "platform/qt/qt_services.h"
#include "support/temp_dir.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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
        // A configuration of this test's own: the lock and the sockets a
        // copy killed here leaves behind never meet the next test's copies.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            m_outerFolders.emplace_back(name,
                                        value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    }
    ~ProgramTest() override
    {
        for (auto* p : {&first, &second, &silent})
            if (*p && !(*p)->HasExited()) {
                ::kill((*p)->Pid(), SIGKILL);
                (*p)->Wait();
            }
        unsetenv("KV_SNAPSHOT");
        for (const auto& [name, value] : m_outerFolders)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        if (m_input >= 0)
            ::close(m_input);
    }

    // Started with its standard error going to a file; driven, it reads its
    // input from a pipe that Send writes to, with the debug trace on.
    std::unique_ptr<platform::ChildProcess> StartLogged(const fs::path& log, bool driven = false)
    {
        const std::string program = (root / "bin" / "KvRovar").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addchdir_np(&actions, (root / "data").c_str());
        int input[2] = {-1, -1};
        if (driven) {
            EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
            posix_spawn_file_actions_adddup2(&actions, input[0], kInputFd);
            setenv("KV_INPUT_FD", std::to_string(kInputFd).c_str(), 1);
            setenv("KV_TRACE", "core,movie", 1);
        }
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        unsetenv("KV_INPUT_FD");
        unsetenv("KV_TRACE");
        if (driven) {
            ::close(input[0]);
            m_input = input[1];
        }
        EXPECT_EQ(rc, 0);
        return rc == 0 ? std::make_unique<platform::ChildProcess>(pid) : nullptr;
    }

    // Input lines for a driven program ("move X Y", "press X Y", "release X Y").
    void Send(const std::string& lines)
    {
        ASSERT_GE(m_input, 0);
        ASSERT_EQ(::write(m_input, lines.data(), lines.size()), ssize_t(lines.size()));
    }

    std::unique_ptr<platform::ChildProcess> Start()
    {
        std::string error;
        auto child = platform::StartProcess({(root / "bin" / "KvRovar").string()},
                                            (root / "data").string(), &error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    // Started on the private X server's display instead of headless.
    std::unique_ptr<platform::ChildProcess> StartOn(const kvtest::XServer& x)
    {
        return OnDisplay(x, [&] { return Start(); });
    }
    std::unique_ptr<platform::ChildProcess> StartLoggedOn(const kvtest::XServer& x,
                                                          const fs::path& log)
    {
        return OnDisplay(x, [&] { return StartLogged(log); });
    }
    template <typename F>
    static std::unique_ptr<platform::ChildProcess> OnDisplay(const kvtest::XServer& x, F start)
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const std::string before = platform ? platform : "";
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", x.Display().c_str(), 1);
        auto child = start();
        if (platform)
            setenv("QT_QPA_PLATFORM", before.c_str(), 1);
        else
            unsetenv("QT_QPA_PLATFORM");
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

    // The last picture the program showed (null when there is none yet).
    QImage Shot()
    {
        QImage image;
        image.load(QString::fromStdString((root / "shot.png").string()));
        return image;
    }

    // Whether the shown picture holds more than one colour inside `area`.
    bool ShowsSomethingIn(const QRect& area)
    {
        const QImage now = Shot();
        if (now.isNull() || now.format() != QImage::Format_Indexed8)
            return false;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (now.pixelIndex(x, y) != now.pixelIndex(area.topLeft()))
                    return true;
        return false;
    }

    // Whether the shown picture differs from `before` inside `area`.
    bool ChangedIn(const QImage& before, const QRect& area)
    {
        const QImage now = Shot();
        return !now.isNull() && now.copy(area) != before.copy(area);
    }

    // Sends `lines` again and again, as a user tries again when nothing
    // happens, until `done` holds.
    bool SendUntil(const std::string& lines, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 10 && !first->HasExited(); ++attempt) {
            Send(lines);
            if (WaitFor([&] { return done() || first->HasExited(); }, 3000))
                return done();
        }
        return false;
    }

    static constexpr int kInputFd = 3;
    kvtest::TempDir root;
    std::unique_ptr<platform::ChildProcess> first;
    std::unique_ptr<platform::ChildProcess> second;
    // A copy a test stops; killed with the others when the test ends early.
    std::unique_ptr<platform::ChildProcess> silent;
    int m_input = -1;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_outerFolders;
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

// A signal ends the program from every state it can be in, within a short
// while and by the exit path: the preferences are written and the saved
// tables are left whole. Each state is reached with the program's own input
// and shown by its debug trace.
TEST_F(ProgramTest, ASignalEndsTheProgramFromEveryState)
{
    // Where the lab's controls are, and what shows that they took the input:
    // the name of the part under the pointer in the label box, the tables
    // dialog over the table.
    const std::string overPart = "move 120 150\n";
    const std::string pressPart = "press 120 150\n";
    const QRect partLabel(40, 35, 110, 30);
    const std::string clickOpen = "move 150 400\npress 150 400\nrelease 150 400\n";
    const QRect overTable(300, 100, 200, 200);
    const std::string clickFile = "move 313 439\npress 313 439\nrelease 313 439\n";
    const std::string clickTour = "move 150 467\npress 150 467\nrelease 150 467\n";
    const std::string clickBook = "move 55 373\npress 55 373\nrelease 55 373\n";

    enum class State { Intro, Drag, TablesDialog, FileDialog, Tour, Book };
    // Each state is ended by a kill or Ctrl+C, and by the hang-up of a
    // closed terminal or a logout.
    struct Case
    {
        const char* what;
        State state;
        std::vector<int> endings;
        const char* sign; // the trace line that shows the state
    } states[] = {
        {"the intro movie", State::Intro, {SIGTERM, SIGHUP}, "movie: the intro plays"},
        {"a drag of a part", State::Drag, {SIGTERM, SIGHUP}, "core: a drag begins"},
        {"the engine's own dialog", State::TablesDialog, {SIGINT, SIGHUP}, nullptr},
        {"a file dialog", State::FileDialog, {SIGTERM, SIGHUP}, "core: a file dialog is open"},
        {"the demonstration tour", State::Tour, {SIGINT, SIGHUP}, "core: the tour begins"},
        // The lab is kept under the book: both go on the way out.
        {"the book over the lab", State::Book, {SIGTERM, SIGHUP}, nullptr},
    };
    std::vector<std::pair<const Case*, int>> runs;
    for (const Case& c : states)
        for (int ending : c.endings)
            runs.emplace_back(&c, ending);
    const fs::path prefs = root / "share" / "KvRovar" / "Zudur.PRF";
    const fs::path tables = root / "data" / "lab4000.rsc";
    fs::copy_file(fs::path(KV_DATA_DIR) / "lab4000.rsc", tables);
    const std::string savedTables = kvtest::TempDir::read(tables);
    const fs::path log = root / "stderr.txt";
    const auto traced = [&](const char* sign) {
        return kvtest::TempDir::read(log).find(sign) != std::string::npos;
    };
    for (const auto& [which, ending] : runs) {
        const Case& c = *which;
        SCOPED_TRACE(std::string(c.what) + ", " + strsignal(ending));
        fs::remove(root / "shot.png");
        fs::remove(root / "data" / "INTRO.AVI");
        if (c.state == State::Intro)
            fs::copy_file(fs::path(KV_DATA_DIR) / "INTRO.AVI", root / "data" / "INTRO.AVI");
        first = StartLogged(log, true);
        ASSERT_TRUE(first);
        if (c.state != State::Intro) {
            ASSERT_GT(WaitForLab(), kLabShare);
            // The lab takes input once it names the part under the pointer.
            ASSERT_TRUE(SendUntil(overPart, [&] { return ShowsSomethingIn(partLabel); }));
        }
        const auto shown = [&] { return c.sign == nullptr || traced(c.sign); };
        switch (c.state) {
        case State::Intro:
            break;
        case State::Drag:
            // Picked up and carried onto the table, the button kept down.
            Send(pressPart);
            for (int x = 140; x <= 340; x += 40)
                Send("move " + std::to_string(x) + " 200\n");
            break;
        case State::TablesDialog:
        case State::FileDialog: {
            const QImage lab = Shot();
            ASSERT_TRUE(SendUntil(clickOpen, [&] { return ChangedIn(lab, overTable); }));
            if (c.state == State::FileDialog) {
                ASSERT_TRUE(SendUntil(clickFile, shown));
            }
            break;
        }
        case State::Tour:
            ASSERT_TRUE(SendUntil(clickTour, shown));
            break;
        case State::Book: {
            const QImage lab = Shot();
            ASSERT_TRUE(SendUntil(clickBook, [&] { return ChangedIn(lab, overTable); }));
            break;
        }
        }
        ASSERT_TRUE(WaitFor([&] { return shown() || first->HasExited(); }, 30000))
            << kvtest::TempDir::read(log);
        ASSERT_FALSE(first->HasExited()) << "the program ended by itself";
        // Written again on the way out.
        fs::remove(prefs);

        ::kill(first->Pid(), ending);
        // Far longer than an end takes; a state that holds the end back
        // holds it for good (a drag, a dialog) or until its own end.
        ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 10000))
            << "the program did not end\n"
            << kvtest::TempDir::read(log);
        EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0)
            << "status " << first->Status();
        if (c.state == State::Intro) {
            EXPECT_TRUE(traced("movie: the intro is cut short")) << kvtest::TempDir::read(log);
        }
        ASSERT_TRUE(fs::exists(prefs)) << "the preferences were not written";
        EXPECT_EQ(fs::file_size(prefs), 318u);
        EXPECT_EQ(kvtest::TempDir::read(tables), savedTables);
        EXPECT_FALSE(HoldsLock());
        ::close(m_input);
        m_input = -1;
    }
}

// The window system destroys the window without asking it to close first:
// the program, which nobody could see or end any more, ends as on a close,
// its preferences written.
TEST_F(ProgramTest, AWindowDestroyedFromOutsideEndsTheProgram)
{
    kvtest::XServer x;
    if (!x.IsRunning())
        GTEST_SKIP() << "no X server can be started here";
    first = StartOn(x);
    ASSERT_TRUE(first);
    ASSERT_GT(WaitForLab(), kLabShare);
    const fs::path prefs = root / "share" / "KvRovar" / "Zudur.PRF";
    fs::remove(prefs);

    ASSERT_EQ(x.DestroyWindows("Demo"), 1);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000))
        << "the program went on without its window";
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0)
        << "status " << first->Status();
    ASSERT_TRUE(fs::exists(prefs));
    EXPECT_EQ(fs::file_size(prefs), 318u);
    EXPECT_FALSE(HoldsLock());
}

// A second start brings the running window back even from an icon.
TEST_F(ProgramTest, ASecondStartBringsBackAnIconifiedWindow)
{
    kvtest::XServer x;
    if (!x.IsRunning())
        GTEST_SKIP() << "no X server can be started here";
    first = StartOn(x);
    ASSERT_TRUE(first);
    ASSERT_GT(WaitForLab(), kLabShare);
    ASSERT_EQ(x.ViewableWindows("Demo"), 1);
    ASSERT_EQ(x.IconifyWindows("Demo"), 1);
    ASSERT_TRUE(WaitFor([&] { return x.ViewableWindows("Demo") == 0; }, 5000));

    second = StartOn(x);
    ASSERT_TRUE(second);
    ASSERT_TRUE(WaitFor([&] { return second->HasExited(); }, 20000))
        << "a second start did not end";
    EXPECT_TRUE(WIFEXITED(second->Status()) && WEXITSTATUS(second->Status()) == 0);
    EXPECT_TRUE(WaitFor([&] { return x.ViewableWindows("Demo") == 1; }, 5000))
        << "the window stayed an icon";

    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0);
}

// A first copy that holds the lock but does not answer (stopped here; hung or
// lost elsewhere) would bring nothing forward: a later start runs instead,
// and serves the starts after it.
TEST_F(ProgramTest, AStartWhoseFirstCopyDoesNotAnswerStartsNormally)
{
    first = Start();
    ASSERT_TRUE(first);
    ASSERT_GT(WaitForLab(), kLabShare);
    silent = std::move(first);
    ::kill(silent->Pid(), SIGSTOP);
    fs::remove(root / "shot.png");

    first = Start();
    ASSERT_TRUE(first);
    EXPECT_GT(WaitForLab(), kLabShare) << "the start did not run";
    ASSERT_FALSE(first->HasExited());
    second = Start();
    ASSERT_TRUE(second);
    ASSERT_TRUE(WaitFor([&] { return second->HasExited(); }, 20000));
    EXPECT_TRUE(WIFEXITED(second->Status()) && WEXITSTATUS(second->Status()) == 0);
    EXPECT_FALSE(first->HasExited()) << "the running copy was not found";

    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000));
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0);
    ::kill(silent->Pid(), SIGCONT);
    ::kill(silent->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return silent->HasExited(); }, 20000));
    EXPECT_TRUE(WIFEXITED(silent->Status()) && WEXITSTATUS(silent->Status()) == 0);
}

// Where the user's data folder cannot be made, the program says so once,
// naming the folder and the reason, on screen and on standard error, and
// goes on into the lab; its own folder is never written instead, and what
// stands in the way is left as it was.
class NoWorkFolderTest : public ProgramTest
{
protected:
    struct Case
    {
        const char* what;
        fs::path dataHome;
        fs::path inTheWay; // a file, or a folder the user may not write
        int error;
    };

    void Check(const kvtest::XServer& x, const Case& c)
    {
        SCOPED_TRACE(c.what);
        // A case that fails part way leaves no program running into the next.
        struct Reap
        {
            std::unique_ptr<platform::ChildProcess>& child;
            ~Reap()
            {
                if (child && !child->HasExited()) {
                    ::kill(child->Pid(), SIGKILL);
                    child->Wait();
                }
            }
        } reap{first};
        if (c.error == EACCES) {
            fs::create_directories(c.inTheWay);
            fs::permissions(c.inTheWay, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            fs::create_directories(c.inTheWay.parent_path());
            std::ofstream(c.inTheWay) << "in the way";
        }
        const fs::path folder = c.dataHome / "KvRovar";
        setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        const auto programBefore = Contents(root / "data");
        const fs::path log = root / "stderr.txt";
        fs::remove(root / "shot.png");

        first = StartLoggedOn(x, log);
        ASSERT_TRUE(first);
        const std::string told = folder.string() + " could not be made (" + std::strerror(c.error) +
                                 "): nothing is saved\n";
        ASSERT_TRUE(WaitFor(
            [&] {
                return first->HasExited() ||
                       kvtest::TempDir::read(log).find(told) != std::string::npos;
            },
            20000))
            << kvtest::TempDir::read(log);
        ASSERT_FALSE(first->HasExited()) << "status " << first->Status();
        // The box is up before the window; a key answers it.
        ASSERT_TRUE(WaitFor([&] { return x.ViewableWindows("Demo") == 1; }, 10000));
        ASSERT_TRUE(x.TypeKey());
        ASSERT_GT(WaitForLab(), kLabShare) << "the program did not go on";

        ::kill(first->Pid(), SIGTERM);
        ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000));
        EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0)
            << "status " << first->Status();
        const std::string errors = kvtest::TempDir::read(log);
        EXPECT_EQ(errors.find(told), errors.rfind(told)) << "told more than once\n" << errors;
        EXPECT_EQ(Contents(root / "data"), programBefore) << "the program folder was written";
        if (c.error == EACCES) {
            EXPECT_TRUE(fs::is_empty(c.inTheWay));
            fs::permissions(c.inTheWay, fs::perms::owner_all);
        } else {
            EXPECT_EQ(kvtest::TempDir::read(c.inTheWay), "in the way");
        }
    }

    static std::map<std::string, std::string> Contents(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().string()] =
                entry.is_regular_file() ? kvtest::TempDir::read(entry.path()) : "";
        return files;
    }

    ~NoWorkFolderTest() override { setenv("XDG_DATA_HOME", (root / "share").c_str(), 1); }
};

TEST_F(NoWorkFolderTest, AFileStandsInItsWay)
{
    kvtest::XServer x;
    if (!x.IsRunning())
        GTEST_SKIP() << "no X server can be started here";
    for (const Case& c : {
             Case{"a file where the folder should be", root / "taken", root / "taken" / "KvRovar",
                  ENOTDIR},
             Case{"a file in place of a parent", root / "plain" / "share", root / "plain", ENOTDIR},
         })
        Check(x, c);
}

TEST_F(NoWorkFolderTest, ItMayNotBeMade)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root: permissions do not stop its writes";
    kvtest::XServer x;
    if (!x.IsRunning())
        GTEST_SKIP() << "no X server can be started here";
    Check(x, {"a folder the user may not write", root / "locked", root / "locked", EACCES});
}

// Under a file-size limit (ulimit -f) a save fails as on a full disk instead
// of killing the program: the preferences written on the way out keep their
// old file, and the program ends normally.
TEST_F(ProgramTest, AFileSizeLimitFailsASaveWithoutEndingTheProgram)
{
    first = Start();
    ASSERT_TRUE(first);
    ASSERT_GT(WaitForLab(), kLabShare);
    const fs::path prefs = root / "share" / "KvRovar" / "Zudur.PRF";
    std::ofstream(prefs) << "the preferences before";
    // Below the size of the preferences file, from now on.
    const struct rlimit small = {100, 100};
    ASSERT_EQ(::prlimit(first->Pid(), RLIMIT_FSIZE, &small, nullptr), 0);

    ::kill(first->Pid(), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return first->HasExited(); }, 20000)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(first->Status()) && WEXITSTATUS(first->Status()) == 0)
        << "status " << first->Status();
    EXPECT_EQ(kvtest::TempDir::read(prefs), "the preferences before");
    for (const auto& entry : fs::directory_iterator(prefs.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".kvsave-", 0), 0u)
            << "left behind: " << entry.path();
}

} // namespace
