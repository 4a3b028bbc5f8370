// The "Printing..." window on a real window system: once it has gone, the
// keys a user types reach the main window's view again.

#include "platform/qt/qt_print.h"
#include "support/temp_dir.h"
#include "x_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

bool WaitFor(const std::function<bool()>& done, int boundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// The engine's view: it takes the keys of its window.
class KeyView final : public QWidget
{
public:
    explicit KeyView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

TEST(QtPrintFocus, KeysReachTheMainWindowAfterThePrintingWindowHasGone)
{
    kvtest::XServer x;
    if (!x.IsRunning())
        GTEST_SKIP() << "no X server can be started here";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DISPLAY", x.Display().c_str(), 1);
    {
        int argc = 1;
        char name[] = "qt_print_focus_test";
        char* argv[] = {name, nullptr};
        // Gone before the X server goes.
        auto app = std::make_unique<QApplication>(argc, argv);
        QWidget main;
        main.setWindowTitle("Main window");
        auto* view = new KeyView(&main);
        (new QVBoxLayout(&main))->addWidget(view);
        // Away from the pointer, which starts in the middle of the screen:
        // a key goes to this window only while it has the focus.
        main.setGeometry(0, 0, 320, 240);
        main.show();
        main.activateWindow();
        view->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &main; }, 5000));

        ASSERT_TRUE(x.TypeKey());
        ASSERT_TRUE(WaitFor([&] { return view->keys > 0; }, 3000))
            << "a key does not reach the view even before printing";

        kvtest::TempDir dir;
        platform::QtPrintService service(dir.str(), true, [&] { return &main; });
        service.ShowProgress("Printing...");
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() != &main; }, 3000))
            << "the printing window did not take the focus";
        service.HideProgress();
        WaitFor([&] { return QApplication::activeWindow() == &main; }, 3000);

        const int before = view->keys;
        ASSERT_TRUE(x.TypeKey()) << "no window has the focus after printing";
        EXPECT_TRUE(WaitFor([&] { return view->keys > before; }, 3000))
            << "the key after printing did not reach the view";
    }
    unsetenv("DISPLAY");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace
