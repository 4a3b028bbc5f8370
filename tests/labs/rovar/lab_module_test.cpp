// The light lab entered and left through the engine's own loop, its parts
// bin on a small set of parts, the users' preference folders and the gag
// player.

#include "engine/media/CCorAnim.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefs.h"
#include "engine/runtime/UserPrefsPath.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/GagPlayer.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/optics/ShapeTables.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "optics_fixture.h"
#include "platform/byteorder.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kvtest::SolidSprite;
using opticstest::FixtureContent;
using Button = platform::NullEventQueue::Button;

// Builds a list resource in memory: a 16-bit count of the words, then the words themselves, low
// byte first. {9, 10} becomes 02 00 09 00 0A 00. An empty list is just the zero count.
std::vector<uint8_t> WordList(const std::vector<int16_t>& words)
{
    std::vector<uint8_t> out;
    auto put = [&](int16_t v) {
        out.push_back(uint8_t(v & 0xFF));
        // The value goes through uint16_t so that the shift works on plain bits for negative words
        // too: -5 is stored as FB FF.
        out.push_back(uint8_t(uint16_t(v) >> 8));
    };
    put(static_cast<int16_t>(words.size()));
    for (int16_t w : words)
        put(w);
    return out;
}

// The layout is a 16-bit count, low byte first, then the strings one after another, each closed by
// a zero byte. There are no lengths or offsets, so a string is found by counting zeros from the
// start.
std::vector<uint8_t> StringList(const std::vector<std::string>& strings)
{
    std::vector<uint8_t> out{uint8_t(strings.size()), uint8_t(strings.size() >> 8)};
    for (const std::string& s : strings) {
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    return out;
}

// The lab's module with the optics fixture's shapes, pictures for every
// part and drawer lists written per test.
class LabModuleTest : public kvtest::EngineAppTest
{
protected:
    // Sounds, bubbles and the gags' pictures lie in blocks 6 to 8; their
    // files must be there, or the engine asks for the program's CD.
    LabModuleTest()
    {
        // The jump table is how the engine reaches the lab, so it has to be installed before a
        // test calls GoToModule(4).
        app.tables[4] = LabModuleJumpTable;
        for (int block : {6, 7, 8}) {
            // One small sprite is enough to make a valid file; block 6 gets sprite 6999 in
            // Zudur6.res.
            reswriter::ResFileWriter w;
            w.Add("SPR", uint16_t(block * 1000 + 999), SolidSprite(4, 4, 30));
            w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res");
        }
    }

    // Time moves a little at every reading, so that the engine's animation
    // steps, which wait for their frame time, come to an end.
    platform::FakeClock ticking{1000, 5};
    // Declared after the clock it installs, so it is destroyed first and the engine is not left on
    // a clock that is already gone. The destructor's body, which may still switch modules, runs
    // before either of them goes.
    platform::ScopedClock useTicking{ticking};

    // Turns of the engine's idle task, about a tick apart.
    void RunTicks(int ticks)
    {
        // Four idle passes stand for one tick, so RunTicks(5) makes 20 calls. The clock is not
        // consulted, so tests use this to let things settle and not to measure time.
        for (int i = 0; i < ticks * 4; ++i)
            app.IdleTask();
    }

    // Leaves the lab by way of home, also when an ASSERT ended the test early, so that its globals
    // are released while the application object still exists.
    ~LabModuleTest() override
    {
        if (app.GetCurrentModule() == 4)
            GoToModule(1);
    }

    // The lab takes its shapes on entry, so a test calls this before EnterLab; without them the
    // entry fails. All the resources go into block 4.
    void AddShapes()
    {
        FixtureContent::Standard().WriteTo(
            [this](const char* type, uint16_t id, std::vector<uint8_t> data) {
                AddItem(4, type, id, std::move(data));
            });
        // Resource ids are the block's thousand plus the local id, and the upper bounds are
        // exclusive: this range fills 4500 to 4507, the next 4530 to 4557 and the last 4700 to
        // 4715. Only the sizes matter to the tests, not what the pictures show.
        for (int id = 500; id < 508; ++id)
            AddItem(4, "SPR", 4000 + id, SolidSprite(40, 30, 30));
        for (int id = 530; id < 558; ++id)
            AddItem(4, "SPR", 4000 + id, SolidSprite(30, 30, 30));
        for (int id = 700; id < 716; ++id)
            AddItem(4, "SPR", 4000 + id, SolidSprite(30, 30, 30));
    }

    // Writes the list from which the bin fills one drawer, drawer 1 from resource 4010 and drawer
    // 2 from 4011. A code is type + 30 * colour + 900 * hits, so plain small numbers are
    // uncoloured types. Call it before EnterLab.
    void AddDrawer(int drawer, const std::vector<int16_t>& codes)
    {
        AddItem(4, "IN#", 4009 + drawer, WordList(codes));
    }

    // Names three codes: 9 is string 0, 10 is string 1 and 191 (type 11 in colour 6) is string 2.
    // Other codes are left out on purpose, so that a test can hover over a part that has no name.
    void AddNames()
    {
        // Pairs of (hover code, string index), the first word counting words.
        std::vector<uint8_t> table = WordList({9, 0, 10, 1, 11 + 30 * 6, 2});
        table[0] = 6;
        AddItem(4, "IN#", 4200, table);
        AddItem(4, "IST", 4200, StringList({"Black block", "Mirror", "Blue-green filter"}));
    }

    // Home (module 1) with an empty table enters the lab, as the product's
    // home does.
    void EnterLab()
    {
        // Whatever resources a test wants the lab to find on entry must have been added by now.
        // The switch can fail, so callers check the module or g_PartsBin before they use the lab.
        Start();
        app.EnterModule(1, 1);
        GoToModule(4);
    }

    // Rows count from the top of the drawer window, not of the list: with the drawer scrolled by
    // two, row 1 is item 3. The result is null when the row has no item.
    CCorAnim* VisibleItemAnim(int row)
    {
        CObstacle* item = g_PartsBin->GetItem(static_cast<int>(g_PartsBin->GetCurrentDrawer()),
                                              g_PartsBin->GetFirstVisible() + row);
        return item ? item->GetMainAnim() : nullptr;
    }

    // The row must hold an item, since there is no null check here. The centre comes from the
    // item's present bounds, so ask again after a scroll or a change of drawer.
    CPoint16 ItemCentre(int row)
    {
        CObstacle* item = g_PartsBin->GetItem(static_cast<int>(g_PartsBin->GetCurrentDrawer()),
                                              g_PartsBin->GetFirstVisible() + row);
        const CRect16 r = item->GetBounds();
        return CPoint16(static_cast<int16_t>((r.left + r.right) / 2),
                        static_cast<int16_t>((r.top + r.bottom) / 2));
    }

    // The idle pass lets the engine take the move from the queue; the tests add further turns
    // before they look at the label or the cursor.
    void PointAt(CPoint16 p)
    {
        queue.InjectMouseMove(p.x, p.y);
        app.IdleTask();
    }
};

// --- entry and exit -----------------------------------------------------------------

TEST_F(LabModuleTest, EntersThroughTheEngineAndLeavesEverythingBehindOnExit)
{
    AddShapes();
    AddDrawer(1, {9, 10, 16, 18, 19, 10, 9});
    AddDrawer(2, {10});
    EXPECT_EQ(g_LabIdleBusy, 1) << "Idle waits for Start";
    // An idle call before the lab has started must leave the flag as it was; the flag keeps idle
    // work away from a bin and a table that do not exist yet.
    LabModuleIdle();
    EXPECT_EQ(g_LabIdleBusy, 1);

    EnterLab();
    ASSERT_EQ(app.GetCurrentModule(), 4);
    EXPECT_TRUE(box.Log().empty());
    ASSERT_NE(g_PartsBin, nullptr);
    EXPECT_EQ(g_LabIdleBusy, 0);
    EXPECT_EQ(g_LabBusyReleased, 1);
    EXPECT_EQ(g_LabBubbleHelpAvailable, 1);
    // Once the switch is over the engine takes input again.
    EXPECT_EQ(app.GetBusyCount(), 0);
    EXPECT_NE(kObstacleShapeRecords, nullptr);
    // Table coordinates start at the lower left corner and grow upwards, while screen y grows
    // downwards. So (398, 398) lands at x = 218 + 398 = 616 and y = 420 - 398 = 22.
    EXPECT_EQ(ScreenToTable(CPoint16(218, 420)), CPoint16(0, 0));
    EXPECT_EQ(LabToScreen(CPoint16(0, 0)), CPoint16(218, 420));
    EXPECT_EQ(LabToScreen(CPoint16(398, 398)), CPoint16(616, 22));

    // Drawer 1 is open and laid out.
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 1);
    EXPECT_TRUE(g_PartsBin->IsOpen());
    EXPECT_EQ(g_PartsBin->GetItemCount(1), 7);
    EXPECT_EQ(g_PartsBin->GetItemCount(2), 1);
    // Drawer 0 collects the parts of all the others: 7 from drawer 1 and 1 from drawer 2, with
    // repeated codes kept as separate parts.
    EXPECT_EQ(g_PartsBin->GetItemCount(0), 8);

    RunTicks(5);
    GoToModule(1);
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(g_PartsBin, nullptr);
    EXPECT_EQ(g_LabTable, nullptr);
    EXPECT_EQ(kObstacleShapeRecords, nullptr) << "the shapes go after the parts";
    EXPECT_EQ(g_LabIdleBusy, 1);
}

