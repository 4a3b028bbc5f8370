// Runs under a private X server (xvfb-run): the launcher against real windows.
#include "launcher/launcher.h"
#include "launcher/posix_starter.h"
#include "launcher/x11_titles.h"
#include "program_support.h"

#include "platform/clock.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

using kvtest::TempDir;

namespace {

// Counts time as asked, but really sleeps only a twentieth of it, so the
// launcher's one-second polls pass quickly while the X server keeps up.
platform::FakeClock QuickClock()
{
    platform::FakeClock clock;
    clock.OnSleep(
        [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms / 20)); });
    return clock;
}

// The real window list, noting at each look whether the title was there. The
// first time it is, the test window is told to close.
class WatchingTitles final : public launcher::WindowTitles
{
public:
    WatchingTitles(std::string title, std::string closeFile)
        : m_title(std::move(title)), m_closeFile(std::move(closeFile))
    {
    }
    bool Available() override { return m_real.Available(); }
    std::vector<std::string> List() override
    {
        std::vector<std::string> titles = m_real.List();
        bool shown = false;
        for (const std::string& t : titles)
            shown = shown || t.find(m_title) != std::string::npos;
        seen.push_back(shown);
        if (shown && !std::filesystem::exists(m_closeFile))
            std::ofstream(m_closeFile).put('\n');
        return titles;
    }
    std::vector<bool> seen;

private:
    launcher::X11WindowTitles m_real;
    std::string m_title;
    std::string m_closeFile;
};

class NoTemp final : public launcher::TempFolder
{
public:
    size_t CountEntries() override { return 0; }
};

} // namespace

TEST(LauncherX11, WaitsForATitleToAppearAndGo)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    struct Case
    {
        const char* names;
        std::string title;
    } cases[] = {
        {"net", "Setup \xC3\x9C"
                "bersicht"},   // found through _NET_WM_NAME only
        {"wm", "Plain Setup"}, // found through WM_NAME
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        TempDir dir;
        TempDir done;
        kvtest::WriteWindowConfig(dir.str(), "show", c.title, c.names);
        kvtest::WriteWindowConfig(done.str(), "exit");
        dir.write("KVRovar.ini", "[Launcher]\nApp0=" KV_TEST_WINDOW "\nSearchDir0=" + dir.str() +
                                     "\nWaitWinTitle0=" + c.title.substr(2) +
                                     "\nApp1=" KV_TEST_WINDOW "\nSearchDir1=" + done.str() + "\n");

        platform::FakeClock clock = QuickClock();
        launcher::PosixProcessStarter starter;
        WatchingTitles titles(c.title, dir.str() + "/close");
        NoTemp temp;
        std::ostringstream log;
        launcher::Launcher l(dir.str(), "KVRovar.ini", starter, titles, temp, clock, log);
        EXPECT_EQ(l.Run(), 0) << log.str();
        EXPECT_EQ(log.str(), "");

        // The test window's first program ends once the window is up: it is seen
        // at the first look, looked for until it has gone, and not after that.
        ASSERT_GE(titles.seen.size(), 2u);
        EXPECT_TRUE(titles.seen.front());
        EXPECT_FALSE(titles.seen.back());
        EXPECT_EQ(std::count(titles.seen.begin(), titles.seen.end(), false), 1);
        EXPECT_TRUE(std::filesystem::exists(dir.str() + "/closing"));
    }
}

TEST(LauncherX11, TheProgramWaitsBehindItsWindowUntilTheTitleHasGone)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    TempDir dir;
    std::string program = kvtest::CopyProgram(KV_LAUNCHER, dir.str());
    // The window stays well past the 2 s the launcher gives its last program.
    kvtest::WriteWindowConfig(dir.str(), "show", "Closing Soon", "net", 3500);
    dir.write("KVRovar.ini", "[Launcher]\nApp0=" KV_TEST_WINDOW "\nSearchDir0=" + dir.str() +
                                 "\nWaitWinTitle0=Closing\n");
    std::string err = dir.str() + "/stderr.txt";
    int status = kvtest::WaitFor(kvtest::Spawn(program, err));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << TempDir::read(err);
    EXPECT_EQ(TempDir::read(err).find("no X display"), std::string::npos) << TempDir::read(err);
    EXPECT_TRUE(std::filesystem::exists(dir.str() + "/closing"));
}

TEST(LauncherX11, ItsOwnWindowsAreNotListed)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    Display* ours = XOpenDisplay(nullptr);
    Display* theirs = XOpenDisplay(nullptr);
    ASSERT_TRUE(ours && theirs);
    auto make = [](Display* d, const char* title) {
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        XStoreName(d, w, title);
        return w;
    };
    Window main = make(ours, "Main for test");
    make(ours, "Helper for test");
    make(theirs, "Other for test");
    XSync(ours, False);
    XSync(theirs, False);

    launcher::X11WindowTitles titles;
    titles.SetOwnWindow(main);
    std::vector<std::string> listed = titles.List();
    auto has = [&](const std::string& t) {
        return std::find(listed.begin(), listed.end(), t) != listed.end();
    };
    EXPECT_TRUE(has("Other for test"));
    EXPECT_FALSE(has("Main for test"));
    EXPECT_FALSE(has("Helper for test"));

    // The window's own title is gone too, for every other program as well.
    char* name = nullptr;
    XFetchName(theirs, main, &name);
    EXPECT_TRUE(name == nullptr || *name == '\0') << name;
    if (name)
        XFree(name);
    XCloseDisplay(ours);
    XCloseDisplay(theirs);
}

TEST(LauncherX11, ItsWindowCoversTheScreenWithoutATitle)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    TempDir dir;
    std::string program = kvtest::CopyProgram(KV_LAUNCHER, dir.str());
    kvtest::WriteWindowConfig(dir.str(), "titles");
    dir.write("KVRovar.ini", "[Launcher]\nApp0=" KV_TEST_WINDOW "\nSearchDir0=" + dir.str() + "\n");
    std::string err = dir.str() + "/stderr.txt";
    int status = kvtest::WaitFor(kvtest::Spawn(program, err));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << TempDir::read(err);

    // The screen of xvfb-run's server is 1024 by 768.
    std::string listed = TempDir::read(dir / "titles.txt");
    EXPECT_NE(listed.find("launcher\t\t\t1024x768\n"), std::string::npos) << listed;
}
