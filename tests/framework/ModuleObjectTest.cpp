// The module object on the real engine: taking over the jump table, the
// director stack and its deferred transitions, and the faults of a stack
// that empties, a module that deletes itself and tags that name nothing.

#include "FrameworkFixture.h"

#include "engine/runtime/ScanApi.h"
#include "framework/ECursorManager.h"
#include "framework/EResources.h"

#include <cstring>

using namespace fwtest;

namespace {

// Drives the module object through the engine and its jump table and checks the director stack,
// the log and the engine's current module afterwards. Transitions and pushes are requests: they
// wait until RunDeferredTransitions is called or the event handler that made them is done. Most
// tests start from one director, or from B on top of A, and clear Log() before the step they
// check. Callbacks hand out results through statics and globals, which outlive a test and are
// reset before use. Some tests end with the module object deleted, and its pointer must not be
// followed after that.
struct TwoDirectors
{
    LogDirector* a = nullptr;
    LogDirector* b = nullptr;
};

class ModuleObjectTest : public FrameworkTest
{
protected:
    // Module 2 with A pushed first, then B on top of it.
    TwoDirectors EnterWithTwo()
    {
        Start();
        static TwoDirectors d;
        // The static keeps the pointers of an earlier test, whose directors are gone, so it is
        // emptied first.
        d = {};
        EnterFramework([] { return d.a = new LogDirector("A"); });
        d.b = new LogDirector("B");
        PushDirector(d.b);
        // PushDirector only queues B; this call puts it on the stack. The enter lines are then
        // cleared so that tests see just their own events.
        Module()->RunDeferredTransitions();
        Log().clear();
        return d;
    }
};

// Counts the runs of the deferred call. It outlives each case, so the test sets it to 0 first.
int g_deferredCalls = 0;

struct TransitionCase
{
    ETransition code;
    // Read for PopToDirector alone: true aims at B, the top, false at A below it.
    bool targetTop;
    std::vector<std::string> log;
    // Directors left on the stack, out of the two each case starts with.
    size_t stackAfter;
    bool quitRequested;
    // The engine's module straight after the transitions. A requested quit does not change it yet.
    int moduleAfter;
};

class TransitionTable : public ModuleObjectTest,
                        public ::testing::WithParamInterface<TransitionCase>
{
};

TEST_P(TransitionTable, CarriesOutTheCode)
{
    const TransitionCase& c = GetParam();
    TwoDirectors d = EnterWithTwo();
    EObjectCORE* module = Module();
    g_deferredCalls = 0;
    // Codes that need a target, a module number or a function have their own request method. The
    // rest, the unknown 99 included, go in as a bare code.
    switch (c.code) {
    case ETransition::PopToDirector:
        // Aiming at A pops B and resumes A. Aiming at B pops nothing but still resumes B.
        module->PopToDirector(c.targetTop ? d.b : d.a, c.targetTop ? 1 : 0);
        break;
    case ETransition::PushModule:
        module->RequestPushModule(3);
        break;
    case ETransition::DeferredCall:
        module->RequestDeferredCall([] { ++g_deferredCalls; });
        break;
    default:
        module->RequestTransition(c.code);
        break;
    }
    module->RunDeferredTransitions();
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(app.IsQuitRequested() != 0, c.quitRequested);
    EXPECT_EQ(app.GetCurrentModule(), c.moduleAfter);
    // Stops the test here if the object is gone, since the next lines read through the pointer.
    ASSERT_TRUE(EObjectCORE::IsLive(module));
    EXPECT_EQ(module->GetStack().size(), c.stackAfter);
    // The code must be cleared once carried out, even an unknown one, or it would be carried out
    // again on the next run.
    EXPECT_EQ(module->GetTransition(), ETransition::None);
    EXPECT_EQ(g_deferredCalls, c.code == ETransition::DeferredCall ? 1 : 0);
    // Module 3 is still on top after this case, so it is popped to return to module 2.
    if (c.code == ETransition::PushModule)
        PopModule();
}

// Popping one director resumes the one below, while popping all goes from B to A without resuming
// A in between. A pushed module leaves the object beneath it alive with both its directors.
INSTANTIATE_TEST_SUITE_P(
    Codes, TransitionTable,
    ::testing::Values(TransitionCase{ETransition::None, false, {}, 2, false, 2},
                      TransitionCase{ETransition::PopDirector,
                                     false,
                                     {"B exit 0", "B delete", "A resume", "A changed"},
                                     1,
                                     false,
                                     2},
                      TransitionCase{ETransition::PopToDirector,
                                     false,
                                     {"B exit 0", "B delete", "A resume", "A changed"},
                                     1,
                                     false,
                                     2},
                      // The top as its own target: nothing popped, the top resumed.
                      TransitionCase{
                          ETransition::PopToDirector, true, {"B resume", "B changed"}, 2, false, 2},
                      // An emptied stack ends the module: the engine leaves it next turn.
                      TransitionCase{ETransition::PopAllDirectors,
                                     false,
                                     {"B exit 0", "B delete", "A exit 0", "A delete"},
                                     0,
                                     true,
                                     2},
                      TransitionCase{ETransition::PushModule, false, {}, 2, false, 3},
                      TransitionCase{ETransition::QuitModule, false, {}, 2, true, 2},
                      TransitionCase{ETransition::DeferredCall, false, {}, 2, false, 2},
                      TransitionCase{static_cast<ETransition>(99), false, {}, 2, false, 2}));

TEST_F(ModuleObjectTest, TakesOverNineEntriesAndGivesAllTwentyBack)
{
    Start();
    app.EnterModule(3, 1);
    ModuleJumpTable table{};
    // Three entries the module must leave alone are filled in, so that overwriting them would show
    // against the copy below.
    table.Init = [] {};
    table.CornerButtonClicked = [] {};
    table.StaticClicked = [](CCorStatic*, int16_t) -> int16_t { return 7; };
    const ModuleJumpTable before = table;
    // The delay is 5 when the module is built and 9 just before it is deleted. Getting 5 back
    // shows that the module saved the value and restored it.
    SetAnimFrameDelay(5);

    auto* module = new TestModule(&table, new LogDirector("A"));
    EXPECT_EQ(table.Start, &OnModuleStart);
    EXPECT_EQ(table.Idle, &OnModuleIdle);
    EXPECT_EQ(table.KeyDown, &OnModuleKey);
    EXPECT_EQ(table.MouseDown, &OnModuleMouseDown);
    EXPECT_EQ(table.AnimClicked, &OnModuleItemEvent);
    EXPECT_EQ(table.AnimEvent, &OnModuleSpriteNotify);
    EXPECT_EQ(table.Notify, &OnModuleStateChange);
    EXPECT_EQ(table.QueryLeave, &OnModuleBeforeLeave);
    EXPECT_EQ(table.Exit, &OnModuleAfterLeave);
    EXPECT_EQ(table.Init, before.Init);
    EXPECT_EQ(table.CornerButtonClicked, before.CornerButtonClicked);
    EXPECT_EQ(table.StaticClicked, before.StaticClicked);
    EXPECT_EQ(GetCurrentModule(), module);

    SetAnimFrameDelay(9);
    delete module;
    // Compares the whole table, so it covers the nine entries taken over as well as those left
    // alone.
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
    EXPECT_EQ(GetAnimFrameDelay(), 5);
    EXPECT_EQ(GetCurrentModule(), nullptr);
    EXPECT_EQ(EObjectCORE::ModuleCount(), 0u);
    // Deleting the module passes 1 to the director's exit, where an ordinary pop passes 0.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A enter", "A exit 1", "A delete"}));
}

TEST_F(ModuleObjectTest, TheTopDirectorStartsWithInputAcceptedAndInputIsAcceptedAfterwards)
{
    Start();
    static int busyAtStart = -1;
    // The initialiser of a static runs once, so the value is set again here. -1 tells a start that
    // did not happen from a busy count of 0.
    busyAtStart = -1;
    EnterFramework([] {
        auto* a = new LogDirector("A");
        a->onStart = [] { busyAtStart = g_CoreApp->GetBusyCount(); };
        a->onKey = [](int16_t key, int16_t) -> int16_t {
            Log().push_back("key " + std::to_string(key));
            return 1;
        };
        return a;
    });
    EXPECT_EQ(busyAtStart, 0);
    EXPECT_EQ(app.GetBusyCount(), 0);
    Log().clear();
    // 'K' is the key code 75. Without Shift it arrives as the character 'k', 107.
    app.HandleKeyDown('K');
    EXPECT_EQ(Log(), std::vector<std::string>{"key 107"});
}

struct KeyCase
{
    int vk;
    // The first flag adds 1 to the modifiers the director receives and the second adds 2. The
    // third picks the other character instead, 75 for 107 with 'K' and 33 with '1', and is not
    // passed on.
    platform::KeyModifiers modifiers;
    // Holds "character/modifiers", or nothing for keys that must not reach a director.
    std::vector<std::string> log;
};

class KeyTable : public ModuleObjectTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(KeyTable, KeysAreTranslatedAndCarryTheModifiers)
{
    const KeyCase& c = GetParam();
    Start();
    EnterFramework([] {
        auto* a = new LogDirector("A");
        a->onKey = [](int16_t key, int16_t modifiers) -> int16_t {
            Log().push_back(std::to_string(key) + "/" + std::to_string(modifiers));
            return 0;
        };
        return a;
    });
    Log().clear();
    // The table entry takes nothing but the key code, so the queue has to hold the modifiers
    // before the call.
    queue.InjectKeyDown(c.vk, c.modifiers);
    GetTable().KeyDown(static_cast<int16_t>(c.vk));
    EXPECT_EQ(Log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable,
                         ::testing::Values(KeyCase{'K', {}, {"107/0"}},
                                           KeyCase{'K', {false, false, true}, {"75/0"}},
                                           KeyCase{'K', {true, false, false}, {"107/1"}},
                                           KeyCase{'K', {false, true, false}, {"107/2"}},
                                           KeyCase{'K', {true, true, false}, {"107/3"}},
                                           KeyCase{'1', {false, false, true}, {"33/0"}},
                                           // No character: the key itself.
                                           KeyCase{0x70, {}, {"112/0"}},
                                           // Shift, Ctrl, Alt and Pause reach nobody.
                                           KeyCase{16, {}, {}}, KeyCase{17, {}, {}},
                                           KeyCase{18, {}, {}}, KeyCase{19, {}, {}}));

TEST_F(ModuleObjectTest, AnEmptiedStackTakesNoEventsUntilTheEngineLeaves)
{
    TwoDirectors d = EnterWithTwo();
    // The stack is emptied from inside an event of its own top director. The request lets the
    // handler return before B is deleted.
    d.b->onKey = [](int16_t, int16_t) -> int16_t {
        GetCurrentModule()->RequestTransition(ETransition::PopAllDirectors);
        return 1;
    };
    app.HandleKeyDown('K');
    EObjectCORE* module = Module();
    // The object outlives its directors until the engine's next turn, and in that gap each entry
    // of the table can still be called.
    ASSERT_TRUE(EObjectCORE::IsLive(module));
    EXPECT_FALSE(module->HasDirectors());
    Log().clear();

    // Everything that used to reach the top director before the engine's
    // next turn.
    CCorAnim* anim = NewAnim(10, 10, 2);
    app.HandleKeyDown('K');
    app.HandleMouseDown(CPoint32{50, 50});
    EXPECT_EQ(GetTable().AnimClicked(anim, 2), 0);
    GetTable().AnimEvent(anim, 5);
    GetTable().Notify(kNotifyScanOn);
    GetTable().Idle();
    EXPECT_TRUE(Log().empty());

    // The engine's turn carries out the quit and deletes the object. From here on the pointer may
    // be handed to IsLive but not followed.
    app.IdleTask();
    EXPECT_FALSE(EObjectCORE::IsLive(module));
    EXPECT_EQ(app.GetCurrentModule(), 0) << "left for the previous module";
}

TEST_F(ModuleObjectTest, TagsThatNameNoItemAreIgnored)
{
    TwoDirectors d = EnterWithTwo();
    d.b->onClick = [](CPoint16, EEventSource*, int16_t) -> int16_t { return 1; };
    CCorAnim* plain = NewAnim(10, 10, 2);
    EXPECT_EQ(GetTable().AnimClicked(plain, 2), 0);
    // A tag that is not the address of an item. It must be looked up among the known items first,
    // since following it as a pointer would crash.
    SetAnimLayer(plain, 12345);
    EXPECT_EQ(GetTable().AnimClicked(plain, 2), 0);
    GetTable().AnimEvent(plain, 77);
    EXPECT_TRUE(Log().empty());

    // An item's own animation reaches the item and its director.
    auto* item = new RectItem("I", d.b, CRect16(0, 0, 5, 5), 1);
    // The animation's layer value carries the item's address, and this is how an event on the
    // animation finds its item.
    SetAnimLayer(plain, reinterpret_cast<intptr_t>(item));
    EXPECT_EQ(GetTable().AnimClicked(plain, 2), 1);
    GetTable().AnimEvent(plain, 77);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"I down 0", "B clicked I", "B changed", "B notify I 77"}));
    // The animation keeps the address of the deleted item as its tag. The click must find that it
    // names no item any more and answer 0.
    delete item;
    EXPECT_EQ(GetTable().AnimClicked(plain, 2), 0);
}

