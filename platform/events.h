#pragma once

// The program's message queue, numbered and shaped as the Win32 one the engine
// was written against: messages carry the Win32 numbers, peeks filter by
// window and by a range of numbers, and a timer hands out WM_TIMER only when
// nothing else is waiting. The back end (a window toolkit, or the headless one
// of the tests) feeds its input into the queue and says how to wait.

#include "platform/services.h"

#include <cstdint>
#include <functional>

namespace platform {

// A window of the program. 0 stands for every window in a peek.
using WindowId = uint32_t;
constexpr WindowId kAnyWindow = 0;
// The two windows of the lab program: the frame and the engine's view in it.
constexpr WindowId kFrameWindow = 1;
constexpr WindowId kViewWindow = 2;

enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_ENDSESSION = 0x0016,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107,
    WM_KEYLAST = 0x0108,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSELAST = 0x0209,
    WM_PARENTNOTIFY = 0x0210,
};

// Peek options.
enum : unsigned {
    PM_NOREMOVE = 0x0000,
    PM_REMOVE = 0x0001,
    PM_NOYIELD = 0x0002,
};

// Button and modifier bits in the wParam of mouse messages.
enum : uintptr_t {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Virtual key codes the program looks at. Letters and digits are their ASCII
// capitals.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_F1 = 0x70,
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
};

// The lParam bits of key messages: a repeat count of one, a key of the
// extended block (the separate navigation keys, right Ctrl and Alt, the
// keypad's Enter and slash), Alt held, the key was down before, the key is
// being released.
constexpr intptr_t kKeyRepeatOne = 1;
constexpr intptr_t kKeyExtended = intptr_t{1} << 24;
constexpr intptr_t kKeyAltContext = intptr_t{1} << 29;
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;
constexpr intptr_t kKeyReleased = intptr_t{1} << 31;

struct Message
{
    WindowId window = kAnyWindow;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0; // the clock's milliseconds when it was posted
    int32_t x = 0;     // the pointer at that time, in view coordinates
    int32_t y = 0;
};

// Mouse messages carry the point as two signed 16-bit halves of lParam.
constexpr intptr_t MakePointParam(int x, int y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
}
constexpr int16_t PointParamX(intptr_t lParam)
{
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
constexpr int16_t PointParamY(intptr_t lParam)
{
    return static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
}

// Handles the messages dispatched to one window; the result goes back to the
// caller of Dispatch.
using MessageHandler = std::function<intptr_t(const Message&)>;

class EventQueue
{
public:
    virtual ~EventQueue() = default;

    // Appends a message; safe from any thread. The time and pointer position
    // are filled in when left 0.
    virtual void Post(const Message& message) = 0;
    void Post(WindowId window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        Message m;
        m.window = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        Post(m);
    }

    // The oldest waiting message for the window (kAnyWindow: any) whose number
    // lies in first .. last (both 0: any number). Removed with PM_REMOVE. A
    // due timer counts as waiting only when no posted message matches.
    virtual bool Peek(Message& out, WindowId window, uint32_t first, uint32_t last,
                      unsigned flags) = 0;

    // Returns once a message waits (true), or when nothing can come (false).
    virtual bool WaitMessage() = 0;

    // Calls the handler of the message's window; 0 when it has none.
    virtual intptr_t Dispatch(const Message& message) = 0;
    // Null removes the handler.
    virtual void SetHandler(WindowId window, MessageHandler handler) = 0;

    // WM_TIMER with wParam = id, due every `ms` milliseconds. A timer never
    // stacks up: one WM_TIMER at most waits for it, and it waits behind every
    // posted message. Setting an existing timer again restarts it.
    virtual void SetTimer(WindowId window, uintptr_t id, uint32_t ms) = 0;
    virtual void KillTimer(WindowId window, uintptr_t id) = 0;

    // The keyboard and mouse as they are now, apart from the queue: the high
    // bit (0x8000) while the key is down, the low bit when it went down since
    // the last query (the query clears it).
    virtual int16_t GetAsyncKeyState(int vk) = 0;
    // Whether a lock key (VK_CAPITAL, VK_NUMLOCK) is switched on.
    virtual bool IsKeyToggled(int vk) = 0;
    // The key data (lParam) of the key message taken from the queue last:
    // the message being handled.
    virtual intptr_t LastKeyData() = 0;
    // The pointer in view coordinates.
    virtual void GetCursorPos(int32_t& x, int32_t& y) = 0;
};

// The queue of the program: null until the host (or a test) installs a set
// of services.
inline EventQueue* GetEventQueue()
{
    return GetServices().events;
}

} // namespace platform
