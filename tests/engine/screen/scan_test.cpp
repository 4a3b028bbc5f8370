// Switch-access scanning on the real engine: the step timing, selection of
// each kind of item, the highlight, and switching scanning off, suspending
// and resuming it.

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/TextApi.h"
#include "engine/runtime/CScanItem.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScanApi.h"
#include "engine/runtime/ScreenApi.h"
#include "support/engine_app.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the real engine with a hand-set clock and checks scanning from outside: through the API's
// answers, drawn pixels, the pointer's show count and the calls the module receives. The fixture
// loads a few sprites and a spot, then gives module 2 callbacks that append a line to this shared
// log, so a test can compare what was called and in what order. A typical test enters the module
// with scanning on, adds items, restarts the scan so that the first scannable one is current, then
// selects it or simulates a press. The order matters: preferences are set before the module is
// entered, and the log is emptied after it.
std::vector<std::string> g_log;

class ScanTest : public kvtest::EngineAppTest
{
protected:
    void SetUp() override
    {
        // The callbacks below capture nothing and so write to a global, which outlives each test;
        // lines left from the previous one would break the exact comparisons.
        g_log.clear();
        // Module 2's sprite number n is item 2000 + n: the tests ask for 3 and get 2003. The plain
        // colours differ so that one pixel tells which picture was drawn.
        AddItem(2, "SPR", 2003, kvtest::SolidSprite(4, 4, 40));
        AddItem(2, "SPR", 2004, kvtest::SolidSprite(4, 4, 41));
        // A ring with a 2-pixel stroke, open in the middle, and a button.
        AddItem(2, "SPR", 2005, kvtest::SpriteItem(20, 20, [](int x, int y) {
                    // Colour 0 leaves what lies beneath visible, so only the stroke paints.
                    // Columns 0, 1, 18 and 19 get 60, as do those rows; (2, 2) gets 0.
                    return uint8_t(x < 2 || y < 2 || x >= 18 || y >= 18 ? 60 : 0);
                }));
        AddItem(2, "SPR", 2006, kvtest::SolidSprite(40, 20, 42));
        AddItem(2, "SPT", 2100, kvtest::Words({30, 30, 40, 40}));
        AddItem(2, "SP#", 2000, kvtest::Words({0, 2100}));
        Start();
        // The callbacks are put in place before a module is entered, so a test never runs the
        // module without them.
        ModuleJumpTable& t = app.tables[2];
        t.Notify = [](int16_t code) { g_log.push_back("notify " + std::to_string(code)); };
        t.PointItemSelected = [](int16_t code) {
            g_log.push_back("point " + std::to_string(code));
        };
        t.AnimClicked = [](CCorAnim*, int16_t id) -> int16_t {
            g_log.push_back("anim " + std::to_string(id));
            return 1;
        };
        t.StaticClicked = [](CCorStatic*, int16_t id) -> int16_t {
            g_log.push_back("static " + std::to_string(id));
            return 1;
        };
        t.KeyDown = [](int16_t key) { g_log.push_back("key " + std::to_string(key)); };
        t.TextClicked = [](CText*, int16_t word) -> int16_t {
            g_log.push_back("text " + std::to_string(word));
            return 1;
        };
        // Module 3 logs its start, which lets a test prove that a switch of modules took place.
        app.tables[3].Init = [] { g_log.push_back("init 3"); };
    }

    void EnterWithScanning(int16_t speed = 4, int32_t continues = 1)
    {
        // Speed 4 stands for a 600 ms step. Continuing decides what follows a selection: with 0
        // nothing stays highlighted until another press.
        app.GetCorPrefs()->m_bScanAllowed = 1;
        app.GetCorPrefs()->m_nScanSpeed = speed;
        app.GetCorPrefs()->m_bScanContinue = continues;
        app.EnterModule(2, 1);
        // Whatever entering the module logged is dropped, so expected logs begin with the test's
        // own actions.
        g_log.clear();
    }
    CScanMgr& Scanner() { return *app.GetScanMgr(); }
    // Makes the only item the current one.
    void Only(int16_t node)
    {
        // A refused item has node -1, and -1 also means that nothing is current. Without this
        // check a failed add could pass the comparison below. A fatal failure here leaves only
        // this helper; the calling test goes on.
        ASSERT_GE(node, 0);
        Scanner().Restart();
        // A restart picks the first scannable item, so this holds as long as no scannable item
        // stands before the node; disabled ones may.
        ASSERT_EQ(Scanner().GetCurrent(), node);
    }
};