// No shapes are added, so the entry fails part way. It must report this once, build no bin and
// keep the reason in LabEntryError; the return to home takes place within the idle turns that
// follow.
TEST_F(LabModuleTest, WithoutItsShapesTheLabSaysSoAndGoesBack)
{
    EnterLab();
    ASSERT_EQ(box.Log().size(), 1u);
    EXPECT_NE(box.Log()[0].text.find("cannot start"), std::string::npos);
    EXPECT_EQ(g_PartsBin, nullptr);
    EXPECT_STRNE(LabEntryError(), "");
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 1);
}

TEST_F(LabModuleTest, NotifyReloadsPreferencesAndResumesAfterTheBook)
{
    AddShapes();
    EnterLab();
    // Set by hand to stand for an open book. Codes 2 and 5 must leave it alone, while 6 clears it
    // and turns bubble help on again, which is why help is switched off just before that call.
    g_LabSuspendedForBook = 1;
    for (int16_t code : {int16_t(2), int16_t(5)}) {
        LabModuleNotify(code);
        EXPECT_EQ(g_LabSuspendedForBook, 1) << code;
    }
    DisableLabBubbleHelp();
    EXPECT_EQ(g_LabBubbleHelpOn, 0);
    LabModuleNotify(6);
    EXPECT_EQ(g_LabSuspendedForBook, 0);
    EXPECT_EQ(g_LabBubbleHelpOn, 1);
}

