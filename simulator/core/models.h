#pragma once

#include <array>
#include <cstdint>

// The four models the box's outputs drive. Every position and size is in
// twips (1/1440 inch); the windows turn them into pixels only when drawing.
namespace nidora {

// Traffic lights: channel 1 red, 2 amber, 3 green.
struct Form2Logic
{
    bool redOn = false;
    bool amberOn = false;
    bool greenOn = false;

    void Update(int channel, int state);
};

// The segments a to g of a seven-segment digit, bit 0 = a ... bit 6 = g.
enum Segment : uint8_t {
    kSegA = 1 << 0, // top
    kSegB = 1 << 1, // top right
    kSegC = 1 << 2, // bottom right
    kSegD = 1 << 3, // bottom
    kSegE = 1 << 4, // bottom left
    kSegF = 1 << 5, // top left
    kSegG = 1 << 6, // middle
};

// The lit segments of the display images seg0 to seg15: the hexadecimal
// digits 0 to 9 and A, b, C, d, E, F.
uint8_t SegmentPattern(int image);

// Seven-segment display: the channels are the bits 8, 4, 2, 1 of the value shown.
struct Form3Logic
{
    std::array<int16_t, 5> bits{}; // index 1 to 4 used; 0 is what a run start writes
    std::array<bool, 4> lampOn{};  // LED8, LED4, LED2, LED1
    int image = 0;                 // seg0 to seg15

    void Update(int channel, int state);
};

// The house's layout, in twips.
constexpr int kHouseWidth = 6000;
constexpr int kHouseHeight = 6600;
constexpr int kPersonWidth = 300;
constexpr int kPersonHeight = 600;
constexpr int kVisitorStartLeft = 150;
constexpr int kVisitorTop = 4020;

// House: channel 1 downstairs lights, 2 upstairs lights, 3 door bell,
// 4 a visitor walking past (only while the check box has enabled it).
struct Form4Logic
{
    bool downLit = false;
    bool upLit = false;
    bool visitorEnabled = false; // Label4's enabled state; the check box toggles it
    bool personVisible = false;
    bool timerEnabled = false;
    int personLeft = kVisitorStartLeft;

    // Returns true when the door bell must ring.
    bool Update(int channel, int state);
    void CheckClicked();
    void Tick();
};

// The pelican crossing's layout, in twips.
constexpr int kPelicanWidth = 6600;
constexpr int kPelicanHeight = 6300;
constexpr int kCarWidth = 1800;
constexpr int kCarHeight = 600;
constexpr int kCarStartLeft = 5040;
constexpr int kCarStartTop = 3960;
constexpr int kWalkerStartLeft = 240;
constexpr int kWalkerStartTop = 2640;
constexpr int kCarWaitFrom = 2900; // the car waits with its left edge in this band
constexpr int kCarWaitTo = 3120;

// Pelican crossing: channels 1 to 3 the car's lights, 4 the red or green man.
// A car and a pedestrian move on the crossing's own 20 ms timer during a run.
struct Form5Logic
{
    bool redShown = false;
    bool amberShown = false;
    bool greenShown = false;
    int16_t greenMan = 0; // -1 while the green man shows
    bool running = false;
    bool resetEnabled = true; // Command1 "RESET"
    int carLeft = kCarStartLeft;
    int carTop = kCarStartTop;
    int personLeft = kWalkerStartLeft;
    int personTop = kWalkerStartTop;

    void Update(int channel, int state);
    void Running(bool flag);
    void Reset();
    // One step of the timer; returns true when the car hits the pedestrian.
    bool Tick();
    bool Collides() const;
};

} // namespace nidora
