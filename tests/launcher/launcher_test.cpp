/*
 * Drives launcher::Launcher against fakes for its processes, window titles, temporary folder and
 * clock, so that waits of up to a day finish at once and can be checked to the millisecond. A test
 * fills a Rig with an INI file, programs, windows or folder counts, calls Run, and compares what
 * the fakes recorded, the log and the clock. The starter, its processes and the titles hold
 * references to the Rig's one clock, which must outlive them. The table tests build a new Rig for
 * each case, so that no recorded state carries over.
 */
#include "launcher/launcher.h"

#include "platform/clock.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

using kvtest::TempDir;

namespace {

// A program on the fake clock: it ends `runsFor` ms after its start, or never.
struct FakeProgram
{
    // Not explicit, so the tables can write {500} for a program that runs 500 ms and {} for one
    // that ends the moment it starts.
    FakeProgram(std::optional<uint32_t> runs = 0, std::function<void()> started = {})
        : runsFor(runs), onStart(std::move(started))
    {
    }
    // Makes FakeStarter::Start fail with "refused"; such a program leaves no entry in `started`.
    static FakeProgram Refusing()
    {
        FakeProgram p;
        p.refuse = true;
        return p;
    }

    // Empty means it never ends, which differs from 0: that program has already ended when Start
    // returns.
    std::optional<uint32_t> runsFor;
    bool refuse = false;
    std::function<void()> onStart;
};

// No thread or real process stands behind this: whether it has exited is just a comparison of the
// shared clock with a fixed end time.
class FakeProcess final : public launcher::Process
{
public:
    // `end` is a time on the clock, not a duration. Start and end must lie on the same side of the
    // 32-bit wrap, since HasExited compares them directly; the test that begins near the wrap
    // therefore uses a program that runs 0 ms.
    FakeProcess(platform::FakeClock& clock, std::optional<uint32_t> end)
        : m_clock(clock), m_end(end)
    {
    }
    bool HasExited() override { return m_end && m_clock.Milliseconds() >= *m_end; }
    void Wait() override
    {
        // Turns what would be an endless wait into a test failure. The ASSERT returns from Wait
        // alone, so the launcher carries on with the clock unmoved.
        ASSERT_TRUE(m_end) << "waited for a program that never ends";
        // The program may have ended during an earlier wait, and the clock must not be set back to
        // that moment.
        if (m_clock.Milliseconds() < *m_end)
            m_clock.Set(*m_end);
    }

private:
    platform::FakeClock& m_clock;
    std::optional<uint32_t> m_end;
};

// Serves both as the starter's record, with full paths, and as the expected rows of a table, with
// paths relative to the launcher's folder.
struct Started
{
    std::string program;
    std::string workdir;
    uint32_t at;
};

class FakeStarter final : public launcher::ProcessStarter
{
public:
    explicit FakeStarter(platform::FakeClock& clock) : m_clock(clock) {}

    // A path that was not registered still starts, as a program that ends at once, so an
    // unexpected path shows up in `started` instead of being hidden by a refusal.
    std::unique_ptr<launcher::Process> Start(const std::string& program, const std::string& workdir,
                                             std::string& error) override
    {
        // Checks with count first because operator[] alone would add an entry for an unknown path.
        FakeProgram p = programs.count(program) ? programs[program] : FakeProgram{};
        if (p.refuse) {
            error = "refused";
            return nullptr;
        }
        started.push_back({program, workdir, m_clock.Milliseconds()});
        // Runs before the launcher gets its process back, so whatever the callback changes is in
        // place when the launcher decides how long to wait.
        if (p.onStart)
            p.onStart();
        // Turns the duration into an end time: started at 5000 with runsFor 300, the program ends
        // at 5300. Without a duration the end stays empty.
        std::optional<uint32_t> end;
        if (p.runsFor)
            end = m_clock.Milliseconds() + *p.runsFor;
        return std::make_unique<FakeProcess>(m_clock, end);
    }