struct TimingCase
{
    int16_t speed;
    uint32_t interval;
    // The longest wait, in milliseconds, after which the first item is still current; one more
    // moves the scan on.
    uint32_t firstStepAfter;
};

class ScanTiming : public ScanTest, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(ScanTiming, TheFirstStepAfterARestartWaitsLongerForShortIntervals)
{
    const TimingCase& c = GetParam();
    EnterWithScanning(c.speed);
    EXPECT_EQ(GetScanInterval(), int32_t(c.interval));
    // Index -1 appends. The last argument says whether the item can be scanned.
    const int16_t first = AddScanPoint(-1, 10, 10, 1, 1);
    const int16_t second = AddScanPoint(-1, 50, 10, 1, 1);
    // The clock moves only when the test moves it, so this is also the moment of the restart, and
    // the limit can be hit to the millisecond.
    const uint32_t start = clock.Milliseconds();
    Scanner().Restart();
    ASSERT_EQ(Scanner().GetCurrent(), first);
    // The comparison is strict: at speed 4 the item is still current after 3600 ms and gives way
    // after 3601.
    clock.Set(start + c.firstStepAfter);
    Scanner().Tick();
    EXPECT_EQ(Scanner().GetCurrent(), first) << "not at the limit itself";
    clock.Advance(1);
    Scanner().Tick();
    EXPECT_EQ(Scanner().GetCurrent(), second);
    // Then a step every interval; past the last item it starts again.
    clock.Advance(c.interval + 1);
    // The wait now counts from the step just taken, without the extra time: 601 ms are enough at
    // speed 4.
    Scanner().Tick();
    EXPECT_EQ(Scanner().GetCurrent(), first);
}

// Speed 4 gives 4 × 150 = 600 ms, and the first step waits 3000 more. Speed 0 is a case of its own
// with 500 ms, plus the same 3000. Speed 14 gives 14 × 150 = 2100 ms, long enough to get no extra
// wait.
INSTANTIATE_TEST_SUITE_P(Speeds, ScanTiming,
                         ::testing::Values(TimingCase{4, 600, 3600}, TimingCase{0, 500, 3500},
                                           TimingCase{14, 2100, 2100}));

// Counts the items alive, so that what the list frees can be seen.
struct CountedItem : CScanNone
{
    static inline int alive = 0;
    CountedItem() { ++alive; }
    ~CountedItem() override { --alive; }
};

TEST_F(ScanTest, TheListFreesEveryItemOnceWhereverItGoes)
{
    // The counter is static and keeps its value between runs of the test in one process.
    CountedItem::alive = 0;
    auto item = [] { return std::make_unique<CountedItem>(); };
    {
        // A separate manager in its own scope, so that its destructor runs before the last check.
        CScanMgr scanner(app);
        const int32_t first = scanner.AddItem(item(), -1);
        ASSERT_GE(first, 0);
        // Adding at a node in use replaces its item and returns the same number: the count goes
        // from 1 to 2 and back to 1.
        EXPECT_EQ(scanner.AddItem(item(), first), first);
        EXPECT_EQ(CountedItem::alive, 1) << "the replaced item went";
        // Ownership passes with the call, even when it fails: the refused item is destroyed, not
        // handed back.
        EXPECT_EQ(scanner.AddItem(item(), first + 50), -1);
        EXPECT_EQ(scanner.InsertAfter(first + 50, item()), -1);
        EXPECT_EQ(CountedItem::alive, 1) << "a refused item went";
        EXPECT_GE(scanner.InsertAfter(first, item()), 0);
        while (scanner.CountItems() < CScanMgr::kCapacity)
            ASSERT_GE(scanner.AddItem(item(), -1), 0);
        // A full list refuses both ways of adding with -1, and neither may leak the item it was
        // given.
        EXPECT_EQ(scanner.AddItem(item(), -1), -1);
        EXPECT_EQ(scanner.InsertAfter(first, item()), -1);
        EXPECT_EQ(CountedItem::alive, CScanMgr::kCapacity) << "no item past a full list stays";
        scanner.DeleteItem(first);
        EXPECT_EQ(CountedItem::alive, CScanMgr::kCapacity - 1);
        scanner.ClearAll();
        EXPECT_EQ(CountedItem::alive, 0);
        // Two items are left in the list on purpose, for the destructor to free.
        scanner.AddItem(item(), -1);
        scanner.AddItem(item(), -1);
    }
    EXPECT_EQ(CountedItem::alive, 0) << "the list's end took its items";
}