TEST_F(ModuleObjectTest, ADirectorIsNeverQueuedTwice)
{
    TwoDirectors d = EnterWithTwo();
    auto* c = new LogDirector("C");
    // C is asked for twice while still waiting, and A and B are already on the stack. Only one
    // push may remain, because popping deletes a director and a second entry would delete it
    // again.
    PushDirector(c);
    PushDirector(c);
    PushDirector(d.a); // deeper in the stack
    PushDirector(d.b); // the top
    // Still two, as the push waits for the deferred transitions.
    EXPECT_EQ(Module()->GetStack().size(), 2u);
    Module()->RunDeferredTransitions();
    EXPECT_EQ(Log(), std::vector<std::string>{"C enter"});
    EXPECT_EQ(Module()->GetStack().size(), 3u);
}

// --- a module that deletes itself ----------------------------------------------

std::vector<std::string> g_exitLog;

// Exit callback that records whether a current module still exists when it runs, which shows if
// the object was deleted before the call.
void PanelClosed()
{
    g_exitLog.push_back(GetCurrentModule() ? "module left" : "module gone");
}

TEST_F(ModuleObjectTest, AQuitThroughTheExitCallbackDeletesTheModuleFirst)
{
    Start();
    app.EnterModule(3, 1);
    g_exitLog.clear();
    ModuleJumpTable table{};
    auto* a = new LogDirector("A");
    a->onKey = [](int16_t, int16_t) -> int16_t {
        RequestQuitModule();
        return 1;
    };
    // The pointer is not kept, because the module deletes itself when it quits. The table is a
    // local that outlives it, so the old entries can still be written back.
    new TestModule(&table, a, PanelClosed);
    // Calls the entry the module has put into the local table. The handler asks for the quit, and
    // the object is gone when the call returns.
    table.KeyDown('K');
    EXPECT_EQ(g_exitLog, std::vector<std::string>{"module gone"});
    EXPECT_EQ(GetCurrentModule(), nullptr);
}

