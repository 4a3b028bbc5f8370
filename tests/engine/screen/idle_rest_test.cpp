// When the host may stop ticking: the engine's one answer to "does the next
// idle turn have anything to do", over a table of the states that keep it
// ticking and the events that wake it again.

#include "screen_app.h"

#include "engine/media/AnimOps.h"
#include "engine/media/CCorAnim.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/IdleList.h"
#include "engine/runtime/ScreenApi.h"

#include <functional>
#include <string>

namespace {

using namespace screentest;

constexpr int kQuiet = CCoreApp::kQuietIdlesBeforeRest;

class IdleRestTest : public MainRoadTest
{
protected:
    IdleRestTest()
    {
        reswriter::ResFileWriter w;
        w.Add("PAL", 2000, Palette());
        w.Add("SPR", 2000, SolidSprite(kW, kH, 22));
        w.Add("SPR", 2003, SolidSprite(4, 4, 40));
        w.Add("PNT", 2000, Words({2, 3}));
        // Ten seconds of silence.
        w.Add("SND", 2050, std::vector<uint8_t>(size_t(app.GetSampleRate()) * 10, 128));
        Write(2, w);
        app.tables[2].Idle = [] { ++g_idles; };
        g_idles = 0;
        app.EnterModule(2, 1);
    }

    // Idle turns a tick apart, as the host runs them, until the engine says
    // it may rest; the number of turns, or -1 when it still ticks after
    // `limit` of them.
    int TurnsUntilRest(int limit = 4 * kQuiet)
    {
        for (int turn = 1; turn <= limit; ++turn) {
            clock.Advance(17);
            app.IdleTask();
            if (!app.NeedsIdleTick())
                return turn;
        }
        return -1;
    }