// A table screen whose panel is up, its picture where the first cursor layer
// shows it.
class PanelScreen : public CUserTableWizard
{
public:
    // Sets the inherited members directly, so the panel counts as shown without going through the
    // steps that would normally open it.
    void ShowPanel(CCorAnim* picture)
    {
        m_panelShown = 1;
        m_extraAnim1 = picture;
    }
};

TEST_F(LabModuleTest, WhileThePanelIsUpOnlyItsPictureTakesPresses)
{
    AddShapes();
    AddItem(4, "SPR", 4236, SolidSprite(40, 30, 30));
    EnterLab();
    ASSERT_NE(g_LabTableScreen, nullptr);
    // The real screen is kept aside because the lab still owns and uses it. The checks between the
    // swap and the restore are EXPECTs, which do not return early, so the pointer to the local
    // panel cannot outlive the test.
    CUserTableWizard* screen = g_LabTableScreen;
    PanelScreen panel;
    g_LabTableScreen = &panel;
    EXPECT_EQ(LabModuleMouseDown(CPoint16(300, 300)), 0) << "no panel: the engine goes on";
    // Local id 236 is sprite 4236, added above. Placed at (100, 200) and 40 by 30 in size, it
    // covers x 100 to 139 and y 200 to 229, from which the points below are chosen.
    panel.ShowPanel(NewAnim(100, 200, 236));
    struct
    {
        CPoint16 at;
        int16_t swallowed;
    } cases[] = {
        {CPoint16(110, 210), 0}, // on the picture: delivered as its click
        {CPoint16(139, 229), 0}, // its last pixel
        {CPoint16(143, 210), 1}, // beside it, past the mask test's reach
        {CPoint16(300, 300), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabModuleMouseDown(c.at), c.swallowed) << c.at.x << ", " << c.at.y;
    // Put back before the fixture leaves the lab, as the exit must find the real screen and not a
    // destroyed local one.
    g_LabTableScreen = screen;
}

TEST_F(LabModuleTest, BusyBracketTakesOneCountAndDoesNotNest)
{
    AddShapes();
    EnterLab();
    // The count is compared with its value on entry, not with zero. The second Begin adds nothing
    // and the second End takes nothing away, so a doubled call cannot leave the engine's input
    // blocked.
    const int before = app.GetBusyCount();
    BeginLabBusy();
    BeginLabBusy();
    EXPECT_EQ(app.GetBusyCount(), before + 1);
    EXPECT_EQ(g_LabBusyReleased, 0);
    EndLabBusy();
    EndLabBusy();
    EXPECT_EQ(app.GetBusyCount(), before);
    EXPECT_EQ(g_LabBusyReleased, 1);
}

// --- the parts bin --------------------------------------------------------------------

TEST_F(LabModuleTest, ScrollingShowsTheRestOfALongDrawer)
{
    AddShapes();
    // Six parts in a window of four rows leave two steps to scroll, so the first visible index
    // runs from 0 to 2. Drawer 3 with its single part has none.
    AddDrawer(1, {9, 10, 16, 18, 19, 10});
    AddDrawer(3, {9});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    EXPECT_FALSE(g_PartsBin->IsUpEnabled());
    EXPECT_TRUE(g_PartsBin->IsDownEnabled());

    // The scroll is called directly here and not through a click, so the button states are brought
    // up to date by a separate call before they are read.
    g_PartsBin->ScrollDown();
    g_PartsBin->UpdateScrollButtons();
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 1);
    EXPECT_TRUE(g_PartsBin->IsUpEnabled());
    EXPECT_TRUE(g_PartsBin->IsDownEnabled());
    g_PartsBin->ScrollDown();
    g_PartsBin->UpdateScrollButtons();
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 2);
    EXPECT_FALSE(g_PartsBin->IsDownEnabled()) << "the last four are shown";
    // The items glided to their rows: the first shown one sits in row 0.
    CObstacle* first = g_PartsBin->GetItem(1, 2);
    // Item 2 is in row 0 after two steps, and that row's parts stand on y = 178. The bin look
    // marks an item that is not on show, so item 1 has it and item 2 does not.
    EXPECT_EQ(first->GetBounds().bottom, 54 + 124);
    EXPECT_FALSE(first->IsInBinLook());
    EXPECT_TRUE(g_PartsBin->GetItem(1, 1)->IsInBinLook()) << "scrolled out of the window";

    g_PartsBin->ScrollUp();
    g_PartsBin->UpdateScrollButtons();
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 1);

    // Another drawer starts at its top with nothing to scroll.
    g_PartsBin->SelectDrawer(3);
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 0);
    EXPECT_EQ(g_PartsBin->GetPressedDrawer(), 3);
    EXPECT_FALSE(g_PartsBin->IsUpEnabled());
    EXPECT_FALSE(g_PartsBin->IsDownEnabled());
    EXPECT_TRUE(g_PartsBin->GetItem(1, 1)->IsInBinLook());
}

