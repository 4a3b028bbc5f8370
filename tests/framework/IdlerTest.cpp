// Idlers on the fake clock: their schedule, a late run, the end of an idler
// and idlers that change the list while it is dispatched.

#include "FrameworkFixture.h"

#include "framework/EIdler.h"

using namespace fwtest;

namespace {

// The millisecond at which the tick count becomes t.
uint32_t MsOfTick(uint32_t t)
{
    // Rounds up, so that the tick has really begun. For tick 100 this is 100059 / 60 = 1667 ms;
    // 1666 ms would still be tick 99.
    return (t * 1000 + 59) / 60;
}

// An idler that logs each run with its tick and hands control to the test through two callbacks,
// so that a test can change the list from inside the dispatcher.
class CountingIdler : public EIdler
{
public:
    explicit CountingIdler(std::string name) : EIdler(nullptr), m_name(std::move(name)) {}
    int16_t Idle() override
    {
        ++runs;
        // Logged before the callback, so the entry stands ahead of anything the callback causes.
        Log().push_back(m_name + " " + std::to_string(TickCount()));
        if (onIdle)
            onIdle();
        // Returning 1 ends the idler and leads to Done. This reads members after onIdle, so that
        // callback may stop its own idler but must not delete it; onDone may, since Done touches
        // nothing afterwards.
        return finishAfter > 0 && runs >= finishAfter ? 1 : 0;
    }
    void Done() override
    {
        ++dones;
        if (onDone)
            onDone();
    }
    int runs = 0;
    int dones = 0;
    // 0 means the idler never finishes by itself.
    int finishAfter = 0;
    std::function<void()> onIdle;
    std::function<void()> onDone;

private:
    std::string m_name;
};

class IdlerTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        Start();
        EnterFramework([] { return new LogDirector("A"); });
        Log().clear();
        // The schedules below count from tick 100: an interval of 5 is first due at 105.
        At(100);
    }
    void At(uint32_t tick) { clock.Set(MsOfTick(tick)); }
    // Moves the clock and dispatches once by hand, so no run happens between the ticks a test
    // names.
    void RunAt(uint32_t tick)
    {
        At(tick);
        RunIdlers();
    }
};

TEST_F(IdlerTest, RunsOneIntervalAfterItsStartAndAfterEachRun)
{
    CountingIdler idler("i");
    idler.Start(5, TickCount());
    // Ticks just before and after each due time are tried too: 104 is too early, and 106 must not
    // repeat the run of 105.
    for (uint32_t t : {104u, 105u, 106u, 109u, 110u, 111u, 115u})
        RunAt(t);
    EXPECT_EQ(Log(), (std::vector<std::string>{"i 105", "i 110", "i 115"}));
}

TEST_F(IdlerTest, ALateIdlerRunsOnceAndIsDueAnIntervalAfterThatRun)
{
    CountingIdler idler("i");
    idler.Start(5, TickCount());
    RunAt(135);
    EXPECT_EQ(idler.runs, 1);
    // Due since 105, it has missed several turns by 135. They are not made up, and the next one
    // counts from the late run: 135 + 5.
    EXPECT_EQ(idler.GetDueTime(), 140u);
}

TEST_F(IdlerTest, AFinishedIdlerIsDoneOnceAndLeavesTheList)
{
    CountingIdler idler("i");
    idler.finishAfter = 2;
    idler.Start(1, TickCount());
    // The runs fall on 101 and 102; the remaining ticks up to 109 show that nothing follows.
    for (uint32_t t = 101; t < 110; ++t)
        RunAt(t);
    EXPECT_EQ(idler.runs, 2);
    EXPECT_EQ(idler.dones, 1);
    EXPECT_FALSE(idler.IsScheduled());
    EXPECT_EQ(Module()->IdlerCount(), 0u);
    // A stopped idler can start again, and scheduling twice lists it once.
    idler.Start(1, TickCount());
    ScheduleIdler(&idler, TickCount());
    EXPECT_EQ(Module()->IdlerCount(), 1u);
}

TEST_F(IdlerTest, ChangingTheIntervalMovesTheDueTime)
{
    CountingIdler idler("i");
    idler.Start(10, 100);
    ASSERT_EQ(idler.GetDueTime(), 110u);
    idler.SetInterval(30);
    // The new interval counts from the start at 100, not from the old due time of 110.
    EXPECT_EQ(idler.GetDueTime(), 130u);
}

TEST_F(IdlerTest, TheDispatcherDoesNotRunNested)
{
    CountingIdler outer("outer");
    CountingIdler inner("inner");
    // The nested call comes while both idlers are due. If it dispatched, the inner one would run
    // from there, and the outer one could be entered again before its first run had ended.
    outer.onIdle = [] { RunIdlers(); };
    outer.Start(1, TickCount());
    inner.Start(1, TickCount());
    RunAt(101);
    EXPECT_EQ(outer.runs, 1);
    EXPECT_EQ(inner.runs, 1);
}

TEST_F(IdlerTest, IdlersMayStopOrDeleteThemselvesAndOthersWhileDispatched)
{
    auto* selfStopping = new CountingIdler("stops itself");
    auto* victim = new CountingIdler("deleted");
    auto* killer = new CountingIdler("deletes");
    auto* stopped = new CountingIdler("stopped");
    auto* doneDeletes = new CountingIdler("deleted in done");
    auto* survivor = new CountingIdler("survives");
    selfStopping->onIdle = [selfStopping] { selfStopping->Stop(); };
    killer->onIdle = [&victim, &stopped] {
        delete victim;
        // The killer runs again at 102 and deletes this pointer a second time, which is harmless
        // only because it is null by then.
        victim = nullptr;
        stopped->Stop();
    };
    doneDeletes->finishAfter = 1;
    // The closure goes with the idler: nothing of it is touched after.
    doneDeletes->onDone = [&doneDeletes] {
        CountingIdler* self = doneDeletes;
        doneDeletes = nullptr;
        delete self;
    };
    // The order matters: the killer starts before its two targets, so they are gone from the list
    // before their turn and never reach the log.
    for (EIdler* i : std::initializer_list<EIdler*>{selfStopping, killer, victim, stopped,
                                                    doneDeletes, survivor})
        i->Start(1, TickCount());
    RunAt(101);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stops itself 101", "deletes 101",
                                               "deleted in done 101", "survives 101"}));
    // The killer and the survivor remain; of the other four, two were stopped and two deleted.
    EXPECT_EQ(Module()->IdlerCount(), 2u);
    RunAt(102);
    EXPECT_EQ(survivor->runs, 2);
    EXPECT_EQ(killer->runs, 2);
    EXPECT_EQ(selfStopping->runs, 1);
    EXPECT_EQ(stopped->runs, 0);
    // These wait until after the second round, in which the killer still calls Stop on one of
    // them. The survivor is left out on purpose, as it is still listed.
    delete selfStopping;
    delete stopped;
    delete killer;
    // The module object deletes the idlers still listed when it goes.
    GoToModule(3);
}

} // namespace
