#include "Win/TsfApp.h"

#include "Win/MainFrame.h"
#include "Win/PrinterDefaults.h"
#include "Win/TsfViews.h"
#include "engine/media/CSoundMgr.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/Printing.h"
#include "platform/ffmpeg/ffmpeg_movie.h"
#include "platform/folders.h"
#include "platform/freetype/freetype_fonts.h"
#include "platform/profile.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/strings.h"
#include "platform/text_copy.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyle>
#include <QVBoxLayout>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace {

CTsfApp* g_TsfApp = nullptr;
int g_signalPipe[2] = {-1, -1};

// The signals that end the program from outside: a kill, Ctrl+C in the
// terminal, and the hang-up of a closed terminal or of a session's logout.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminateSignal(int)
{
    char byte = 1;
    // Nothing but the write is safe here; the event loop does the rest.
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// The title the class library knows the program by; it names the lock.
std::string ProfileTitle()
{
    return platform::HasProgramString(57344) ? platform::ProgramString(57344)
                                             : std::string("Kavoro Zudur Demo");
}

std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// Runs one frame of the host's turn at most this many messages deep, so a
// flood of input cannot starve the idle task.
constexpr int kMessagesPerTurn = 200;
// One tick of the engine clock, near enough.
constexpr int kTickMs = 16;

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Tsf");
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addStretch(1);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignTop);
}

CTsfApp::CTsfApp(int& argc, char** argv, CPeltraApp& product)
    : m_qapp(argc, argv), m_product(product),
      m_platform([this]() -> QWidget* { return m_frame.get(); }),
      m_hInstanceSemaphore(ProfileTitle())
{
    g_TsfApp = this;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    SetCoreCommandLine(std::move(arguments));
    m_fonts = platform::MakeFreeTypeFonts();
    m_movies = platform::MakeFfmpegMovies([] { return platform::MakeSdlAudioDevice(); });
    platform::Services services = m_platform.Set();
    services.fonts = m_fonts.get();
    services.movies = m_movies.get();
    platform::InstallServices(services);
    m_product.SetQuitHandler([this] { QuitApplication(); });
    m_hInstanceSemaphore.SetForwardHandler([this] {
        if (m_frame) {
            // An iconified window comes back as it was, full screen or not.
            m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
            m_frame->show();
            m_frame->raise();
            m_frame->activateWindow();
        }
    });
    QObject::connect(
        &m_qapp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState state) {
            const bool active = state == Qt::ApplicationActive;
            if (active == m_active)
                return;
            m_active = active;
            m_queue.Post(platform::kFrameWindow, platform::WM_ACTIVATEAPP, active ? 1 : 0, 0);
            RequestPump();
        });
    m_tick.setInterval(kTickMs);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { Pump(); });
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wake, &QTimer::timeout, [this] { LeaveRest(true); });
    m_queue.SetPostedHandler([this] {
        // The message is in the queue: either the host saw it before it
        // rested, or it rests now and is woken here.
        if (m_resting.load())
            QMetaObject::invokeMethod(
                &m_tick, [this] { LeaveRest(true); }, Qt::QueuedConnection);
    });
    if (const char* snapshot = std::getenv("KV_SNAPSHOT"); snapshot && snapshot[0])
        m_snapshotPath = snapshot;
    m_display.SetChangedHandler([this](const QRect& part) {
        if (m_frame)
            if (CTsfView* view = m_frame->GetActiveView())
                view->update(m_display.AreaOf(view->rect(), part));
        if (!m_snapshotPath.empty() && !m_snapshotDue) {
            m_snapshotDue = true;
            QTimer::singleShot(0, [this] { SaveSnapshot(); });
        }
    });
}