TEST_F(LabModuleTest, DrawerAndScrollButtonsAnswerClicks)
{
    AddShapes();
    AddDrawer(1, {9, 10, 16, 18, 19, 10});
    AddDrawer(3, {9});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    // Only drawers with parts take clicks; the open one ignores them.
    EXPECT_TRUE(g_PartsBin->IsDrawerEnabled(1));
    EXPECT_FALSE(g_PartsBin->IsDrawerEnabled(2));
    EXPECT_TRUE(g_PartsBin->IsDrawerEnabled(3));
    // HandleClick answers 1 when it took the click and 0 when it refused it. Drawer 1 is refused
    // because it is open already, drawer 2 because it is empty.
    EXPECT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetDrawerAnim(1), 0), 0);
    EXPECT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetDrawerAnim(2), 0), 0);

    // One click on the down button scrolls one step (the button is not
    // held); the up button then works too.
    ASSERT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetDownAnim(), 0), 1);
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 1);
    EXPECT_EQ(app.GetBusyCount(), 0) << "the busy bracket is closed";
    ASSERT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetUpAnim(), 0), 1);
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 0);
    EXPECT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetUpAnim(), 0), 0) << "disabled at the top";

    ASSERT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetDrawerAnim(3), 0), 1);
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 3);
    EXPECT_EQ(g_PartsBin->GetPressedDrawer(), 3);
    // The whole switch, with its animation, is done inside the click call, so neither the
    // switching flag nor a busy count may be left over when it returns.
    EXPECT_FALSE(g_PartsBin->IsSwitching());
    EXPECT_EQ(app.GetBusyCount(), 0);

    // A closed window takes no scroll clicks and its drawers none either.
    g_PartsBin->CloseDrawer();
    EXPECT_FALSE(g_PartsBin->IsDrawerEnabled(1));
    EXPECT_EQ(g_PartsBin->HandleClick(g_PartsBin->GetDrawerAnim(1), 0), 0);
    g_PartsBin->OpenDrawer();
    EXPECT_TRUE(g_PartsBin->IsDrawerEnabled(1));
}

TEST_F(LabModuleTest, DrawerListsMakeOnlyWhatTheBinHoldsAndRoomAllows)
{
    AddShapes();
    // Type 20 and types past 22 make nothing, 22 makes a plane; the lists
    // together ask for 91 parts, of which 83 fit.
    AddDrawer(1, {20, 9, 22, 23, 29, 10});
    std::vector<int16_t> many(44, 16);
    AddDrawer(2, many);
    AddDrawer(3, many);
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    EXPECT_EQ(g_PartsBin->GetItemCount(1), 3);
    EXPECT_EQ(g_PartsBin->GetItem(1, 0)->GetType(), 9);
    EXPECT_EQ(g_PartsBin->GetItem(1, 1)->GetType(), 22);
    EXPECT_EQ(g_PartsBin->GetItem(1, 1)->GetClassCode(), int(ClassCode::Plane));
    EXPECT_EQ(g_PartsBin->GetItemCount(0), 83);
    EXPECT_EQ(g_PartsBin->GetItemCount(2), 44);
    // Drawers are filled in order until the bin is full: 83 - 3 - 44 leaves room for 36 of the 44
    // parts asked for. The list is cut at that point and the earlier drawers keep all of theirs.
    EXPECT_EQ(g_PartsBin->GetItemCount(3), 36);
    EXPECT_EQ(g_PartsBin->GetItem(0, 82)->GetType(), 16);
    // The indices in drawer 0 run from 0 to 82; one past the end gives null and not a stale item.
    EXPECT_EQ(g_PartsBin->GetItem(0, 83), nullptr);
}

TEST_F(LabModuleTest, ABinWithoutListsOrNamesStaysEmptyAndNamesNothing)
{
    AddShapes();
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    for (int d = 0; d < kBinDrawers; ++d)
        EXPECT_EQ(g_PartsBin->GetItemCount(d), 0);
    EXPECT_FALSE(g_PartsBin->IsDownEnabled());
    // Code 9 has a name in other tests, but no name table is loaded here, so the label must stay
    // empty. The null animation below must likewise be refused and not looked up.
    g_PartsBin->ShowHoverLabel(9);
    EXPECT_STREQ(g_PartsBin->GetLabelText(), "");
    EXPECT_EQ(g_PartsBin->HandleClick(nullptr, 0), 0);
}

TEST_F(LabModuleTest, HoveringOverAPartNamesIt)
{
    AddShapes();
    AddNames();
    AddDrawer(1, {9, 10, 16});
    AddDrawer(4, {11 + 30 * 6, 11 + 30 * 1});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    RunTicks(2);

    PointAt(ItemCentre(1));
    int16_t shape = 0, code = 0;
    // HoverTest reports through its two out parameters and changes no label itself; the label and
    // cursor checked further down are set in the idle turns.
    ASSERT_EQ(g_PartsBin->HoverTest(0, &shape, &code), 1);
    EXPECT_EQ(shape, kCursorOpenHand);
    EXPECT_EQ(code, 10);
    RunTicks(1);
    EXPECT_EQ(g_LabCursorShape, kCursorOpenHand);
    EXPECT_STREQ(g_PartsBin->GetLabelText(), "Mirror");

    // A part with no name in the table gets an empty label, not the first
    // name of the list.
    PointAt(ItemCentre(2));
    RunTicks(1);
    EXPECT_EQ(g_PartsBin->GetLastHoverCode(), 16);
    EXPECT_STREQ(g_PartsBin->GetLabelText(), "");

    // The code names colour and type together.
    g_PartsBin->SelectDrawer(4);
    PointAt(ItemCentre(0));
    ASSERT_EQ(g_PartsBin->HoverTest(0, &shape, &code), 1);
    // The code is 191, the same number AddNames gives a string. The drawer's other part, 11 + 30 *
    // 1 = 41, has the same type but no name.
    EXPECT_EQ(code, 11 + 30 * 6);
    RunTicks(1);
    EXPECT_STREQ(g_PartsBin->GetLabelText(), "Blue-green filter");

    // Away from the window: no hover, the cursor is the normal one again.
    PointAt(CPoint16(400, 200));
    RunTicks(1);
    EXPECT_EQ(g_LabCursorShape, 0);
    EXPECT_EQ(g_PartsBin->GetLastHoverCode(), -1);
    EXPECT_STREQ(g_PartsBin->GetLabelText(), "");
}

