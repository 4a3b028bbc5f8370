/*
 * Drives the application object against fake platform services and checks its product values,
 * module switching, quit paths, preference words and user folders. The fixture points the install,
 * resource and program folders at one temporary folder and empties the lab's jump table, which
 * tests then fill with counting lambdas. Tests that start the engine write resource files first,
 * call InitCore, switch modules with StartApplication, GoToModule or IdleTask, and end with
 * ShutdownCore. The jump table and the core globals are shared by the whole process, so the
 * fixture puts the table back and resets the globals afterwards.
 */
#include "Win/PeltraApp.h"

#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/LabLevels.h"
#include "engine/runtime/LaunchIntegration.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_services.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class PeltraAppTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order: the fake clock exists before it is installed,
    // and the lab's table is copied before the body clears it.
    PeltraAppTest() : m_clock(clock), m_labTable(LabModuleJumpTable)
    {
        // These tests look at module switching only: the lab's entries are
        // replaced by spies.
        LabModuleJumpTable = ModuleJumpTable{};
        ResetCoreGlobals();
        // The lambda captures the fixture, so it may be called only while the fixture lives.
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
    }
    ~PeltraAppTest() override
    {
        LabModuleJumpTable = m_labTable;
        ResetCoreGlobals();
    }

    void WriteBlocks()
    {
        // The resource number follows the block: Zudur1.res holds SPR 1000 and Zudur4.res holds
        // SPR 4000, one byte each.
        for (int block : {1, 4}) {
            reswriter::ResFileWriter w;
            w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
            ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
        }
    }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless;
    // These two refer into headless and must stay declared after it.
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    // The program folder and the user's data folder in one.
    kvtest::UserDataDir dir;
    CPeltraApp app;

private:
    // Declared after clock, so it is destroyed first and the installed clock does not outlive the
    // fake one.
    platform::ScopedClock m_clock;
    ModuleJumpTable m_labTable;
};

TEST_F(PeltraAppTest, ProductValuesShapeTheRunningEngine)
{
    // The resource files are named after the program, the screen and the
    // sounds take the product's sizes, and no launcher started it.
    WriteBlocks();
    app.InitCore();
    EXPECT_TRUE(box.Log().empty()) << "Zudur1.res and Zudur4.res were found";
    ASSERT_NE(app.GetSoundMgr(), nullptr);
    EXPECT_EQ(app.GetSoundMgr()->GetSampleRate(), 22050u);
    ASSERT_NE(app.GetWorkPage(), nullptr);
    EXPECT_EQ(app.GetWorkPage()->GetWidth(), 640);
    EXPECT_EQ(app.GetWorkPage()->GetHeight(), 480);
    EXPECT_EQ(IsAppLaunched(3), 0);
    // Both buffers start non-empty, so the empty name below proves that the call cleared it.
    char name[32] = "x", folder[64] = "x";
    EXPECT_EQ(CurrentLaunchedKidAndPath(name, sizeof name, folder, sizeof folder), 0);
    EXPECT_STREQ(name, "");
    app.ShutdownCore();

    EXPECT_STREQ(app.GetTitle(), "Kavoro Rurireriziv Demo");
    EXPECT_STREQ(app.GetVersion(), "1.01");
    EXPECT_EQ(app.ExecuteAdultSection(), 1);
    // Palette 0 darkest, module palettes brightest, 1000 between.
    EXPECT_DOUBLE_EQ(app.GetPaletteBrightness(0), 0.7);
    EXPECT_DOUBLE_EQ(app.GetPaletteBrightness(1000), 1.2);
    EXPECT_DOUBLE_EQ(app.GetPaletteBrightness(4000), 1.4);
    EXPECT_FALSE(app.IsWin32s());
    EXPECT_FALSE(app.IsWindows95());
}

TEST_F(PeltraAppTest, PreferencesRecord)
{
    uint16_t size = 0;
    auto* record = static_cast<uint16_t*>(GetAppPrefsRecord(&size));
    // The record is the application's own array, not a copy, so writes through it take effect at
    // once.
    ASSERT_EQ(record, app.m_AppPrefs);
    // 17 words of 2 bytes.
    EXPECT_EQ(size, 34);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(record[i], i < 4 ? 1 : 0) << i;
    // Word 2 switches the lab levels on.
    record[15] = 62;
    EXPECT_EQ(CLabLevels::GetLab4Level(), 7);
    record[2] = 0;
    EXPECT_EQ(CLabLevels::GetLab4Level(), 8);
    record[9] = 99;
    app.ResetAppPrefsRecord();
    EXPECT_EQ(record[2], 1);
    EXPECT_EQ(record[9], 0);
}

struct LabSpy
{
    // Static, so that lambdas without a capture can reach the counters. They outlive a test, and
    // each test that uses them zeroes them first.
    static inline int starts = 0;
    static inline int exits = 0;
};

