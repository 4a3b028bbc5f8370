// The installed programs, as an administrator installs them for every pupil:
// `cmake --install` into a prefix that is then made read-only, the lab
// program started from there by a user who has never run it, with nothing of
// the build folder in reach. It must reach the lab, keep the user's files in
// the user's folders, and leave the prefix exactly as installed.

#include "lab_picture.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Installs the programs with CMake into a temporary prefix, checks the files and desktop entries,
// then runs the lab program from there as a child process. Everything is observed from outside:
// through exit statuses, a shared log, the snapshot picture and the files left on disk. The prefix
// is made read-only before its inventory is taken, and the second inventory follows the program's
// end, so the two can be compared directly. The fixture ends a child still running and makes the
// prefix writable again.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Polls every 20 ms. The condition is asked once more after the loop, so it counts even if it came
// true during the last sleep; it must therefore bear being called again after returning true.
bool WaitFor(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < boundMs)
        QThread::msleep(20);
    return done();
}

// Starts a program with exactly the environment given, in `workdir`, its
// standard output and error going to `log`; null when it cannot start.
std::unique_ptr<platform::ChildProcess> Spawn(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& env,
                                              const fs::path& workdir, const fs::path& log)
{
    // The actions run in the child in the order added: the log opens as standard output, standard
    // error is joined to it, then the folder changes. Appending lets successive programs share one
    // log.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    // These arrays only point into the caller's strings, which must live until posix_spawnp
    // returns. Both need a closing null.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    // A name without a slash, such as desktop-file-validate, is searched for in PATH. The error
    // comes back as the result, not through errno.
    const int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? std::make_unique<platform::ChildProcess>(pid) : nullptr;
}

// Every entry below the folder with its kind, size, mode, time and content.
std::map<std::string, std::string> Inventory(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st;
        // lstat describes a link itself, not its target. An entry that cannot be examined is left
        // out of the map.
        if (::lstat(entry.path().c_str(), &st) != 0)
            continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec);
        // The content hash also shows a rewrite that kept size and time.
        if (S_ISREG(st.st_mode))
            what += " " + std::to_string(std::hash<std::string>{}(kvtest::TempDir::read(entry)));
        out[fs::relative(entry.path(), root).string()] = what;
    }
    return out;
}

// Removing takes all three write bits, 0755 becoming 0555, while adding gives back only the
// owner's, 0444 becoming 0644. Links are skipped because the change would reach their targets.
// With error codes a missing root does not throw, which the destructor needs when nothing was
// installed.
void SetWritable(const fs::path& root, bool writable)
{
    const auto perms = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const auto how = writable ? fs::perm_options::add : fs::perm_options::remove;
    std::error_code ec;
    fs::permissions(root, writable ? fs::perms::owner_write : perms, how, ec);
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        if (!entry.is_symlink())
            fs::permissions(entry.path(), writable ? fs::perms::owner_write : perms, how, ec);
}

class InstalledProgramTest : public ::testing::Test
{
protected:
    InstalledProgramTest()
    {
        // QCoreApplication keeps references to these, so they are static. The application is
        // created once and stays for later tests.
        static int argc = 1;
        static char name[] = "host_install_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        fs::create_directories(home);
    }
    ~InstalledProgramTest() override
    {
        // A test that stops at a failed ASSERT can leave its program running. It is killed and
        // waited for before its folders go away.
        if (program && !program->HasExited()) {
            ::kill(program->Pid(), SIGKILL);
            program->Wait();
        }
        // Entries cannot be deleted from read-only folders, so the write bits must return before
        // root removes the tree.
        SetWritable(prefix, true);
    }

    // Runs a program to its end; its exit status, -1 when it did not end.
    int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env)
    {
        // Runs in the temporary root and adds to the common log, which failure messages print.
        auto child = Spawn(argv, env, root.path(), log);
        if (!child)
            return -1;
        if (!WaitFor([&] { return child->HasExited(); }, 60000)) {
            ::kill(child->Pid(), SIGKILL);
            child->Wait();
            return -1;
        }
        // Death by a signal gives -1 too, as do a failed start and a timeout, so it never looks
        // like an exit status of 0 to 255.
        return WIFEXITED(child->Status()) ? WEXITSTATUS(child->Status()) : -1;
    }

    // A user who has never run the programs: an empty home, no settings of
    // the desktop's, no display.
    std::vector<std::string> NewUser() const
    {
        // The list is built from nothing, so no desktop variable can redirect the user's folders
        // away from this home. Qt draws offscreen and SDL plays to its dummy driver.
        std::vector<std::string> env = {"HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen",
                                        "SDL_AUDIODRIVER=dummy", "KV_SNAPSHOT=" + shot.string()};
        // A variable that is not set is left out rather than passed on empty.
        for (const char* keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + value);
        return env;
    }

    // Declared first because the paths below are made from it; it is also destroyed last.
    kvtest::TempDir root;
    fs::path prefix = root / "prefix";
    fs::path home = root / "home";
    fs::path shot = root / "shot.png";
    fs::path log = root / "log.txt";
    // Kept in the fixture rather than in the test, so that the destructor can still reach the
    // process after an early return.
    std::unique_ptr<platform::ChildProcess> program;
};