TEST_F(LabModuleTest, StockThatRunsOutBlanksThePartInBothViews)
{
    AddShapes();
    AddDrawer(1, {0, 10, 9});
    AddDrawer(2, {10});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    // Counting stock, as the challenge activities do: one mirror of each
    // view may be taken, and a part without an allowance is not offered.
    int16_t allowance[22] = {};
    // The block of type 9 has no place in the allowance array and yields -1. The result must
    // therefore be checked before it is used as an index; the types indexed below do have a place.
    ASSERT_EQ(AllowanceIndex(9, 0), -1);
    allowance[AllowanceIndex(0, 0)] = 3;
    allowance[AllowanceIndex(10, 0)] = 1;
    g_PartsBin->FillDrawers(allowance);
    g_PartsBin->SelectDrawer(1);
    // Refilling drops type 9, so of {0, 10, 9} two parts remain and the mirror is item 1. Drawer 0
    // then holds type 0, this mirror and the mirror of drawer 2, in that order.
    EXPECT_EQ(g_PartsBin->GetItemCount(1), 2);
    CObstacle* mirror = g_PartsBin->GetItem(1, 1);
    ASSERT_EQ(mirror->GetType(), 10);
    EXPECT_EQ(g_PartsBin->GetStock(1, 1), 1);

    // The second argument gives the direction: 0 takes one from the stock and 1 gives one back. It
    // changes the counts, and RefreshDrawer then brings the look of the parts into line.
    g_PartsBin->AdjustCount(mirror, 0);
    EXPECT_EQ(g_PartsBin->GetStock(1, 1), 0);
    EXPECT_EQ(g_PartsBin->GetStock(0, 1), 0) << "the all-items drawer follows";
    EXPECT_EQ(g_PartsBin->GetStock(2, 0), 1) << "only the first of each view";
    g_PartsBin->RefreshDrawer();
    EXPECT_TRUE(mirror->IsInBinLook());
    RunTicks(2);
    PointAt(ItemCentre(1));
    // Both out parameters may be null when only the answer is wanted.
    EXPECT_EQ(g_PartsBin->HoverTest(0, nullptr, nullptr), 0) << "a blank part cannot be taken";

    g_PartsBin->AdjustCount(mirror, 1);
    g_PartsBin->RefreshDrawer();
    EXPECT_EQ(g_PartsBin->GetStock(0, 1), 1);
    EXPECT_FALSE(mirror->IsInBinLook());
}

TEST_F(LabModuleTest, BinCountsFollowTheLabelledMovablePartsAndSourcesAlwaysTakeOne)
{
    AddShapes();
    AddDrawer(1, {13, 10});
    EnterLab();
    ASSERT_NE(g_LabTableScreen, nullptr);
    g_PartsBin->SelectDrawer(1);
    // The drawer's slots of the source (type 13) and of the mirror.
    int sourceSlot = -1, mirrorSlot = -1;
    // The slots are found by type, so the test does not depend on the order in which the bin lays
    // out the list.
    for (int k = 0; k < g_PartsBin->GetItemCount(1); ++k)
        (g_PartsBin->GetItem(1, k)->GetType() == 13 ? sourceSlot : mirrorSlot) = k;
    ASSERT_GE(sourceSlot, 0);
    ASSERT_GE(mirrorSlot, 0);
    const int16_t stock = g_PartsBin->GetStock(1, mirrorSlot);
    // Both stocks must start equal, because the single baseline serves the checks on the source as
    // well.
    ASSERT_EQ(g_PartsBin->GetStock(1, sourceSlot), stock);

    struct Placed
    {
        int slot;
        int16_t label;
        int32_t mode;
    } placed[] = {{sourceSlot, 2, 0}, {mirrorSlot, 1, 0}, {mirrorSlot, 3, 0}, {mirrorSlot, 3, 1}};
    // Of the mirrors, the first has too low a label, the second counts, and the third has the
    // right label but is fixed by mode 1. The source is movable and has label 2.
    for (const Placed& p : placed) {
        // The clone is held by a bare pointer only while it is set up; AddObject takes ownership
        // two steps later, with nothing in between that returns.
        CObstacle* part = CloneBinObject(*g_PartsBin->GetItem(1, p.slot)).release();
        part->SetLabel(p.label);
        part->CycleMode(p.mode);
        g_LabTableScreen->AddObject(std::unique_ptr<CObstacle>(part));
    }
    ASSERT_EQ(g_LabTableScreen->GetSources().size(), 1u);

    // Only the movable mirror labelled 3 counts; the source takes one away
    // whether the parts give back or not.
    g_LabTableScreen->AdjustBinCounts(2, 1);
    EXPECT_EQ(g_PartsBin->GetStock(1, mirrorSlot), stock + 1);
    EXPECT_EQ(g_PartsBin->GetStock(1, sourceSlot), stock - 1);
    g_LabTableScreen->AdjustBinCounts(2, 0);
    EXPECT_EQ(g_PartsBin->GetStock(1, mirrorSlot), stock);
    EXPECT_EQ(g_PartsBin->GetStock(1, sourceSlot), stock - 2);
}

