/*
 * Runs the application core through start-up, painting, idle turns, module changes, resource
 * lookup and shutdown, with the clock, message queue and message box supplied by the test fixture.
 * The plain fixture leaves preparing the engine to the test, while GuardTest and IdleTest call
 * InitCore in their constructors and ShutdownCore in their destructors. Answers for the message
 * box are queued before the call that will ask, and the box's log is read afterwards. Jump tables
 * lead back into static hooks and counters, which is how a test sees what the engine called.
 * Ending the program shows up as an exception, so EndsInExit turns it into a plain result.
 */
#include "runtime_fixture.h"

#include "engine/media/CSoundMgr.h"
#include "engine/media/FileRetry.h"
#include "engine/media/MediaHost.h"
#include "engine/media/SoundHost.h"
#include "engine/media/SurfaceErrors.h"
#include "engine/media/SurfaceHost.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreExceptions.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/LabLevels.h"
#include "platform/services.h"
#include "platform/strings.h"

#include <filesystem>
#include <new>
#include <stdexcept>

namespace {

using kvtest::AppTest;

// Whether the call ends in the engine's exit exception.
bool EndsInExit(const std::function<void()>& call)
{
    // Returning normally and throwing another kind of engine exception both answer false. An
    // exception outside the CCorExceptionBase family is not caught here and goes on to the caller.
    try {
        call();
    } catch (const CCorExceptionBase& e) {
        return dynamic_cast<const CCorExceptionExit*>(&e) != nullptr;
    }
    return false;
}

TEST_F(AppTest, FreshObjectDrawsNothingAndKnowsItsDefaults)
{
    // Value-initialised, so the home module below is entered and left with a table in which no
    // callback has been set.
    ModuleJumpTable table{};
    EXPECT_EQ(g_CoreApp, &app);
    EXPECT_TRUE(app.IsRedrawOff());
    EXPECT_FALSE(app.IsStarted());
    EXPECT_FALSE(app.IsBusy());
    EXPECT_EQ(app.GetTransitionSteps(), 10);
    EXPECT_EQ(app.GetTransitionStepDelay(), 30);
    EXPECT_TRUE(app.IsAdultSectionKeyEnabled());
    EXPECT_TRUE(app.IsQuitKeyEnabled());
    EXPECT_EQ(app.GetPaletteBase(), 10);
    EXPECT_EQ(app.GetModuleJumpTable(), nullptr);
    EXPECT_TRUE(app.GetClickRect().IsEmpty());
    // A paint before the engine is prepared starts nothing.
    app.SafeDrawScreen(nullptr);
    EXPECT_FALSE(app.IsStarted());
    EXPECT_EQ(app.startCalls, 0);

    // The engine's own defaults, where a product gives none: home is module
    // 1, sounds run at 11050 Hz, ids pass through unfiltered.
    for (int block : {1, 4}) {
        reswriter::ResFileWriter w;
        w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
        WriteBlock(block, w);
    }
    // The table has to be in place before StartApplication, which enters module 1 straight away.
    app.tables[1] = &table;
    app.InitCore();
    ASSERT_NE(app.GetSoundMgr(), nullptr);
    EXPECT_EQ(app.GetSoundMgr()->GetSampleRate(), 11050u);
    app.StartApplication();
    EXPECT_EQ(app.GetCurrentModule(), 1);
    // A local id is added to the current module's block: module 1 gives 1 * 1000 + 123 = 1123.
    EXPECT_EQ(app.ResolveResourceId(123, 0), 1123);
    app.ShutdownCore();
}

TEST_F(AppTest, TheObjectLeavesTheGlobalPointerWhenItGoes)
{
    {
        // A second object takes over the global pointer while the fixture's own is still alive.
        // When it goes, the pointer becomes null and does not return to the first object.
        kvtest::TestCoreApp second;
        EXPECT_EQ(g_CoreApp, &second);
    }
    EXPECT_EQ(g_CoreApp, nullptr);
}

TEST_F(AppTest, TheLowerLayersReachTheObjectThroughTheirHosts)
{
    CMediaHost& media = GetMediaHost();
    EXPECT_FALSE(media.IsWin32s());
    EXPECT_FALSE(media.IsWindows95());
    EXPECT_EQ(media.GetTitle(), "Test Title");
    EXPECT_EQ(media.GetResourcePath(), dir.str() + "/");
    // A fresh object has redraw off, so the false read back from the application can only have
    // come through the host.
    media.SetRedrawOff(false);
    EXPECT_FALSE(app.IsRedrawOff());
    // Cancel in a media prompt ends the program through the exit exception.
    EXPECT_TRUE(EndsInExit([&media] { media.ExitProgram(); }));

    CSurfaceHost& surface = GetSurfaceHost();
    surface.SetDarkestIndex(17);
    EXPECT_EQ(app.GetBlackIndex(), 17);
    // Both ids fall in block 4, since 4321 / 1000 and 4000 / 1000 are both 4, so the two must
    // share one manager.
    EXPECT_EQ(surface.GetResMgr(4321), app.GetResMgr(4000));
    app.SetCurrentModule(2);
    EXPECT_EQ(surface.ResolveResourceId(7, kResTypeSPR), 2007);
    // The sign is kept apart from the arithmetic: 7 becomes 2 * 1000 + 7 = 2007 in module 2, and
    // the minus is put back afterwards.
    EXPECT_EQ(GetSoundHost().ResolveResourceId(-7, kResTypeSPR), -2007);
    EXPECT_EQ(GetSoundHost().GetSampleRate(), 11050);
}

TEST(SysInfo, AnswersAsWindowsNT4)
{
    CSysInfo info;
    EXPECT_TRUE(info.IsWindowsNT());
    EXPECT_TRUE(info.IsWindowsNT4());
    EXPECT_FALSE(info.IsWin32s());
    EXPECT_FALSE(info.IsWindows95());
    EXPECT_EQ(info.GetVersionWord(), 4);

    // These words are laid out like the result of the Windows GetVersion call: the top bit marks a
    // system that is not NT, and the low byte is the major version. With the top bit set, major
    // version 4 is Windows 95 and major version 3 is Win32s.
    CSysInfo win95(0xC3B60004u);
    EXPECT_TRUE(win95.IsWindows95());
    EXPECT_FALSE(win95.IsWin32s());
    CSysInfo win32s(0x80000A03u);
    EXPECT_TRUE(win32s.IsWin32s());
    EXPECT_FALSE(win32s.IsWindows95());
}

TEST_F(AppTest, ResourceManagerPerThousandBlock)
{
    // The block is the id divided by 1000, so 2000 to 2999 share a manager and 3000 begins the
    // next. An id whose block is out of range, such as 100000 with block 100, gets a null pointer,
    // which callers have to expect.
    EXPECT_EQ(app.GetResMgr(2999), app.GetResMgr(2000));
    EXPECT_NE(app.GetResMgr(2999), app.GetResMgr(3000));
    EXPECT_NE(app.GetResMgr(0), nullptr);
    EXPECT_EQ(app.GetResMgr(0), app.GetResMgr(999));
    // A reversed sound's negative id belongs to the same block.
    EXPECT_EQ(app.GetResMgr(-4005), app.GetResMgr(4005));
    EXPECT_EQ(app.GetResMgr(100000), nullptr);
}

TEST_F(AppTest, ResolveResourceIdTable)
{
    // The shared blocks the cases switch to must exist, or they are prompted for.
    for (int block : {1, 6}) {
        reswriter::ResFileWriter shared;
        shared.Add("IST", static_cast<uint16_t>(block * 1000), {0, 0});
        WriteBlock(block, shared);
    }
    app.SetCurrentModule(4);
    // An id from the threshold up to 989 goes to the shared base: with 900 and 1000, 950 gives
    // 1950. Ids 990 to 999 stay with the module, so 990 gives 4990 even then. The threshold is
    // compared with the sign still on: -5 is above -10 and gives 6000 - 5 = 5995. Otherwise a
    // negative id loses its thousands and keeps its sign, so -1005 gives -4005, while the positive
    // 1950 is already global and stays as it is.
    struct
    {
        int16_t id;
        int16_t threshold;
        int16_t base;
        int16_t expected;
    } cases[] = {
        {5, 1000, 0, 4005},     {-5, 1000, 0, -4005},   {-1005, 1000, 0, -4005},
        {0, 1000, 0, 4000},     {999, 1000, 0, 4999},   {950, 900, 1000, 1950},
        {989, 900, 1000, 1989}, {990, 900, 1000, 4990}, {899, 900, 1000, 4899},
        {999, 0, 6000, 4999},   {-5, -10, 6000, 5995},  {1950, 900, 1000, 1950},
    };
    for (const auto& c : cases) {
        // Threshold and base are both set for each row, so no row depends on what the one before
        // left behind.
        SetSharedResourceThreshold(c.threshold);
        SetSharedResourceBase(c.base);
        EXPECT_EQ(app.ResolveResourceId(c.id, kResTypeSPR), c.expected)
            << c.id << " threshold " << c.threshold << " base " << c.base;
    }
    // Switching the shared block closes the one before.
    SetSharedResourceBase(6000);
    EXPECT_TRUE(app.IsResourceFileOpen(6));
    SetSharedResourceBase(0);
    EXPECT_FALSE(app.IsResourceFileOpen(6));
    // An empty log shows that no block was prompted for as a missing file on the way.
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(AppTest, GlobalIdsOpenTheirBlockOnce)
{
    reswriter::ResFileWriter block4;
    block4.Add("SPR", 4005, {1, 2, 3});
    WriteBlock(4, block4);
    // Checked first, so that the open file seen below is known to come from resolving the id.
    ASSERT_FALSE(app.IsResourceFileOpen(4));
    EXPECT_EQ(app.ResolveResourceId(4005, kResTypeSPR), 4005);
    EXPECT_TRUE(app.IsResourceFileOpen(4));

    // Once open, the file is not looked at again.
    std::filesystem::remove(dir / "Zudur4.res");
    EXPECT_EQ(app.ResolveResourceId(4005, kResTypeSPR), 4005);
    EXPECT_TRUE(app.IsResourceFileOpen(4));
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(AppTest, MissingBlockFileAsksForTheCdFirst)
{
    // The answer is queued before the call, because the prompt is shown and answered inside
    // OpenResourceFile.
    box.Answer(platform::IDCANCEL);
    EXPECT_TRUE(EndsInExit([this] { app.OpenResourceFile(7, 1); }));
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text, platform::ProgramString(40000));
}

TEST_F(AppTest, MissingBlockFileIsPromptedForUntilCancel)
{
    // The start-up probe switches the insert-CD prompt off; then the file's
    // own prompt is what the user sees.
    g_CDPromptEnabled = false;
    // The answers are used in order. OK makes the engine try again, the file is still missing, and
    // the second box gets Cancel, which is why two boxes are logged.
    box.Answer(platform::IDOK);
    box.Answer(platform::IDCANCEL);
    EXPECT_TRUE(EndsInExit([this] { app.ResolveResourceId(7001, kResTypeSPR); }));
    ASSERT_EQ(box.Log().size(), 2u);
    const std::string path = dir.str() + "/Zudur7.res";
    EXPECT_NE(box.Log()[0].text.find(path), std::string::npos) << box.Log()[0].text;
    // The string holds a %1 placeholder for the path; none may be left in the text shown.
    EXPECT_EQ(box.Log()[0].text.find("%1"), std::string::npos);
    EXPECT_EQ(box.Log()[0].caption, "Test Title");
    // The mask keeps only the button bits of the style, so an icon flag would not disturb the
    // comparison.
    EXPECT_EQ(box.Log()[0].style & platform::MB_TYPEMASK, platform::MB_OKCANCEL);
    // Without the prompt a missing file is just a failure.
    EXPECT_FALSE(app.OpenResourceFile(7, 0));
}

// Whichever block it is and whichever prompt asks for it, Cancel ends the
// program with the failure status; a file that is there but no resource file
// is told as damaged, by its path, on screen and on standard error.
TEST_F(AppTest, CancelOnAResourceFilePromptEndsWithAFailureForEveryBlock)
{
    enum class File { Missing, MissingNoCdPrompt, Damaged };
    struct Case
    {
        const char* what;
        File file;
        unsigned text;    // the string shown
        const char* told; // on standard error, after the path; null: nothing
    } cases[] = {
        {"missing, the CD asked for", File::Missing, 40000, nullptr},
        {"missing", File::MissingNoCdPrompt, 40010, "could not be opened"},
        {"damaged", File::Damaged, 40012, "is damaged"},
    };
    for (const Case& c : cases) {
        for (int block : {1, 4, 7, 12}) {
            SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
            const std::string path = dir.str() + "/Zudur" + std::to_string(block) + ".res";
            // A damaged file from an earlier round would otherwise still be there. Removing a path
            // that does not exist is no error, so the first round passes too.
            std::filesystem::remove(path);
            if (c.file == File::Damaged)
                dir.write("Zudur" + std::to_string(block) + ".res", "not a resource file");
            g_CDPromptEnabled = c.file == File::Missing;
            // A cancelled CD prompt may leave this flag set, and the status and the log also
            // outlast a round. All are cleared so that the checks below see only what this round
            // did.
            g_CDPromptCancelled = false;
            app.SetFailureStatus(0);
            box.Clear();
            box.Answer(platform::IDCANCEL);

            // Capturing starts before the call and is ended right after it, ahead of the checks,
            // so that their own output does not get into the text.
            testing::internal::CaptureStderr();
            EXPECT_TRUE(EndsInExit([&] { app.OpenResourceFile(block, 1); }));
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(app.GetFailureStatus(), 1);
            ASSERT_EQ(box.Log().size(), 1u);
            // The expected text is built as the engine should build it: the string from the table
            // with its %1, where it has one, replaced by the full path.
            std::string text = platform::ProgramString(c.text);
            if (size_t at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, path);
            EXPECT_EQ(box.Log()[0].text, text);
            if (c.told) {
                EXPECT_NE(errors.find(path + " " + c.told), std::string::npos) << errors;
            }
            EXPECT_FALSE(app.IsResourceFileOpen(block));
        }
    }
    // Both flags are globals, so they are put back after the last round.
    g_CDPromptEnabled = true;
    g_CDPromptCancelled = false;
}

// Puts the missing file in place when the user is asked for it.
class FileAppearsOnOk : public platform::MessageBoxHandler
{
public:
    explicit FileAppearsOnOk(std::function<void()> make) : m_make(std::move(make)) {}
    // The file is made before OK is returned, since the engine looks for it again as soon as the
    // prompt is answered.
    int Show(const std::string&, const std::string&, unsigned) override
    {
        ++shown;
        m_make();
        return platform::IDOK;
    }
    int shown = 0;

private:
    std::function<void()> m_make;
};

TEST_F(AppTest, OkOnThePromptTriesAgain)
{
    FileAppearsOnOk handler([this] {
        reswriter::ResFileWriter w;
        w.Add("SPR", 3000, {1});
        WriteBlock(3, w);
    });
    // Puts the handler in as the message box service for as long as this object lives. The handler
    // is declared earlier and so is destroyed later, which keeps the pointer valid throughout.
    platform::ScopedServices scoped(
        platform::WithService(&platform::Services::messageBox, &handler));
    g_CDPromptEnabled = false;
    EXPECT_TRUE(app.OpenResourceFile(3, 1));
    EXPECT_EQ(handler.shown, 1);
    EXPECT_TRUE(app.IsResourceFileOpen(3));
}

// --- guards ---------------------------------------------------------------------

struct Thrower
{
    // The table entries are set to plain functions that carry no state of their own, so a test
    // chooses what they do by assigning this static.
    static inline std::function<void()> action;
    static void KeyDown(int16_t) { action(); }
    static void Idle() { action(); }
};

// Puts a started engine around a table of its own without entering a module, so that a test can
// make the key or idle entry throw and watch what the guard does with it.
class GuardTest : public AppTest
{
protected:
    GuardTest()
    {
        table.KeyDown = Thrower::KeyDown;
        app.InitCore();
        app.SetStarted(1);
        app.SetJumpTable(&table);
    }
    ~GuardTest() override
    {
        // The table is a member of this class and is destroyed before the inherited application
        // object, so the pointer to it has to be taken back first. Clearing the action drops a
        // lambda that may refer to a finished test's locals.
        app.SetJumpTable(nullptr);
        app.ShutdownCore();
        Thrower::action = nullptr;
    }

    // Runs the guarded key entry and answers whether it ended in the exit
    // exception.
    bool KeyEndsProgram()
    {
        return EndsInExit([this] { app.SafeHandleKeyDown('K'); });
    }

    ModuleJumpTable table{};
};

TEST_F(GuardTest, ExceptionsBecomeTheRightMessageAndTheExit)
{
    // The two memory exceptions and the allocation handler must lead to string 40001, and anything
    // else to 40011. The handler is called directly, which tries its path without using up memory.
    // The thrown int has no exception base class, so a guard that caught only std::exception would
    // miss it.
    struct
    {
        const char* name;
        std::function<void()> action;
        unsigned stringId;
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, 40001},
        {"surface memory", [] { throw CMemoryException(); }, 40001},
        {"allocation handler", [] { std::get_new_handler()(); }, 40001},
        {"runtime_error", [] { throw std::runtime_error("x"); }, 40011},
        {"resource", [] { throw CResourceException(); }, 40011},
        {"int", [] { throw 42; }, 40011},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        // Redraw is switched on for each case, so that finding it off at the end proves the guard
        // did it.
        app.SetRedrawOff(0);
        Thrower::action = c.action;
        EXPECT_TRUE(KeyEndsProgram());
        ASSERT_EQ(box.Log().size(), 1u);
        EXPECT_EQ(box.Log()[0].text, platform::ProgramString(c.stringId));
        EXPECT_EQ(box.Log()[0].caption, "Test Title");
        EXPECT_EQ(box.Log()[0].style, platform::MB_OK);
        EXPECT_TRUE(app.IsRedrawOff());
    }
}

TEST_F(GuardTest, EngineExceptionsPassThroughUntouched)
{
    // Each keeps its own kind on the way through the guard.
    Thrower::action = [] { throw CCorExceptionMemory(); };
    // Stays false both when nothing is thrown and when the guard turns the exception into another
    // kind, so either would fail the test.
    bool memory = false;
    try {
        app.SafeHandleKeyDown('K');
    } catch (const CCorExceptionBase& e) {
        memory = dynamic_cast<const CCorExceptionMemory*>(&e) != nullptr;
    }
    EXPECT_TRUE(memory);
    EXPECT_TRUE(box.Log().empty());
    Thrower::action = [] { throw CCorExceptionExit(); };
    EXPECT_TRUE(KeyEndsProgram());
    EXPECT_TRUE(box.Log().empty());
}

TEST_F(GuardTest, NestedGuardsShowOneMessage)
{
    // The idle task runs from inside a key handler (as waits do) and fails.
    Thrower::action = [] { throw std::bad_alloc(); };
    // The inner guard reports the failure and throws the exit exception. That then passes through
    // the outer guard as an engine exception, without a second box.
    table.KeyDown = [](int16_t) { g_CoreApp->SafeIdleTask(); };
    table.Idle = Thrower::Idle;
    // Moves time on so that a module idle is due; otherwise the idle hook might not be reached at
    // all.
    clock.Advance(100);
    EXPECT_TRUE(KeyEndsProgram());
    EXPECT_EQ(box.Log().size(), 1u);
    EXPECT_TRUE(app.IsEngineFailed());

    // The timer keeps calling the idle task while the box is up; it does
    // nothing any more.
    int idles = 0;
    // The hook now only counts and time has moved on again, so a count of zero means the failed
    // engine held the call back.
    Thrower::action = [&idles] { ++idles; };
    clock.Advance(100);
    app.SafeIdleTask();
    EXPECT_EQ(idles, 0);
}

TEST_F(AppTest, OutOfMemoryReportShowsTheTablesTextUnderTheTitle)
{
    // Reported directly, without a guard around it, so the box comes from the exception object
    // itself.
    CCorExceptionMemory error;
    error.ReportError();
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_EQ(box.Log()[0].text, platform::ProgramString(40001));
    EXPECT_EQ(box.Log()[0].caption, "Test Title");
    EXPECT_EQ(box.Log()[0].style, platform::MB_OK);
    // Without the table the same words are built in.
    EXPECT_EQ(OutOfMemoryText(), "Out of Memory Error.\nPlease quit other applications or \n"
                                 "increase virtual memory setting.");
}

// --- idle task, delays and modules -----------------------------------------------------

struct Counters
{
    // Static because the table's callbacks capture nothing. The values therefore outlast a test,
    // and the fixture resets them before each one.
    static inline int idle = 0;
    static inline int init = 0;
    static inline int start = 0;
    static inline int exit = 0;
    // Holds the latest notification code, not a count as its neighbours do.
    static inline int lastNotify = 0;
    static inline int deferred = 0;
    static void Reset() { idle = init = start = exit = lastNotify = deferred = 0; }
};

// Prepares an engine whose modules 1 to 5 share one counting table, and leaves the start to the
// test, so that the time before it can be tested as well.
class IdleTest : public AppTest
{
protected:
    IdleTest()
    {
        Counters::Reset();
        table.Init = [] { ++Counters::init; };
        table.Start = [] { ++Counters::start; };
        table.Idle = [] { ++Counters::idle; };
        table.Exit = [] { ++Counters::exit; };
        table.Notify = [](int16_t code) { Counters::lastNotify = code; };
        for (int m = 1; m <= 5; ++m)
            app.tables[m] = &table;
        // A resource file is written for these blocks before the engine is prepared, so that
        // entering their modules finds one and raises no prompt.
        for (int block : {1, 2, 4, 5}) {
            reswriter::ResFileWriter w;
            w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
            WriteBlock(block, w);
        }
        app.InitCore();
    }
    // Several tests shut the engine down themselves, so this call relies on a second shutdown
    // doing nothing.
    ~IdleTest() override { app.ShutdownCore(); }

