// The SDL wave devices on SDL's dummy driver: a played block and a recorded
// one come back as messages from the device thread.

#include "platform/null/null_events.h"
#include "platform/sdl/wave_sdl.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr WindowId kDialog = 7;

// Waits for the block's message; the bound only guards against a hang.
bool WaitFor(EventQueue& queue, uint32_t message, WaveBlock* block)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Message m;
    while (std::chrono::steady_clock::now() < until) {
        if (queue.Peek(m, kDialog, message, message, PM_REMOVE))
            return reinterpret_cast<WaveBlock*>(m.lParam) == block;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(SdlWave, BlocksComeBackFromTheDevice)
{
    NullEventQueue queue;
    ScopedServices scope(WithService(&Services::events, &queue));
    SdlWaveService waves;
    const WaveFormat format{22050, 1, 8};
    std::vector<uint8_t> bytes(2205, 0x90);
    WaveBlock block{bytes.data(), uint32_t(bytes.size())};

    WaveResult result = WaveResult::Error;
    auto out = waves.OpenOut(format, kDialog, result);
    if (!out)
        GTEST_SKIP() << "no SDL audio output here";
    ASSERT_EQ(out->Write(&block), WaveResult::Ok);
    ASSERT_TRUE(WaitFor(queue, MM_WOM_DONE, &block));
    EXPECT_TRUE(block.done);
    EXPECT_EQ(out->Close(), WaveResult::Ok);
    out.reset();

    auto in = waves.OpenIn(format, kDialog, result);
    if (!in)
        GTEST_SKIP() << "no SDL audio capture here";
    ASSERT_EQ(in->AddBuffer(&block), WaveResult::Ok);
    ASSERT_EQ(in->Start(), WaveResult::Ok);
    ASSERT_TRUE(WaitFor(queue, MM_WIM_DATA, &block));
    EXPECT_EQ(block.recorded, block.length);
    in->Stop();
    EXPECT_EQ(in->Close(), WaveResult::Ok);
}

} // namespace