// Ends a drag after a few looks at the button, the pointer moving right by
// `step` at each look.
class ScriptedPointer final : public IObstaclePointer
{
public:
    explicit ScriptedPointer(CPoint16 at, int16_t step = 10) : m_at(at), m_step(step) {}
    CPoint16 GetClickPoint() override { return m_at; }
    // The button reads as held for three looks and as released on the fourth. Counting looks
    // instead of time ends the drag loop whatever the clock does.
    int16_t GetMouseButton() override { return ++polls < 4 ? 1 : 0; }
    CPoint16 GetMousePos() override
    {
        // The position depends on the looks so far and not on its own calls. With a step of 10 the
        // pointer is 30 to the right after the third look and 40 at the release.
        return CPoint16(static_cast<int16_t>(m_at.x + m_step * polls), m_at.y);
    }
    bool IsGhostActive() override { return false; }
    void RaiseCursorLayer(int16_t) override {}
    int16_t TrackRimSide(CObstacle*, CPoint16, int16_t* side) override
    {
        *side = 0;
        return 0;
    }
    int polls = 0;

private:
    CPoint16 m_at;
    int16_t m_step;
};

TEST_F(LabModuleTest, APartIsPickedUpAsACloneThatFollowsThePointer)
{
    AddShapes();
    AddDrawer(1, {9, 10});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    RunTicks(2);
    const CPoint16 at = ItemCentre(1);
    PointAt(at);
    RunTicks(1);
    ASSERT_EQ(g_LabCursorShape, kCursorOpenHand);

    ScriptedPointer pointer(at);
    // The engine's own pointer is kept and put back after the drag, since the scripted one lives
    // only as long as this test.
    IObstaclePointer* before = GetObstaclePointer();
    SetObstaclePointer(&pointer);
    queue.InjectMouseDown(Button::Left, at.x, at.y);
    CCorAnim* anim = VisibleItemAnim(1);
    // The drag loop runs inside this call, which returns once the scripted button is released. The
    // part is then still carried by the bin until someone takes it.
    ASSERT_EQ(g_PartsBin->HandleClick(anim, 0), 1);
    queue.InjectMouseUp(Button::Left, at.x, at.y);
    SetObstaclePointer(before);

    EXPECT_EQ(pointer.polls, 4) << "the clone followed the pointer until release";
    EXPECT_EQ(g_LabCursorShape, kCursorClosedHand);
    // Ownership passes to the caller and the bin is free again. The part has an animation of its
    // own, so the one in the drawer stays where it was.
    std::unique_ptr<CObstacle> part = g_PartsBin->TakeCarriedItem();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetType(), 10);
    EXPECT_NE(part->GetMainAnim(), anim);
    EXPECT_FALSE(g_PartsBin->IsCarrying());
    EXPECT_EQ(g_PartsBin->GetStock(1, 1), kUnlimitedStock) << "no counting outside a challenge";
    // While a part is carried the bin refuses clicks.
    ScriptedPointer again(at);
    SetObstaclePointer(&again);
    // The first pickup left the closed hand, and no idle turn runs here to change it back, so the
    // open hand that goes before a pickup is set directly.
    g_LabCursorShape = kCursorOpenHand;
    queue.InjectMouseDown(Button::Left, at.x, at.y);
    ASSERT_EQ(g_PartsBin->HandleClick(anim, 0), 1);
    // The part from the click before has not been taken, so the bin is still carrying and must
    // refuse a second one.
    EXPECT_EQ(g_PartsBin->HandleClick(anim, 0), 0);
    queue.InjectMouseUp(Button::Left, at.x, at.y);
    SetObstaclePointer(before);
}

TEST_F(LabModuleTest, APartTakenFromTheBinIsPlacedOnTheTable)
{
    AddShapes();
    AddDrawer(1, {9, 10});
    EnterLab();
    ASSERT_NE(g_LabTableScreen, nullptr);
    RunTicks(2);
    const CPoint16 at = ItemCentre(1);
    PointAt(at);
    RunTicks(1);
    ASSERT_EQ(g_LabCursorShape, kCursorOpenHand);

    // Dragged from the bin to the middle of the table and let go there.
    ScriptedPointer pointer(at, 100);
    IObstaclePointer* before = GetObstaclePointer();
    SetObstaclePointer(&pointer);
    queue.InjectMouseDown(Button::Left, at.x, at.y);
    // Unlike the bin's own HandleClick, the module's handler also passes the carried part on to
    // the table, so the bin carries nothing afterwards.
    EXPECT_EQ(LabModuleAnimClicked(VisibleItemAnim(1), 0), 1);
    queue.InjectMouseUp(Button::Left, at.x, at.y);
    SetObstaclePointer(before);
    EXPECT_FALSE(g_PartsBin->IsCarrying());
    ASSERT_EQ(g_LabTableScreen->GetObjects().size(), 1u);
    EXPECT_EQ(g_LabTableScreen->GetObjects()[0]->GetType(), 10);
    EXPECT_EQ(app.GetBusyCount(), 0);
}

TEST_F(LabModuleTest, TheExitButtonQuitsOnlyWhenReleasedOverIt)
{
    AddShapes();
    EnterLab();
    ASSERT_NE(g_LabExitButton, nullptr);
    CCorAnim* exitAnim = g_LabExitButton->GetAnim();
    // Pressed, then let go away from the button: handled, the lab stays.
    queue.InjectMouseDown(Button::Left, 40, 455);
    queue.InjectMouseMove(300, 300);
    queue.InjectMouseUp(Button::Left, 300, 300);
    EXPECT_EQ(LabModuleAnimClicked(exitAnim, 0), 1);
    RunTicks(3);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(g_LabExitButton->IsPressed(), 0);
}