TEST_F(ModuleObjectTest, ADirectorThatEndsTheModuleOnEnteringLeavesNothingBehind)
{
    Start();
    app.EnterModule(3, 1);
    g_exitLog.clear();
    ModuleJumpTable table{};
    auto* a = new LogDirector("A");
    // Ends the module while its first director is still entering. The director must still get its
    // exit and be deleted.
    a->onEnter = [] { QuitModuleNow(); };
    // The constructor runs the transitions: the module is gone before it
    // returns.
    new TestModule(&table, a, PanelClosed);
    EXPECT_EQ(g_exitLog, std::vector<std::string>{"module gone"});
    EXPECT_EQ(Log(), (std::vector<std::string>{"A enter", "A exit 1", "A delete"}));
}

TEST_F(ModuleObjectTest, APushedModuleQuitsByPoppingBack)
{
    Start();
    app.EnterModule(4, 1);
    static LogDirector* a = nullptr;
    // Runs when the engine enters module 5, so the framework object is built on the table of the
    // pushed module and not on that of module 4.
    app.tables[5].Init = [] {
        a = new LogDirector("A");
        new TestModule(g_CoreApp->ApplicationJumpTable(5), a, nullptr, 1);
        StopWatchCursor();
    };
    PushModule(5);
    // If Init had not run, a would be null and the next line would crash, so the test stops here
    // instead.
    ASSERT_EQ(app.GetCurrentModule(), 5);
    a->onKey = [](int16_t, int16_t) -> int16_t {
        RequestQuitModule();
        return 1;
    };
    app.HandleKeyDown('K');
    // The quit leads back to module 4, which pushed module 5, and takes the framework object with
    // it.
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(GetCurrentModule(), nullptr);
}