TEST_F(ScanTest, EachKindOfItemSelectsLikeItsClick)
{
    EnterWithScanning();
    CCorAnim* anim = NewAnim(100, 100, 3);
    const int16_t staticId = NewStatic(3, 200, 200, 1);

    // The mouse never moved here, so the click location can only come from the item.
    Only(AddScanPoint(-1, 10, 20, 1, 1));
    Scanner().SelectCurrent();
    int16_t h = 0, v = 0;
    GetClickLocation(&h, &v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 20) << "the item's place is the click's";

    // The list is emptied before each new kind; otherwise the restart would land on the earlier
    // item again.
    ClearScanItems();
    Only(AddScanAnim(-1, anim, 0, 0, 1, 1));
    Scanner().SelectCurrent();
    ClearScanItems();
    Only(AddScanStatic(-1, staticId, 0, 0, 1, 1));
    Scanner().SelectCurrent();
    EXPECT_EQ(g_log, (std::vector<std::string>{"point 3", "anim 3", "static 3"}));

    // Static, because the click action below captures nothing and could not reach an ordinary
    // local. The spot reports through its own action, so it leaves no line in the log.
    static int16_t clickedSpot;
    clickedSpot = 0;
    SetClickAction(100, [](int16_t id) { clickedSpot = id; });
    ClearScanItems();
    Only(AddScanSpot(-1, 100, 0, 0, 1, 1));
    Scanner().SelectCurrent();
    EXPECT_EQ(clickedSpot, 100);
    EXPECT_EQ(AddScanStatic(-1, 0, 0, 0, 1, 1), -1) << "static ids start at 1";
}

TEST_F(ScanTest, TextsAreScannedWhileTheyHaveWords)
{
    EnterWithScanning();
    CText* text = NewText("two words", DibRect{100, 100, 200, 130}, 0);
    ASSERT_NE(text, nullptr);
    const int16_t node = AddScanText(-1, text, 0, 0, 1, 1);
    Only(node);
    Scanner().SelectCurrent();
    // Selecting the item reports word 0, though the text has two words.
    EXPECT_EQ(g_log, std::vector<std::string>{"text 0"});
    // The item stays in the list; whether it has words is asked again when the scan looks for its
    // next stop.
    SetTextString(text, "");
    Scanner().Restart();
    EXPECT_EQ(GetCurrentScanItem(), -1) << "no words, not scannable";
    SetTextString(text, "words again");
    DeleteText(text);
    EXPECT_EQ(Scanner().CountItems(), 0) << "the item went with its text";
    // A new text, most likely where the old one was, is not scanned unless
    // it is added itself.
    CText* next = NewText("new words", DibRect{100, 100, 200, 130}, 0);
    ASSERT_NE(next, nullptr);
    // If a node still held the deleted text's address, and the new text had been given the same
    // memory, this restart would find words there and highlight a text nobody added.
    Scanner().Restart();
    EXPECT_EQ(GetCurrentScanItem(), -1);
    EXPECT_EQ(Scanner().CountItems(), 0);
}