    std::map<std::string, FakeProgram> programs; // by full path
    std::vector<Started> started;

private:
    platform::FakeClock& m_clock;
};

// Windows that exist from `from` until `until` on the fake clock.
struct FakeWindow
{
    std::string title;
    uint32_t from;
    uint32_t until;
};

class FakeTitles final : public launcher::WindowTitles
{
public:
    explicit FakeTitles(platform::FakeClock& clock) : m_clock(clock) {}
    bool Available() override { return available; }
    // Notes the time of each call, even when no window is up, so tests can check the exact polling
    // times. The interval is half open: a window from 2500 until 5500 is listed at 3000, 4000 and
    // 5000 but would be gone at 5500 itself.
    std::vector<std::string> List() override
    {
        uint32_t now = m_clock.Milliseconds();
        polls.push_back(now);
        std::vector<std::string> out;
        for (const FakeWindow& w : windows)
            if (now >= w.from && now < w.until)
                out.push_back(w.title);
        return out;
    }

    bool available = true;
    std::vector<FakeWindow> windows;
    std::vector<uint32_t> polls;

private:
    platform::FakeClock& m_clock;
};

// Gives the counts in order and then repeats the last one.
class FakeTemp final : public launcher::TempFolder
{
public:
    size_t CountEntries() override
    {
        // `calls` goes on counting past the end of the list while the index stops at the last
        // entry: {10, 4} gives 10, 4, 4 and so on. `counts` must not be empty, or size() - 1 wraps
        // to a huge index.
        size_t i = std::min(calls++, counts.size() - 1);
        return counts[i];
    }
    std::vector<size_t> counts{3};
    size_t calls = 0;
};

// The launcher's folder with its INI file, and the fakes around a launcher.
struct Rig
{
    // The fakes bind to `clock` here, so it has to stay declared before them. A `start` close to
    // the 32-bit limit lets a test run across the wrap.
    explicit Rig(uint32_t start = 0) : clock(start), starter(clock), titles(clock) {}

    std::string Path(const std::string& rel) const
    {
        // An empty `rel` gives the folder without a trailing slash, which is the form the working
        // folder is compared in.
        return rel.empty() ? dir.str() : dir.str() + "/" + rel;
    }
    // Writes the INI file; "%D%" stands for the launcher's folder.
    void Ini(std::string text, const std::string& name = "KVRovar.ini")
    {
        // Searches from the beginning after each replacement, so the folder's own path must not
        // contain the marker or the loop would not end.
        for (size_t at; (at = text.find("%D%")) != std::string::npos;)
            text.replace(at, 3, dir.str());
        dir.write(name, text);
    }
    // Needs both halves: the launcher reports a path with no file as missing before it asks the
    // starter, and the map entry tells the starter how the program behaves. Tables also use it
    // with names such as "bin/data/.keep" merely to make a folder exist.
    void Program(const std::string& rel, FakeProgram p = {})
    {
        dir.write(rel, "");
        starter.programs[Path(rel)] = std::move(p);
    }
    int Run()
    {
        // A new launcher for each call, while the clock, the records and the log stay in the Rig
        // and add up.
        launcher::Launcher l(dir.str(), "KVRovar.ini", starter, titles, temp, clock, log);
        return l.Run();
    }

    TempDir dir;
    platform::FakeClock clock;
    FakeStarter starter;
    FakeTitles titles;
    FakeTemp temp;
    std::ostringstream log;
};

// Spelled out because an empty {} in a table means a run of 0 ms, not an endless one.
const std::optional<uint32_t> kForever = std::nullopt;

} // namespace

