// The sound player of framework screens, the buttons' one-shot sound, and the
// printing of a screen area through a spot of the framework's own.

#include "FrameworkFixture.h"

#include "engine/media/CSoundMgr.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/Printing.h"
#include "framework/ESoundPlayer.h"
#include "platform/null/null_print.h"

using namespace fwtest;

namespace {

// Sounds are asked for by these short numbers; the block's thousands are added only when items are
// stored or a channel's sound is compared.
constexpr int16_t kShort = 50; // 0.1 s
constexpr int16_t kLong = 51;  // 0.5 s

class IdlerOwner : public LogDirector
{
public:
    IdlerOwner() : LogDirector("owner") {}
    int16_t HandleIdler(EIdler*) override
    {
        Log().push_back("sound ended");
        return 1;
    }
};

class SoundPlayerTest : public FrameworkTest
{
protected:
    // An item's number is the block times 1000 plus the sound's number, so block 2 gets 2050 and
    // 2051. The sizes fit one byte a sample at 22050 samples a second: 2205 bytes last 0.1 s and
    // 11025 last 0.5 s.
    void AddSounds(int block)
    {
        AddItem(block, "SND", block * 1000 + kShort, std::vector<uint8_t>(2205, 148));
        AddItem(block, "SND", block * 1000 + kLong, std::vector<uint8_t>(11025, 148));
    }
    IdlerOwner* Enter()
    {
        AddSounds(2);
        Start();
        // Static so that the lambda below can set it without a capture; the lambda makes the
        // owner, and Enter can hand it to the test only through this variable.
        static IdlerOwner* owner;
        EnterFramework([] {
            owner = new IdlerOwner;
            // Built during the module's Init, before its start.
            ESoundPlayer early(owner);
            early.Play(kShort, 0);
            // Kept for the test to read later, because the early player is destroyed when the
            // lambda returns.
            channelDuringInit = early.GetChannel();
            return owner;
        });
        return owner;
    }
    CSoundMgr* Mgr() { return app.GetSoundMgr(); }
    // Starts at -1, which no test expects, so finding 0 proves that the lambda ran and that Play
    // gave the player no channel.
    static inline int16_t channelDuringInit = -1;
};

TEST_F(SoundPlayerTest, NothingPlaysBeforeTheModuleHasStarted)
{
    Enter();
    EXPECT_EQ(channelDuringInit, 0);
    EXPECT_FALSE(IsSoundActive(0));
}

TEST_F(SoundPlayerTest, SoundsQueueOnThePlayersChannelUnlessTheFirstLoops)
{
    Enter();
    ESoundPlayer player(nullptr);
    player.Play(kLong, 0);
    // The player counts channels from 1 and uses 0 for none, while the sound manager counts from
    // 0, hence the channel - 1 in the manager calls.
    const int16_t channel = player.GetChannel();
    ASSERT_GT(channel, 0);
    // The first sound does not loop, so this one is queued behind it: the channel still reports
    // 2051 as its current sound.
    player.Play(kShort, 0);
    EXPECT_EQ(player.GetChannel(), channel);
    EXPECT_EQ(Mgr()->GetChannelSound(int16_t(channel - 1)), 2000 + kLong);
    EXPECT_TRUE(Mgr()->IsSoundInQueue(int16_t(channel - 1)));
    player.StopSound();
    EXPECT_EQ(player.GetChannel(), 0);
    RunTicks(20); // the queued sound plays on

    // A looping sound is stopped for the next one.
    player.Play(kLong, 1);
    player.Play(kShort, 0);
    ASSERT_GT(player.GetChannel(), 0);
    EXPECT_EQ(Mgr()->GetChannelSound(int16_t(player.GetChannel() - 1)), 2000 + kShort);
    EXPECT_FALSE(Mgr()->IsSoundInQueue(int16_t(player.GetChannel() - 1)));

    // Once it has ended the channel is forgotten, and stopping does nothing.
    RunTicks(20);
    EXPECT_EQ(player.IsPlaying(), 0);
    EXPECT_EQ(player.GetChannel(), 0);
    player.StopSound();
    // A sound number of -1 starts nothing, so the player still has no channel.
    player.Play(-1, 0);
    EXPECT_EQ(player.GetChannel(), 0);
}

TEST_F(SoundPlayerTest, AsAnIdlerThePlayerTellsItsOwnerWhenTheSoundHasEnded)
{
    IdlerOwner* owner = Enter();
    // Empties the log of what entering the module may have written, so the exact comparison at the
    // end sees only the idler's message.
    Log().clear();
    ESoundPlayer player(owner);
    player.Play(kShort, 0);
    // Scheduling the player is what makes it watch its sound. After three ticks the 0.1 s sound is
    // still running; ten more see it end, the owner is told once and the player takes itself off
    // the schedule.
    player.Start(1, TickCount());
    RunTicks(3);
    EXPECT_TRUE(Log().empty());
    RunTicks(10);
    EXPECT_EQ(Log(), (std::vector<std::string>{"sound ended"}));
    EXPECT_FALSE(player.IsScheduled());
}

TEST_F(SoundPlayerTest, AButtonSoundWaitsUnlessToldNotTo)
{
    Enter();
    // An unchanged clock shows that the call did not wait, while a blocking call must move it by
    // at least the sound's 100 ms.
    uint32_t before = clock.Milliseconds();
    PlayButtonSound(kShort, 1);
    EXPECT_EQ(clock.Milliseconds(), before);
    EXPECT_TRUE(IsSoundActive(0));
    // Lets the first sound finish, so that the wait measured next belongs to the second one.
    RunTicks(10);

    before = clock.Milliseconds();
    PlayButtonSound(kShort, 0);
    EXPECT_GE(clock.Milliseconds() - before, 100u);
    EXPECT_FALSE(IsSoundActive(0));

    // A looping sound is never waited for.
    ESoundPlayer player(nullptr);
    player.Play(kShort, 1);
    before = clock.Milliseconds();
    player.WaitUntilDone();
    EXPECT_EQ(clock.Milliseconds(), before);
    player.StopSound();
}

TEST_F(SoundPlayerTest, ButtonSoundsPlayInModulesWithoutTheFramework)
{
    AddSounds(1);
    Start();
    app.EnterModule(1, 1);
    // Confirms the premise: the framework has no current module here, so the sound has to be found
    // without one.
    ASSERT_EQ(GetCurrentModule(), nullptr);
    PlayButtonSound(kShort, 1);
    EXPECT_TRUE(IsSoundActive(0));
}

class PrintAreaTest : public SoundPlayerTest
{
protected:
    PrintAreaTest() : m_print(platform::WithService(&platform::Services::print, &printers))
    {
        const platform::PrinterName printer{"Office Laser", "LASER", "LPT1:"};
        printers.printers = {printer};
        printers.defaultPrinter = printer;
    }
    // Must stay declared before m_print: members are built in declaration order and destroyed in
    // reverse, so the service exists before its address is installed and outlives the
    // installation.
    platform::NullPrintService printers;

private:
    platform::ScopedServices m_print;
};

TEST_F(PrintAreaTest, TheAreaIsPrintedThroughASpotOfItsOwn)
{
    Enter();
    const CRect16 mine(0, 0, 10, 10);
    NewSpot(5, &mine);
    // The caller already owns a spot 5 of another size. The drawing must take its size from the
    // area, 140 - 100 = 40 by 120 - 100 = 20, and not from that 10 x 10 spot.
    EXPECT_EQ(PrintScreenArea(5, CRect16(100, 100, 140, 120)), 1);
    ASSERT_EQ(printers.documents.size(), 1u);
    ASSERT_EQ(printers.documents[0].pages.size(), 1u);
    const auto& d = printers.documents[0].pages[0].drawings.at(0);
    EXPECT_EQ(d.width, 40);
    EXPECT_EQ(d.height, 20);
    CRect16 still;
    GetSpotRect(5, &still);
    EXPECT_EQ(still, mine) << "the caller's spot with the same id is untouched";
    EXPECT_FALSE(SpotExists(999)) << "the framework's spot is gone";
}

TEST_F(PrintAreaTest, APrinterFailureIsReportedAsAFailure)
{
    Enter();
    struct Case
    {
        const char* name;
        // A pointer to the service's flag lets one loop switch on a different stage of printing in
        // each pass.
        bool platform::NullPrintService::*fail;
    };
    const Case cases[] = {
        {"no printer", &platform::NullPrintService::refuseOpen},
        {"the document", &platform::NullPrintService::failStartDoc},
        {"the drawing", &platform::NullPrintService::failDraw},
        {"the page's end", &platform::NullPrintService::failEndPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printers.*c.fail = true;
        // Each pass must add exactly one message, so those of the pass before are dropped first.
        box.Clear();
        EXPECT_EQ(PrintScreenArea(0, CRect16(100, 100, 140, 120)), 0);
        EXPECT_EQ(box.Log().size(), 1u) << "the user is told";
        // Switched off again so that the next case fails at its own stage and not at this one.
        printers.*c.fail = false;
    }
    EXPECT_FALSE(SpotExists(999));
}

} // namespace
