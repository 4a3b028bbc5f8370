// Where start-up looks for the first resource file, what it asks when it
// finds none, and what it writes back after finding the files on a CD.

#include "Win/PeltraApp.h"
#include "engine/media/FileRetry.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/LaunchIntegration.h"
#include "framework/CString2.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/msgbox.h"
#include "platform/null/null_display.h"
#include "platform/null/null_services.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Serves twice: as the section name in ORVANE.INI and as the caption expected on the boxes.
constexpr const char* kTitle = "Kavoro Rurireriziv Demo";
constexpr const char* kConfigKey = "Software\\Orvane\\Kavoro Rurireriziv Demo\\1.01";
constexpr int kCdDrive = 3; // D:

// Answers every box through a function and logs what it was asked.
class BoxSpy final : public platform::MessageBoxHandler
{
public:
    // The box is logged before the answer is worked out, so answer_fn gets its number counted from
    // 1, and the answer is filled in afterwards. Without an answer_fn the box is cancelled, so an
    // unexpected one ends the search instead of repeating it.
    int Show(const std::string& text, const std::string& caption, unsigned style) override
    {
        shown.push_back({text, caption, style, 0});
        int answer = answer_fn ? answer_fn(static_cast<int>(shown.size())) : platform::IDCANCEL;
        shown.back().answer = answer;
        return answer;
    }
    std::function<int(int)> answer_fn;
    std::vector<platform::ScriptedMessageBox::Shown> shown;
};

// Writes a valid resource file with no items, creating the folder if needed. A failing ASSERT
// leaves only this helper, not the test that called it.
void WriteBlockZero(const fs::path& folder)
{
    fs::create_directories(folder);
    reswriter::ResFileWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Write((folder / "Zudur0.res").string(), &error)) << error;
}

// The paths built here end without a separator, while the folders handed to the app and the drive
// hooks need one.
std::string Slash(const fs::path& p)
{
    return p.string() + "/";
}

enum class Config {
    None,
    Ini,
    Registry,
};

// One row of the search table. Places are given as words because the temporary folders are known
// only at run time; the test turns them into paths.
struct SearchCase
{
    const char* name;
    Config config;
    // Where Zudur0.res lies: "program", "configured", "configured-sub",
    // "cd", "cd-sub" or "none".
    const char* where;
    // Answers to the insert-CD box, in order; the file appears in the
    // configured folder after an OK when `appearsAfterOk` is set.
    std::vector<int> answers;
    bool appearsAfterOk;
    // The resource path found, relative to the case's folders.
    const char* expected;
    size_t boxes;
    bool quits;
    // Where "D:\" was written back: "", "ini" or "registry".
    const char* writeBack;
};

// googletest finds this by argument type, so it has to stay in the struct's namespace. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << c.name;
}

// An app with its own program, configured and CD folders, a fake clock and logged boxes. Tests lay
// out files and settings first and then call InitCore, which does the search.
class StartupSearch : public ::testing::TestWithParam<SearchCase>
{
protected:
    StartupSearch() : m_clock(clock)
    {
        ResetCoreGlobals();
        // Drive 3 is the one CD-ROM, and its root is the drive3 folder that cd names. So the app
        // opens files in a temporary folder while the setting it writes back still reads D:\.
        SetDriveHooks(
            {[](int drive) { return drive == kCdDrive ? kDriveCdRom : kDriveUnknown; },
             [this](int drive) { return Slash(dir / ("drive" + std::to_string(drive))); }});
        app.SetQuitHandler([this] { ++quits; });
        app.SetProgramDir(Slash(program));
        fs::create_directories(program);
        fs::create_directories(configured);
        // Settings left behind by another test would steer the search, so they are cleared before
        // a test as well as after it.
        Clean();
    }
    ~StartupSearch() override
    {
        // Done in the body because members are destroyed after it: the engine still has its clock
        // and services while it shuts down.
        app.ShutdownCore();
        app.ReleaseStartupObjects();
        Clean();
        SetDriveHooks({});
        g_CDPromptEnabled = true;
        ResetCoreGlobals();
    }

    // Removes the path from both stores but no other registry value. A test that sets Network
    // Installation has to delete that itself.
    static void Clean()
    {
        platform::DeleteProfileSection("ORVANE.INI", kTitle);
        platform::Registry::Default().DeleteValue(platform::RegRoot::LocalMachine, kConfigKey,
                                                  "Resource Path");
    }

