#pragma once

// The headless event queue: the queue of the platform core with no window
// system behind it. Input comes from the Inject... calls, which set the keyboard and
// mouse state and post the messages a real window would get. When nothing
// waits, WaitMessage moves a fake clock on to the next timer, so a modal loop
// in a test always gets its WM_TIMER and never blocks.

#include "platform/message_queue.h"

namespace platform {

// The modifier keys held with an injected key.
struct KeyModifiers
{
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    // The key is one of the extended block's (a separate arrow, Delete...).
    bool extended = false;
};

class NullEventQueue : public MessageQueue
{
public:
    NullEventQueue();
    ~NullEventQueue() override;

    // --- input, as a user at the view would make it ---------------------
    enum class Button {
        Left,
        Right,
    };
    using Modifiers = KeyModifiers;

    void InjectMouseMove(int x, int y);
    void InjectMouseDown(Button button, int x, int y);
    void InjectMouseUp(Button button, int x, int y);
    // Down, up, double click, up: what a window that takes double clicks gets.
    void InjectDoubleClick(Button button, int x, int y);
    // The modifiers go down first and stay down until InjectKeyUp, so the
    // handler of the key sees them held. Alt without Ctrl makes the system
    // form of the messages (WM_SYSKEYDOWN), as the window system does.
    void InjectKeyDown(int vk, Modifiers modifiers = {});
    void InjectKeyUp(int vk, Modifiers modifiers = {});
    void InjectKeyPress(int vk, Modifiers modifiers = {});
    // Lets go of every key and button without posting anything.
    void ReleaseAll() { ReleaseKeys(); }

protected:
    bool WaitNative(int32_t timeoutMs) override;

private:
    void PostKey(uint32_t message, int vk, bool alt, bool extended = false);
};

} // namespace platform