TEST_F(InstalledProgramTest, RunsFromAReadOnlyPrefixAsANewUserAndChangesNothingThere)
{
    ASSERT_EQ(Run({KV_CMAKE, "--install", KV_BUILD_DIR, "--prefix", prefix.string()}, NewUser()), 0)
        << kvtest::TempDir::read(log);
    for (const char* file : {
             "bin/KvRovar",
             "bin/NidoraSim",
             "bin/launcher",
             "bin/launcher_electr",
             "share/kvrovar/Zudur0.res",
             "share/kvrovar/Zudur4.res",
             "share/kvrovar/VADUDEV1.IDA",
             "share/kvrovar/INTRO.AVI",
             "share/kvrovar/lab4000.rsc",
             "share/kvrovar/Sound7.wav",
             "share/kvrovar/Sound10.wav",
             "share/kvrovar/KVRovar.ini",
             "share/kvrovar/KVElectr.ini",
             "share/applications/kvrovar.desktop",
             "share/applications/nidorasim.desktop",
             "share/icons/hicolor/scalable/apps/kvrovar.svg",
             "share/icons/hicolor/scalable/apps/nidorasim.svg",
             "share/icons/hicolor/16x16/apps/kvrovar.png",
             "share/icons/hicolor/48x48/apps/nidorasim.png",
             "share/icons/hicolor/256x256/apps/kvrovar.png",
         })
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file << " is not installed";
    // Looks only at the top level of the prefix, where nothing but the two folders may appear.
    for (const auto& entry : fs::directory_iterator(prefix))
        EXPECT_TRUE(entry.path().filename() == "bin" || entry.path().filename() == "share")
            << entry.path() << " is installed outside bin and share";

    EXPECT_EQ(
        Run({"desktop-file-validate", (prefix / "share/applications/kvrovar.desktop").string(),
             (prefix / "share/applications/nidorasim.desktop").string()},
            NewUser()),
        0)
        << "the desktop entries do not validate (desktop-file-validate, from desktop-file-utils):\n"
        << kvtest::TempDir::read(log);

    // The entries start the programs of this prefix, whatever the PATH.
    for (const auto& [entry, program] :
         {std::pair{"kvrovar", "KvRovar"}, {"nidorasim", "NidoraSim"}}) {
        // Inside this loop program is the name from the pair, not the fixture's child process.
        const std::string text = kvtest::TempDir::read(prefix / "share/applications" /
                                                       (std::string(entry) + ".desktop"));
        // The line breaks on both sides make the whole line match, so an added argument or a
        // different prefix would fail.
        EXPECT_NE(text.find("\nExec=" + (prefix / "bin" / program).string() + "\n"),
                  std::string::npos)
            << text;
    }

    // Modes are part of the inventory, so the write bits have to go before it is taken; otherwise
    // every entry would differ at the end.
    SetWritable(prefix, false);
    const auto installed = Inventory(prefix);

    // The program starts in the user's home, so it cannot find its resources through the working
    // folder.
    program = Spawn({(prefix / "bin/KvRovar").string(), "/R"}, NewUser(), home, log);
    ASSERT_TRUE(program);
    double share = 0;
    WaitFor(
        [&] {
            // An early end stops the wait at once, and the assertion below then shows the log
            // instead of using up the 30 seconds.
            if (program->HasExited())
                return true;
            // The last measurement stays in share after the wait and is judged again below.
            share = kvtest::LabBackgroundShare(shot, prefix / "share/kvrovar/Zudur4.res");
            return share > kvtest::kLabShare;
        },
        30000);
    ASSERT_FALSE(program->HasExited()) << "the installed program ended by itself:\n"
                                       << kvtest::TempDir::read(log);
    EXPECT_GT(share, kvtest::kLabShare) << "the installed program does not show the lab";
    ::kill(program->Pid(), SIGTERM);
    // The status is read only once the process has ended. SIGTERM must lead to an ordinary exit
    // with 0; being killed by the signal fails the next check.
    ASSERT_TRUE(WaitFor([&] { return program->HasExited(); }, 20000)) << "it did not end";
    EXPECT_TRUE(WIFEXITED(program->Status()) && WEXITSTATUS(program->Status()) == 0)
        << "status " << program->Status() << "\n"
        << kvtest::TempDir::read(log);

    // What it keeps for the user is in the user's folders.
    EXPECT_TRUE(fs::is_regular_file(home / ".local/share/KvRovar/Zudur.PRF"));
    EXPECT_TRUE(fs::is_regular_file(home / ".config/KvRovar/registry"));
    // Compared after the exit, so anything written while shutting down is seen as well.
    EXPECT_EQ(Inventory(prefix), installed) << "something under the prefix changed";
}

} // namespace