    kvtest::TempDir dir;
    // These paths are initialised from dir, so they must stay below it in the class.
    fs::path program = dir / "program";
    fs::path configured = dir / "configured";
    fs::path cd = dir / ("drive" + std::to_string(kCdDrive));
    platform::FakeClock clock{1000};
    BoxSpy boxes;
    platform::HeadlessServices headless;
    platform::NullEventQueue& queue = headless.events;
    CPeltraApp app;
    int quits = 0;

private:
    platform::ScopedClock m_clock;
    // Declared after boxes and so destroyed before it: the spy outlives the time it is installed
    // as a service.
    platform::ScopedServices m_box{platform::WithService(&platform::Services::messageBox, &boxes)};
};

TEST_P(StartupSearch, FindsBlockZeroInOrder)
{
    const SearchCase& c = GetParam();
    // The configured path is written without its trailing separator, which
    // start-up adds.
    if (c.config == Config::Ini) {
        ASSERT_TRUE(platform::WriteProfileValue("ORVANE.INI", kTitle, "Resource Path",
                                                configured.string()));
    }
    if (c.config == Config::Registry) {
        ASSERT_TRUE(platform::Registry::Default().SetString(
            platform::RegRoot::LocalMachine, kConfigKey, "Resource Path", configured.string()));
    }

    const std::string where = c.where;
    if (where == "program")
        WriteBlockZero(program);
    if (where == "configured")
        WriteBlockZero(configured);
    if (where == "configured-sub")
        WriteBlockZero(configured / "Zudur");
    if (where == "cd")
        WriteBlockZero(cd);
    if (where == "cd-sub")
        WriteBlockZero(cd / "Zudur");

    // n counts from 1, hence the n - 1. Once the listed answers run out the box is cancelled, so a
    // search that asks too often ends and fails on the number of boxes instead of looping.
    boxes.answer_fn = [&](int n) {
        int answer =
            n <= static_cast<int>(c.answers.size()) ? c.answers[n - 1] : platform::IDCANCEL;
        // The file is written while the box is still waiting for its answer, so the search that
        // follows OK can already find it.
        if (answer == platform::IDOK && c.appearsAfterOk)
            WriteBlockZero(configured);
        return answer;
    };

    app.InitCore();

    EXPECT_EQ(boxes.shown.size(), c.boxes);
    for (const auto& shown : boxes.shown) {
        EXPECT_EQ(shown.text, platform::ProgramString(40000));
        EXPECT_EQ(shown.caption, kTitle);
        EXPECT_EQ(shown.style, platform::MB_OKCANCEL | platform::MB_ICONSTOP);
    }
    EXPECT_EQ(quits, c.quits ? 1 : 0);
    EXPECT_EQ(app.GetFailureStatus(), c.quits ? 1 : 0) << "giving up ends with a failure";
    EXPECT_EQ(app.IsRedrawOff() != 0, c.quits) << "a start-up that gave up shows nothing";
    EXPECT_TRUE(g_CDPromptEnabled) << "the file layer's own prompt is on again";
    // A start-up that gave up has no path to compare, and its empty expected value would be taken
    // for the CD below.
    if (c.quits)
        return;

    std::string expected = c.expected;
    std::string base;
    // rfind with position 0 is a test for a prefix. For example, "configured+sub" gives the
    // configured folder, a backslash and then Zudur\, while "cd+sub" gives the drive folder with
    // its slash and then Zudur\.
    if (expected.rfind("program", 0) == 0)
        base = Slash(program);
    else if (expected.rfind("configured", 0) == 0)
        base = configured.string() + "\\"; // the separator start-up adds
    else
        base = Slash(cd);
    std::string sub = expected.find("+sub") != std::string::npos ? "Zudur\\" : "";
    EXPECT_EQ(app.GetResourcePath(), base + sub);
    // The right path alone is not enough; block 0 must also have been opened from it.
    EXPECT_TRUE(app.IsResourceFileOpen(0));

    auto ini = platform::ReadProfileValue("ORVANE.INI", kTitle, "Resource Path");
    auto reg = platform::Registry::Default().GetString(platform::RegRoot::LocalMachine, kConfigKey,
                                                       "Resource Path");
    const std::string writeBack = c.writeBack;
    if (writeBack == "ini") {
        EXPECT_EQ(ini.value_or(""), "D:\\");
    } else if (writeBack == "registry") {
        EXPECT_EQ(reg.value_or(""), "D:\\");
    } else {
        EXPECT_NE(ini.value_or(""), "D:\\");
        EXPECT_NE(reg.value_or(""), "D:\\");
    }
}

