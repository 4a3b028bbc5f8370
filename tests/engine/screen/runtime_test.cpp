// The engine's main road, headless: entering modules from their resource
// files, composing and presenting the screen, dispatching input and moving
// between modules.

#include "screen_app.h"

#include "engine/media/CCorIcon.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpot.h"
#include "engine/media/CTextList.h"
#include "engine/media/TextApi.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/null/null_cursor.h"
#include "platform/null/null_display.h"
#include "platform/null/null_fonts.h"
#include "platform/null/null_services.h"

#include <map>

namespace {

using namespace screentest;

// --- entering a module ---------------------------------------------------------

TEST_F(MainRoadTest, EnteringComposesTheLayersInOrder)
{
    // The hook has to be in the table before EnterModule, which runs it while building the module.
    app.tables[2].Init = [] {
        NewStatic(4, 20, 10, 1);             // 6 x 6 of 41 at module (20, 10)
        CCorAnim* anim = NewAnim(21, 10, 3); // 4 x 4 of 40 at module (21, 10)
        (void)anim;
    };
    app.EnterModule(2, 1);
    ASSERT_EQ(app.GetCurrentModule(), 2);
    EXPECT_EQ(app.GetModuleOrigin().x, 2);
    EXPECT_EQ(app.GetModuleOrigin().y, 3);

    // Expected: background, the static painted into it, the animation over
    // both, the back icon at (6, h - 39) over everything.
    std::vector<uint8_t> expected(size_t(kW) * kH, 22);
    // The fills follow the order of the layers, so a later one overwrites an earlier one just as
    // composition does. Where static and animation overlap, from (23, 13), the expected value is
    // therefore 40 and not 41.
    auto fill = [&](int l, int t, int w, int h, uint8_t c) {
        for (int y = t; y < t + h; ++y)
            for (int x = l; x < l + w; ++x)
                expected[size_t(y) * kW + x] = c;
    };
    fill(22, 13, 6, 6, 41);
    fill(23, 13, 4, 4, 40);
    fill(6, kH - 39, 8, 8, 30);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(Work(x, y), expected[size_t(y) * kW + x]) << x << "," << y;
    EXPECT_TRUE(ShownEqualsWork());
    EXPECT_EQ(g_log, std::vector<std::string>{"notify 1"});
    EXPECT_FALSE(app.IsBusy());
}

TEST_F(MainRoadTest, WithoutPointItemsASmallDesignIsCentred)
{
    reswriter::ResFileWriter w;
    w.Add("PAL", 6000, Palette());
    w.Add("SPR", 6000, SolidSprite(kW, kH, 26));
    // The item stops after the design size. With no points to go by, the origin centres the
    // design: (64 - 40) / 2 = 12 and (48 - 30) / 2 = 9.
    w.Add("PNT", 6001, Words({40, 30})); // design size only
    Write(6, w);
    app.EnterModule(6, 1);
    EXPECT_EQ(app.GetModuleOrigin().x, (kW - 40) / 2);
    EXPECT_EQ(app.GetModuleOrigin().y, (kH - 30) / 2);
}

// --- moving between modules ---------------------------------------------------

TEST_F(MainRoadTest, SpotClickSwitchesModule)
{
    app.tables[3].Init = [] { g_log.push_back("init 3"); };
    app.EnterModule(2, 1);
    // The spot belongs to the module just entered, so its target can be set only after
    // EnterModule.
    SetSpotModule(100, 3);
    // Entering module 2 logged a notification of its own; clearing it leaves the log to the
    // switch.
    g_log.clear();
    // The spot lies at module (30, 30) .. (40, 40), screen + (2, 3).
    app.HandleMouseDown(CPoint32{35, 36});
    EXPECT_EQ(app.GetCurrentModule(), 3);
    EXPECT_EQ(app.GetPreviousModule(), 2);
    // Init comes before the notification, so whoever is notified meets a module already set up.
    EXPECT_EQ(g_log, (std::vector<std::string>{"init 3", "notify 1"}));
    EXPECT_EQ(Work(0, 0), 23);
}

TEST_F(MainRoadTest, PushAndPopRestoreTheSameObjects)
{
    static int inits = 0, starts = 0;
    // Statics outlive a test, so they are reset by hand in case it runs more than once in a
    // process.
    inits = starts = 0;
    app.tables[4].Init = [] { ++inits; };
    app.tables[4].Start = [] { ++starts; };
    app.EnterModule(4, 1);
    CCorAnim* anim = NewAnim(5, 5, 3);
    NewStatic(4, 1, 1, 1);
    // The addresses are kept before the push. Equal contents would not be enough afterwards: the
    // same objects must return, since animation pointers such as anim are still held.
    CAnimList* anims = app.GetAnimList();
    CCorStaticAry* statics = app.GetStatics();
    CSpotList* spots = app.GetSpotList();
    g_log.clear();

    PushModule(5);
    EXPECT_TRUE(IsModulePushed());
    EXPECT_EQ(app.GetCurrentModule(), 5);
    EXPECT_NE(app.GetAnimList(), anims);
    // The pushed module works on an empty list of its own, so nothing it does can touch the kept
    // animations.
    EXPECT_EQ(app.GetAnimList()->GetCount(), 0u);

    PopModule();
    EXPECT_FALSE(IsModulePushed());
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(app.GetAnimList(), anims);
    EXPECT_EQ(app.GetStatics(), statics);
    EXPECT_EQ(app.GetSpotList(), spots);
    ASSERT_EQ(anims->GetCount(), 1u);
    EXPECT_EQ(anims->Anims()[0], anim);
    EXPECT_EQ(statics->Count(), 1);
    // Returning to the kept module must not run Init or Start again, which would add its objects a
    // second time.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(starts, 1);
    // In order, these are the push, the entry of module 5 and the return. The return sends no
    // notification 1 because module 4 is not entered anew.
    EXPECT_EQ(g_log, (std::vector<std::string>{"notify 5", "notify 1", "notify 6"}));
    // The restored static is back in the background page.
    EXPECT_EQ(Work(3, 4), 41);
}

TEST_F(MainRoadTest, BackIconInAPushedModuleReturnsToTheKeptOne)
{
    app.EnterModule(4, 1);
    CAnimList* anims = app.GetAnimList();
    PushModule(5);
    g_log.clear();
    // The icon's corner is at (6, kH - 39), so this point lies one pixel inside it.
    app.HandleMouseDown(CPoint32{7, kH - 38}); // the back icon
    EXPECT_FALSE(IsModulePushed());
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(app.GetAnimList(), anims);
    // Going back from a pushed module takes the same road as PopModule: the single notification 6
    // and the same animation list show that nothing was loaded afresh.
    EXPECT_EQ(g_log, std::vector<std::string>{"notify 6"});
}

// The program may end while a module is pushed: the kept module's objects go
// with the pushed one's (the sanitizer build sees any that stay behind).
TEST_F(MainRoadTest, ShutdownWithAModulePushedReleasesTheKeptModule)
{
    app.EnterModule(4, 1);
    NewAnim(5, 5, 3);
    NewStatic(4, 1, 1, 1);
    PushModule(5);
    // Both the kept and the pushed module now own an animation, so a shutdown that released only
    // the current lists would leave one behind.
    NewAnim(6, 6, 3);
    ASSERT_TRUE(IsModulePushed());
    app.ShutdownCore();
    EXPECT_FALSE(IsModulePushed());
    EXPECT_EQ(app.GetAnimList(), nullptr);
    EXPECT_EQ(app.GetStatics(), nullptr);
}

TEST_F(MainRoadTest, BusyCountIsZeroAfterEnteringTheLabFromHome)
{
    static int labClicks = 0;
    labClicks = 0;
    // Start switches modules while module 1 is still being entered, so one entry runs inside
    // another and each has to undo its own share of the busy count.
    app.tables[1].Start = [] { GoToModule(4); };
    app.tables[4].MouseDown = [](CPoint16) -> int16_t {
        ++labClicks;
        return 1;
    };
    app.EnterModule(1, 1);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(app.GetBusyCount(), 0);
    // The arrow is the visible sign of the zero count; the click below then checks that input
    // really gets through.
    EXPECT_EQ(cursors.Current(), cursors.Stock(platform::StockCursor::Arrow));
    app.HandleMouseDown(CPoint32{50, 5});
    EXPECT_EQ(labClicks, 1) << "input is accepted";

    // Leaving and entering the same module again must also balance the count.
    RestartModule();
    EXPECT_EQ(app.GetBusyCount(), 0);
}

TEST_F(MainRoadTest, QuitRequestGoesBackThenQuitsAtHome)
{
    app.EnterModule(1, 1);
    GoToModule(2);
    // The request takes effect in the next idle turn, hence an IdleTask after each one. The first
    // leads from module 2 back to home, module 1, and only a request made there quits.
    RequestQuit();
    app.IdleTask();
    EXPECT_EQ(app.GetCurrentModule(), 1);
    EXPECT_EQ(app.quits, 0);
    RequestQuit();
    app.IdleTask();
    EXPECT_EQ(app.quits, 1);
}

// --- transitions -------------------------------------------------------------

class TransitionTest : public MainRoadTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TransitionTest, EndsWithTheWholeNewPicturePresented)
{
    app.EnterModule(2, 1);
    ASSERT_TRUE(ShownEqualsWork());
    const int code = GetParam();
    // Code 4 dissolves from a saved copy of the old picture, so the page has to be saved before
    // the background changes.
    if (code == 4)
        app.SaveWorkPage();
    // A new picture everywhere: another background.
    SetBackground(static_cast<int16_t>(3000)); // an absolute id
    app.DrawScreen(&display, nullptr, static_cast<int16_t>(code));
    // The centre pixel proves that the new picture was composed; comparing the display with the
    // work page proves that the transition ran to its end.
    EXPECT_EQ(Work(kW / 2, kH / 2), 23);
    EXPECT_TRUE(ShownEqualsWork()) << "code " << code;
}

