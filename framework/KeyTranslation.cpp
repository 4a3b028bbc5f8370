/*
 * Turns a virtual key and a snapshot of the keyboard's modifier state into a character code.
 * TranslateVirtualKey runs through its steps in order, from the keypad through letters to the
 * remaining keys, and the first nonzero result stands. It depends on its arguments alone, whereas
 * VirtualKeyToChar takes the state from the event queue at the moment of the call.
 */
#include "framework/KeyTranslation.h"

#include "platform/events.h"

namespace {

// The unshifted character of a key on a US layout; 0 for keys without one.
int16_t UnshiftedChar(int vk)
{
    // The key codes of digits and letters equal their ASCII codes, so they pass through unchanged.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return static_cast<int16_t>(vk);
    // Keypad digits run from 96 to 105: key 99 gives '0' + 3, which is '3'.
    if (vk >= 96 && vk <= 105)
        return static_cast<int16_t>('0' + vk - 96);
    switch (vk) {
    case 8:
    case 9:
    case 13:
    case 27:
    case 32:
        return static_cast<int16_t>(vk);
    case 106:
        return '*';
    case 107:
        return '+';
    case 109:
        return '-';
    case 110:
        return '.';
    case 111:
        return '/';
    case 186:
        return ';';
    case 187:
        return '=';
    case 188:
        return ',';
    case 189:
        return '-';
    case 190:
        return '.';
    case 191:
        return '/';
    case 192:
        return '`';
    case 219:
        return '[';
    case 220:
        return '\\';
    case 221:
        return ']';
    case 222:
        return '\'';
    default:
        return 0;
    }
}

// Works on characters, not keys: 50 ('2') becomes 64 ('@') and 39 (the apostrophe) becomes 34 (the
// double quote). A character without a listed partner comes back unchanged.
int16_t ShiftedChar(int16_t c)
{
    switch (c) {
    case 39:
        return 34;
    case 44:
        return 60;
    case 45:
        return 95;
    case 46:
        return 62;
    case 47:
        return 63;
    case 48:
        return 41;
    case 49:
        return 33;
    case 50:
        return 64;
    case 51:
        return 35;
    case 52:
        return 36;
    case 53:
        return 37;
    case 54:
        return 94;
    case 55:
        return 38;
    case 56:
        return 42;
    case 57:
        return 40;
    case 59:
        return 58;
    case 61:
        return 43;
    case 91:
        return 123;
    case 92:
        return 124;
    case 93:
        return 125;
    case 96:
        return 126;
    default:
        return c;
    }
}

// The keypad's digits and full stop, as Num Lock gives them.
int16_t NumLockChar(int vk)
{
    if (vk >= 96 && vk <= 105)
        return static_cast<int16_t>('0' + vk - 96);
    return vk == 110 ? int16_t{'.'} : int16_t{0};
}

// Kept apart from NumLockChar because the operator keys give the same signs whether Num Lock is on
// or off.
int16_t KeypadOperator(int vk)
{
    switch (vk) {
    case 106:
        return '*';
    case 107:
        return '+';
    case 109:
        return '-';
    case 111:
        return '/';
    default:
        return 0;
    }
}

// The digits of the keypad's navigation keys with Num Lock off.
int16_t KeypadNavigationDigit(int vk)
{
    // The separate navigation keys share these codes, so the caller must rule them out by the
    // extended flag first.
    switch (vk) {
    case 12:
        return '5';
    case 33:
        return '9';
    case 34:
        return '3';
    case 35:
        return '1';
    case 36:
        return '7';
    case 37:
        return '4';
    case 38:
        return '8';
    case 39:
        return '6';
    case 40:
        return '2';
    case 45:
        return '0';
    case 46:
        return '.';
    default:
        return 0;
    }
}

} // namespace

KeyTranslationState CurrentKeyTranslationState()
{
    KeyTranslationState state;
    // Without an event queue all four flags stay false.
    if (platform::EventQueue* queue = platform::GetEventQueue()) {
        // The high bit says that Shift is held down now; the two lock keys are read as toggles
        // instead.
        state.shift = (queue->GetAsyncKeyState(platform::VK_SHIFT) & 0x8000) != 0;
        state.capsLock = queue->IsKeyToggled(platform::VK_CAPITAL);
        state.numLock = queue->IsKeyToggled(platform::VK_NUMLOCK);
        state.extended = (queue->LastKeyData() & platform::kKeyExtended) != 0;
    }
    return state;
}

int16_t TranslateVirtualKey(int vk, bool keypad, bool wantDelete, const KeyTranslationState& state)
{
    // Caps Lock and Shift cancel each other, so with both on letters come out in lower case.
    const bool shifted = state.capsLock != state.shift;
    int16_t c = 0;
    if (keypad) {
        c = KeypadOperator(vk);
        if (!c && state.numLock)
            c = NumLockChar(vk);
        // With Num Lock off, key 36 gives '7' from the keypad, but an extended Home key is left at
        // 0.
        if (!c && !state.numLock && !state.extended)
            c = KeypadNavigationDigit(vk);
    } else if (state.numLock) {
        // Settling keypad keys here keeps Shift from turning them into signs: key 99 stays '3' and
        // does not become '#'.
        c = NumLockChar(vk);
        if (!c)
            c = KeypadOperator(vk);
    }
    if (!c && vk >= 'A' && vk <= 'Z')
        c = static_cast<int16_t>(shifted ? vk : vk + 32);
    if (!c && vk == 190)
        c = 190;
    // Caps Lock is for letters: digits and signs take Shift alone, as every
    // keyboard types them.
    if (!c) {
        c = UnshiftedChar(vk);
        // The range spans every character ShiftedChar changes and leaves out space and the control
        // codes. Shift with key 50 goes from 50 to 64, '@'.
        if (state.shift && c >= 39 && c <= 96)
            c = ShiftedChar(c);
    }
    // Only the extended Delete key gets this far for 127; the keypad's own may already have given
    // '.'.
    if (!c && wantDelete && state.extended && vk == 46)
        c = 127;
    return c;
}

int16_t VirtualKeyToChar(int vk, bool keypad, bool wantDelete)
{
    return TranslateVirtualKey(vk, keypad, wantDelete, CurrentKeyTranslationState());
}