TEST_F(PeltraAppTest, HomeGoesToTheLabOnceAndThenEndsTheProgram)
{
    WriteBlocks();
    LabSpy::starts = LabSpy::exits = 0;
    LabModuleJumpTable.Start = [] { ++LabSpy::starts; };
    LabModuleJumpTable.Exit = [] { ++LabSpy::exits; };

    app.InitCore();
    // One call passes through home and ends in the lab, which is why home is already the previous
    // module.
    app.StartApplication();
    EXPECT_EQ(app.GetCurrentModule(), kRovarLabModule);
    EXPECT_EQ(app.GetPreviousModule(), kHomeModule);
    EXPECT_EQ(LabSpy::starts, 1);
    EXPECT_FALSE(app.IsAdultSectionKeyEnabled());

    // Leaving the lab re-enters home, whose Start asks to quit.
    RequestQuit();
    // The first idle pass only changes module: the lab's Exit runs, home is entered and the quit
    // flag is set, but no message is queued. The close request comes with the second pass.
    app.IdleTask();
    EXPECT_EQ(app.GetCurrentModule(), kHomeModule);
    EXPECT_EQ(LabSpy::exits, 1);
    EXPECT_TRUE(app.IsQuitRequested());
    EXPECT_EQ(queue.PendingCount(), 0u);
    app.IdleTask();
    // The product ends the program: the frame is asked to close.
    platform::Message m;
    ASSERT_TRUE(queue.Peek(m, platform::kFrameWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                           platform::PM_REMOVE));
    // Entering home a second time did not start the lab again.
    EXPECT_EQ(LabSpy::starts, 1);
    app.ShutdownCore();
    EXPECT_FALSE(app.IsStarted());
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(PeltraAppTest, EachModuleRunsItsOwnTable)
{
    WriteBlocks();
    // Modules 2 and 3 are entered below, so their resource files must exist beside blocks 1 and 4.
    for (int block : {2, 3}) {
        reswriter::ResFileWriter w;
        w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
        ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
    }
    LabSpy::starts = LabSpy::exits = 0;
    LabModuleJumpTable.Start = [] { ++LabSpy::starts; };
    LabModuleJumpTable.Exit = [] { ++LabSpy::exits; };
    app.InitCore();
    app.StartApplication(); // home goes on to the lab
    EXPECT_EQ(app.GetCurrentModule(), kRovarLabModule);
    EXPECT_EQ(app.GetModuleJumpTable(), &LabModuleJumpTable);
    EXPECT_EQ(LabSpy::starts, 1);

    // Module 2 has an empty table, module 3 none: both are entered empty.
    for (int16_t module : {int16_t(2), int16_t(3)}) {
        GoToModule(module);
        EXPECT_EQ(app.GetCurrentModule(), module);
        // A module without a table still yields a valid pointer; it is the entries that are null.
        ASSERT_NE(app.GetModuleJumpTable(), nullptr);
        EXPECT_EQ(app.GetModuleJumpTable()->Start, nullptr);
    }
    // Going from the lab to module 2 ran the lab's Exit once; going on from 2 to 3 added nothing.
    EXPECT_EQ(LabSpy::exits, 1);
    GoToModule(kRovarLabModule);
    EXPECT_EQ(LabSpy::starts, 2);
    app.ShutdownCore();
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(PeltraAppTest, QuitGoesThroughTheHostWhenItHasOne)
{
    int quits = 0;
    app.SetQuitHandler([&quits] { ++quits; });
    // With a handler set, the call goes to it and no message reaches the queue.
    app.QuitApplication();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST_F(PeltraAppTest, CurrentUserAndFolder)
{
    dir.write("Zudur.ini", "[User List]\r\nGuest=Users\\Guest\\\r\nAnna=..\\..\\etc\\\r\n"
                           "Root=\\etc\\\r\nDrive=C:\\x\\\r\n");
    struct
    {
        const char* user;
        std::string path;
    } cases[] = {
        {"Guest", dir.str() + "/Users\\Guest\\"},
        {"guest", dir.str() + "/Users\\Guest\\"}, // keys ignore case
        {"Nobody", dir.str() + "/"},              // no entry: the base folder
        {"Anna", dir.str() + "/"},                // entries never leave the base folder
        {"Root", dir.str() + "/"},
        {"Drive", dir.str() + "/"},
    };
    for (const auto& c : cases) {
        char out[kMaxPath];
        GetUserPrefsPath(c.user, out);
        EXPECT_EQ(std::string(out), c.path) << c.user;
    }

    char name[32], path[kMaxPath];
    // No currentUser hook is set by this test up to here, and the user is then Guest.
    ASSERT_TRUE(app.GetCurrentUserAndPath(name, sizeof name, path, sizeof path));
    EXPECT_STREQ(name, "Guest");
    EXPECT_EQ(std::string(path), dir.str() + "/Users\\Guest\\");
    // Short buffers are filled as far as they go.
    char shortName[3], shortPath[5];
    EXPECT_TRUE(
        app.GetCurrentUserAndPath(shortName, sizeof shortName, shortPath, sizeof shortPath));
    // Three bytes hold two letters and the terminator. Cutting the text does not count as failure.
    EXPECT_STREQ(shortName, "Gu");
    EXPECT_EQ(std::strlen(shortPath), 4u);

    GetCoreGlobals().currentUser = [] { return std::string(); };
    EXPECT_FALSE(app.GetCurrentUserAndPath(name, sizeof name, path, sizeof path));
    // The path still held Guest's folder from the call before, so a failed call must clear it.
    EXPECT_STREQ(path, "");
}

} // namespace