TEST_F(ScanTest, ASpotThatLeadsElsewhereSwitchesOnceTheSelectionIsOver)
{
    EnterWithScanning();
    SetSpotModule(100, 3);
    // It takes the first place in the list, so the spot becomes current only if the restart skips
    // items that are switched off.
    AddScanPoint(-1, 1, 1, 1, 0); // not scannable
    Only(AddScanSpot(-1, 100, 0, 0, 1, 1));
    // Kept from before the selection, because the module changes during the call. The later
    // comparison shows that the same manager serves the new module, so reading its count through
    // this pointer is valid.
    CScanMgr* scanner = app.GetScanMgr();
    scanner->SelectCurrent();
    EXPECT_EQ(app.GetCurrentModule(), 3);
    EXPECT_EQ(g_log, std::vector<std::string>{"init 3"});
    ASSERT_EQ(app.GetScanMgr(), scanner);
    EXPECT_EQ(scanner->CountItems(), 0) << "the old module's items went with it";
}

TEST_F(ScanTest, PressesAndKeysSelectWhileTheHighlightShows)
{
    EnterWithScanning();
    AddScanPoint(-1, 10, 20, 1, 1);
    Scanner().Restart();
    // The press is far from the item at (10, 20): where it lands does not matter while an item is
    // highlighted.
    app.HandleMouseDown(CPoint32{300, 300});
    app.OnScanSwitch(CPoint32{0, 0});
    queue.InjectKeyDown(platform::VK_F1 + 4);
    app.HandleKeyDown(platform::VK_F1 + 4);
    // F1 is 112, so the key is 116. It selects first and still reaches the module afterwards.
    EXPECT_EQ(g_log, (std::vector<std::string>{"point 3", "point 3", "point 3", "key 116"}));

    // Ctrl with Shift and S switches scanning off and on again.
    g_log.clear();
    queue.InjectKeyDown('S', {true, false, true});
    app.HandleKeyDown('S');
    EXPECT_FALSE(IsScanningOn());
    // The injected modifiers still count as held, so the second S needs no new injection.
    app.HandleKeyDown('S');
    EXPECT_TRUE(IsScanningOn());
    // Code 3 reports scanning switched off, 2 switched on. There is no "key" line: the shortcut is
    // kept from the module, and it selects nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify 3", "notify 2"}));
}

struct KeypadCase
{
    int16_t speed;
    int key;
    uint32_t interval;
};

class ScanKeypad : public ScanTest, public ::testing::WithParamInterface<KeypadCase>
{
};

// Minus slows the steps by one speed step and plus speeds them up, within
// the speeds a preferences record can hold.
TEST_P(ScanKeypad, PlusAndMinusChangeTheSpeedByOneStep)
{
    const KeypadCase& c = GetParam();
    EnterWithScanning(c.speed);
    // No items were added, so the key has nothing to select and the log holds the key alone.
    app.HandleKeyDown(c.key);
    EXPECT_EQ(GetScanInterval(), int32_t(c.interval));
    EXPECT_EQ(g_log, std::vector<std::string>{"key " + std::to_string(c.key)})
        << "the module hears the key as well";
}

// Speed 4 becomes 5 (750 ms) or 3 (450 ms). Speed 1 is the fastest plus can reach, so it stays at
// 150, and INT16_MAX stays instead of overflowing. Speed 0 has no step to count from: its 500 ms
// move by 150 to 650 or 350.
INSTANTIATE_TEST_SUITE_P(
    Steps, ScanKeypad,
    ::testing::Values(KeypadCase{4, platform::VK_SUBTRACT, 750},
                      KeypadCase{4, platform::VK_ADD, 450}, KeypadCase{2, platform::VK_ADD, 150},
                      KeypadCase{1, platform::VK_ADD, 150},
                      KeypadCase{0, platform::VK_SUBTRACT, 650},
                      KeypadCase{0, platform::VK_ADD, 350},
                      KeypadCase{INT16_MAX, platform::VK_SUBTRACT, uint32_t(INT16_MAX) * 150}));

TEST_F(ScanTest, TheHighlightIsDrawnOverTheItemThroughTheRemapTable)
{
    EnterWithScanning();
    Only(AddScanPoint(-1, 100, 100, 1, 1));
    app.RefreshScreen();
    EXPECT_EQ(Work(102, 102), 250);
    // 240 + 10 becomes 5 + 10; an entry past the palette is left out.
    const uint8_t table[] = {2, 0, 240, 5, 250, 1};
    SetScanHighlightColors(table);
    app.RefreshScreen();
    EXPECT_EQ(Work(102, 102), 15);
    SetScanHighlightColors(nullptr);
    // The pixel falls back to 20, the background, only once the screen is refreshed.
    EnableScanning(0);
    app.RefreshScreen();
    EXPECT_EQ(Work(102, 102), 20) << "no highlight while scanning is off";
}

