#pragma once

// Virtual keys to the characters a US keyboard gives for them.

#include <cstdint>

struct KeyTranslationState
{
    bool shift = false;
    bool capsLock = false;
    bool numLock = false;
    // The key came from the extended block (the separate navigation keys).
    bool extended = false;
};

// The state of the key being handled, as the keyboard reports it now.
KeyTranslationState CurrentKeyTranslationState();

// The character code for the key, 0 when it has none. `keypad` says the key
// message came from the numeric keypad; with `wantDelete` an extended Delete
// gives 127.
int16_t TranslateVirtualKey(int virtualKey, bool keypad, bool wantDelete,
                            const KeyTranslationState& state);
int16_t VirtualKeyToChar(int virtualKey, bool keypad, bool wantDelete);