// --- the cursor manager and the resource list -----------------------------------

TEST_F(ModuleObjectTest, TheCursorManagerIsThereForEveryCaller)
{
    TwoDirectors d = EnterWithTwo();
    (void)d;
    EXPECT_TRUE(CursorManagerExists());
    ECursorManager* own = GetCursorManager();
    // An empty table gives module 3 no framework object and so no cursor manager of its own.
    // GetCursorManager must still return one that reads pointer and button from the queue.
    app.tables[3] = ModuleJumpTable{};
    PushModule(3);
    EXPECT_FALSE(CursorManagerExists());
    ASSERT_NE(GetCursorManager(), nullptr);
    queue.InjectMouseMove(33, 44);
    EXPECT_EQ(GetCursorManager()->GetMousePosition(), CPoint16(33, 44));
    EXPECT_EQ(GetCursorManager()->StillDown(), 0);
    // Back in module 2 its own manager is found again, since pushing left the framework object
    // alive.
    PopModule();
    EXPECT_TRUE(CursorManagerExists());
    EXPECT_TRUE(HasCursorManager());
    (void)own;

    GoToModule(3); // the framework module goes
    EXPECT_EQ(GetCurrentModule(), nullptr);
    ASSERT_NE(GetCursorManager(), nullptr);
    // With no framework object at all, the manager must still report the button and the new
    // position.
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 6);
    EXPECT_EQ(GetCursorManager()->StillDown(), 1);
    EXPECT_EQ(GetCursorManager()->GetMousePosition(), CPoint16(5, 6));
}

