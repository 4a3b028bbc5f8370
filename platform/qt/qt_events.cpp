/*
 * Turns Qt key and mouse events into Win32-numbered messages, and lets Qt deliver its events when
 * the engine looks at the queue or waits on it. A fed event first updates the key or cursor state
 * and then posts its message, so a reader of the message finds the state already changed. Pumping
 * and waiting share m_pumping, which keeps an event handler that looks at the queue from starting
 * a pump inside a pump.
 */
#include "platform/qt/qt_events.h"

#include "platform/strings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include <chrono>

namespace platform {

namespace {

struct KeyPair
{
    int qt;
    int vk;
};

// Qt reports Shift+Tab as a key of its own, Backtab, so it needs a row to arrive as VK_TAB like
// the plain key.
constexpr KeyPair kMainKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},       {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, 0x13},         {Qt::Key_CapsLock, 0x14},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, 0x2C},         {Qt::Key_Insert, 0x2D},       {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Semicolon, 0xBA},     {Qt::Key_Equal, 0xBB},        {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},         {Qt::Key_Minus, 0xBD},        {Qt::Key_Period, 0xBE},
    {Qt::Key_Slash, 0xBF},         {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},     {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_NumLock, 0x90},       {Qt::Key_ScrollLock, 0x91},
};

// Searched before the main table when the key came from the keypad: plus gives VK_ADD here but
// 0xBB from the main block. A keypad key with no row here falls through to the main rules.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A},    {Qt::Key_Plus, VK_ADD},      {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, 0x6E},      {Qt::Key_Slash, 0x6F},       {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Home, VK_HOME},     {Qt::Key_End, VK_END},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Up, VK_UP},         {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, VK_DELETE},
};

// The keys a PC keyboard sends with its extended flag: the separate
// navigation block, and the keypad's Enter and slash.
bool IsExtendedKey(int vk, bool keypad)
{
    // Keypad Home with Num Lock off gives VK_HOME without the extended flag, which is how a
    // receiver tells it from the separate Home key.
    if (keypad)
        return vk == VK_RETURN || vk == 0x6F;
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case 0x2D: // Insert
    case VK_DELETE:
    case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

// The X11 modifier bits of Caps Lock and (as servers set it up) Num Lock.
constexpr quint32 kX11LockMask = 0x02;
constexpr quint32 kX11NumLockMask = 0x10;

} // namespace

// Letters, digits and function keys are found by their offset in a contiguous range, the rest by
// table. Key_F5 lies 4 after Key_F1 and gives VK_F1 + 4; Key_3 gives 0x63 from the keypad and '3'
// from the main block.
int VirtualKeyFromQt(int qtKey, bool keypad)
{
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0); // the keypad digits
        for (const KeyPair& k : kKeypadKeys)
            if (k.qt == qtKey)
                return k.vk;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kMainKeys)
        if (k.qt == qtKey)
            return k.vk;
    return 0;
}

namespace {

// A steady clock does not jump when the system time is set, so the pump spacing stays true.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Looks at the queue come in bursts (an idle turn looks four times); one
// pump serves a burst.
constexpr int64_t kPumpSpacingMs = 2;

} // namespace

void QtEventQueue::Post(const Message& message)
{
    MessageQueue::Post(message);
    // Under the lock, so that a handler being taken away is not called after.
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    // Runs with m_handlerMutex held, and that mutex is not recursive: the handler must not post to
    // this queue or replace itself.
    if (m_posted)
        m_posted();
}

void QtEventQueue::SetPostedHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    m_posted = std::move(handler);
}

void QtEventQueue::NoteNativePumped()
{
    m_lastPumpMs = SteadyMs();
}

void QtEventQueue::PumpNative()
{
    // With no engine code on the stack the host's own loop delivers the events. The second test
    // stops a handler that looks at the queue from pumping again.
    if (m_engineDepth <= 0 || m_pumping)
        return;
    const int64_t now = SteadyMs();
    // After a pump at 1000 ms a look at 1001 returns at once, and one at 1002 pumps again.
    if (now - m_lastPumpMs < kPumpSpacingMs)
        return;
    m_lastPumpMs = now;
    QCoreApplication* app = QCoreApplication::instance();
    // Window events belong to the application's thread, so a look from another thread goes on
    // without a pump.
    if (!app || QThread::currentThread() != app->thread())
        return;
    m_pumping = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    m_pumping = false;
}

