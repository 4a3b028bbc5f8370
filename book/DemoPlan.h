#pragma once

// What one click on a demo button puts into the demo area's fifteen slots,
// by the page's demo type:
//   0, 5 and others: nothing;
//   1: still pictures, radio buttons; the demo shown already is not redone;
//   2: on/off switches; one picture, the base picture + the switches' pattern;
//   3, 4: animation scripts, waited for;
//   6: as 4, with the intro scripts first when moving to the same or a
//      higher demo, else the base picture.
// The plan never holds more than the fifteen slots.

#include "book/BookFormat.h"

#include <cstdint>
#include <vector>

struct FBSlotFill
{
    enum class Kind : uint8_t { Blank, Picture, Script };
    Kind kind = Kind::Blank;
    int16_t id = 0;
};

struct FBDemoPlan
{
    bool plays = false;            // false: the slots stay as they are
    bool waits = false;            // scripts run: wait for them, a click stops them
    std::vector<FBSlotFill> slots; // slot 0 first, kBookDemoSlots entries when it plays
    std::vector<int16_t> preloadScripts;
    int16_t preloadPicture = 0;
};

// The on/off pattern of the first `count` buttons, button 1 the highest bit.
int16_t DemoCombination(const bool (&on)[kBookDemoCount], int16_t count);

// `previous` is the demo played last since the page was loaded, or -1.
FBDemoPlan PlanDemo(const FBPageRecord& record, int16_t n, int16_t previous, int16_t combination);
