/*
 * Qt events on the engine view do not call the engine directly. Most handlers put a message for
 * kViewWindow into the host's queue, and the queue hands it to WindowProc, which calls the
 * product's Safe functions. Painting goes the other way: paintEvent has the display draw its
 * picture into the widget. The constructor hooks the view into the queue and OnDestroy unhooks it,
 * so the application, its queue and the product must outlive the view. The test views only report
 * a fixed size and ask the frame to switch back on a click.
 */
#include "Win/TsfViews.h"

#include "Win/MainFrame.h"
#include "Win/TsfApp.h"
#include "engine/media/CMciAvi.h"
#include "engine/media/CSoundMgr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

// 1000 / 55 gives about 18 turns of the idle task a second from this timer.
constexpr uint32_t kViewTimerMs = 55;

// Buttons without a number here, such as the side buttons, give -1, which the mouse handlers pass
// on to FeedMouse as it is.
int ButtonIndex(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 0;
    case Qt::RightButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    default:
        return -1;
    }
}

} // namespace

// --- the base view ----------------------------------------------------------------

CTsfView::CTsfView(CTsfApp& app, QWidget* parent) : QWidget(parent), m_app(app)
{
}

// `out` may be null for a caller that wants only the result.
bool CTsfView::GetDesiredWindowSize(QSize* out)
{
    if (out)
        *out = QSize(640, 480);
    return true;
}

// --- the engine view ----------------------------------------------------------------

CTesselView::CTesselView(CTsfApp& app, QWidget* parent) : CTsfView(app, parent)
{
    // Qt does not clear the background before paintEvent, so the picture does not flicker, but
    // paintEvent has to cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A plain QWidget takes no keyboard focus; without this policy neither a click nor Tab would
    // bring key events here.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held down.
    setMouseTracking(true);
    app.Cursors().SetWidget(this);
    app.Cursors().Set(app.Cursors().Stock(platform::StockCursor::Arrow));
    // What the window's creation starts: the timer that keeps the idle
    // task running while other loops (message boxes, dialogs) run.
    app.Queue().SetHandler(platform::kViewWindow,
                           [this](const platform::Message& m) { return WindowProc(m); });
    // The handler is in place before the timer starts, so the first WM_TIMER already finds
    // WindowProc.
    app.Queue().SetTimer(platform::kViewWindow, kViewTimer, kViewTimerMs);
    // OnDestroy does nothing until this is set.
    m_created = true;
}

// The frame may have called OnDestroy already; its flag makes this second call harmless. The sound
// device is dealt with only after the engine's shutdown, and there may be no sound manager at all.
CTesselView::~CTesselView()
{
    OnDestroy();
    if (CSoundMgr* sound = m_app.Product().GetSoundMgr())
        sound->ShareDevice(0);
}

// The product decides the size; 640 x 480 stands only where GetScreenSize leaves its arguments
// unwritten.
bool CTesselView::GetDesiredWindowSize(QSize* out)
{
    int w = 640;
    int h = 480;
    m_app.Product().GetScreenSize(&w, &h);
    if (out)
        *out = QSize(w, h);
    return true;
}

// An engine exception during the start is kept by CallEngine and ends the event loop, instead of
// passing through the caller. If one is already pending, the start is skipped.
void CTesselView::OnInitialUpdate()
{
    m_app.CallEngine([this] { m_app.Product().SafeInitCore(); });
}

// The flag is set before the shutdown, so a second call made while the engine is closing returns
// at once. Timer and handler stay until the shutdown is over and then go in any case, even when
// CallEngine skips the shutdown because of a pending exception. The handler holds `this`, so it
// must not stay in the queue after the view.
void CTesselView::OnDestroy()
{
    if (m_destroyed || !m_created)
        return;
    m_destroyed = true;
    m_app.CallEngine([this] { m_app.Product().SafeShutdownCore(); });
    m_app.Queue().KillTimer(platform::kViewWindow, kViewTimer);
    m_app.Queue().SetHandler(platform::kViewWindow, nullptr);
}

// Scales by picture size over widget size in whole numbers, rounding toward zero. With a 640 x 480
// picture in a 1280 x 960 widget, (601, 300) becomes (300, 150), and the last column, 1279,
// becomes 639, still inside the picture. The const_cast is needed because GetDesiredWindowSize is
// not const, though it changes nothing in the view.
QPoint CTesselView::ToPicture(QPoint p) const
{
    QSize picture(640, 480);
    const_cast<CTesselView*>(this)->GetDesiredWindowSize(&picture);
    // A widget with no area would make the division below divide by zero.
    if (width() <= 0 || height() <= 0)
        return p;
    return QPoint(p.x() * picture.width() / width(), p.y() * picture.height() / height());
}

