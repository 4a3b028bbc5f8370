/*
 * Holds the state of four models driven by channel numbers and on/off states, with no drawing or
 * timers of its own. Each Update changes only the fields its channel maps to, and channels without
 * a case are ignored. The two Tick methods move figures by fixed steps per call, so speed depends
 * on how often the caller runs them.
 */
#include "core/models.h"

#include <cstddef>

namespace nidora {

void Form2Logic::Update(int channel, int state)
{
    bool on = state == -1;
    switch (channel) {
    case 1:
        redOn = on;
        break;
    case 2:
        amberOn = on;
        break;
    case 3:
        greenOn = on;
        break;
    default:
        break;
    }
}

uint8_t SegmentPattern(int image)
{
    static constexpr std::array<uint8_t, 16> patterns = {
        kSegA | kSegB | kSegC | kSegD | kSegE | kSegF,         // 0
        kSegB | kSegC,                                         // 1
        kSegA | kSegB | kSegD | kSegE | kSegG,                 // 2
        kSegA | kSegB | kSegC | kSegD | kSegG,                 // 3
        kSegB | kSegC | kSegF | kSegG,                         // 4
        kSegA | kSegC | kSegD | kSegF | kSegG,                 // 5
        kSegA | kSegC | kSegD | kSegE | kSegF | kSegG,         // 6
        kSegA | kSegB | kSegC,                                 // 7
        kSegA | kSegB | kSegC | kSegD | kSegE | kSegF | kSegG, // 8
        kSegA | kSegB | kSegC | kSegD | kSegF | kSegG,         // 9
        kSegA | kSegB | kSegC | kSegE | kSegF | kSegG,         // A
        kSegC | kSegD | kSegE | kSegF | kSegG,                 // b
        kSegA | kSegD | kSegE | kSegF,                         // C
        kSegB | kSegC | kSegD | kSegE | kSegG,                 // d
        kSegA | kSegD | kSegE | kSegF | kSegG,                 // E
        kSegA | kSegE | kSegF | kSegG,                         // F
    };
    // Checked before the cast, since a negative image would become a huge index.
    if (image < 0 || image >= 16)
        return 0;
    return patterns[static_cast<std::size_t>(image)];
}

void Form3Logic::Update(int channel, int state)
{
    if (channel < 0 || channel > 4)
        return;
    // Channel 0 has no lamp; its bit is stored below but stays out of the sum.
    if (channel >= 1)
        lampOn[static_cast<std::size_t>(channel - 1)] = state == -1;
    bits[static_cast<std::size_t>(channel)] = state != 0 ? 1 : 0;
    // Channels 1 and 3 on give 8 + 2 = 10, the pattern for A.
    image = 8 * bits[1] + 4 * bits[2] + 2 * bits[3] + bits[4];
}

bool Form4Logic::Update(int channel, int state)
{
    switch (channel) {
    case 1:
        downLit = state == -1;
        break;
    case 2:
        upLit = state == -1;
        break;
    case 3:
        return state == -1;
    case 4:
        // The check box counts only at this moment: ticking it later starts nothing until channel
        // 4 is set on again.
        timerEnabled = state == -1 && visitorEnabled;
        break;
    default:
        break;
    }
    return false;
}

void Form4Logic::CheckClicked()
{
    visitorEnabled = !visitorEnabled;
    personVisible = visitorEnabled;
}

void Form4Logic::Tick()
{
    personLeft += 20;
    // The limit is 6000 - 150 - 300 = 5550; the visitor still stands at 5550, and the next step
    // wraps to 150.
    if (personLeft > kHouseWidth - 150 - kPersonWidth)
        personLeft = kVisitorStartLeft;
}

void Form5Logic::Update(int channel, int state)
{
    bool shown = state != 0;
    switch (channel) {
    case 1:
        redShown = shown;
        break;
    case 2:
        amberShown = shown;
        break;
    case 3:
        greenShown = shown;
        break;
    case 4:
        greenMan = shown ? -1 : 0;
        break;
    default:
        break;
    }
}

void Form5Logic::Running(bool flag)
{
    running = flag;
    resetEnabled = !flag;
}

void Form5Logic::Reset()
{
    carLeft = kCarStartLeft;
    carTop = kCarStartTop;
    personLeft = kWalkerStartLeft;
    personTop = kWalkerStartTop;
}

bool Form5Logic::Tick()
{
    // Without green the car halts once inside the band: from 5040 in steps of 50 it passes 3140
    // and stops at 3090. The band is wider than one step, so it can't be jumped over.
    if (greenShown || carLeft > kCarWaitTo || carLeft < kCarWaitFrom) {
        carLeft -= 50;
        carTop -= 15;
    }
    if (carLeft < -1000) {
        carLeft = kCarStartLeft;
        carTop = kCarStartTop;
    }
    // The green man is needed only to set off; once away from the start, the walker goes on until
    // the wrap below.
    if (personLeft != kWalkerStartLeft || greenMan != 0) {
        personLeft += 50;
        personTop -= 5;
    }
    if (personLeft > kPelicanWidth) {
        personLeft = kWalkerStartLeft;
        personTop = kWalkerStartTop;
    }
    return Collides();
}

bool Form5Logic::Collides() const
{
    // The pedestrian's feet against the car's footprint on the road.
    double x = personLeft + kPersonWidth / 2.0;
    double y = personTop + kPersonHeight;
    double l = carLeft, t = carTop, w = kCarWidth, h = kCarHeight;
    // The lower bound slants from t + 300 at the car's left edge to t + 900 at its right; at
    // mid-length a hit needs y between t + 350 and t + 600.
    return x > l && x < l + w && y > t + 350 && y < (x - l) * h / w + h / 2 + t;
}

} // namespace nidora