// A target with a rectangle gets the highlight picture fitted around it,
// its stroke just outside the target, cut at the screen's edges; a place
// gets the picture at its own size, moved back onto the screen.
TEST_F(ScanTest, TheHighlightFramesItsTargetWithinTheScreen)
{
    EnterWithScanning();
    // The offset of -10 centres the 20 by 20 ring on a place. For a target with a rectangle the
    // picture is stretched around it instead.
    SetScanHighlight(5, -10, -10);
    CCorAnim* ok = NewAnim(300, 200, 6);
    CCorAnim* cancel = NewAnim(350, 200, 6); // 10 pixels to the right of OK
    CCorAnim* corner = NewAnim(610, 465, 6); // runs off the screen
    const DibRect screen{0, 0, kvtest::kScreenW, kvtest::kScreenH};
    // OK covers 300 to 340 across and 200 to 220 down. Three pixels are added on each side, one of
    // gap and two of stroke, giving 297 to 343 and 197 to 223. The corner one would reach 653 and
    // 488 and is cut to 640 and 480.
    struct Case
    {
        const char* name;
        CCorAnim* anim;
        CCorAnim* neighbour;
        DibRect expected;
    } cases[] = {
        {"OK", ok, cancel, {297, 197, 343, 223}},
        {"Cancel", cancel, ok, {347, 197, 393, 223}},
        {"corner", corner, nullptr, {607, 462, 640, 480}},
    };
    for (const Case& c : cases) {
        ClearScanItems();
        Only(AddScanAnim(-1, c.anim, 0, 0, 1, 1));
        DibRect r;
        ASSERT_TRUE(Scanner().GetHighlightRect(r)) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(IntersectDibRect(r, screen), r) << c.name << " within the screen";
        // The corner button itself runs off the screen, so only its visible part can be asked to
        // lie inside the frame.
        const DibRect target = IntersectDibRect(c.anim->GetScreenRect(), screen);
        EXPECT_EQ(IntersectDibRect(r, target), target) << c.name << " around its target";
        if (c.neighbour) {
            EXPECT_TRUE(IntersectDibRect(r, c.neighbour->GetScreenRect()).IsEmpty())
                << c.name << " clear of its neighbour";
        }
    }

    // As drawn: the stroke around OK, OK itself and Cancel untouched.
    ClearScanItems();
    Only(AddScanAnim(-1, ok, 0, 0, 1, 1));
    app.RefreshScreen();
    // Right and bottom edges are exclusive, so the last stroke column is 342 and the last row 222.
    // Column 299 is the gap between the stroke (297, 298) and the button at 300.
    EXPECT_EQ(Work(297, 210), 60);
    EXPECT_EQ(Work(342, 210), 60);
    EXPECT_EQ(Work(320, 197), 60);
    EXPECT_EQ(Work(320, 222), 60);
    EXPECT_EQ(Work(299, 210), 20) << "open inside the stroke";
    EXPECT_EQ(Work(320, 210), 42);
    EXPECT_EQ(Work(345, 210), 20);
    EXPECT_EQ(Work(350, 210), 42);
    // The highlight goes along when its target moves.
    AnimAddMoveTo(ok, 300, 300);
    // The move is queued on the animation and takes effect as ticks run. The button goes down by
    // 100, so the stroke seen at row 210 must turn up at 310.
    RunTicks(3);
    EXPECT_EQ(Work(297, 210), 20) << "nothing left behind";
    EXPECT_EQ(Work(297, 310), 60);

    ClearScanItems();
    Only(AddScanPoint(-1, 635, 5, 1, 1));
    DibRect r;
    ASSERT_TRUE(Scanner().GetHighlightRect(r));
    // Centred on (635, 5) the ring would span 625 to 645 and -5 to 15. It is shifted 5 left and 5
    // down, not cut, and keeps its full 20 by 20.
    EXPECT_EQ(r, (DibRect{620, 0, 640, 20}));
}

