/*
 * Turns simulated mouse and keyboard input into state changes and messages for the view window,
 * and decides what waiting means without a window system. Input calls update the key or cursor
 * state first and then post, so the flags from MouseKeyFlags are taken after the change. Key
 * messages go through PostKey, which builds their lParam. WaitNative either advances a clock that
 * moves only when told or waits for a post.
 */
#include "platform/null/null_events.h"

#include "platform/clock.h"

namespace platform {

NullEventQueue::NullEventQueue() = default;
NullEventQueue::~NullEventQueue() = default;

bool NullEventQueue::WaitNative(int32_t timeoutMs)
{
    Clock& clock = GetClock();
    if (clock.MovesOnlyWhenTold()) {
        // Only this thread moves such a clock, so nothing but a timer can
        // come: move on to it, or report that nothing will.
        if (timeoutMs < 0)
            return false;
        clock.Advance(static_cast<uint32_t>(timeoutMs));
        return true;
    }
    // A negative timeout waits with a limit of 100 ms and reports false if nothing was posted.
    // With a timeout of 0 or more the answer is true either way, because a timer can be due by
    // then.
    if (WaitForPost(timeoutMs < 0 ? 100 : timeoutMs))
        return true;
    return timeoutMs >= 0;
}

void NullEventQueue::InjectMouseMove(int x, int y)
{
    SetCursorPosition(x, y);
    Post(kViewWindow, WM_MOUSEMOVE, MouseKeyFlags(), MakePointParam(x, y));
}

void NullEventQueue::InjectMouseDown(Button button, int x, int y)
{
    SetCursorPosition(x, y);
    bool left = button == Button::Left;
    SetKeyState(left ? VK_LBUTTON : VK_RBUTTON, true);
    Post(kViewWindow, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, MouseKeyFlags(),
         MakePointParam(x, y));
}

void NullEventQueue::InjectMouseUp(Button button, int x, int y)
{
    SetCursorPosition(x, y);
    bool left = button == Button::Left;
    SetKeyState(left ? VK_LBUTTON : VK_RBUTTON, false);
    Post(kViewWindow, left ? WM_LBUTTONUP : WM_RBUTTONUP, MouseKeyFlags(), MakePointParam(x, y));
}

void NullEventQueue::InjectDoubleClick(Button button, int x, int y)
{
    InjectMouseDown(button, x, y);
    InjectMouseUp(button, x, y);
    bool left = button == Button::Left;
    // The release before it cleared the button state, so it is set again; the second press is
    // posted as a double click in place of a down.
    SetKeyState(left ? VK_LBUTTON : VK_RBUTTON, true);
    Post(kViewWindow, left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK, MouseKeyFlags(),
         MakePointParam(x, y));
    InjectMouseUp(button, x, y);
}

void NullEventQueue::PostKey(uint32_t message, int vk, bool alt, bool extended)
{
    intptr_t lParam = kKeyRepeatOne;
    if (extended)
        lParam |= kKeyExtended;
    if (alt)
        lParam |= kKeyAltContext;
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        lParam |= kKeyWasDown | kKeyReleased;
    Post(kViewWindow, message, static_cast<uintptr_t>(vk), lParam);
}

void NullEventQueue::InjectKeyDown(int vk, Modifiers modifiers)
{
    if (modifiers.ctrl) {
        SetKeyState(VK_CONTROL, true);
        PostKey(WM_KEYDOWN, VK_CONTROL, false);
    }
    if (modifiers.shift) {
        SetKeyState(VK_SHIFT, true);
        PostKey(WM_KEYDOWN, VK_SHIFT, false);
    }
    if (modifiers.alt) {
        SetKeyState(VK_MENU, true);
        // Ctrl held with Alt gives the plain messages: Ctrl+Alt+key posts WM_KEYDOWN three times,
        // the last two with the Alt context bit.
        PostKey(modifiers.ctrl ? WM_KEYDOWN : WM_SYSKEYDOWN, VK_MENU, true);
    }
    SetKeyState(vk, true);
    bool system = modifiers.alt && !modifiers.ctrl;
    PostKey(system ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, modifiers.alt, modifiers.extended);
}

void NullEventQueue::InjectKeyUp(int vk, Modifiers modifiers)
{
    SetKeyState(vk, false);
    bool system = modifiers.alt && !modifiers.ctrl;
    PostKey(system ? WM_SYSKEYUP : WM_KEYUP, vk, modifiers.alt);
    // Modifiers are released in the reverse of the order they went down. Alt's own release has no
    // context bit, as Alt is no longer held.
    if (modifiers.alt) {
        SetKeyState(VK_MENU, false);
        PostKey(modifiers.ctrl ? WM_KEYUP : WM_SYSKEYUP, VK_MENU, false);
    }
    if (modifiers.shift) {
        SetKeyState(VK_SHIFT, false);
        PostKey(WM_KEYUP, VK_SHIFT, false);
    }
    if (modifiers.ctrl) {
        SetKeyState(VK_CONTROL, false);
        PostKey(WM_KEYUP, VK_CONTROL, false);
    }
}

void NullEventQueue::InjectKeyPress(int vk, Modifiers modifiers)
{
    InjectKeyDown(vk, modifiers);
    InjectKeyUp(vk, modifiers);
}

} // namespace platform