// Code 5 is absent because it presents nothing and would fail the final comparison.
// ComposeOnlyLeavesTheWindowAlone covers it.
INSTANTIATE_TEST_SUITE_P(AllCodes, TransitionTest,
                         ::testing::Values(-2, -1, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, -3));

TEST_F(MainRoadTest, ComposeOnlyLeavesTheWindowAlone)
{
    app.EnterModule(2, 1);
    const int presents = display.PresentCount();
    SetBackground(static_cast<int16_t>(3000));
    app.DrawScreen(&display, nullptr, 5);
    // The page already holds the new colour 23 while the display keeps 22, and the unchanged count
    // shows that nothing was presented at all.
    EXPECT_EQ(Work(0, 0), 23);
    EXPECT_EQ(display.PixelAt(0, 0), 22);
    EXPECT_EQ(display.PresentCount(), presents);

    // While the screen is held (printing) every composition is compose-only.
    app.SetScreenHeld(1);
    SetBackground(static_cast<int16_t>(4000));
    app.DrawScreen(&display, nullptr, 0);
    EXPECT_EQ(Work(0, 0), 24);
    EXPECT_EQ(display.PixelAt(0, 0), 22);
    app.SetScreenHeld(0);
    // Composing under the hold used up the dirty rectangles, so a refresh finds nothing to do. The
    // full draw below is what finally brings 24 to the display.
    app.RefreshScreen();
    EXPECT_EQ(display.PixelAt(0, 0), 22) << "nothing was left dirty";
    app.DrawScreen(&display, nullptr, 0);
    EXPECT_EQ(display.PixelAt(0, 0), 24);
}