    static inline int g_idles = 0;
};

TEST_F(IdleRestTest, NothingToDoRestsAfterTheQuietTurnsAndStaysAtRest)
{
    ASSERT_GE(TurnsUntilRest(), 1);
    clock.Advance(60000);
    EXPECT_FALSE(app.NeedsIdleTick()) << "time alone wakes nothing";
    // The count starts from the last event: a fresh rest takes every quiet
    // turn of the module's entry.
    app.WakeIdle();
    EXPECT_TRUE(app.NeedsIdleTick());
    g_idles = 0;
    EXPECT_EQ(TurnsUntilRest(), kQuiet);
    EXPECT_EQ(g_idles, kQuiet);
}

struct TickCase
{
    const char* name;
    // Makes the state on a resting engine.
    std::function<void(CCoreApp&)> make;
    // The state lasts: turns after it still tick (else it is over within
    // the turn that serves it, and the engine rests again afterwards).
    bool lasts;
};

std::string CaseName(const ::testing::TestParamInfo<TickCase>& info)
{
    return info.param.name;
}

class KeepsTicking : public IdleRestTest, public ::testing::WithParamInterface<TickCase>
{
};

TEST_P(KeepsTicking, WhileTheStateHolds)
{
    ASSERT_GE(TurnsUntilRest(), 1);
    GetParam().make(app);
    EXPECT_TRUE(app.NeedsIdleTick()) << "at once";
    if (GetParam().lasts) {
        EXPECT_EQ(TurnsUntilRest(3 * kQuiet), -1) << "for as long as it holds";
    } else {
        EXPECT_GE(TurnsUntilRest(), kQuiet) << "with the quiet turns after it";
    }
}

void IdleFunctionForTest()
{
}

const TickCase kTickCases[] = {
    {"AnAnimationThatWaits", [](CCoreApp&) { AnimAddWait(NewAnim(0, 0, 3), 30000); }, true},
    {"AnEndlessAnimation",
     [](CCoreApp&) {
         CCorAnim* anim = NewAnim(0, 0, 3);
         AnimAddMoveBy(anim, 1, 0);
         AnimAddWait(anim, 2);
         AnimAddRestart(anim);
     },
     true},
    {"AnAnimationThatEndsSoon",
     [](CCoreApp&) {
         CCorAnim* anim = NewAnim(0, 0, 3);
         AnimAddWait(anim, 3);
         AnimAddMoveBy(anim, 1, 0);
     },
     false},
    {"ASoundThatPlays", [](CCoreApp&) { PlaySound(50, 1, 0); }, true},
    {"ALoopingSound", [](CCoreApp&) { PlaySound(50, 1, 1); }, true},
    {"ASoundQueuedBehindAnother",
     [](CCoreApp& app) {
         PlaySound(50, 1, 0);
         app.GetSoundMgr()->PlayConsecutiveSound(2050, 1, 0, 0, -1);
     },
     true},
    {"TheScanner", [](CCoreApp& app) { app.GetScanMgr()->SetActive(1); }, true},
    {"AMovieOpen", [](CCoreApp& app) { app.SetMoviesOpen(1); }, true},
    {"ADeferredCall", [](CCoreApp& app) { app.GetIdleList()->Add(IdleFunctionForTest, 1000); },
     true},
    {"AClickThatHasTheModuleEntryWatchTheClock",
     [](CCoreApp& app) {
         app.GetModuleJumpTable()->Idle = [] { (void)TickCount(); };
         app.HandleMouseDown(CPoint32{40, 40});
     },
     true},
    {"SomethingToDraw",
     [](CCoreApp& app) {
         const DibRect r{0, 0, 8, 8};
         app.InvalidateRect(&r);
     },
     false},
    {"SomethingToDrawWhileAnimationsAreHeld",
     [](CCoreApp& app) {
         app.SetAnimationsHeld(1);
         const DibRect r{0, 0, 8, 8};
         app.InvalidateRect(&r);
     },
     true},
    {"AQuitRequest", [](CCoreApp& app) { app.SetQuitRequest(1); }, false},
    {"AMessageInTheQueue",
     [](CCoreApp&) { platform::GetEventQueue()->Post(platform::kViewWindow, 0x0400); }, true},
    {"ADueTimer",
     [](CCoreApp&) {
         platform::GetEventQueue()->SetTimer(platform::kViewWindow, 7, 5);
         platform::GetClock().Sleep(5);
     },
     true},
    {"AClick",
     [](CCoreApp& app) {
         app.HandleMouseDown(CPoint32{40, 40});
     },
     false},
    {"AKey", [](CCoreApp& app) { app.HandleKeyDown('A'); }, false},
    {"AWakeFromTheHost", [](CCoreApp& app) { app.WakeIdle(); }, false},
};

INSTANTIATE_TEST_SUITE_P(States, KeepsTicking, ::testing::ValuesIn(kTickCases), CaseName);

TEST_F(IdleRestTest, AnAnimationWaitingForASignalLetsTheEngineRest)
{
    CCorAnim* anim = NewAnim(0, 0, 3);
    anim->AddInstruction(kAnimWaitSignal, 5);
    AnimAddMoveBy(anim, 1, 0);
    EXPECT_GE(TurnsUntilRest(), kQuiet);
    // The signal is code's: it comes with the call that gives it.
    SignalAnims(5);
    EXPECT_TRUE(app.NeedsIdleTick());
    EXPECT_GE(TurnsUntilRest(), kQuiet);
    EXPECT_EQ(GetAnimH(anim), 1);
}

TEST_F(IdleRestTest, ASoundThatEndsLetsTheEngineRestOnceItsEndIsServed)
{
    ASSERT_GE(TurnsUntilRest(), 1);
    const int16_t channel = PlaySound(50, 1, 0);
    ASSERT_GT(channel, 0);
    clock.Advance(10500);
    EXPECT_TRUE(app.NeedsIdleTick()) << "the end is still to be reported";
    EXPECT_GE(TurnsUntilRest(), kQuiet);
    EXPECT_FALSE(app.GetSoundMgr()->IsSoundPlaying(channel));
}

TEST_F(IdleRestTest, AModuleEntryWaitingForTimeKeepsTickingUntilItsTimeHasCome)
{
    // An entry that waits half a second after its first turn, then shows
    // something once.
    static uint32_t started = 0;
    static int shown = 0;
    started = 0;
    shown = 0;
    app.tables[2].Idle = [] {
        if (shown)
            return;
        const uint32_t now = TickCount();
        if (!started)
            started = now;
        else if (now - started >= 30)
            ++shown;
    };
    app.WakeIdle();
    const int turns = TurnsUntilRest();
    EXPECT_EQ(shown, 1);
    EXPECT_GE(turns, 30 * 1000 / 60 / 17 + kQuiet);
}

TEST_F(IdleRestTest, AResumedTimerIsDueAgainOnlyAtItsTime)
{
    ASSERT_GE(TurnsUntilRest(), 1);
    platform::EventQueue* events = platform::GetEventQueue();
    events->SetTimer(platform::kViewWindow, 9, 500);
    EXPECT_FALSE(app.NeedsIdleTick()) << "not yet due";
    clock.Advance(499);
    EXPECT_FALSE(app.NeedsIdleTick());
    clock.Advance(1);
    EXPECT_TRUE(app.NeedsIdleTick()) << "due: the host hands it out";
    platform::Message m;
    ASSERT_TRUE(events->Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE));
    EXPECT_EQ(m.message, platform::WM_TIMER);
    EXPECT_FALSE(app.NeedsIdleTick()) << "handed out, it waits for its next time";
    events->KillTimer(platform::kViewWindow, 9);
}

TEST_F(IdleRestTest, BeforeTheStartAndWhileLeavingItTicks)
{
    ASSERT_GE(TurnsUntilRest(), 1);
    app.LeaveModule(0);
    EXPECT_TRUE(app.NeedsIdleTick());
}

} // namespace
