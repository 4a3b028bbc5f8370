#pragma once

// The table of callbacks through which the engine drives a module. Any entry
// may be null and is then skipped. The slot numbers are fixed: entries 1, 3,
// 4, 5, 18 and 19 are never called.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class CCorAnim;
class CCorStatic;
class CText;

struct ModuleJumpTable
{
    void (*Init)();                                               // 0
    void (*Unused1)();                                            // 1
    void (*Start)();                                              // 2
    void (*Unused3)();                                            // 3
    void (*Unused4)();                                            // 4
    void (*Unused5)();                                            // 5
    void (*Idle)();                                               // 6
    void (*KeyDown)(int16_t key);                                 // 7
    void (*PointItemSelected)(int16_t code);                      // 8
    int16_t (*AnimClicked)(CCorAnim* anim, int16_t spriteId);     // 9: nonzero = handled
    int16_t (*StaticClicked)(CCorStatic* item, int16_t spriteId); // 10: nonzero = handled
    int16_t (*TextClicked)(CText* text, int16_t word);            // 11: nonzero ends the dispatch
    int16_t (*QueryLeave)();                                      // 12: nonzero = finish animations
    void (*CornerButtonClicked)();                                // 13
    void (*Exit)();                                               // 14
    void (*Notify)(int16_t code);                                 // 15
    void (*AnimEvent)(CCorAnim* anim, int32_t value);             // 16
    int16_t (*MouseDown)(CPoint16 pt);                            // 17: nonzero = handled
    void (*Unused18)();                                           // 18
    void (*Unused19)();                                           // 19
};

static_assert(sizeof(ModuleJumpTable) == 20 * sizeof(void (*)()), "20 entries");

// Notify codes.
enum : int16_t {
    kNotifyEntered = 1,
    kNotifyScanOn = 2,
    kNotifyScanOff = 3,
    kNotifyReentered = 4,
    kNotifySuspended = 5,
    kNotifyResumed = 6,
};
