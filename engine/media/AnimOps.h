#pragma once

// The instructions of an animation script: 6-byte records of a 16-bit opcode
// and a 32-bit argument, read from 'ANI' items (written by the resource
// builder) or appended by code. One name for each opcode, for the
// interpreter, the script builder and the status checks.

#include <cstdint>

enum AnimOp : int16_t {
    kAnimNop = 0,
    kAnimSetSprite = 1,   // sprite id
    kAnimMoveBy = 2,      // dx | dy << 16
    kAnimWait = 3,        // ticks
    kAnimPlaySound = 4,   // sound id
    kAnimQueueSound = 5,  // sound id, after the script's sound
    kAnimStopSound = 6,   // channel; 0: the script's sound
    kAnimRestart = 7,     // endless: back to the first record
    kAnimMoveTo = 8,      // h | v << 16, module coordinates
    kAnimCall = 10,       // handle of a registered function; only from code
    kAnimWaitSound = 11,  // channel, -1 all, 0 or a sound id: the script's sound
    kAnimLoop = 12,       // count | remaining << 12 | signed jump << 24
    kAnimWaitSignal = 13, // value
    kAnimSignal = 14,     // value, to every animation
    kAnimIfSound = 15,    // jump while the script's sound plays
    kAnimEvent = 16,      // value, to the module
    kAnimYield = 17,      // ends the step
    kAnimMark = 18,       // remembers the time
    kAnimWaitMark = 19,   // ticks | jump << 16: jump back until that long after the mark
    kAnimNextSprite = 20, // added to the sprite id
    kAnimSwapSprite = 21, // sprite id; the old sprite is deleted
    kAnimScriptEnd = -1,  // 0xFFFF in a record: the script ends
};

// A loop that never runs out (the remaining count of kAnimLoop).
constexpr uint32_t kAnimEndlessLoop = 0xFFF;