// Two dirty corners of what lies behind, apart from each other and from the
// animation in front: a partial composition leaves the page as a whole one
// made it, the front animation in front also where neither corner reaches.
TEST_F(MainRoadTest, OverlappingAnimationsKeepTheirOrderWhenPartOfOneIsDirty)
{
    app.EnterModule(2, 1);
    // Composes everything once, keeps a copy of the page, then marks two single pixels of the
    // object behind and composes again. Any pixel that differs from the copy means that part of
    // the object was drawn over what lies in front.
    auto check = [&](const DibRect& behind, const DibRect& front) {
        app.InvalidateRect(nullptr);
        app.RefreshScreen();
        std::vector<uint8_t> whole(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                whole[size_t(y) * kW + x] = Work(x, y);
        // Guards against an empty test: the front animation must really be on top in the copy.
        ASSERT_EQ(Work(front.left + 1, front.top + 1), 40);
        const DibRect corners[] = {
            {behind.left, behind.top, behind.left + 1, behind.top + 1},
            {behind.right - 1, behind.bottom - 1, behind.right, behind.bottom}};
        for (const DibRect& corner : corners) {
            // Right and bottom edges are exclusive, so a corner may touch the front animation's
            // edge without meeting it.
            ASSERT_FALSE(RectsMeet(corner, front));
            app.InvalidateRect(&corner);
        }
        // The rectangles must stay separate. Merged into one they would span the front animation
        // too, which would then be redrawn anyway and hide a mistake in the order.
        ASSERT_EQ(app.GetDirtyRects()->GetCount(), 2u);
        app.RefreshScreen();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(Work(x, y), whole[size_t(y) * kW + x]) << x << "," << y;
    };

    // An animation behind another.
    CCorAnim* back = NewAnim(20, 10, 4);  // 6 x 6 of 41
    CCorAnim* front = NewAnim(21, 11, 3); // 4 x 4 of 40, inside it
    check(back->GetScreenRect(), front->GetScreenRect());
    // The first pair must go, or it could lie over the frame that is examined next.
    DisposeAllAnims();

    // The highlighted frame of a spot behind an animation on its top edge.
    CSpot* spot = app.GetSpotList()->Spots().front();
    spot->SetHighlighted(true);
    app.SetSpotsVisible(1);
    const DibRect frame = spot->GetFrameRect();
    // Only the upper strip of the frame, two pixels high, serves as the object behind, so that
    // both of its corners lie on pixels that the frame draws.
    const DibRect top{frame.left, frame.top, frame.right, frame.top + 2};
    // NewAnim takes module coordinates, so the screen position is converted back. Four pixels in
    // from the left and one above the top, the animation crosses the strip and leaves both its
    // ends free.
    front = NewAnim(int16_t(app.ToModuleH(int16_t(frame.left + 4))),
                    int16_t(app.ToModuleV(int16_t(frame.top - 1))), 3);
    check(top, front->GetScreenRect());
}

TEST_F(MainRoadTest, DissolveWithoutASavedPageFallsBackToACopy)
{
    app.EnterModule(2, 1);
    SetBackground(static_cast<int16_t>(3000));
    // No SaveWorkPage has run, so code 4 has no old picture to dissolve from; the new one must
    // still arrive complete.
    app.DrawScreen(&display, nullptr, 4);
    EXPECT_TRUE(ShownEqualsWork());
}

// --- input ------------------------------------------------------------------

struct KeyCase
{
    int key;
    bool ctrl, alt, shift;
    bool adultKey, quitKey;
    int quits, adult, moduleKeys;
};

class KeyRuleTest : public MainRoadTest, public ::testing::WithParamInterface<KeyCase>
{
};

int g_keys = 0;

TEST_P(KeyRuleTest, FirstMatchingRuleApplies)
{
    const KeyCase& c = GetParam();
    app.tables[2].KeyDown = [](int16_t) { ++g_keys; };
    app.EnterModule(2, 1);
    // Reset after the module has been entered, so that only the key under test is counted.
    g_keys = 0;
    app.EnableAdultSectionKey(c.adultKey);
    app.EnableQuitKey(c.quitKey);
    // HandleKeyDown receives the bare key, so the queue has to be told first which modifiers are
    // held.
    queue.InjectKeyDown(c.key, {c.ctrl, c.alt, c.shift});
    app.HandleKeyDown(c.key);
    EXPECT_EQ(app.quits, c.quits);
    EXPECT_EQ(app.adultCalls, c.adult);
    EXPECT_EQ(g_keys, c.moduleKeys);
}

// Every row expects exactly one receiver. Control with X or Q quits, control with A needs alt or
// shift as well, and a combination whose switch is off falls through to the module like an
// ordinary key.
INSTANTIATE_TEST_SUITE_P(Keys, KeyRuleTest,
                         ::testing::Values(KeyCase{'X', true, false, false, true, true, 1, 0, 0},
                                           KeyCase{'X', false, false, false, true, true, 0, 0, 1},
                                           KeyCase{'Q', true, false, false, true, true, 1, 0, 0},
                                           KeyCase{'Q', true, false, false, true, false, 0, 0, 1},
                                           KeyCase{'A', true, true, false, true, true, 0, 1, 0},
                                           KeyCase{'A', true, false, true, true, true, 0, 1, 0},
                                           KeyCase{'A', true, false, false, true, true, 0, 0, 1},
                                           KeyCase{'A', true, true, false, false, true, 0, 0, 1},
                                           KeyCase{'S', true, true, false, true, true, 0, 0, 1},
                                           KeyCase{'K', false, false, false, true, true, 0, 0, 1}));

TEST_F(MainRoadTest, InputIsIgnoredWhileBusy)
{
    app.tables[2].KeyDown = [](int16_t) { ++g_keys; };
    app.EnterModule(2, 1);
    g_keys = 0;
    StartWatchCursor();
    app.HandleKeyDown('K');
    EXPECT_EQ(g_keys, 0);
    EXPECT_EQ(cursors.Current(), cursors.Stock(platform::StockCursor::Wait));
    StopWatchCursor();
    app.HandleKeyDown('K');
    // The count is 1 and not 2: a key pressed while busy is dropped and not kept for later.
    EXPECT_EQ(g_keys, 1);

    // One stop too many must not leave the program deaf from then on.
    StopWatchCursor();
    // The count stops at zero, so a surplus stop does not carry over.
    EXPECT_EQ(app.GetBusyCount(), 0);
    app.HandleKeyDown('K');
    EXPECT_EQ(g_keys, 2);
    EXPECT_EQ(cursors.Current(), cursors.Stock(platform::StockCursor::Arrow));
}

TEST_F(MainRoadTest, ClickOutsideTheClickRectIsNotRecorded)
{
    app.EnterModule(2, 1);
    CRect16 r(0, 0, 10, 10);
    app.SetClickRect(&r);
    app.HandleMouseDown(CPoint32{20, 20});
    // Starting from -1 shows that the call writes its outputs even though no click was recorded:
    // both become 0.
    int16_t x = -1, y = -1;
    app.GetLastClickPos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(box.Beeps(), std::vector<unsigned>{0}) << "a click outside asks for the beep";
    app.HandleMouseDown(CPoint32{5, 6});
    app.GetLastClickPos(&x, &y);
    // The position is given in screen coordinates, just as it came in. GetClickLocation is the
    // call that takes off the module origin.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    EXPECT_EQ(box.Beeps().size(), 1u);
}

// --- idle turns -----------------------------------------------------------------

TEST_F(MainRoadTest, IdleRunsOncePerTickAndStepsAnimations)
{
    static int idles = 0;
    idles = 0;
    app.tables[2].Idle = [] { ++idles; };
    app.EnterModule(2, 1);
    CCorAnim* anim = NewAnim(0, 0, 3);
    AnimAddMoveBy(anim, 1, 0);
    // Entering the module may already have run the hook, so counting starts here.
    idles = 0;
    // A tick is a sixtieth of a second, about 17 ms, so 20 ms make one new tick due. The second
    // IdleTask falls in the same tick and must do nothing.
    clock.Advance(20);
    app.IdleTask();
    app.IdleTask();
    EXPECT_EQ(idles, 1);
    EXPECT_EQ(GetAnimH(anim), 1);
    // One step moves the animation to module (1, 0), whose top left pixel on the screen is (1 + 2,
    // 0 + 3) = (3, 3).
    EXPECT_EQ(display.PixelAt(3, 3), 40) << "the moved animation is presented";
}

TEST_F(MainRoadTest, CloseDuringANestedIdleTurnWaitsForTheOuterTurn)
{
    static platform::NullEventQueue* events = nullptr;
    static int closes = 0;
    static bool listsAlive = false;
    // The idle hook is a lambda without captures, so it reaches the queue and reports back through
    // statics.
    events = &queue;
    closes = 0;
    queue.SetHandler(platform::kFrameWindow, [this](const platform::Message& m) -> intptr_t {
        if (m.message == platform::WM_CLOSE) {
            ++closes;
            app.ShutdownCore(); // what the frame's close leads to
        }
        return 0;
    });
    app.tables[2].Idle = [] {
        CAnimList* before = g_CoreApp->GetAnimList();
        // The close is already waiting when Delay starts its nested turns. Handled there, it would
        // shut the core down and free the lists while the outer turn is still working with them.
        events->Post(platform::kFrameWindow, platform::WM_CLOSE);
        Delay(2); // nested idle turns
        // Judged inside the hook, straight after the nested turns, because the lists are gone once
        // the close has been served.
        listsAlive = closes == 0 && g_CoreApp->GetAnimList() == before && before != nullptr;
    };
    app.EnterModule(2, 1);
    NewAnim(0, 0, 3);
    clock.Advance(20);
    // This turn contains the nested ones and must leave the close waiting; the next outer turn
    // delivers it.
    app.IdleTask();
    EXPECT_TRUE(listsAlive);
    EXPECT_EQ(closes, 0);
    app.IdleTask();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(app.IsStarted());
}

// --- press tracking ---------------------------------------------------------------

TEST_F(MainRoadTest, TrackedButtonReleasedOutsideShowsTheOutsidePicture)
{
    app.EnterModule(2, 1);
    CCorAnim* anim = NewAnim(5, 5, 3); // screen (7, 8), 4 x 4
    // Tracking starts from the recorded click, so this point has to lie on the animation. The
    // queued moves then take the pointer out before the button is released.
    app.SetLastClickPos(8, 9);
    queue.InjectMouseMove(9, 9);
    queue.InjectMouseMove(30, 30);
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 30, 30);
    EXPECT_EQ(TrackAnimButton(anim, 3, 4), 0);
    // Picture 3 is for the pointer inside and 4 for outside; the last one shown stays after the
    // release.
    EXPECT_EQ(GetAnimSprite(anim), 4);
    EXPECT_EQ(cursors.Capture(), platform::kAnyWindow) << "the capture is released";

    app.SetLastClickPos(40, 40); // not on the animation: nothing is tracked
    // This release lies on the animation. If tracking did start, it would count as inside and show
    // picture 3, so the unchanged 4 proves that it did not.
    queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 8, 9);
    EXPECT_EQ(TrackAnimButton(anim, 3, 4), 0);
    EXPECT_EQ(GetAnimSprite(anim), 4);
}

