#pragma once

// The table screen's fourteen sprite buttons: where each sits, its picture
// strip and its kind.

#include "labs/rovar/screen/UserTableWizard.h"

#include <array>
#include <cstdint>

struct TableButtonSpec
{
    TableButton place;
    bool twoState;
    int16_t picture;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};

// In the order they are made.
inline constexpr std::array<TableButtonSpec, 14> kTableButtonSpecs = {{
    {TableButton::Beam, true, 21, 337, 437, 70, 31},
    {TableButton::Grid, true, 20, 211, 437, 56, 31},
    {TableButton::BeamsOnly, true, 19, 475, 441, 59, 39},
    {TableButton::Clear, false, 18, 271, 437, 60, 31},
    {TableButton::Help, false, 770, 617, 441, 23, 39},
    {TableButton::Open, false, 14, 119, 390, 61, 22},
    {TableButton::Save, false, 15, 119, 412, 62, 22},
    {TableButton::SampleTables, false, 38, 119, 365, 58, 25},
    {TableButton::Export, false, 22, 17, 387, 76, 23},
    {TableButton::Book, false, 23, 13, 360, 84, 27},
    {TableButton::NextExample, false, 17, 119, 434, 62, 23},
    {TableButton::Print, false, 24, 21, 410, 68, 24},
    {TableButton::Probe, false, 67, 416, 441, 59, 39},
    {TableButton::Tour, false, 239, 119, 457, 61, 23},
}};

// Makes, draws and registers for bubble help one button.
CCoreBtn* MakeTableButton(const TableButtonSpec& spec);
// The animation that shows the button.
CCorAnim* TableButtonAnim(CCoreBtn* button);
// The middle of the button's cell; (0, 0) for a place with no button.
CPoint16 TableButtonCentre(CCoreBtn* button);