// Both placeholders expand to the same folder, which is expected to bring its own trailing slash.
// Other names, other case and an unclosed bracket stay as they are, and backslashes are not
// converted at this stage.
TEST(LauncherText, PlaceholdersAreReplacedInOnePass)
{
    struct Case
    {
        const char* text;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"<SRCDIR>setup.exe", "/cd/", "/cd/setup.exe"},
        {"<TARGETDIR>a\\<SRCDIR>b", "/cd/", "/cd/a\\/cd/b"},
        // A folder that itself holds a placeholder is inserted once, not again and again.
        {"<SRCDIR>setup", "/p/<SRCDIR>/", "/p/<SRCDIR>/setup"},
        {"<SRCDIR><TARGETDIR>", "/q/<TARGETDIR>/", "/q/<TARGETDIR>//q/<TARGETDIR>/"},
        {"<SMAPIDIR>mapi.exe", "/cd/", "<SMAPIDIR>mapi.exe"},
        {"<srcdir>x", "/cd/", "<srcdir>x"},
        {"<SRCDIR", "/cd/", "<SRCDIR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launcher::ExpandPlaceholders(c.text, c.folder), c.expected) << c.text;
}

// Covers the order, the working folder and the two kinds of wait. A program with a successor is
// waited for until it ends; the last one for at most 2000 ms. So "one" (5000 ms) holds back "two"
// until 5000, and "two" (300 ms) ends the run at 5300. In the first case the gap at App1 makes
// App0 the last program, and it ends by itself at 500, before the limit.
TEST(Launcher, RunsTheListedProgramsInTurn)
{
    struct Case
    {
        const char* name;
        std::string ini;
        std::vector<std::pair<std::string, FakeProgram>> programs;
        std::vector<Started> expected; // program and folder relative to the launcher's folder
        // The clock when Run returns, which shows how long the final wait took.
        uint32_t end;
    } cases[] = {
        {"App0 and App2 without App1 runs only App0",
         "[Launcher]\nApp0=<SRCDIR>a\nApp2=<SRCDIR>c\n",
         {{"a", {500}}, {"c", {}}},
         {{"a", "", 0}},
         500},
        {"a <SRCDIR> program runs in the launcher's folder",
         "[Launcher]\nApp0=<SRCDIR>setup.exe\n",
         {{"setup.exe", {kForever}}},
         {{"setup.exe", "", 0}},
         2000},
        {"the last program is waited for 2 s and left running",
         "[Launcher]\nApp0=<TARGETDIR>bin\\tool\n",
         {{"bin/tool", {kForever}}},
         {{"bin/tool", "bin", 0}},
         2000},
        {"an earlier program is waited for until it ends",
         "[Launcher]\nApp0=<SRCDIR>one\nApp1=<SRCDIR>two\n",
         {{"one", {5000}}, {"two", {300}}},
         {{"one", "", 0}, {"two", "", 5000}},
         5300},
        {"doubled separators are single ones, and names are found in any case",
         "[Launcher]\nApp0=<SRCDIR>\\\\Tools\\\\\\\\RUN.exe\n",
         {{"tools/Run.exe", {0}}},
         {{"tools/Run.exe", "tools", 0}},
         0},
        {"a drive letter is dropped from a full path",
         "[Launcher]\napp0=C:%D%\\bin\\x\n",
         {{"bin/x", {0}}},
         {{"bin/x", "bin", 0}},
         0},
        {"SearchDir gives the working folder, relative to the program's folder",
         "[Launcher]\nApp0=<SRCDIR>bin\\a\nSearchDir0=data\nApp1=<SRCDIR>bin\\b\n"
         "SearchDir1=<SRCDIR>\\\\share\nApp2=<SRCDIR>bin\\c\nSearchDir2=\n",
         {{"bin/a", {0}},
          {"bin/b", {0}},
          {"bin/c", {0}},
          {"bin/data/.keep", {}},
          {"share/.keep", {}}},
         {{"bin/a", "bin/data", 0}, {"bin/b", "share", 0}, {"bin/c", "bin", 0}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Ini(c.ini);
        for (const auto& [rel, p] : c.programs)
            rig.Program(rel, p);
        EXPECT_EQ(rig.Run(), 0);
        // Must stop the case on a mismatch, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(rig.starter.started.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(rig.starter.started[i].program, rig.Path(c.expected[i].program));
            EXPECT_EQ(rig.starter.started[i].workdir, rig.Path(c.expected[i].workdir));
            EXPECT_EQ(rig.starter.started[i].at, c.expected[i].at);
        }
        EXPECT_EQ(rig.clock.Milliseconds(), c.end);
        // A run without failures writes nothing to the log.
        EXPECT_EQ(rig.log.str(), "");
    }
}

// The wait comes before the program's start and takes 1000 ms per poll, so the start time tells
// how many polls were made. A steady count of 4 equals the starting count and so does not end the
// wait early; those cases run to their limit. In the falling case the two 9s are too short a run,
// and only the run of 8s ends the wait, after 9 polls instead of 60.
TEST(Launcher, TempFolderWait)
{
    struct Case
    {
        const char* name;
        const char* waitKeys;
        std::vector<size_t> counts;
        // Number of one-second polls expected before the program starts.
        uint32_t polls;
    } cases[] = {
        {"no WaitMessage, no wait", "WaitTimeMax0=30\n", {4}, 0},
        {"a limit of 0 polls once", "WaitMessage0=Please wait\nWaitTimeMax0=0\n", {4}, 1},
        {"a negative limit is 0", "WaitMessage0=x\nWaitTimeMax0=-5\n", {4}, 1},
        {"the default limit is 15 s", "WaitMessage0=x\n", {4}, 15},
        {"five steady polls below the start count end it",
         "WaitMessage0=x\nWaitTimeMax0=60\n",
         {10, 10, 12, 9, 9, 8, 8, 8, 8, 8, 8},
         9},
        // 4294968 s is 4294968000 ms, which wraps to 672704 in 32 bits.
        {"a huge limit is clamped to a day, not wrapped",
         "WaitMessage0=x\nWaitTimeMax0=4294968\n",
         {4},
         86400},
        {"a limit beyond int is clamped too",
         "WaitMessage0=x\nWaitTimeMax0=99999999999\n",
         {4},
         86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start just before the clock wraps: the elapsed time must come out right.
        const uint32_t start = 0xFFFFF000u;
        Rig rig(start);
        rig.Ini(std::string("[Launcher]\nApp0=<SRCDIR>p\n") + c.waitKeys);
        rig.Program("p", {0});
        rig.temp.counts = c.counts;
        EXPECT_EQ(rig.Run(), 0);
        ASSERT_EQ(rig.starter.started.size(), 1u);
        // Unsigned subtraction gives the right distance across the wrap. The clock starts 4096 ms
        // before it, so after 15 polls it reads 10904, and 10904 - 0xFFFFF000 is 15000 again.
        EXPECT_EQ(rig.starter.started[0].at - start, c.polls * 1000u);
        // A wait takes two counts besides those of its polls, so 9 polls use all 11 entries of the
        // falling list. Without a wait the folder is not counted at all.
        EXPECT_EQ(rig.temp.calls, c.polls == 0 ? 0u : c.polls + 2);
    }
}

// Polls once a second, first at 1000, until the title has been seen and is gone, or gives up after
// 12 polls. The title may be part of a longer one: "Product Setup 1.0" is seen at 3000 to 5000 and
// missed at 6000, which ends the wait. In the long title 255 x's and "Setup" make 260 characters;
// cut to 259 it ends in "Setu" and does not match.
TEST(Launcher, WindowTitleWait)
{
    struct Case
    {
        const char* name;
        std::vector<FakeWindow> windows;
        std::vector<uint32_t> polls;
    } cases[] = {
        {"a title that never comes costs 11 polls and one more",
         {{"Other", 0, 100000}},
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}},
        {"a window that comes and goes",
         {{"Product Setup 1.0", 2500, 5500}},
         {1000, 2000, 3000, 4000, 5000, 6000}},
        {"a window that is already there", {{"Setup", 0, 3500}}, {1000, 2000, 3000, 4000}},
        {"titles match with case",
         {{"SETUP", 0, 100000}},
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}},
        {"only the first 259 characters of a title count",
         {{std::string(255, 'x') + "Setup", 0, 100000}},
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000, 12000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Ini("[Launcher]\nApp0=<SRCDIR>p\nWaitWinTitle0=Setup\n");
        // Runs 0 ms, so the time on the clock comes from the title wait alone.
        rig.Program("p", {0});
        rig.titles.windows = c.windows;
        EXPECT_EQ(rig.Run(), 0);
        EXPECT_EQ(rig.titles.polls, c.polls);
        // The wait returns right at its last poll, with no further second added.
        EXPECT_EQ(rig.clock.Milliseconds(), c.polls.back());
    }

    // Without an X display the wait is skipped, and said so.
    Rig rig;
    rig.Ini("[Launcher]\nApp0=<SRCDIR>p\nWaitWinTitle0=Setup\n");
    rig.Program("p", {0});
    rig.titles.available = false;
    EXPECT_EQ(rig.Run(), 0);
    // The titles must not be asked for at all, and no time may pass.
    EXPECT_TRUE(rig.titles.polls.empty());
    EXPECT_EQ(rig.clock.Milliseconds(), 0u);
    EXPECT_EQ(rig.log.str(), "launcher: KVRovar.ini WaitWinTitle0: no X display; not waiting "
                             "for a window titled \"Setup\"\n");
}

// One failing entry makes Run return 1 but does not keep later entries from running. An overlong
// App or SearchDir value drops its entry, while an overlong WaitWinTitle drops just the wait and
// the program still starts.
TEST(Launcher, FailuresAreReportedAndSetTheExitStatus)
{
    struct Case
    {
        const char* name;
        std::string ini;
        std::vector<std::string> started; // relative to the launcher's folder
        // The whole expected log, compared exactly, so an extra message fails too. "%D%" may occur
        // once at most, since it is replaced a single time.
        std::string log;
    } cases[] = {
        {"a missing program, after its temporary-folder wait",
         "[Launcher]\nApp0=<SRCDIR>gone.exe\nWaitMessage0=x\nWaitTimeMax0=0\nApp1=<SRCDIR>p\n",
         {"p"},
         "launcher: KVRovar.ini App0: no program at %D%/gone.exe\n"},
        {"a program that cannot be started",
         "[Launcher]\nApp0=<SRCDIR>bad\nApp1=<SRCDIR>p\n",
         {"p"},
         "launcher: KVRovar.ini App0: cannot start %D%/bad: refused\n"},
        {"an App value too long for its buffer is not cut",
         "[Launcher]\nApp0=<SRCDIR>" + std::string(260, 'a') + "\nApp1=<SRCDIR>p\n",
         {"p"},
         "launcher: KVRovar.ini App0: longer than 259 characters; entry skipped\n"},
        {"a SearchDir value too long",
         "[Launcher]\nApp0=<SRCDIR>p\nSearchDir0=" + std::string(260, 'd') + "\n",
         {},
         "launcher: KVRovar.ini SearchDir0: longer than 259 characters; entry skipped\n"},
        {"no programs listed",
         "[Launcher]\nSearchDir0=x\n[Other]\nApp0=<SRCDIR>p\n",
         {},
         "launcher: KVRovar.ini: lists no programs (no App0 in [Launcher])\n"},
        {"an empty file",
         "",
         {},
         "launcher: KVRovar.ini: lists no programs (no App0 in [Launcher])\n"},
        {"a WaitWinTitle value too long",
         "[Launcher]\nApp0=<SRCDIR>p\nWaitWinTitle0=" + std::string(300, 't') + "\n",
         {"p"},
         "launcher: KVRovar.ini WaitWinTitle0: longer than 259 characters; not waited for\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Ini(c.ini);
        rig.Program("p", {0});
        rig.Program("bad", FakeProgram::Refusing());
        rig.temp.counts = {1};
        EXPECT_EQ(rig.Run(), 1);
        std::vector<std::string> started;
        for (const Started& s : rig.starter.started)
            started.push_back(s.program);
        std::vector<std::string> expected;
        for (const std::string& rel : c.started)
            expected.push_back(rig.Path(rel));
        EXPECT_EQ(started, expected);
        std::string log = c.log;
        if (size_t at = log.find("%D%"); at != std::string::npos)
            log.replace(at, 3, rig.dir.str());
        EXPECT_EQ(rig.log.str(), log);
        // A limit of 0 gives one poll, and one poll takes 3 counts. This shows that the wait took
        // place although the program it belongs to is missing.
        if (c.ini.find("WaitMessage0") != std::string::npos) {
            EXPECT_EQ(rig.temp.calls, 3u);
        }
    }

    // Values of exactly 259 characters are whole and fine.
    Rig rig;
    // The 8 characters of "<SRCDIR>" count as well: 8 + 251 is exactly 259. A file name of 251
    // also fits the usual limit of 255 bytes.
    std::string name(259 - 8, 'n');
    rig.Ini("[Launcher]\nApp0=<SRCDIR>" + name + "\n");
    rig.Program(name, {0});
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(rig.starter.started.size(), 1u);

    // No INI file is written here, so Run has to fail and name the full path it looked for.
    Rig none;
    EXPECT_EQ(none.Run(), 1);
    EXPECT_EQ(none.log.str(),
              "launcher: KVRovar.ini: cannot find " + none.dir.str() + "/KVRovar.ini\n");
}

// The launcher must look for App1 after setup has started, not read the list once beforehand.
// Taken as the last program, setup would be waited for only 2000 ms and "installed" would not
// start at 3000.
TEST(Launcher, EntriesAddedByAnEarlierProgramAreSeen)
{
    Rig rig;
    rig.Ini("[Launcher]\nApp0=<SRCDIR>setup\n");
    std::string ini = rig.Path("KVRovar.ini");
    // The callback fires inside FakeStarter::Start, at time 0. It keeps its own copy of the path,
    // and its ASSERT leaves the callback alone, not the test.
    rig.Program("setup", {3000, [ini] {
                              ASSERT_TRUE(platform::WriteProfileValue(ini, "Launcher", "App1",
                                                                      "<SRCDIR>installed"));
                          }});
    rig.Program("installed", {0});
    EXPECT_EQ(rig.Run(), 0);
    ASSERT_EQ(rig.starter.started.size(), 2u);
    // App1 exists by the time setup is waited for, so that wait has no limit.
    EXPECT_EQ(rig.starter.started[1].program, rig.Path("installed"));
    EXPECT_EQ(rig.starter.started[1].at, 3000u);
}

TEST(Launcher, RelativeProgramsComeFromTheLaunchersFolder)
{
    // The current folder (once the temporary folder, which anyone may write to)
    // holds a program of the same name; it must never be the one started.
    TempDir elsewhere;
    // Has bin/x but no bin/y, and the launcher's folder lacks bin/y too, so App1 must fail with a
    // path below the launcher's folder.
    elsewhere.write("bin/x", "");
    char cwd[4096];
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(::chdir(elsewhere.str().c_str()), 0);

    Rig rig;
    rig.Ini("[Launcher]\nApp0=bin\\x\nWaitMessage0=x\nWaitTimeMax0=0\nApp1=bin\\y\n");
    rig.Program("bin/x", {0});
    int status = rig.Run();
    // Goes back before any result is checked: an ASSERT that returned earlier would leave later
    // tests in the other folder.
    ASSERT_EQ(::chdir(cwd), 0);

    EXPECT_EQ(status, 1);
    ASSERT_EQ(rig.starter.started.size(), 1u);
    EXPECT_EQ(rig.starter.started[0].program, rig.Path("bin/x"));
    EXPECT_EQ(rig.starter.started[0].workdir, rig.Path("bin"));
    EXPECT_EQ(rig.log.str(),
              "launcher: KVRovar.ini App1: no program at " + rig.Path("bin/y") + "\n");
}

TEST(Launcher, AFolderNamedLikeAPlaceholderDoesNotHang)
{
    Rig rig;
    rig.dir.write("<SRCDIR>/KVRovar.ini", "[Launcher]\nApp0=<SRCDIR>setup\n");
    rig.dir.write("<SRCDIR>/setup", "");
    // Built by hand because Rig::Run passes the Rig's own folder, and here the launcher has to sit
    // in the subfolder. Its setup is not registered, so the starter treats it as ending at once.
    launcher::Launcher l(rig.Path("<SRCDIR>"), "KVRovar.ini", rig.starter, rig.titles, rig.temp,
                         rig.clock, rig.log);
    EXPECT_EQ(l.Run(), 0);
    ASSERT_EQ(rig.starter.started.size(), 1u);
    EXPECT_EQ(rig.starter.started[0].program, rig.Path("<SRCDIR>/setup"));
}
