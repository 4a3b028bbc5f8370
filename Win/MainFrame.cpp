/*
 * Keeps one child view inside a top-level window and turns window events, queued messages and
 * commands into calls on the application. The constructor starts the DIB system before it makes
 * the first view; OnCreate and ShowFrame then set up and show the window. Messages for the frame
 * come in through the handler registered with the application's queue and are sorted by
 * WindowProc; mousePressEvent puts Qt's clicks into the same queue. When the view or the window
 * size changes, LayoutView places the view again, and paintEvent fills what lies around it.
 */
#include "Win/MainFrame.h"

#include "Win/TsfApp.h"
#include "Win/TsfViews.h"
#include "engine/media/CDibG.h"
#include "engine/runtime/CommandLine.h"
#include "platform/peers.h"
#include "platform/pictures.h"
#include "platform/profile.h"
#include "platform/registry.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

constexpr unsigned kTileBitmap = 24578;
constexpr int kTileSide = 32;
constexpr unsigned kTopMostCommand = 16;
constexpr unsigned kScreenSaveCommand = 0xF140;

// Answers a null image when the picture is missing or not 32 x 32, and paintEvent then fills with
// black. The size check also keeps the loop's index, y * 32 + x, within the picture's pixels.
QImage TileImage()
{
    const platform::ProgramPicture* picture = platform::FindProgramPicture(kTileBitmap);
    if (!picture || picture->width != kTileSide || picture->height != kTileSide)
        return {};
    QImage image(kTileSide, kTileSide, QImage::Format_RGB32);
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            image.setPixel(x, y, 0xFF000000u | picture->pixels[size_t(y) * kTileSide + x]);
    return image;
}

// Matches OFF in any mix of upper and lower case. The length test comes first, so the indexing
// cannot run past a short value.
bool IsOff(const std::string& value)
{
    return value.size() == 3 && (value[0] == 'O' || value[0] == 'o') &&
           (value[1] == 'F' || value[1] == 'f') && (value[2] == 'F' || value[2] == 'f');
}

} // namespace

CMainFrame::CMainFrame(CTsfApp& app) : QWidget(nullptr), m_app(app)
{
    // Qt leaves an opaque widget's background unpainted, so paintEvent has to cover its update
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(160, 120);
    InitDibSystem("Orvane is profiling your display for optimum performance!", 1, 0);
    SetDibPaletteMode(1);
    m_view = MakeView(0);
    app.Queue().SetHandler(platform::kFrameWindow,
                           [this](const platform::Message& m) { return WindowProc(m); });
}

CMainFrame::~CMainFrame()
{
    // Destroyed by hand while the DIB system still exists; left to Qt, the child would go only in
    // QWidget's destructor, after ShutdownDibSystem.
    DestroyView();
    m_app.Queue().SetHandler(platform::kFrameWindow, nullptr);
    // Task bars hidden by this frame would be shown again here; nothing
    // was hidden.
    HideTaskBars(0);
    ShutdownDibSystem();
}

int CMainFrame::OnCreate()
{
    setWindowTitle(QString::fromStdString(m_app.Product().GetTitle()));
    m_tile = TileImage();
    m_debug = HasCommandLineSwitch("DEBUG") || HasCommandLineSwitch("debug");
    if (!m_debug)
        HideTaskBars(1);
    return 0;
}

// The places are asked in turn, and OFF in any one is enough: a registry value of ON does not
// overrule AUTORESIZE=OFF in the INI file. With no switch and no setting the default ON gives
// false, so the frame goes full screen.
bool CMainFrame::KeepsDisplayMode()
{
    if (HasCommandLineSwitch("R") || HasCommandLineSwitch("r"))
        return true;
    auto reg = platform::Registry::Default().GetString(platform::RegRoot::LocalMachine,
                                                       "Software\\Orvane", "AUTORESIZE");
    if (reg && IsOff(*reg))
        return true;
    return IsOff(platform::ReadProfileString("ORVANE.INI", "COMMON", "AUTORESIZE", "ON"));
}

void CMainFrame::ShowFrame()
{
    if (KeepsDisplayMode()) {
        QSize size(640, 480);
        if (m_view)
            m_view->GetDesiredWindowSize(&size);
        resize(size);
        show();
    } else {
        ChangeResolution(640, 480, 0);
        // Without a window manager nobody acts on the full-screen request:
        // the window covers the screen by its own geometry.
        if (QScreen* where = screen())
            setGeometry(where->geometry());
        showFullScreen();
    }
    LayoutView();
    if (m_view)
        m_view->setFocus();
}

int32_t CMainFrame::ChangeResolution(int, int, uint32_t)
{
    return 0;
}

void CMainFrame::HideTaskBars(BOOL)
{
}

CTsfView* CMainFrame::MakeView(int kind)
{
    CTsfView* view = nullptr;
    switch (kind) {
    case 0:
        view = new CTesselView(m_app, this);
        break;
    case 1:
        view = new CTsF1View(m_app, this);
        break;
    case 2:
        view = new CTsF2View(m_app, this);
        break;
    default:
        return nullptr;
    }
    view->show();
    return view;
}

void CMainFrame::DestroyView()
{
    if (!m_view)
        return;
    CTsfView* view = m_view;
    // Cleared before OnDestroy, so that a call back into the frame, LayoutView for one, finds no
    // view rather than one half torn down.
    m_view = nullptr;
    view->OnDestroy();
    delete view;
}