TEST_F(MainRoadTest, TrackingEndsOnQuitAndLeavesItForTheRunLoop)
{
    app.EnterModule(2, 1);
    CCorAnim* anim = NewAnim(5, 5, 3);
    app.SetLastClickPos(8, 9);
    queue.Post(platform::kAnyWindow, platform::WM_QUIT);
    // No release is queued; the quit message alone has to end the tracking, which counts as no
    // click.
    EXPECT_EQ(TrackAnimButton(anim, 4, 3), 0);
    platform::Message m;
    // The message must still be in the queue, because the run loop ends on it. Looking without
    // removing keeps it there.
    EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::WM_QUIT, platform::WM_QUIT,
                           platform::PM_NOREMOVE));
}

// --- sounds with cues ------------------------------------------------------------

std::vector<uint8_t> Cues(const std::vector<std::pair<uint32_t, int16_t>>& cues)
{
    // A count word comes first, then 12 bytes for each cue: the time in milliseconds over four
    // bytes, four zero bytes, the sprite number over two and two more zeros. Times go low byte
    // first, so 500 is F4 01 00 00, and two cues make an item of 26 bytes.
    std::vector<uint8_t> item = Words({int(cues.size())});
    for (const auto& [ms, sprite] : cues) {
        for (int i = 0; i < 4; ++i)
            item.push_back(uint8_t(ms >> (8 * i)));
        item.insert(item.end(), {0, 0, 0, 0, uint8_t(sprite), uint8_t(sprite >> 8), 0, 0});
    }
    return item;
}