    ModuleJumpTable table{};
};

TEST_F(IdleTest, NothingRunsBeforeTheStart)
{
    app.IdleTask();
    Delay(0);
    EXPECT_EQ(Counters::idle, 0);
}

TEST_F(IdleTest, FirstPaintStartsTheProgram)
{
    // InitCore has already switched redraw on, unlike in a fresh object, and the first paint
    // leaves it so.
    EXPECT_FALSE(app.IsRedrawOff());
    app.SafeDrawScreen(nullptr);
    EXPECT_TRUE(app.IsStarted());
    EXPECT_FALSE(app.IsRedrawOff());
    app.SafeDrawScreen(nullptr);
    EXPECT_EQ(app.startCalls, 1);
    app.ShutdownCore();
    EXPECT_TRUE(app.IsRedrawOff());
    EXPECT_EQ(app.endCalls, 1);
    EXPECT_EQ(Counters::exit, 1);
    // A repeated shutdown must not run the end hook again, so the count stays at 1.
    app.ShutdownCore();
    EXPECT_EQ(app.endCalls, 1);
}

TEST_F(IdleTest, StartEntersTheHomeModule)
{
    app.StartApplication();
    EXPECT_EQ(app.startCalls, 1);
    EXPECT_TRUE(app.IsStarted());
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(Counters::init, 1);
    EXPECT_EQ(Counters::start, 1);
    EXPECT_EQ(Counters::lastNotify, kNotifyEntered);
    EXPECT_TRUE(app.IsResourceFileOpen(1));
}

TEST_F(IdleTest, ModuleIdleRunsOncePerTick)
{
    app.StartApplication();
    // Two turns at the same clock time give one module idle. A tick is a sixtieth of a second,
    // about 16.7 ms, so 17 ms is just enough for the next.
    app.IdleTask();
    app.IdleTask();
    EXPECT_EQ(Counters::idle, 1);
    clock.Advance(17);
    app.IdleTask();
    EXPECT_EQ(Counters::idle, 2);
}

TEST_F(IdleTest, DelayRunsIdleTurnsUntilTheTicksHavePassed)
{
    app.StartApplication();
    uint32_t before = TickCount();
    // A delay of zero still takes one idle turn.
    Delay(0);
    EXPECT_EQ(Counters::idle, 1);
    Delay(60);
    EXPECT_GE(TickCount() - before, 60u);
    // Every tick of the second saw one module idle.
    EXPECT_GE(Counters::idle, 60);
    // The turn from Delay(0) is counted too, so the total may go a little above 60.
    EXPECT_LE(Counters::idle, 62);
}

TEST_F(IdleTest, DelayEndsAcrossAWrapOfTheClock)
{
    app.StartApplication();
    // This is 256 ms before the 32-bit millisecond counter wraps. Thirty ticks are about 500 ms,
    // so the delay ends some 244 ms after zero; a reading below 0x1000 shows that it crossed the
    // wrap and came back soon after.
    clock.Set(0xFFFFFF00u);
    Delay(30);
    EXPECT_LT(clock.Milliseconds(), 0x1000u);
}

TEST_F(IdleTest, QuitRequestInHomeEndsTheProgramAtTheNextTurn)
{
    app.StartApplication();
    queue.InjectKeyPress('A');
    // The request throws away waiting input at once but is only noted. The quit itself is carried
    // out by the next idle turn, which also clears the request.
    RequestQuit();
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_EQ(app.quitCalls, 0);
    app.IdleTask();
    EXPECT_EQ(app.quitCalls, 1);
    EXPECT_FALSE(app.IsQuitRequested());
}

TEST_F(IdleTest, QuitRequestElsewhereReturnsToThePreviousModule)
{
    app.StartApplication();
    GoToModule(4);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(app.GetPreviousModule(), 1);
    EXPECT_EQ(Counters::exit, 1);
    // Outside the home module a quit request means going back: module 4 is left, which brings the
    // exit count to 2, and the quit hook is not called.
    RequestQuit();
    app.IdleTask();
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(Counters::exit, 2);
    EXPECT_EQ(app.quitCalls, 0);
}

TEST_F(IdleTest, EnteringTheCurrentModuleKeepsThePreviousOne)
{
    app.StartApplication();
    // Entering the same module again notifies it as usual but must not record it as its own
    // predecessor, or going back would lead nowhere.
    GoToModule(1);
    EXPECT_EQ(app.GetPreviousModule(), 0);
    EXPECT_EQ(Counters::lastNotify, kNotifyEntered);
    GoToModule(4);
    GoToModule(4);
    EXPECT_EQ(app.GetPreviousModule(), 1);
    EXPECT_EQ(Counters::lastNotify, kNotifyEntered);
}

TEST_F(IdleTest, ModuleWithoutTableIsEnteredEmpty)
{
    app.StartApplication();
    app.tables[2] = nullptr;
    // Clears the counts from entering module 1, so that the single exit below is the one made on
    // leaving it.
    Counters::Reset();
    GoToModule(2);
    EXPECT_EQ(app.GetCurrentModule(), 2);
    // Without a table the module gets an empty one and not a null pointer, so its entries can be
    // read without checking the table first.
    ASSERT_NE(app.GetModuleJumpTable(), nullptr);
    EXPECT_EQ(app.GetModuleJumpTable()->Init, nullptr);
    EXPECT_EQ(Counters::exit, 1) << "the module before was left as usual";
    clock.Advance(100);
    app.IdleTask();
    EXPECT_EQ(Counters::idle, 0);
    EXPECT_EQ(Counters::init, 0);
    // And it is left like any other.
    GoToModule(4);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(app.GetPreviousModule(), 2);
    EXPECT_EQ(Counters::init, 1);
    EXPECT_EQ(Counters::lastNotify, kNotifyEntered);
}

TEST_F(IdleTest, IdleTurnDispatchesOneOfEachWindowMessage)
{
    app.StartApplication();
    std::vector<uint32_t> seen;
    queue.SetHandler(platform::kFrameWindow, [&seen](const platform::Message& m) {
        seen.push_back(m.message);
        return intptr_t{0};
    });
    // Posted in a different order from the one expected: the turn picks by kind, taking one focus
    // message ahead of the activation that was posted first.
    queue.Post(platform::kFrameWindow, platform::WM_ACTIVATEAPP, 1);
    queue.Post(platform::kFrameWindow, platform::WM_KEYDOWN, 'X');
    queue.Post(platform::kFrameWindow, platform::WM_SETFOCUS);
    queue.Post(platform::kFrameWindow, platform::WM_SETFOCUS);
    app.IdleTask();
    EXPECT_EQ(seen, (std::vector<uint32_t>{platform::WM_SETFOCUS, platform::WM_ACTIVATEAPP}));
    // The key stays for the host; the second focus message waits a turn.
    EXPECT_EQ(queue.PendingCount(), 2u);
}

TEST_F(IdleTest, CloseDuringAnIdleTurnStopsTheTurn)
{
    app.StartApplication();
    queue.SetHandler(platform::kFrameWindow, [this](const platform::Message&) {
        // The engine is taken down in the middle of its own idle turn. After dispatching, the turn
        // has to notice this and stop, since the idle list is already gone.
        app.ShutdownCore();
        return intptr_t{0};
    });
    queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
    // The first turn after a start would normally run the module's idle, so an unchanged count
    // shows that the rest of the turn was skipped.
    int idleBefore = Counters::idle;
    app.IdleTask();
    EXPECT_FALSE(app.IsStarted());
    EXPECT_EQ(Counters::idle, idleBefore);
    EXPECT_EQ(app.GetIdleList(), nullptr);
}

TEST_F(IdleTest, LeavingAModuleDropsItsDeferredCalls)
{
    app.StartApplication();
    // With a delay of 0 the call would be due at the next turn; leaving the module first must drop
    // it.
    app.GetIdleList()->Add([] { ++Counters::deferred; }, 0);
    GoToModule(4);
    clock.Advance(100);
    app.IdleTask();
    EXPECT_EQ(Counters::deferred, 0);
    // The same call added after the change does run, which shows that the list still works and
    // that only the old entry was dropped.
    app.GetIdleList()->Add([] { ++Counters::deferred; }, 0);
    clock.Advance(1);
    app.IdleTask();
    EXPECT_EQ(Counters::deferred, 1);
}

TEST_F(IdleTest, ScreenSizeCodes)
{
    EXPECT_EQ(GetScreenSizeCode(nullptr), 3);
    EXPECT_EQ(IsLargeScreen(), 1);
    app.SetModuleOrigin(CPoint16(64, 69));
    CRect16 r;
    GetScreenSizeCode(&r);
    // The rectangle is the 640 by 480 screen seen from the module's origin: the left edge is 0 -
    // 64, the right 640 - 64 = 576 and the bottom 480 - 69 = 411.
    EXPECT_EQ(r, CRect16(-64, -69, 576, 411));
    app.ShutdownCore();
    app.screenWidth = 800;
    app.screenHeight = 600;
    app.InitCore();
    // A size of 800 by 600 is given the code -1, so callers cannot take the code for an index
    // without checking it.
    EXPECT_EQ(GetScreenSizeCode(nullptr), -1);
    app.screenWidth = 512;
    app.screenHeight = 342;
    app.InitCore();
    EXPECT_EQ(GetScreenSizeCode(nullptr), 0);
    EXPECT_EQ(IsLargeScreen(), 0);
}

// --- level tables -----------------------------------------------------------------

TEST_F(AppTest, LevelTables)
{
    // Levels off: every lab is at level 8 and no score is a level score.
    app.record[15] = 30;
    EXPECT_EQ(CLabLevels::GetLab4Level(), 8);
    EXPECT_EQ(CLabLevels::IsLevelScore(77), 0);

    // This record entry switches the levels on; the calls below then answer from the scores.
    app.record[2] = 1;
    struct
    {
        int16_t score;
        int16_t level;
    } cases[] = {{-5, 0}, {1, 0},  {2, 1},  {11, 1}, {12, 2},
                 {40, 4}, {42, 5}, {76, 7}, {77, 8}, {500, 8}};
    // A level is reached at its threshold score and held until the next: 11 is still level 1 and
    // 12 is level 2, with 8 - 2 = 6 to go. Scores below the first threshold, negative ones
    // included, give 0, and those past the last stay at 8.
    for (const auto& c : cases) {
        EXPECT_EQ(CLabLevels::LevelOf(c.score, CLabLevels::kTableA), c.level) << c.score;
        EXPECT_EQ(CLabLevels::GetLevelsToGo(c.score), 8 - c.level) << c.score;
    }
    // Only a score that lies exactly on a threshold counts; 63 is past one and does not.
    EXPECT_EQ(CLabLevels::IsLevelScore(62), 1);
    EXPECT_EQ(CLabLevels::IsLevelScore(63), 0);
    app.record[9] = 2;
    app.record[12] = 52;
    // Lab 4 reads the 30 stored at the top of the test, which is level 3. The 52 gives lab 3 level
    // 6, and the 2 gives lab 2 level 1.
    EXPECT_EQ(CLabLevels::GetLab4Level(), 3);
    EXPECT_EQ(CLabLevels::GetLab3Level(), 6);
    EXPECT_EQ(CLabLevels::GetLab2Level(), 1);
}

} // namespace
