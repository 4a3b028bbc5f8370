#pragma once

#include "core/form1_logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

// Records what the box asks of the window, in order.
class RecordingOutput : public nidora::Form1Output
{
public:
    void Beep() override { events.push_back("beep"); }
    void PlayWave(const std::string& fileName) override { events.push_back("wave " + fileName); }
    std::vector<std::string> events;
};

// A box on a clock that only moves when the test says so.
class BoxTest : public ::testing::Test
{
protected:
    BoxTest() : box(out, [this] { return now; }) {}

    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            box.Tick();
    }

    // Presses channel buttons while recording, n ticks apart.
    void Record(std::initializer_list<int> channels, int apart, int tail)
    {
        box.RecordButton();
        bool first = true;
        for (int channel : channels) {
            if (!first)
                Ticks(apart);
            first = false;
            box.ChannelButton(channel);
        }
        Ticks(tail);
        box.RecordButton();
    }

    int64_t now = 0;
    RecordingOutput out;
    nidora::Form1Logic box;
};

} // namespace simtest