intptr_t CTesselView::WindowProc(const platform::Message& m)
{
    using namespace platform;
    CPeltraApp& product = m_app.Product();
    // Movies see each message first, and what the view does next does not depend on them.
    DispatchMovieMessage(kViewWindow, m.message, m.wParam, m.lParam);
    switch (m.message) {
    case WM_KEYDOWN:
        product.SafeHandleKeyDown(static_cast<int>(m.wParam));
        return 0;
    // The second press of a quick pair arrives as a double click and counts as an ordinary press,
    // so fast clicking loses no clicks.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        product.SafeHandleMouseDown(CPoint32{PointParamX(m.lParam), PointParamY(m.lParam)});
        return 0;
    // A click on a child window is reported to its parent this way: the low word of wParam names
    // the child's event, lParam holds the point.
    case WM_PARENTNOTIFY:
        if ((m.wParam & 0xFFFF) == WM_LBUTTONDOWN)
            product.SafeHandleMouseDown(CPoint32{PointParamX(m.lParam), PointParamY(m.lParam)});
        return 0;
    case WM_TIMER:
        if (m.wParam == kViewTimer)
            product.SafeIdleTask();
        return 0;
    // The movies get WM_PAINT a second time here, because the call at the top came before the
    // screen was redrawn.
    case WM_PAINT:
        product.SafeDrawScreen(nullptr);
        DispatchMovieMessage(kViewWindow, WM_PAINT, 0, 0);
        return 0;
    // By the window system's convention, nonzero means that the cursor has been set.
    case WM_SETCURSOR:
        return OnSetCursor() ? 1 : 0;
    // Focus changes are posted by the focus handlers below, but only the movie call above makes
    // use of them here.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    default:
        return 0;
    }
}

// Both showEvent and paintEvent call this, and whichever runs first posts the message. The flag is
// never cleared, so later repaints by Qt only show the display again.
void CTesselView::PostFirstPaint()
{
    // The first paint starts the program. It goes through the queue so the
    // start runs from the host's loop, not from inside Qt's painting.
    if (m_paintPosted)
        return;
    m_paintPosted = true;
    m_app.Queue().Post(platform::kViewWindow, platform::WM_PAINT);
    m_app.RequestPump();
}

void CTesselView::showEvent(QShowEvent*)
{
    PostFirstPaint();
}

// No engine code runs in here, so the window can be repainted even while an engine call waits in a
// loop of its own.
void CTesselView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_app.Display().Paint(painter, rect(), event->rect());
    PostFirstPaint();
}

// The base handler is not called, so the event stays accepted and Qt does not offer the key to the
// parent as well.
void CTesselView::keyPressEvent(QKeyEvent* event)
{
    m_app.Queue().FeedKey(*event, true, platform::kViewWindow);
    m_app.RequestPump();
}

void CTesselView::keyReleaseEvent(QKeyEvent* event)
{
    m_app.Queue().FeedKey(*event, false, platform::kViewWindow);
    m_app.RequestPump();
}

void CTesselView::mousePressEvent(QMouseEvent* event)
{
    m_app.Queue().FeedMouse(platform::QtEventQueue::MouseKind::Press, ButtonIndex(event->button()),
                            ToPicture(event->position().toPoint()), platform::kViewWindow);
    m_app.RequestPump();
}

void CTesselView::mouseReleaseEvent(QMouseEvent* event)
{
    m_app.Queue().FeedMouse(platform::QtEventQueue::MouseKind::Release,
                            ButtonIndex(event->button()), ToPicture(event->position().toPoint()),
                            platform::kViewWindow);
    m_app.RequestPump();
}

// Qt sends this in place of the second press: press, release, double click, release.
void CTesselView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_app.Queue().FeedMouse(platform::QtEventQueue::MouseKind::DoubleClick,
                            ButtonIndex(event->button()), ToPicture(event->position().toPoint()),
                            platform::kViewWindow);
    m_app.RequestPump();
}

// No turn of the host is requested here, unlike for keys and buttons. The 0 is only a filler, as a
// move has no button of its own.
void CTesselView::mouseMoveEvent(QMouseEvent* event)
{
    m_app.Queue().FeedMouse(platform::QtEventQueue::MouseKind::Move, 0,
                            ToPicture(event->position().toPoint()), platform::kViewWindow);
}

bool CTesselView::OnSetCursor()
{
    CPeltraApp& product = m_app.Product();
    platform::QtCursorDevice& cursors = m_app.Cursors();
    // Read once, so that the engine's shape and the stock shape behind it are chosen for the same
    // state.
    const bool busy = product.IsBusy();
    HCURSOR own = busy ? product.GetWatchCursor() : product.GetArrowCursor();
    cursors.Set(
        own ? own
            : cursors.Stock(busy ? platform::StockCursor::Wait : platform::StockCursor::Arrow));
    return true;
}

void CTesselView::enterEvent(QEnterEvent*)
{
    // The pointer coming over the view is when the window system asks for
    // its shape.
    m_app.Queue().Post(platform::kViewWindow, platform::WM_SETCURSOR);
    m_app.RequestPump();
}

void CTesselView::focusInEvent(QFocusEvent*)
{
    m_app.Queue().Post(platform::kViewWindow, platform::WM_SETFOCUS);
}

void CTesselView::focusOutEvent(QFocusEvent*)
{
    m_app.Queue().Post(platform::kViewWindow, platform::WM_KILLFOCUS);
}

// --- the test views ------------------------------------------------------------------

CTsFTestView::CTsFTestView(CTsfApp& app, QWidget* parent, int side)
    : CTsfView(app, parent), m_side(side)
{
}

bool CTsFTestView::GetDesiredWindowSize(QSize* out)
{
    if (out)
        *out = QSize(m_side, m_side);
    return true;
}

void CTsFTestView::mouseReleaseEvent(QMouseEvent*)
{
    // The view goes with the switch, so the switch waits until this
    // handler has returned. The frame is the view's own parent.
    QPointer<QWidget> frame = parentWidget();
    // The lambda holds the guarded frame and not the view. If the frame is gone before the timer
    // fires, the pointer is null, the cast gives null and nothing happens.
    QTimer::singleShot(0, [frame] {
        if (auto* mainFrame = dynamic_cast<CMainFrame*>(frame.data()))
            mainFrame->SwitchView(0);
    });
}