TEST_F(ScanTest, NothingScannableMeansNoHighlightAndAPressOnlyRestarts)
{
    EnterWithScanning();
    AddScanPoint(-1, 100, 100, 1, 0);
    Scanner().Restart();
    EXPECT_EQ(GetCurrentScanItem(), -1);
    // The press lands right on the disabled item and still selects nothing.
    app.OnScanSwitch(CPoint32{100, 100});
    EXPECT_TRUE(g_log.empty());
    app.RefreshScreen();
    EXPECT_EQ(Work(102, 102), 20);
}

TEST_F(ScanTest, WithoutContinuingNoHighlightShowsUntilTheNextPress)
{
    EnterWithScanning(4, 0);
    const int16_t node = AddScanPoint(-1, 100, 100, 1, 1);
    Only(node);
    Scanner().SelectCurrent();
    EXPECT_EQ(GetCurrentScanItem(), -1);
    // A step of the timer must not bring the highlight back; only a press may.
    Scanner().Advance();
    EXPECT_EQ(GetCurrentScanItem(), -1);
    // With nothing current, this call selects no item and starts the scan over instead.
    Scanner().SelectCurrent();
    EXPECT_EQ(GetCurrentScanItem(), node);
}

TEST_F(ScanTest, SwitchingScanningFromInsideASelectionHasNoEffect)
{
    EnterWithScanning();
    // Replaces the logging callback, and asks for scanning to stop while the manager is still in
    // the middle of the selection.
    app.tables[2].PointItemSelected = [](int16_t) { g_CoreApp->GetScanMgr()->SetActive(0); };
    Only(AddScanPoint(-1, 10, 10, 1, 1));
    Scanner().SelectCurrent();
    EXPECT_TRUE(IsScanningOn());
}

TEST_F(ScanTest, AnimationItemsFollowTheirAnimation)
{
    EnterWithScanning();
    CCorAnim* anim = NewAnim(100, 100, 3);
    const int16_t node = AddScanAnim(-1, anim, 0, 0, 1, 1);
    Only(node);
    CPoint32 at;
    ASSERT_TRUE(Scanner().GetCurrentPosition(at));
    // The sprite is 4 pixels wide at 100, so its centre is 100 + 4 / 2 = 102.
    EXPECT_EQ(at.x, 102) << "the sprite's centre";
    // The fixture has no sprite 2, so after the ticks the animation has no picture and its item is
    // passed over, though it is still in the list.
    AnimAddSetSprite(anim, 2);
    RunTicks(2);
    Scanner().Restart();
    EXPECT_EQ(GetCurrentScanItem(), -1) << "no sprite, not scannable";
    // The item refers to the animation, so disposing of one has to remove the other; a node left
    // behind would point to freed memory.
    DisposeAnim(anim);
    EXPECT_EQ(Scanner().CountItems(), 0);
}

TEST_F(ScanTest, TheListHoldsAHundredItemsAndIndexesReplace)
{
    EnterWithScanning();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(AddScanPoint(-1, int16_t(i), 0, 1, 1), i);
    EXPECT_EQ(AddScanPoint(-1, 0, 0, 1, 1), -1);
    CCorAnim* anim = NewAnim(100, 100, 3);
    // Replacing works on a full list, since the number of items stays at 100.
    EXPECT_EQ(AddScanAnim(5, anim, 0, 0, 1, 1), 5);
    EXPECT_EQ(Scanner().GetItem(5)->GetKind(), ScanKind::Anim);
    EXPECT_EQ(Scanner().CountItems(), 100);
    EXPECT_EQ(AddScanPoint(150, 0, 0, 1, 1), -1) << "no such node";
    // A node outside the list is ignored.
    SetScanItemEnabled(150, 0);
    SetScanItemEnabled(5, 0);
    EXPECT_FALSE(Scanner().GetItem(5)->IsEnabled());
}

TEST_F(ScanTest, AMissingHighlightPictureFallsBackToTheSharedOne)
{
    EnterWithScanning();
    SetScanHighlight(3, 1, 1);
    EXPECT_EQ(Scanner().GetHighlight(), 2003);
    // Number 3 was found as item 2003. There is no picture 77 in the module, so item 1 is used.
    SetScanHighlight(77, 0, 0);
    EXPECT_EQ(Scanner().GetHighlight(), 1);
}