TEST_F(LabModuleTest, ChallengeHintsHideEmptyDrawersAndLeaveNothingBehind)
{
    AddShapes();
    AddDrawer(1, {9});
    AddDrawer(3, {10});
    EnterLab();
    ASSERT_NE(g_PartsBin, nullptr);
    g_PartsBin->ShowDrawerButtonsForChallenge();
    EXPECT_EQ(g_PartsBin->FirstStockedDrawer(), 1);
    // The hints may add animations while they blink but must remove them all, so the list has to
    // be the same length afterwards.
    const size_t anims = app.GetAnimList()->GetCount();
    g_PartsBin->BlinkWheelHint();
    g_PartsBin->BlinkDrawerHints();
    EXPECT_EQ(app.GetAnimList()->GetCount(), anims);
    g_PartsBin->EmptyAll();
    EXPECT_EQ(g_PartsBin->GetItemCount(0), 0);
    // With no part left in the bin the search gives 7, where it gave 1 while drawer 1 was stocked;
    // callers must not take that for a stocked drawer.
    EXPECT_EQ(g_PartsBin->FirstStockedDrawer(), 7);
}

TEST(LabNeighbourCalls, BookAndHelpPanelGoThroughTheProgram)
{
    // Static, so that the lambdas below can reach them without a capture.
    static int books = 0;
    static int16_t shown = 0;
    g_LabSuspendedForBook = 0;
    g_QuickPanelOpen = 0;
    // A default record has no handlers. The calls must then do nothing at all, flags included, or
    // the lab would wait for a book or panel that never opened.
    SetLabNeighbours(LabNeighbours{});
    LabEnterBook();
    LabOpenQuickPanel(1);
    EXPECT_EQ(g_LabSuspendedForBook, 0) << "nothing installed: nothing happens";
    EXPECT_EQ(g_QuickPanelOpen, 0);

    LabNeighbours n;
    n.enterBook = [] { ++books; };
    n.showQuickPanel = [](int16_t content) { shown = content; };
    SetLabNeighbours(n);
    LabEnterBook();
    EXPECT_EQ(books, 1);
    EXPECT_EQ(g_LabSuspendedForBook, 1);
    LabOpenQuickPanel(1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(g_QuickPanelOpen, 1);
    QuickPanelClosed();
    EXPECT_EQ(g_QuickPanelOpen, 0);
    // The handlers and flags are global and would reach later tests, so both are put back to their
    // empty state.
    SetLabNeighbours(LabNeighbours{});
    g_LabSuspendedForBook = 0;
}

TEST(BinItemCodes, PackTypeColourAndHits)
{
    struct
    {
        int16_t code, type, colour, hits;
    } cases[] = {
        {10, 10, 0, 0}, {13 + 30 * 7, 13, 7, 0}, {12 + 30 * 8 + 900 * 3, 12, 8, 3}, {-5, 0, 0, 0}};
    for (const auto& c : cases) {
        const BinItemCode s = SplitItemCode(c.code);
        EXPECT_EQ(s.type, c.type) << c.code;
        EXPECT_EQ(s.colour, c.colour) << c.code;
        EXPECT_EQ(s.hits, c.hits) << c.code;
        if (c.code >= 0) {
            EXPECT_EQ(MakeItemCode(s.type, s.colour, s.hits), c.code);
        }
    }
}

TEST(LabLayout, ConstantsAgree)
{
    // Taken together, the table is as wide as its frame, moved one pixel to the right, and two
    // pixels less high.
    EXPECT_EQ(kTableRect.left, kLabTableFrame.left + 1);
    EXPECT_EQ(kTableRect.top, kLabTableFrame.top + 2);
    EXPECT_EQ(kTableRect.right, kLabTableFrame.right + 1);
    EXPECT_EQ(kTableRect.bottom, kLabTableFrame.bottom);
    EXPECT_EQ(kTableTopLeft + kTableSurfaceInset, kTableSurfaceOrigin);
    EXPECT_EQ(kNegTableTopLeft, CPoint16(-kTableTopLeft.x, -kTableTopLeft.y));
    // Compared exactly, not within a tolerance: the constant must be the float nearest to this
    // double result.
    EXPECT_EQ(kPi, static_cast<float>(2.0 * std::asin(1.0)));
    EXPECT_EQ(kRadToDeg, 180.0f / kPi);
}

} // namespace

// --- users' preference folders --------------------------------------------------------

class UserPrefsTest : public kvtest::AppTest
{
protected:
    UserPrefsTest()
    {
        base = dir.str() + "/";
        // Both functions read the members at each call, so a test changes the user just by
        // assigning to `user`. They are set before the startup below, so that it already finds the
        // test's folder.
        GetCoreGlobals().installPath = [this] { return base; };
        GetCoreGlobals().currentUser = [this] { return user; };
        app.BeginStartup();
    }
    ~UserPrefsTest() override { app.ReleaseStartupObjects(); }

    // Writes a preferences file whose product words are `first` + index.
    void WritePrefs(const char* folder, uint16_t first)
    {
        // The record is 17 words of two bytes. With `first` at 100, word 2 holds 102 and word 15
        // holds 115, so a value read back shows which file and which word it came from.
        uint8_t record[34];
        for (int i = 0; i < 17; ++i)
            platform::StoreU16LE(record + 2 * i, static_cast<uint16_t>(first + i));
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_EQ(app.GetCorPrefs()->WriteAppRecord(folder, record, sizeof record), 1);
    }

    std::string base;
    std::string user = "Guest";
};