TEST_F(MainRoadTest, SoundCuesChangeThePictureOnTime)
{
    reswriter::ResFileWriter w;
    w.Add("PAL", 8000, Palette());
    w.Add("SPR", 8000, SolidSprite(kW, kH, 28));
    w.Add("SPR", 8003, SolidSprite(4, 4, 40));
    w.Add("SPR", 8004, SolidSprite(4, 4, 41));
    w.Add("SPR", 8005, SolidSprite(4, 4, 42));
    // One byte per sample, so as many bytes as the sample rate last one second; 128 is the middle
    // of the unsigned range and therefore silence.
    w.Add("SND", 8050, std::vector<uint8_t>(size_t(app.GetSampleRate()), 128)); // one second
    w.Add("CUE", 8050, Cues({{0, 3}, {500, 4}}));
    Write(8, w);
    static std::vector<std::pair<uint32_t, int16_t>> seen;
    static CCorAnim* shown = nullptr;
    seen.clear();
    // An empty table removes hooks that could get in the way; only Idle is then set.
    app.tables[8] = ModuleJumpTable{};
    app.tables[8].Idle = [] {
        const int16_t sprite = GetAnimSprite(shown);
        // Only changes are noted, so seen ends up as a list of pictures, each with the tick at
        // which it first appeared.
        if (seen.empty() || seen.back().second != sprite)
            seen.emplace_back(TickCount(), sprite);
    };
    app.EnterModule(8, 1);
    shown = NewAnim(0, 0, 5);
    const uint32_t start = TickCount();
    // The list ends with a zero, and 50 leads to the items numbered 8050 in this module.
    const uint16_t list[] = {50, 0};
    int16_t channel = 0;
    // The call returns only when the sound is over. Idle turns go on meanwhile, and they are what
    // fills seen.
    EXPECT_EQ(PlaySoundsWithCues(shown, 0, 0, &channel, list), 0);
    EXPECT_NE(channel, 0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].second, 3);
    EXPECT_LE(seen[0].first - start, 1u);
    EXPECT_EQ(seen[1].second, 4);
    // Half a second is 30 ticks at 60 a second; one tick either way is allowed because cues can be
    // noticed only at a turn.
    EXPECT_NEAR(double(seen[1].first - start), 30.0, 1.0);
    EXPECT_EQ(GetAnimSprite(shown), 4) << "the last cue's picture stays";
    EXPECT_EQ(app.GetBusyCount(), 0);
}