CTsfApp::~CTsfApp()
{
    m_queue.SetPostedHandler({});
    CloseNow();
    m_product.SetQuitHandler({});
    m_product.ReleaseStartupObjects();
    GetCoreGlobals().installPath = nullptr;
    GetCoreGlobals().currentUser = nullptr;
    platform::InstallServices({});
    if (g_signalPipe[0] >= 0) {
        for (int ending : kEndingSignals)
            std::signal(ending, SIG_DFL);
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
    if (g_TsfApp == this)
        g_TsfApp = nullptr;
}

CTsfApp* CTsfApp::Current()
{
    return g_TsfApp;
}

CPeltraPrefs& GetAppPrefs()
{
    return CTsfApp::Current()->GetPrefs();
}

std::string CTsfApp::FindProgramFolder()
{
    if (std::string data = platform::ProgramDataFolder(); !data.empty())
        return data;
    std::error_code ec;
    return WithSlash(std::filesystem::current_path(ec).string());
}

bool CTsfApp::InitInstance()
{
    CMathPrefs::SetApplicationProfile("Orvane", ProfileTitle());
    // A write past the file-size limit (ulimit -f) then fails with EFBIG
    // and the save reports it as on a full disk, its old file kept, instead
    // of the program being killed half-way through.
    std::signal(SIGXFSZ, SIG_IGN);
    WatchSignals();
    WatchInputScript();

    // Before anything is made or changed: a second copy must leave the
    // first one's window, settings and files alone.
    if (!m_hInstanceSemaphore.Acquire()) {
        if (m_hInstanceSemaphore.BringOtherForward())
            return false;
        // The first copy does not answer (stopped, hung, or its window is
        // gone): nothing would come forward, so this one starts instead.
        m_hInstanceSemaphore.TakeOver();
    }

    m_programFolder = FindProgramFolder();
    m_product.SetProgramDir(m_programFolder);
    m_Prefs.SetModuleFolder(m_programFolder);
    m_Prefs.Reset();
    m_Prefs.Read();
    GetCoreGlobals().installPath = [this] { return m_Prefs.GetInstallPath(); };
    GetCoreGlobals().currentUser = [this] { return m_Prefs.GetCurrentUser(); };

    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() < 8) {
        platform::QtMessageBox(nullptr).Show(
            "This program requires a video mode capable of displaying at least 256 simultaneous "
            "colors",
            m_product.GetTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }

    m_doc = std::make_unique<CTsfDoc>();
    m_doc->OnNewDocument();
    m_frame = std::make_unique<CMainFrame>(*this);
    // A window the window system destroys without asking ends the program
    // as a close would: unseen, it could neither be used nor ended.
    m_windowWatch =
        std::make_unique<platform::QtWindowWatch>(m_frame.get(), [this] { EndFromOutside(); });
    m_frame->OnCreate();
    if (CTsfView* view = m_frame->GetActiveView())
        view->OnInitialUpdate();
    m_hasPrinterDefaults = FetchLandscapeDefaults(platform::GetPrintService(), m_printerDefaults);
    InitPrinterPrefs();
    // A start-up that gave up has asked for the close already.
    if (!m_closeRequested)
        m_frame->ShowFrame();
    return true;
}

void CTsfApp::InitPrinterPrefs()
{
    if (CCorPrefs* prefs = m_product.GetCorPrefs())
        StoreFirstPrinterSetup(*prefs, m_hasPrinterDefaults ? m_printerDefaults : nullptr,
                               platform::GetPrintService());
}

void CTsfApp::WatchSignals()
{
    // Ending the program from outside (a terminal's Ctrl+C, a session
    // logout) takes the same way out as the exit command, so nothing the
    // user set is lost.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_signals = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(m_signals.get(), &QSocketNotifier::activated, [this] {
        char buffer[16];
        while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        EndFromOutside();
    });
    for (int ending : kEndingSignals)
        std::signal(ending, OnTerminateSignal);
}

void CTsfApp::EndFromOutside()
{
    if (m_endingFromOutside || m_closed)
        return;
    m_endingFromOutside = true;
    // A dialog waiting for an answer would hold the exit back.
    platform::QtMessageBox::EndAll();
    // The exit command's own steps, taken here at once: engine code waiting
    // in a loop of its own (a drag, a movie, the tour) takes no command from
    // the queue, but every such loop ends on the close these steps post.
    if (m_frame)
        m_frame->OnAppExit();
    else
        RequestClose();
    RequestPump();
}

void CTsfApp::WatchInputScript()
{
    const char* fd = std::getenv("KV_INPUT_FD");
    if (!fd || !fd[0])
        return;
    m_inputScript = std::make_unique<platform::QtInputScript>(
        std::atoi(fd), m_queue, platform::kViewWindow, [this] { RequestPump(); });
}

int CTsfApp::Run()
{
    int result = 0;
    if (!m_closed) {
        m_tick.start();
        RequestPump();
        result = m_qapp.exec();
        m_tick.stop();
    }
    if (m_pending) {
        try {
            std::rethrow_exception(std::exchange(m_pending, nullptr));
        } catch (const CCorExceptionBase& e) {
            e.ReportError();
        }
    }
    CloseNow();
    return result != 0 ? result : m_product.GetFailureStatus();
}