// An entry is added to the base folder only if it stays below it. A parent step, a leading slash,
// a drive letter or an entry too long for the buffer each fall back to the base folder.
TEST_F(UserPrefsTest, FoldersComeFromTheUserListAndNeverLeaveTheBase)
{
    const std::string longEntry(300, 'a');
    dir.write("Zudur.ini", "[User List]\nAnn=kids\\ann\\\nUp=..\\x\\\nRoot=/etc/\nDrive=C:\\x\\\n"
                           "Long=" +
                               longEntry + "\\\n");
    struct
    {
        const char* name;
        std::string folder;
    } cases[] = {
        {"Guest", base}, // no entry: the base folder itself
        {"Ann", base + "kids\\ann\\"},
        {"Up", base},
        {"Root", base},
        {"Drive", base},
        {"Long", base}, // cut to fit it would name another folder
    };
    for (const auto& c : cases) {
        char out[kMaxPath];
        GetUserPrefsPath(c.name, out);
        EXPECT_EQ(std::string(out), c.folder) << c.name;
    }
}

TEST_F(UserPrefsTest, LoadingTakesTheUsersRecordButTheMachinesThirdWord)
{
    dir.write("Zudur.ini", "[User List]\nAnn=ann\\\n");
    // The default file holds 500 to 516 and Ann's holds 100 to 116. After loading Ann, word 2 must
    // be 502 and not her own 102, while words 0 and 15 are hers.
    WritePrefs(nullptr, 500);
    std::filesystem::create_directories(dir.str() + "/ann");
    WritePrefs((base + "ann/").c_str(), 100);

    user = "Ann";
    LoadUserPrefs();
    EXPECT_EQ(app.record[0], 100);
    EXPECT_EQ(app.record[2], 502) << "machine-wide";
    EXPECT_EQ(app.record[15], 115);

    // A guest without an entry reads the base folder's file, which here is
    // the default file as well.
    user = "Guest";
    LoadUserPrefs();
    EXPECT_EQ(app.record[0], 500);

    // Saving writes the user's file, and nothing without a user.
    user = "Ann";
    app.record[15] = 77;
    ASSERT_TRUE(SaveUserPrefs());
    // Cleared in memory first, so that the 77 can only have come from the saved file.
    app.record[15] = 0;
    LoadUserPrefs();
    EXPECT_EQ(app.record[15], 77);
    user.clear();
    EXPECT_FALSE(SaveUserPrefs());
}

// --- the gag player ------------------------------------------------------------------

class FakeNarrator final : public IGagNarrator
{
public:
    // Records what was asked for and returns `cut`: 0 lets the gag go on, anything else tells it
    // that the listener broke it off.
    int16_t PlayClipSequence(int16_t id, int16_t) override
    {
        played.push_back(id);
        return cut;
    }
    int16_t Speak(int16_t clip) override
    {
        played.push_back(clip);
        return cut;
    }
    int16_t SequenceLength(int16_t) override { return 3; }
    std::vector<int16_t> played;
    int16_t cut = 0;
};

class GagTest : public LabModuleTest
{
protected:
    size_t AnimCount() { return app.GetAnimList()->GetCount(); }
};

TEST_F(GagTest, TogglingPlaysOneGagThenSwitchesOff)
{
    AddShapes();
    EnterLab();
    FakeNarrator narrator;
    CGagPlayer player(&narrator);
    // The seed fixes the choice of gags for a given C library; the checks hold for any sequence
    // and name no particular kind.
    std::srand(7);
    const int16_t kind = player.Toggle();
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 4);
    EXPECT_TRUE(player.IsEnabled());
    const size_t played = narrator.played.size();
    EXPECT_EQ(player.Toggle(), 0);
    EXPECT_FALSE(player.IsEnabled());
    EXPECT_EQ(narrator.played.size(), played) << "switching off plays nothing";

    // Each gag is of a kind that did not play in the two turns before.
    std::vector<int16_t> kinds{kind};
    // Each round switches the player on, which plays a gag, and off again, which plays none but
    // keeps the last kind. The twelve rounds and the first gag give 13 kinds.
    for (int i = 0; i < 12; ++i) {
        player.Toggle();
        player.Toggle();
        kinds.push_back(static_cast<int16_t>(player.GetLastKind()));
    }
    // Starts at the third gag, the first with two before it. Four kinds less the last two leave
    // two to choose from.
    for (size_t i = 2; i < kinds.size(); ++i) {
        EXPECT_NE(kinds[i], kinds[i - 1]) << i;
        EXPECT_NE(kinds[i], kinds[i - 2]) << i;
    }
}

TEST_F(GagTest, ACutShortGagStopsAndLeavesNoAnimationsBehind)
{
    AddShapes();
    EnterLab();
    FakeNarrator narrator;
    CGagPlayer player(&narrator);
    narrator.cut = 1;
    // The exchange must stop at its first clip and pass the cut on as its result.
    EXPECT_EQ(player.PlayExchange(2), 1);
    EXPECT_EQ(narrator.played, (std::vector<int16_t>{4404})) << "nothing after the cut";

    const size_t before = AnimCount();
    // The button is held down across both gags, so they are broken off at once; they must still
    // remove the animations they had set up.
    queue.InjectMouseDown(Button::Left, 5, 5);
    EXPECT_EQ(player.PlayPictureGag(0), 1);
    EXPECT_EQ(player.PlayScene(3), 1);
    queue.InjectMouseUp(Button::Left, 5, 5);
    EXPECT_EQ(AnimCount(), before);
    // Picture gags alternate their groups.
    EXPECT_EQ(player.GetLastPicture(), 0);
    // -1 leaves the choice to the player. Picture 0 was last and the scene in between did not
    // change that, so the next comes from the group that starts at 3.
    player.PlayPictureGag(-1);
    EXPECT_GE(player.GetLastPicture(), 3);
}