// --- sprites from picture files -------------------------------------------------

TEST_F(MainRoadTest, PictureFileColoursAreBrightenedAndNeverSeeThrough)
{
    // The bytes 0 and 1 form the word 256, the number of entries that follow. All are (200, 0, 0)
    // except the greys 95 at 50 and 94 at 60 and the black at 70, so each expected match has a
    // single candidate.
    std::vector<uint8_t> pal{0, 1};
    for (int i = 0; i < 256; ++i) {
        uint8_t c[3] = {200, 0, 0};
        if (i == 50)
            c[0] = c[1] = c[2] = 95;
        if (i == 60)
            c[0] = c[1] = c[2] = 94;
        if (i == 70)
            c[0] = 0;
        pal.insert(pal.end(), c, c + 3);
    }
    reswriter::ResFileWriter w;
    w.Add("PAL", 9000, pal);
    w.Add("SPR", 9000, SolidSprite(kW, kH, 29));
    Write(9, w);
    app.EnterModule(9, 1);
    ASSERT_EQ(app.GetBlackIndex(), 70);

    // A 2 x 1 picture of colours 1 and 2.
    std::vector<uint8_t> pcx(128, 0);
    // The header says run-length encoding with 8 bits per pixel. The limits are inclusive, so an x
    // maximum of 1 means two pixels and the y maximum left at 0 means one row.
    pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
    pcx[8] = 1;  // x max
    pcx[65] = 1; // planes
    pcx[66] = 2; // bytes per line
    // Values below C0 stand for themselves, so 1 and 2 are the two pixels. The 0C announces the
    // 768 bytes of palette after it.
    pcx.insert(pcx.end(), {1, 2, 0x0C});
    std::vector<uint8_t> colours(768, 0);
    colours[3] = colours[4] = colours[5] = 64; // colour 1
    pcx.insert(pcx.end(), colours.begin(), colours.end());
    ASSERT_TRUE(platform::WriteFileAtomic(dir.str() + "/pic.pcx", pcx));

    // The brightness works as a curve and not as a factor: 255 * (64 / 255) ^ (1 / 1.4) is just
    // under 95. Rounding gives 95 and entry 50; cutting off the fraction would give 94 and entry
    // 60.
    app.brightness = 1.4;
    const int16_t id = CreateSpriteFromPCX("pic.pcx");
    ASSERT_GE(id, 0);
    int16_t width = 0, height = 0;
    GetSpriteSize(id, &width, &height);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 1);
    const uint8_t* bits = GetSpriteBits(id);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 50) << "64 brightened by 1.4 is 95, rounded";
    EXPECT_EQ(bits[1], 70) << "black that matched entry 0 becomes the darkest entry";
    // GetSpriteBits and this call form a pair; bits is not to be used after it.
    ReleaseSpriteBits(id);
    EXPECT_EQ(CreateSpriteFromPCX("missing.pcx"), -1);
}

// --- cursors -----------------------------------------------------------------------

