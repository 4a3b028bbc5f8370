#pragma once

// The lab program's host application on Qt: it keeps the program to one
// running copy, reads the product's settings, makes the window (frame and
// engine view), runs Qt's event loop with the engine's idle task and ends the
// program on the product's request.

#include "Win/MathPrefs.h"
#include "Win/PeltraApp.h"
#include "engine/runtime/CoreExceptions.h"
#include "platform/fonts.h"
#include "platform/instance.h"
#include "platform/movie.h"
#include "platform/qt/qt_input_script.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window_watch.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CTsfDoc;
class QSocketNotifier;

// Command ids (WM_COMMAND) of the program.
enum : unsigned {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_ENGINE = 53248,
    ID_VIEW_TEST1 = 53249,
    ID_VIEW_TEST2 = 53250,
    ID_VIEW_NOTHING = 53251,
};

// What the frame posts to the network launcher's window when the program ends.
constexpr unsigned kLauncherExitCommand = 666;
constexpr const char* kLauncherWindowTitle = "TSFLauncher";

class CAboutDlg : public QDialog
{
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

class CTsfApp
{
public:
    CTsfApp(int& argc, char** argv, CPeltraApp& product);
    ~CTsfApp();
    CTsfApp(const CTsfApp&) = delete;
    CTsfApp& operator=(const CTsfApp&) = delete;

    // False when the program is to end at once (another copy runs, or the
    // display cannot show the program).
    bool InitInstance();
    int Run();
    // Always true: the engine's idle task runs on every turn.
    bool OnIdle(long count);
    void QuitApplication();
    void OnAppAbout();
    void InitPrinterPrefs();
    CPeltraPrefs& GetPrefs() { return m_Prefs; }

    static CTsfApp* Current();
    CPeltraApp& Product() { return m_product; }
    platform::QtEventQueue& Queue() { return m_queue; }
    platform::QtDisplay& Display() { return m_display; }
    platform::QtCursorDevice& Cursors() { return m_cursors; }
    CMainFrame* GetMainFrame() { return m_frame.get(); }
    const std::string& ProgramFolder() const { return m_programFolder; }

    // Runs engine code from the host. An engine exception ends the event
    // loop; it is reported when the loop has returned.
    template <class F> void CallEngine(F&& call)
    {
        if (m_pending)
            return;
        // Engine code may start what wants ticks, and may wait in a loop of
        // its own that needs them: the host ticks again.
        LeaveRest(false);
        m_queue.EnterEngine();
        try {
            call();
        } catch (const CCorExceptionBase&) {
            Fail(std::current_exception());
        }
        m_queue.LeaveEngine();
    }

    // WM_CLOSE reached the frame: the window goes once no engine call is
    // on the stack any more.
    void RequestClose();
    // Runs the host's next turn soon (after input).
    void RequestPump();
    // The program is ended from outside (a signal, the window system's
    // close): open dialogs close with their way out and the exit command's
    // steps run at once, whatever engine code waits meanwhile.
    void EndFromOutside();

    // The program folder: the data folder beside the program's bin folder,
    // the installed share folder, or else the current folder.
    static std::string FindProgramFolder();

private:
    void Pump();
    // Between turns with nothing for the idle task to do, the tick stops
    // until input, a post to the queue (from any thread), a call into the
    // engine or the queue's next timer other than the view's.
    void RestIfIdle();
    // Ticks again; `pump` runs a turn at once as well.
    void LeaveRest(bool pump);
    void CloseNow();
    void Fail(std::exception_ptr e);
    void WatchSignals();
    // Input from a test: the descriptor named by KV_INPUT_FD, when set.
    void WatchInputScript();
    void SaveSnapshot();

    QApplication m_qapp;
    CPeltraApp& m_product;
    platform::QtServices m_platform;
    platform::QtEventQueue& m_queue = m_platform.events;
    platform::QtDisplay& m_display = m_platform.display;
    platform::QtCursorDevice& m_cursors = m_platform.cursor;
    std::unique_ptr<platform::Fonts> m_fonts;
    std::unique_ptr<platform::MovieSystem> m_movies;
    // Held from the first moment to the program's end.
    platform::SingleInstance m_hInstanceSemaphore;
    CPeltraPrefs m_Prefs;
    std::unique_ptr<CTsfDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::string m_programFolder;
    // The printer settings the program starts from (the page in landscape).
    uint8_t m_printerDefaults[platform::kPrinterSetupSize] = {};
    bool m_hasPrinterDefaults = false;
    QTimer m_tick;
    // The queue's next timer, while the host rests.
    QTimer m_wake;
    // Set on the UI thread only; posting threads read it.
    std::atomic<bool> m_resting{false};
    // The engine exception that ended the event loop, reported after it.
    std::exception_ptr m_pending;
    bool m_closeRequested = false;
    bool m_closed = false;
    bool m_inPump = false;
    bool m_inModalTimer = false;
    bool m_active = false;
    bool m_pumpRequested = false;
    long m_idleCount = 0;
    std::unique_ptr<QSocketNotifier> m_signals;
    std::unique_ptr<platform::QtInputScript> m_inputScript;
    std::unique_ptr<platform::QtWindowWatch> m_windowWatch;
    bool m_endingFromOutside = false;
    std::string m_snapshotPath;
    bool m_snapshotDue = false;
};

// The running host application's product settings.
CPeltraPrefs& GetAppPrefs();