void CMainFrame::SwitchView(int kind)
{
    // Asking for the view already shown is ignored, so it keeps its state. The range test comes
    // before DestroyView because MakeView answers null for other kinds, which would leave the
    // frame empty.
    if (kind == m_nViewKind || kind < 0 || kind > 2)
        return;
    DestroyView();
    m_view = MakeView(kind);
    if (!m_view)
        return;
    m_nViewKind = kind;
    LayoutView();
    m_view->setFocus();
    m_view->OnInitialUpdate();
}

void CMainFrame::LayoutView()
{
    if (!m_view)
        return;
    QSize desired(640, 480);
    m_view->GetDesiredWindowSize(&desired);
    m_view->setGeometry(platform::QtDisplay::TargetRect(size(), desired));
}

void CMainFrame::resizeEvent(QResizeEvent*)
{
    LayoutView();
}

// An update from x = 100, 50 wide, gives left = 69 / 32 * 32 = 64 and right = 181 / 32 * 32 = 160,
// so whole tiles cover it. At left = 0 the truncation turns -31 / 32 into 0, not -1, and the grid
// starts at the window's edge.
QRect CMainFrame::TileRect(const QRect& update)
{
    // Integer division truncates toward zero, as the grid has always been
    // computed.
    const int left = (update.left() - 31) / kTileSide * kTileSide;
    const int top = (update.top() - 31) / kTileSide * kTileSide;
    const int right = (update.left() + update.width() + 31) / kTileSide * kTileSide;
    const int bottom = (update.top() + update.height() + 31) / kTileSide * kTileSide;
    return QRect(left, top, right - left, bottom - top);
}

void CMainFrame::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (width() > 640 && !m_tile.isNull()) {
        const QRect area = TileRect(event->rect());
        painter.setClipRect(area);
        for (int y = area.top(); y < area.bottom() + 1; y += kTileSide)
            for (int x = area.left(); x < area.right() + 1; x += kTileSide)
                painter.drawImage(x, y, m_tile);
    } else {
        painter.fillRect(event->rect().adjusted(0, 0, 2, 2), Qt::black);
    }
}

void CMainFrame::OnSysCommand(unsigned id, intptr_t)
{
    // The mask drops the low four bits, so 0xF142 still counts as 0xF140.
    if ((id & 0xFFF0) == kTopMostCommand)
        ToggleTopMost();
    else if ((id & 0xFFF0) == kScreenSaveCommand) {
        ChangeResolution(0, 0, 0);
        // Makes the next OnActivateApp(false) skip its own restore; that call sets the flag back
        // to 1.
        m_bRestoreDisplayMode = 0;
    }
}

void CMainFrame::ToggleTopMost()
{
    SetTopMost(!m_bTopMost);
}

void CMainFrame::SetTopMost(BOOL topMost)
{
    m_bTopMost = topMost ? 1 : 0;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_bTopMost != 0);
    // Changing a window flag hides the window.
    if (visible)
        show();
}

void CMainFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_app.Queue().FeedMouse(platform::QtEventQueue::MouseKind::Press, 0,
                            event->position().toPoint(), platform::kFrameWindow);
    m_app.RequestPump();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The window system's close takes the program's own way out.
    event->ignore();
    m_app.EndFromOutside();
}

void CMainFrame::OnAppExit()
{
    m_app.QuitApplication();
    platform::PostToPeer(kLauncherWindowTitle, platform::WM_COMMAND, kLauncherExitCommand, 0);
}

void CMainFrame::OnActivateApp(bool active)
{
    CPeltraApp& product = m_app.Product();
    if (active && product.IsStarted() && m_view)
        m_view->update();
    // Sound follows activation only while the engine view is up; with a test view shown this call
    // leaves it as it was.
    if (m_nViewKind == 0) {
        product.SetSoundActive(active ? 1 : 0);
    }
    if (!active)
        m_app.Queue().ReleaseInput();
    if (active && !KeepsDisplayMode())
        ChangeResolution(640, 480, 0);
    else if (m_bRestoreDisplayMode)
        ChangeResolution(0, 0, 0);
    else
        m_bRestoreDisplayMode = 1;
}

intptr_t CMainFrame::WindowProc(const platform::Message& m)
{
    using namespace platform;
    switch (m.message) {
    case WM_CLOSE:
        m_app.RequestClose();
        return 0;
    case WM_ACTIVATEAPP:
        OnActivateApp(m.wParam != 0);
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(static_cast<unsigned>(m.wParam), m.lParam);
        return 0;
    case WM_LBUTTONDOWN:
        m_app.CallEngine([&] {
            m_app.Product().SafeOnScanSwitch(
                CPoint32{PointParamX(m.lParam), PointParamY(m.lParam)});
        });
        return 0;
    case WM_COMMAND:
        switch (static_cast<unsigned>(m.wParam & 0xFFFF)) {
        case ID_APP_EXIT:
            OnAppExit();
            break;
        case ID_APP_ABOUT:
            m_app.OnAppAbout();
            break;
        case ID_VIEW_ENGINE:
            SwitchView(0);
            break;
        case ID_VIEW_TEST1:
            SwitchView(1);
            break;
        case ID_VIEW_TEST2:
            SwitchView(2);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}