using platform::IDCANCEL;
using platform::IDOK;

// The CD rows show which store is written: the INI file when the configured path came from there,
// otherwise the registry, also when nothing was configured. The last argument names the tests
// after their rows, so the names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Order, StartupSearch,
    ::testing::Values(
        SearchCase{
            "ProgramFolderFirst", Config::Ini, "program", {}, false, "program", 0, false, ""},
        SearchCase{"ConfiguredInRegistry",
                   Config::Registry,
                   "configured",
                   {},
                   false,
                   "configured",
                   0,
                   false,
                   ""},
        SearchCase{
            "ConfiguredInIni", Config::Ini, "configured", {}, false, "configured", 0, false, ""},
        SearchCase{"ShortNameFolderBelowIt",
                   Config::Ini,
                   "configured-sub",
                   {},
                   false,
                   "configured+sub",
                   0,
                   false,
                   ""},
        SearchCase{
            "CdRootWritesRegistry", Config::None, "cd", {}, false, "cd", 0, false, "registry"},
        SearchCase{
            "CdFolderWritesIni", Config::Ini, "cd-sub", {}, false, "cd+sub", 0, false, "ini"},
        SearchCase{"CdRootWithRegistryConfig",
                   Config::Registry,
                   "cd",
                   {},
                   false,
                   "cd",
                   0,
                   false,
                   "registry"},
        SearchCase{"NothingAndCancelEnds", Config::Ini, "none", {IDCANCEL}, false, "", 1, true, ""},
        SearchCase{
            "OkSearchesAgain", Config::Ini, "none", {IDOK}, true, "configured", 1, false, ""},
        SearchCase{"OkTwiceThenCancel",
                   Config::None,
                   "none",
                   {IDOK, IDOK, IDCANCEL},
                   false,
                   "",
                   3,
                   true,
                   ""}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Settings written on another system name places that do not exist here;
// such a value counts as not set, and a path of this system is taken.
TEST_F(StartupSearch, AResourcePathOfAnotherSystemCountsAsNotSet)
{
    struct Case
    {
        const char* value;
        bool usable;
    };
    // All ten rounds use one app, so a reading must replace what the one before it left. After
    // /srv/kvrovar from the INI file, C: from the registry has to give the program folder again
    // and clear the INI flag.
    for (Config store : {Config::Ini, Config::Registry}) {
        for (const Case& c : {Case{"C:", false}, Case{"C:\\Data\\", false}, Case{"\\Data\\", false},
                              Case{"\\\\server\\kvrovar", false}, Case{"/srv/kvrovar", true}}) {
            SCOPED_TRACE(std::string(store == Config::Ini ? "ini: " : "registry: ") + c.value);
            // Without this the last INI value, a usable one, would still be there when the
            // registry rounds begin.
            Clean();
            if (store == Config::Ini)
                ASSERT_TRUE(
                    platform::WriteProfileValue("ORVANE.INI", kTitle, "Resource Path", c.value));
            else
                ASSERT_TRUE(platform::Registry::Default().SetString(
                    platform::RegRoot::LocalMachine, kConfigKey, "Resource Path", c.value));
            // Reads the settings without searching, so no files are needed. A value that can't be
            // used leaves the program folder as the path.
            app.ReadConfiguration();
            EXPECT_EQ(app.GetResourcePath(),
                      c.usable ? std::string(c.value) + "\\" : Slash(program));
            EXPECT_EQ(app.IsPathFromIni() != 0, c.usable && store == Config::Ini);
        }
    }
}

// A network installation copies block 0 from the share into the program
// folder before the search, and takes the copy away again at shutdown.
TEST_F(StartupSearch, NetworkInstallationCopiesBlockZeroAndRemovesItAtShutdown)
{
    fs::path share = dir / "share";
    // The file lies in the Zudur folder below the share while the setting names the share itself,
    // so the copy has to look in the subfolder as well.
    WriteBlockZero(share / "Zudur");
    auto& reg = platform::Registry::Default();
    ASSERT_TRUE(reg.SetString(platform::RegRoot::LocalMachine, kConfigKey, "Resource Path",
                              share.string()));
    ASSERT_TRUE(
        reg.SetString(platform::RegRoot::LocalMachine, kConfigKey, "Network Installation", "true"));

    app.InitCore();
    // Clean does not remove this value. It is deleted before the first ASSERT, which could leave
    // the test early and pass the setting on to later ones. The app has read it by now and still
    // reports a network installation below.
    reg.DeleteValue(platform::RegRoot::LocalMachine, kConfigKey, "Network Installation");

    // The copy goes to the user's cache folder, never to the program folder.
    const std::string cache = platform::UserCacheFolder();
    // With an empty folder the names below would be relative to the working directory.
    ASSERT_FALSE(cache.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(app.IsNetworkInstallation());
    EXPECT_EQ(app.GetResourcePath(), cache);
    EXPECT_TRUE(fs::exists(cache + "Zudur0.res"));
    EXPECT_TRUE(fs::is_empty(program));
    // The copy is removed in this step, so it is checked before and after the call.
    app.StopEngineServices();
    EXPECT_FALSE(fs::exists(cache + "Zudur0.res"));
}

TEST_F(StartupSearch, StringsFromStringListsComeFromTheStartedEngine)
{
    fs::create_directories(program);
    reswriter::ResFileWriter writer;
    // The length 2 is given because the second byte is zero, where a plain C string would end. The
    // zeros after the words are added as characters for the same reason.
    const std::string list = std::string("\x02\x00", 2) + "First" + '\0' + "Second" + '\0';
    writer.Add("IST", 500, std::vector<uint8_t>(list.begin(), list.end()));
    std::string error;
    ASSERT_TRUE(writer.Write((program / "Zudur0.res").string(), &error)) << error;

    app.InitCore();
    ASSERT_TRUE(boxes.shown.empty());
    // Strings are counted from 1, and a number past the end, here 3 of 2, gives an empty string.
    // The second is read first, so the order of reading doesn't matter.
    EXPECT_STREQ(CString2(int16_t(500), int16_t(2)).GetBuffer(), "Second");
    EXPECT_STREQ(CString2(int16_t(500), int16_t(1)).GetBuffer(), "First");
    EXPECT_STREQ(CString2(int16_t(500), int16_t(3)).GetBuffer(), "");
}

// A Zudur0.res that is there but no resource file is told as damaged, by
// its path, instead of being taken for a missing CD; one that is whole
// elsewhere is found all the same, and one mended after OK is taken.
TEST_F(StartupSearch, ADamagedBlockZeroIsToldByItsPath)
{
    // What happens to the damaged file: nothing, a whole one lies in the configured folder, or it
    // is replaced while the box is up.
    enum class Then { Cancel, WholeElsewhere, MendedAfterOk };
    struct Case
    {
        const char* what;
        Then then;
        size_t boxes;
        bool quits;
    } cases[] = {
        {"cancelled", Then::Cancel, 1, true},
        {"a whole one configured", Then::WholeElsewhere, 0, false},
        {"mended, then OK", Then::MendedAfterOk, 1, false},
    };
    const fs::path junk = program / "Zudur0.res";
    // Set once for all rounds. The configured folder stays without a block 0 except in the second
    // round.
    ASSERT_TRUE(
        platform::WriteProfileValue("ORVANE.INI", kTitle, "Resource Path", configured.string()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One app is started three times, so each round takes it back to its state before
        // start-up. A path or an open file kept from the round before could make the next one pass
        // without a search. In the first round there is nothing to undo yet.
        app.ShutdownCore();
        app.ReleaseStartupObjects();
        app.SetResourcePath({});
        app.CloseResourceFile(0);
        // The whole file from the second round would be found in the third, and no box would
        // appear. Removing a file that isn't there is no error.
        fs::remove(configured / "Zudur0.res");
        dir.write("program/Zudur0.res", "MZ this is no resource file");
        if (c.then == Then::WholeElsewhere)
            WriteBlockZero(configured);
        boxes.shown.clear();
        quits = 0;
        // OK is given only together with a mended file, so the search that follows it can finish.
        // The other rounds cancel.
        boxes.answer_fn = [&](int) {
            if (c.then != Then::MendedAfterOk)
                return platform::IDCANCEL;
            fs::remove(junk);
            WriteBlockZero(program);
            return platform::IDOK;
        };

        // The capture is ended straight after InitCore, before any ASSERT can leave the test with
        // stderr still redirected.
        testing::internal::CaptureStderr();
        app.InitCore();
        const std::string errors = testing::internal::GetCapturedStderr();

        // An ASSERT because shown[0] is read below.
        ASSERT_EQ(boxes.shown.size(), c.boxes);
        if (c.boxes) {
            std::string text = platform::ProgramString(40012);
            // The program's text has a %1 where the path goes. If it were missing, replace would
            // throw and the test would fail.
            text.replace(text.find("%1"), 2, junk.string());
            EXPECT_EQ(boxes.shown[0].text, text);
            EXPECT_EQ(boxes.shown[0].style, platform::MB_OKCANCEL | platform::MB_ICONSTOP);
        }
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        EXPECT_EQ(app.GetFailureStatus(), c.quits ? 1 : 0);
        if (c.quits) {
            EXPECT_NE(errors.find(junk.string() + " is damaged"), std::string::npos) << errors;
            // A damaged file must not be reported as a missing one as well.
            EXPECT_EQ(errors.find("not found"), std::string::npos) << errors;
        } else {
            EXPECT_TRUE(app.IsResourceFileOpen(0));
        }
    }
}

// A share without block 0 ends the start-up before anything is searched.
TEST_F(StartupSearch, NetworkInstallationWithoutTheFileQuits)
{
    auto& reg = platform::Registry::Default();
    // The folder is never created, so the copy from the share has nothing to read.
    ASSERT_TRUE(reg.SetString(platform::RegRoot::LocalMachine, kConfigKey, "Resource Path",
                              (dir / "missing").string()));
    // Written in capitals here and in small letters in the test above; both switch the network
    // installation on.
    ASSERT_TRUE(
        reg.SetString(platform::RegRoot::LocalMachine, kConfigKey, "Network Installation", "TRUE"));
    WriteBlockZero(program); // would be found by the search, which never runs

    app.InitCore();
    reg.DeleteValue(platform::RegRoot::LocalMachine, kConfigKey, "Network Installation");

    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.GetFailureStatus(), 1);
    // Exactly one box: the report of the failed copy, with no insert-CD box after it.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("The resource file status could not be retrieved.", 0), 0u);
    EXPECT_TRUE(app.IsRedrawOff());
}

} // namespace

namespace {

// A queue whose user presses the mouse and then a key once the splash has
// been looking for a while.
class PressingQueue final : public platform::NullEventQueue
{
public:
    // Off for the first splash, which has to run its full time, and switched on for the second.
    bool pressing = false;

protected:
    void PumpNative() override
    {
        if (!pressing)
            return;
        // Counts only while pressing is on and is not set back, so each press comes once: the
        // mouse at the 20th pump and the key at the 40th.
        ++m_pumps;
        if (m_pumps == 20)
            InjectMouseDown(Button::Left, 5, 5);
        if (m_pumps == 40)
            InjectKeyDown('A');
    }

private:
    int m_pumps = 0;
};

// The splash screen: two presses end it at once; without any it keeps the
// first picture for 300 ticks and the second for 600 more.
TEST_F(StartupSearch, SplashEndsAfterTwoPressesOrItsTime)
{
    WriteBlockZero(program);
    app.InitCore();
    ASSERT_FALSE(app.IsRedrawOff());
    platform::NullDisplay display;
    PressingQueue pressing;
    // A copy of the services in use with two replaced, so the box spy and the others stay in
    // place.
    platform::Services services = platform::GetServices();
    services.display = &display;
    services.events = &pressing;
    platform::ScopedServices scoped(services);

    // Input from before the splash does not count.
    pressing.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    // Two presses would be enough to end the splash, so if old input counted, the time check below
    // would fail.
    pressing.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    uint32_t start = clock.Milliseconds();
    app.ShowSplash(0, 100, 101, 10, 10);
    // With 60 ticks to the second, 900 ticks are 15000 milliseconds, measured on the fake clock.
    EXPECT_GT(clock.Milliseconds() - start, (300u + 600u) * 1000u / 60u);
    EXPECT_EQ(display.PresentCount(), 2) << "the first picture, then the second";

    // Posted before the splash starts, so it is in the queue while the splash takes out its input.
    pressing.Post(platform::kFrameWindow, platform::WM_CLOSE);
    pressing.pressing = true;
    start = clock.Milliseconds();
    app.ShowSplash(0, 100, 101, 10, 10);
    // 300 ticks are 5000 milliseconds, so both presses take effect within the first picture's
    // time.
    EXPECT_LT(clock.Milliseconds() - start, 300u * 1000u / 60u);
    // The count runs on from the first splash: 2 and 2 more, so one that is cut short presents
    // twice as well.
    EXPECT_EQ(display.PresentCount(), 4);
    platform::Message m;
    ASSERT_TRUE(pressing.Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE));
    EXPECT_EQ(m.message, platform::WM_CLOSE) << "what is not input stays for the program";
}

} // namespace