bool QtEventQueue::WaitNative(int32_t timeoutMs)
{
    // Without a Qt application there is no event loop to sleep in, so this waits for a post. A
    // negative timeout waits 100 ms and returns false if nothing came; any other timeout returns
    // true either way.
    if (!QCoreApplication::instance()) {
        if (WaitForPost(timeoutMs < 0 ? 100 : timeoutMs))
            return true;
        return timeoutMs >= 0;
    }
    if (QCoreApplication::closingDown())
        return false;
    // The engine's timers are not Qt's: wake often enough to hand them out
    // on time, and at once for any input.
    QTimer wake;
    wake.setSingleShot(true);
    // Bounds the sleep, since WaitForMoreEvents alone blocks until some event arrives. A return of
    // true therefore means only that the caller should look again, not that a message is there.
    wake.start(10);
    // The old value is put back rather than false, because the wait may be entered from a handler
    // inside a pump, which must stay marked as running.
    bool was = m_pumping;
    m_pumping = true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_pumping = was;
    return true;
}

void QtEventQueue::FeedKey(const QKeyEvent& event, bool down, WindowId window)
{
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    const int vk = VirtualKeyFromQt(event.key(), keypad);
    if (vk == 0)
        return;
    // Auto-repeat can come as pairs of release and press while the key stays down. Dropping these
    // releases leaves the key held in the state.
    if (!down && event.isAutoRepeat())
        return;
    // The window system knows the lock states; other platforms leave them to
    // the lock keys' own presses. The event carries the state before it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const quint32 native = event.nativeModifiers();
        SetKeyToggled(VK_CAPITAL, (native & kX11LockMask) != 0);
        SetKeyToggled(VK_NUMLOCK, (native & kX11NumLockMask) != 0);
    }
    // Set before Alt and Ctrl are read, so the press of Alt itself already counts as Alt down and
    // goes out as WM_SYSKEYDOWN.
    SetKeyState(vk, down);
    const bool alt = IsKeyDown(VK_MENU);
    const bool ctrl = IsKeyDown(VK_CONTROL);
    // Alt without Ctrl makes the system form of the key messages.
    const bool system = alt && !ctrl;
    intptr_t lParam = kKeyRepeatOne;
    if (alt)
        lParam |= kKeyAltContext;
    if (IsExtendedKey(vk, keypad))
        lParam |= kKeyExtended;
    Message m;
    m.window = window;
    m.wParam = static_cast<uintptr_t>(vk);
    GetCursorPos(m.x, m.y);
    if (down) {
        if (event.isAutoRepeat())
            lParam |= kKeyWasDown;
        m.message = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
        m.lParam = lParam;
        Post(m);
        // What TranslateMessage makes of the key.
        std::string text = Utf8ToCp1252(event.text().toStdString());
        // Arrows and other keys without text post no character. The cast keeps codes above 0x7F
        // positive: 0xE9 becomes 233 instead of a sign-extended value.
        if (!text.empty()) {
            Message c = m;
            c.message = system ? WM_SYSCHAR : WM_CHAR;
            c.wParam = static_cast<unsigned char>(text[0]);
            Post(c);
        }
    } else {
        // On its own release Alt is already up in the state, so VK_MENU is named here to keep the
        // system form.
        m.message = system || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP;
        m.lParam = lParam | kKeyWasDown | kKeyReleased;
        Post(m);
    }
}

void QtEventQueue::FeedMouse(MouseKind kind, int button, QPoint point, WindowId window)
{
    SetCursorPosition(point.x(), point.y());
    static constexpr int kButtonKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr uint32_t kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    Message m;
    // A captured mouse changes only the receiver; the point is passed on as given.
    m.window = m_capture ? m_capture : window;
    m.x = point.x();
    m.y = point.y();
    m.lParam = MakePointParam(point.x(), point.y());
    if (kind == MouseKind::Move) {
        m.message = WM_MOUSEMOVE;
    } else {
        // A button outside 0 to 2 posts nothing, though the cursor position has already been
        // updated.
        if (button < 0 || button > 2)
            return;
        // A double click takes the place of the second press, so it too marks the button as down.
        SetKeyState(kButtonKeys[button], kind != MouseKind::Release);
        m.message = kind == MouseKind::Press     ? kDown[button]
                    : kind == MouseKind::Release ? kUp[button]
                                                 : kDouble[button];
    }
    // Read after the state change, so that the flags can take in this event's own button.
    m.wParam = MouseKeyFlags();
    Post(m);
}

void QtEventQueue::ReleaseInput()
{
    ReleaseKeys();
}

} // namespace platform