TEST_F(ScanTest, ScanningSwitchedOffAroundADialogComesBackAsItWas)
{
    EnterWithScanning();
    EnableScanning(0);
    EXPECT_FALSE(IsScanningOn());
    EnableScanning(1);
    EXPECT_TRUE(IsScanningOn());
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify 3", "notify 2"}));

    g_log.clear();
    // Scanning is now off before the pair of calls, so the second has nothing to restore.
    // SetActive itself tells the module nothing, as the log is still empty at the end.
    Scanner().SetActive(0);
    EnableScanning(0);
    EnableScanning(1);
    EXPECT_FALSE(IsScanningOn());
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ScanTest, SuspensionDoesNotNest)
{
    EnterWithScanning();
    SuspendScanning();
    SuspendScanning();
    // One resume ends both suspensions, and the next has nothing left to do: the module hears a
    // single off and a single on.
    ResumeScanning();
    EXPECT_TRUE(IsScanningOn());
    ResumeScanning();
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify 3", "notify 2"}));
    // While the program has scanning off, a suspension does nothing.
    EnableScanning(0);
    // Drops the notice that EnableScanning just caused, so that any later line would come from the
    // suspension.
    g_log.clear();
    SuspendScanning();
    ResumeScanning();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ScanTest, ThePointerFunctionsAnswerWithTheHighlightedItem)
{
    EnterWithScanning(4, 0);
    // The real pointer is put well away from the item, so the answers show which of the two was
    // used.
    queue.InjectMouseMove(300, 300);
    int16_t h = 5, v = 5;
    CCorAnim* anim = NewAnim(100, 100, 3);
    Only(AddScanAnim(-1, anim, 0, 0, 1, 1));
    EXPECT_EQ(GetMouse(&h, &v), 1) << "the switch counts as a pressed button";
    EXPECT_EQ(h, 102);
    EXPECT_EQ(v, 102);
    int32_t kind = 0;
    intptr_t object = 0;
    // The result is false although kind and object are filled in; callers must not take it to mean
    // that nothing was found.
    EXPECT_FALSE(app.GetObjectUnderMouse(4, &kind, &object));
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(object, reinterpret_cast<intptr_t>(anim));
    // A press on a button succeeds at once, with no button held.
    EXPECT_EQ(TrackAnimButton(anim, 4, 3), 1);
    RunTicks(2);
    EXPECT_EQ(GetAnimSprite(anim), 4);
    EXPECT_EQ(TrackAnimPress(anim), 1);
    // After a selection without continuing nothing is highlighted.
    Scanner().SelectCurrent();
    ASSERT_EQ(GetCurrentScanItem(), -1);
    // Scanning is still in charge without a highlight: the button counts as pressed and the place
    // is (0, 0), not the mouse's.
    EXPECT_EQ(GetMouse(&h, &v), 1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    Scanner().SetActive(0);
    EXPECT_EQ(GetMouse(&h, &v), 0);
    EXPECT_EQ(h, 300);
}

// Scanning on a screen that offers nothing to highlight must not take the
// mouse away: the pointer shows and presses are clicks, until a target
// appears.
TEST_F(ScanTest, WhileNothingCanBeHighlightedTheMouseWorks)
{
    app.tables[2].MouseDown = [](CPoint16 p) -> int16_t {
        g_log.push_back("mouse " + std::to_string(p.x));
        return 1;
    };
    // Hiding and showing move a running count, so each hide needs exactly one show. The value
    // before scanning is the baseline for the checks below.
    const int shown = cursors.ShowCount();
    EnterWithScanning();
    ASSERT_TRUE(IsScanningOn());
    EXPECT_EQ(cursors.ShowCount(), shown) << "the pointer shows";
    // Being on is the setting; being engaged also takes something that can be highlighted. Only
    // the second takes over the mouse.
    EXPECT_FALSE(IsScanningEngaged());
    app.HandleMouseDown(CPoint32{300, 300});
    queue.InjectMouseMove(250, 260);
    int16_t h = 0, v = 0;
    EXPECT_EQ(GetMouse(&h, &v), 0) << "no button held";
    EXPECT_EQ(h, 250);
    CCorAnim* anim = NewAnim(100, 100, 3);
    // The last click is put outside the 4 by 4 animation at (100, 100), so tracking the button
    // reports no press.
    app.SetLastClickPos(300, 300);
    EXPECT_EQ(TrackAnimButton(anim, 4, 3), 0) << "a press elsewhere is tracked as it is without";
    EXPECT_EQ(g_log, std::vector<std::string>{"mouse 300"});

    // A target: the switch takes over.
    g_log.clear();
    const int16_t node = AddScanAnim(-1, anim, 0, 0, 1, 1);
    // Adding the item is enough to hide the pointer; no restart or tick is needed.
    EXPECT_EQ(cursors.ShowCount(), shown - 1) << "the pointer hides";
    EXPECT_TRUE(IsScanningEngaged());
    Only(node);
    // The same press as before now selects the item, and the module's MouseDown is not called.
    app.HandleMouseDown(CPoint32{300, 300});
    EXPECT_EQ(g_log, std::vector<std::string>{"anim 3"});

    // The target stops being one, in each way it can.
    SetScanItemEnabled(node, 0);
    EXPECT_EQ(cursors.ShowCount(), shown);
    SetScanItemEnabled(node, 1);
    EXPECT_EQ(cursors.ShowCount(), shown - 1);
    AnimAddSetSprite(anim, 2);
    // The pointer follows the animation by itself: no scan call is made between the loss of the
    // picture and the check.
    RunTicks(2);
    EXPECT_EQ(cursors.ShowCount(), shown) << "its animation lost its picture";
    AnimAddSetSprite(anim, 3);
    RunTicks(2);
    EXPECT_EQ(cursors.ShowCount(), shown - 1);
    ClearScanItems();
    EXPECT_EQ(cursors.ShowCount(), shown);
    g_log.clear();
    app.HandleMouseDown(CPoint32{200, 200});
    EXPECT_EQ(g_log, std::vector<std::string>{"mouse 200"});

    // Switched off and on with a target, the count stays balanced.
    AddScanPoint(-1, 10, 10, 1, 1);
    Scanner().SetActive(0);
    EXPECT_EQ(cursors.ShowCount(), shown);
    Scanner().SetActive(1);
    EXPECT_EQ(cursors.ShowCount(), shown - 1);
}

// A screen pushed over one with targets has its own, empty list: the pointer
// is back over it and hides again when the screen below returns.
TEST_F(ScanTest, APushedScreenWithoutTargetsHasThePointer)
{
    const int shown = cursors.ShowCount();
    EnterWithScanning();
    AddScanPoint(-1, 10, 10, 1, 1);
    ASSERT_EQ(cursors.ShowCount(), shown - 1);
    PushModule(3);
    ASSERT_TRUE(IsScanningOn());
    EXPECT_EQ(cursors.ShowCount(), shown);
    // This goes into the pushed screen's own list and hides the pointer for that screen.
    AddScanPoint(-1, 20, 20, 1, 1);
    EXPECT_EQ(cursors.ShowCount(), shown - 1);
    PopModule();
    EXPECT_EQ(app.GetCurrentModule(), 2);
    // Both screens had hidden the pointer, yet the count is one below the baseline, not two:
    // leaving a screen gives back its own hide.
    EXPECT_EQ(cursors.ShowCount(), shown - 1) << "the first screen's target is back";
    ClearScanItems();
    EXPECT_EQ(cursors.ShowCount(), shown);
}

TEST_F(ScanTest, TheControlBarIconsComeFirstAndANoneItemFollowsTheLeftOne)
{
    EnterWithScanning();
    EXPECT_EQ(AddScanControlBar(), 2);
    EXPECT_EQ(InsertScanNone(), 3);
    // A new item gets the next number, 3, but is visited right after 0: the scan goes 0, 3, 1.
    // Numbers are not positions, so code must follow GetNextIndex and not count upwards.
    EXPECT_EQ(Scanner().GetNextIndex(0), 3);
    EXPECT_EQ(Scanner().GetNextIndex(3), 1);
}

} // namespace