TEST_F(ModuleObjectTest, ResourceCopiesAreFreedExactlyOnce)
{
    // Stored as 2050 and loaded below as 50: while module 2 runs, its number times 1000 is added
    // to the id.
    AddItem(2, "ANI", 2050, {1, 2, 3, 4, 5, 6});
    TwoDirectors d = EnterWithTwo();
    (void)d;
    EResources* list = GetModuleResources();
    ASSERT_NE(list, nullptr);
    const uint32_t ani = 0x00414E49;
    void* copy = list->Load(ani, 50);
    ASSERT_NE(copy, nullptr);
    void* missing = list->Load(ani, 51);
    EXPECT_EQ(missing, nullptr);
    // The failed load counts too. It leaves a null entry, which Release(nullptr) then takes out.
    EXPECT_EQ(list->GetCount(), 2);
    list->Release(nullptr);
    EXPECT_EQ(list->GetCount(), 1);
    list->Release(copy);
    // The copy is no longer listed, so the call must leave both the memory and the count alone.
    list->Release(copy); // a second give-back frees nothing
    EXPECT_EQ(list->GetCount(), 0);
    // Left over copies go with the module object.
    list->Load(ani, 50);
    {
        // Adds an entry of its own for as long as it lives: the count goes from 1 to 2 and back to
        // 1 at the closing brace.
        CResourceCopy held(ani, 50);
        EXPECT_EQ(held.Size(), 6u);
        EXPECT_EQ(list->GetCount(), 2);
    }
    EXPECT_EQ(list->GetCount(), 1);
    // Leaving deletes the module object while one copy is still listed, and the list has to free
    // it.
    GoToModule(3);
}

} // namespace