bool CTsfApp::OnIdle(long)
{
    CallEngine([this] { m_product.SafeIdleTask(); });
    return true;
}

void CTsfApp::Fail(std::exception_ptr e)
{
    if (m_pending)
        return;
    m_pending = std::move(e);
    QCoreApplication::exit(0);
}

void CTsfApp::RequestPump()
{
    if (m_pumpRequested)
        return;
    m_pumpRequested = true;
    QTimer::singleShot(0, [this] {
        m_pumpRequested = false;
        Pump();
    });
}

void CTsfApp::Pump()
{
    if (m_closed)
        return;
    LeaveRest(false);
    if (m_queue.EngineDepth() > 0) {
        // Engine code waits in a loop of its own, which hands the queue out
        // itself. Only a message box of the system has no such loop: keep
        // the view's timer going for it, as the window system does.
        if (m_inModalTimer || !platform::QtMessageBox::IsOpen())
            return;
        m_inModalTimer = true;
        platform::Message m;
        if (m_queue.Peek(m, platform::kViewWindow, platform::WM_TIMER, platform::WM_TIMER,
                         platform::PM_REMOVE))
            CallEngine([&] { m_queue.Dispatch(m); });
        m_inModalTimer = false;
        return;
    }
    if (m_inPump)
        return;
    m_inPump = true;
    m_queue.NoteNativePumped();
    platform::Message m;
    for (int n = 0; n < kMessagesPerTurn && !m_pending; ++n) {
        if (!m_queue.Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE))
            break;
        if (m.message == platform::WM_QUIT) {
            QCoreApplication::exit(static_cast<int>(m.wParam));
            break;
        }
        // Anything but the view's own timer may change what the module's
        // idle entry finds (a pointer that moved, say).
        if (m.message != platform::WM_TIMER || m.window != platform::kViewWindow ||
            m.wParam != kViewTimer)
            m_product.WakeIdle();
        CallEngine([&] { m_queue.Dispatch(m); });
    }
    if (!m_closeRequested && !m_pending)
        OnIdle(m_idleCount++);
    m_inPump = false;
    if (m_closeRequested && m_queue.EngineDepth() == 0)
        CloseNow();
    RestIfIdle();
}

void CTsfApp::RestIfIdle()
{
    if (m_closed || m_closeRequested || m_pending || m_inPump || m_queue.EngineDepth() > 0 ||
        m_resting.load() || m_product.NeedsIdleTick())
        return;
    m_resting.store(true);
    // A post made since the engine's look finds the host resting and wakes
    // it, or it is seen here.
    if (m_queue.PendingCount() > 0) {
        LeaveRest(false);
        return;
    }
    m_tick.stop();
    if (const int32_t next = m_queue.NextTimerIn(platform::kViewWindow, kViewTimer); next >= 0)
        m_wake.start(next);
    platform::Trace(platform::TraceArea::Core, "the host rests");
}

void CTsfApp::LeaveRest(bool pump)
{
    if (!m_resting.exchange(false))
        return;
    m_wake.stop();
    m_product.WakeIdle();
    if (!m_closed)
        m_tick.start();
    platform::Trace(platform::TraceArea::Core, "the host wakes");
    if (pump)
        RequestPump();
}

void CTsfApp::QuitApplication()
{
    // The single-instance lock stays until the program has saved everything
    // and ended, so a new copy cannot start in between.
    m_Prefs.Write();
    if (m_frame)
        m_queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
    RequestPump();
}

void CTsfApp::RequestClose()
{
    m_closeRequested = true;
    RequestPump();
}

void CTsfApp::CloseNow()
{
    if (m_closed)
        return;
    m_closed = true;
    m_tick.stop();
    m_wake.stop();
    m_windowWatch.reset();
    if (m_frame) {
        m_frame->DestroyView();
        m_frame->hide();
        m_frame.reset();
    }
    m_doc.reset();
    m_hInstanceSemaphore.Release();
    QCoreApplication::exit(0);
}

void CTsfApp::OnAppAbout()
{
    CAboutDlg dialog(m_frame.get());
    dialog.exec();
}

void CTsfApp::SaveSnapshot()
{
    m_snapshotDue = false;
    QString path = QString::fromStdString(m_snapshotPath);
    QString temp = path + ".part.png";
    // Renamed over the old picture, so a reader never sees half a file.
    if (m_display.Image().save(temp, "PNG"))
        std::rename(temp.toStdString().c_str(), m_snapshotPath.c_str());
}