TEST_F(MainRoadTest, ColourCursorFromACursorItem)
{
    reswriter::ResFileWriter w;
    w.Add("PAL", 7000, Palette());
    w.Add("SPR", 7000, SolidSprite(kW, kH, 27));
    // The left 20 columns are colour 0 and the rest 9. At 40 x 40 the sprite is larger than the
    // cursor, so the part that does not fit has to be cut off.
    w.Add("SPR", 7010, screentest::SpriteItem(40, 40, [](int x, int) { return x < 20 ? 0 : 9; }));
    w.Add("SPR", 7011, SolidSprite(16, 16, 9));
    // The three words are the sprite, here 7010 by its short number, and the hot spot's x and y.
    w.Add("CUR", 7001, Words({10, 3, 4}));
    w.Add("CUR", 7002, Words({11, 0, 0}));
    Write(7, w);
    app.EnterModule(7, 1);

    // The first number names the arrow's cursor item and the second the watch's. Short numbers
    // lead to module 7, so the module has to be entered first.
    SetMouseCursorSprite(1, 2);
    ASSERT_NE(app.GetArrowCursor(), nullptr);
    const platform::ColorCursorImage* big = cursors.Image(app.GetArrowCursor());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(cursors.Current(), app.GetArrowCursor());
    EXPECT_EQ(big->hotX, 3);
    EXPECT_EQ(big->hotY, 4);
    // A mask row takes four bytes, one bit per column, and a set bit lets the screen show through.
    // Byte 0 covers columns 0 to 7, all of colour 0.
    EXPECT_EQ(big->mask[0], 0xFF) << "colour 0 is see-through";
    EXPECT_EQ(big->mask[3], 0x00) << "columns 24..31 are picture";
    const platform::ColorCursorImage* small = cursors.Image(app.GetWatchCursor());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->mask[0], 0x00);
    // Byte 2 begins at column 16, the first one beyond the small sprite; byte 16 * 4 = 64 begins
    // row 16, the first one below it.
    EXPECT_EQ(small->mask[2], 0xFF) << "past a 16-pixel sprite is see-through";
    EXPECT_EQ(small->mask[16 * 4], 0xFF);

    app.LeaveModule(0);
    EXPECT_EQ(cursors.LiveColorCursors(), 0) << "leaving the module destroys them";
}

} // namespace

// --- the flat screen functions ---------------------------------------------------

TEST_F(MainRoadTest, UpdateScreenDrawsTheDirtyRectanglesWithOrWithoutTransition)
{
    app.EnterModule(2, 1);
    for (int16_t code : {int16_t(6), int16_t(11), int16_t(0)}) {
        // Each code paints its own colour, 66, 71 and 60, so a pixel left over from the round
        // before cannot pass for a new one.
        const uint8_t colour = uint8_t(60 + code);
        app.GetBackgroundPage()->SetPixel({40, 5}, colour);
        CRect16 r(40, 5, 41, 6);
        InvalidateScreenRect(&r);
        UpdateScreen(code);
        EXPECT_EQ(display.PixelAt(40, 5), colour) << code;
        EXPECT_TRUE(ShownEqualsWork()) << code;
    }
    // Nothing dirty: nothing is presented.
    const int presents = display.PresentCount();
    UpdateScreen(0);
    EXPECT_EQ(display.PresentCount(), presents);
}

TEST_F(MainRoadTest, ClearScreenFillsWithTheNearestWhiteAndKeepsTheStatics)
{
    app.tables[2].Init = [] { NewStatic(4, 20, 10, 1); };
    app.EnterModule(2, 1);
    ClearScreen();
    // The test palette holds (i, 255 - i, i / 2): find the entry nearest white.
    int best = -1;
    // Larger than any possible sum, which is at most 3 * 255 * 255 = 195075, so the first entry is
    // always taken.
    long bestSum = 1L << 30;
    // The search keeps to entries 10 to 245 and leaves out the ten at each end. It settles on 170:
    // 85 * 85 + 170 * 170 + 170 * 170 = 65025, while 169 and 171 give 65198 and 65197.
    for (int i = 10; i <= 245; ++i) {
        const long dr = i - 255, dg = (255 - i) - 255, db = i / 2 - 255;
        const long sum = dr * dr + dg * dg + db * db;
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    COffScreen* bg = app.GetBackgroundPage();
    EXPECT_EQ(bg->GetPixel(0, 0), best);
    EXPECT_EQ(bg->GetPixel(22, 13), 41) << "the static is drawn again";
    EXPECT_TRUE(app.GetDirtyRects()->IsEmpty()) << "shown only after a later invalidation";
}

TEST_F(MainRoadTest, SetScreenPaletteTakesEffectAtTheNextUpdate)
{
    app.EnterModule(2, 1);
    // Empties the dirty list first, so that whatever is in it afterwards comes from the palette
    // change.
    UpdateScreen(0);
    SetScreenPalette(0);
    EXPECT_EQ(app.GetBackgroundPaletteId(), 2000) << "module-relative ids resolve";
    EXPECT_FALSE(app.GetDirtyRects()->IsEmpty());
}

TEST_F(MainRoadTest, ShakeScreenEndsWithThePictureInPlace)
{
    app.EnterModule(2, 1);
    const int presents = display.PresentCount();
    const uint32_t start = clock.Milliseconds();
    ShakeScreen(2, 3, 2, 1);
    EXPECT_GE(display.PresentCount() - presents, 6);
    // A tick is a little over 16 ms, so six of them take at least 96. Both this and the count of
    // presents are lower limits, not exact figures.
    EXPECT_GE(clock.Milliseconds() - start, 6u * 16) << "each of the six moves waits a tick";
    EXPECT_TRUE(ShownEqualsWork());
}

TEST_F(MainRoadTest, FadeScreenToBlackDarkensTheModuleColours)
{
    app.EnterModule(2, 1);
    // Without a colour to begin with, the check for black would hold even if the fade did nothing.
    ASSERT_NE(display.ColourAt(0, 0), platform::PaletteEntry{});
    app.FadeScreenToBlack(10);
    // Only entries 10 to 245 are examined, the range that the module's colours use.
    for (int i = 10; i < 246; ++i) {
        const platform::PaletteEntry& e = display.Palette()[i];
        EXPECT_EQ(e.red + e.green + e.blue, 0) << i;
    }
}

// The window system gets its turn after every step of a fade, with the
// step's colours already on the display, and between the steps of a
// transition; the program's messages wait.
TEST_F(MainRoadTest, EveryFadeStepIsServedToTheWindow)
{
    // Notes the display's counters each time the window system gets a turn. Repeated values are
    // skipped, so several turns within one step leave a single entry.
    class ServedQueue final : public platform::NullEventQueue
    {
    public:
        explicit ServedQueue(platform::NullDisplay& display) : m_display(display) {}
        std::vector<int> steps;    // the display's animation count at each turn
        std::vector<int> presents; // and its present count

    protected:
        void PumpNative() override
        {
            if (steps.empty() || steps.back() != m_display.AnimateCount())
                steps.push_back(m_display.AnimateCount());
            if (presents.empty() || presents.back() != m_display.PresentCount())
                presents.push_back(m_display.PresentCount());
        }

    private:
        platform::NullDisplay& m_display;
    } served(display);
    // The module is entered with the usual queue still in place, which keeps the turns of that
    // entry out of the record.
    app.EnterModule(2, 1);
    // The queue is declared before this object and so outlives its use as the event service.
    platform::ScopedServices scoped(platform::WithService(&platform::Services::events, &served));
    // A key is left waiting throughout the fade and the wipe; it must be found again at the end.
    served.Post(platform::kViewWindow, platform::WM_KEYDOWN, 'A', 0);
    const int before = display.AnimateCount();
    app.FadeScreenToBlack(10);
    const int after = display.AnimateCount();
    ASSERT_GT(after - before, 5) << "a step a tick";
    std::vector<int> every;
    for (int n = before; n <= after; ++n)
        every.push_back(n);
    // The list of consecutive counts has no gaps, so a match means that not one step went by
    // without a turn. It begins at before because the window is also served ahead of the first
    // step.
    EXPECT_EQ(served.steps, every);

    // A wipe: the window is served between its strips too.
    served.presents.clear();
    SetBackground(static_cast<int16_t>(3000));
    app.DrawScreen(&display, nullptr, 2);
    EXPECT_GT(served.presents.size(), 3u);

    platform::Message m;
    // The filter accepts any message, so finding the key first shows that it was neither
    // dispatched nor dropped.
    EXPECT_TRUE(served.Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE));
    EXPECT_EQ(m.message, platform::WM_KEYDOWN);
}

