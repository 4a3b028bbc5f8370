// The wave devices on their headless back end: blocks filled and played in
// order, their messages posted in the order they finished, stop and reset,
// closing with blocks queued, and the reasons a device does not open.

#include "platform/null/null_events.h"
#include "platform/null/null_wave.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

constexpr WindowId kDialog = 7;

// 1000 bytes a second: one byte a millisecond.
const WaveFormat kSlow{1000, 1, 8};

// The member order matters: queue is declared before m_queue, so it exists when its address is
// registered as the event service, and it is destroyed after that scope has ended.
class WaveTest : public ::testing::Test
{
protected:
    WaveTest() : m_queue(WithService(&Services::events, &queue)) {}

    // The finished blocks' messages, in queue order.
    std::vector<std::pair<uint32_t, WaveBlock*>> Finished()
    {
        std::vector<std::pair<uint32_t, WaveBlock*>> out;
        Message m;
        // The range from MM_WOM_DONE to MM_WIM_DATA takes in playing and recording alike, and
        // PM_REMOVE drains the queue, so a second call returns only what was posted since the
        // first.
        while (queue.Peek(m, kDialog, MM_WOM_DONE, MM_WIM_DATA, PM_REMOVE))
            out.emplace_back(m.message, reinterpret_cast<WaveBlock*>(m.lParam));
        return out;
    }

    NullEventQueue queue;
    NullWaveService waves;
    uint8_t bytesA[100] = {};
    uint8_t bytesB[100] = {};
    // At kSlow's rate each 100-byte block lasts 100 ms, which is why the tests can read
    // milliseconds as byte counts.
    WaveBlock a{bytesA, 100};
    WaveBlock b{bytesB, 100};

private:
    ScopedServices m_queue;
};

TEST_F(WaveTest, RecordingFillsTheBlocksInOrderAndStopReturnsThePartOne)
{
    // Each recorded byte is the low 8 bits of its sample number, so the data shows where in the
    // recording it was taken.
    waves.signal = [](uint64_t n) { return uint8_t(n); };
    WaveResult result = WaveResult::Error;
    auto in = waves.OpenIn(kSlow, kDialog, result);
    ASSERT_EQ(result, WaveResult::Ok);
    ASSERT_EQ(in->AddBuffer(&a), WaveResult::Ok);
    ASSERT_EQ(in->AddBuffer(&b), WaveResult::Ok);
    waves.Advance(50);
    EXPECT_TRUE(Finished().empty()) << "nothing records before the start";
    in->Start();
    // 150 ms give 150 bytes: a takes the first 100 and comes back, b holds the other 50 and stays
    // queued.
    waves.Advance(150);
    auto done = Finished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(uint32_t(MM_WIM_DATA), &a));
    EXPECT_TRUE(a.done);
    EXPECT_EQ(a.recorded, 100u);
    EXPECT_EQ(a.data[99], 99);
    // The refused close leaves the device working, because Stop can still return b afterwards.
    EXPECT_EQ(in->Close(), WaveResult::StillPlaying);
    in->Stop();
    done = Finished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].second, &b);
    EXPECT_EQ(b.recorded, 50u);
    // Sample numbers run on across blocks: b's byte 49 is sample 100 + 49 = 149. The 50 ms before
    // Start were not counted, or a.data[99] would differ too.
    EXPECT_EQ(b.data[49], 149);
    EXPECT_EQ(in->Close(), WaveResult::Ok);
}

TEST_F(WaveTest, ResetReturnsEveryQueuedBlock)
{
    WaveResult result;
    auto in = waves.OpenIn(kSlow, kDialog, result);
    in->AddBuffer(&a);
    in->AddBuffer(&b);
    in->Start();
    waves.Advance(30);
    // After 30 ms only a holds data, yet Reset also returns the untouched b, with recorded set to
    // 0.
    in->Reset();
    const auto done = Finished();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].second, &a);
    EXPECT_EQ(done[1].second, &b);
    EXPECT_EQ(a.recorded, 30u);
    EXPECT_EQ(b.recorded, 0u);
    EXPECT_EQ(in->Close(), WaveResult::Ok);
}

TEST_F(WaveTest, PlayingGivesBackEachBlockWhenItHasPlayed)
{
    for (int i = 0; i < 100; ++i)
        bytesA[i] = uint8_t(i);
    WaveBlock shortBlock{bytesB, 30};
    WaveResult result;
    auto out = waves.OpenOut(kSlow, kDialog, result);
    ASSERT_EQ(result, WaveResult::Ok);
    out->Write(&a);
    out->Write(&shortBlock);
    // 120 ms play all of a and 20 of the short block's 30 bytes, so only a is returned and Close
    // must still refuse.
    waves.Advance(120);
    auto done = Finished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], std::make_pair(uint32_t(MM_WOM_DONE), &a));
    EXPECT_EQ(waves.played.size(), 120u);
    EXPECT_EQ(waves.played[99], 99);
    EXPECT_EQ(out->Close(), WaveResult::StillPlaying);
    // Only 10 bytes are left for these 100 ms, so the total stops at 100 + 30 = 130.
    waves.Advance(100);
    done = Finished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].second, &shortBlock);
    EXPECT_EQ(waves.played.size(), 130u) << "nothing is played once the blocks have run out";
    EXPECT_EQ(out->Close(), WaveResult::Ok);
}

TEST_F(WaveTest, DevicesThatDoNotOpenSayWhy)
{
    struct Case
    {
        const char* name;
        WaveResult set;
        WaveFormat format;
        WaveResult expected;
    };
    // The last case leaves the forced result at Ok, so the refusal has to come from the 12-bit
    // format itself.
    const Case cases[] = {
        {"no device", WaveResult::BadDevice, kSlow, WaveResult::BadDevice},
        {"no memory", WaveResult::NoMemory, kSlow, WaveResult::NoMemory},
        {"a format the device does not take",
         WaveResult::Ok,
         {22050, 1, 12},
         WaveResult::BadFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waves.inResult = waves.outResult = c.set;
        // No case expects Ok, so OpenIn has to write the reason itself.
        WaveResult result = WaveResult::Ok;
        EXPECT_EQ(waves.OpenIn(c.format, kDialog, result), nullptr);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(waves.OpenOut(c.format, kDialog, result), nullptr);
        EXPECT_EQ(result, c.expected);
    }
    waves.inResult = waves.outResult = WaveResult::Ok;
    WaveResult result;
    auto first = waves.OpenIn(kSlow, kDialog, result);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(waves.OpenIn(kSlow, kDialog, result), nullptr);
    EXPECT_EQ(result, WaveResult::Allocated) << "one input at a time";
    // Destroying the device without calling Close is enough to free the input for the next open.
    first.reset();
    EXPECT_FALSE(waves.IsInOpen());
    EXPECT_NE(waves.OpenIn(kSlow, kDialog, result), nullptr);
}

} // namespace