TEST_F(MainRoadTest, SoundActivityFollowsTheApplication)
{
    ASSERT_NE(app.GetSoundMgr(), nullptr);
    app.SetSoundActive(0);
    // Inactive means that the manager has given up the sound device but still exists, so the same
    // object can take it back.
    EXPECT_TRUE(app.GetSoundMgr()->IsReleased());
    app.SetSoundActive(1);
    EXPECT_FALSE(app.GetSoundMgr()->IsReleased());
}

// --- text objects ----------------------------------------------------------------

TEST_F(MainRoadTest, TextsAreComposedClickedAndDeletedWithTheirModule)
{
    auto fonts = platform::MakeNullFonts();
    ASSERT_TRUE(fonts->AddFontFile(dir.write("VADUDEV1.IDA", "faces").string()));
    // The fonts have to outlive their use as the service, so they are declared first.
    platform::ScopedServices useFonts(
        platform::WithService(&platform::Services::fonts, fonts.get()));
    static CText* made = nullptr;
    static int clickedWord = 0;
    made = nullptr;
    clickedWord = 0;
    // The font must be chosen before Init runs, because NewText is called from there.
    SetTextFontId(15);
    app.tables[2].Init = [] { made = NewText("ab cd", {20, 20, 60, 35}, 0x202); };
    app.tables[2].TextClicked = [](CText* text, int16_t word) -> int16_t {
        EXPECT_EQ(text, made);
        clickedWord = word;
        return 1;
    };
    app.EnterModule(2, 1);
    ASSERT_NE(made, nullptr);
    // Text is drawn in the nearest match to black among entries 10 to 245, so the expected index
    // is looked up and not written down.
    const int ink = app.FindNearestColor(0, 10, 245);
    // Module (20, 20) is screen (22, 23); boxes start on the cell's row 1.
    EXPECT_EQ(Work(22, 24), ink);
    EXPECT_EQ(Work(22, 23), 22); // transparent paper shows the background
    // The second word starts 21 pixels in, after the three characters of "ab ".
    EXPECT_EQ(Work(22 + 21, 24), ink);
    EXPECT_TRUE(ShownEqualsWork());

    // One pixel into the second word and within its height. Words are counted from 1, so the hook
    // must receive 2.
    app.HandleMouseDown(CPoint32{22 + 22, 26});
    EXPECT_EQ(clickedWord, 2);

    app.LeaveModule(0);
    // The text list belongs to the module's stay: leaving deletes the texts, after which made must
    // not be used.
    EXPECT_TRUE(app.GetTextList()->IsEmpty());
}
