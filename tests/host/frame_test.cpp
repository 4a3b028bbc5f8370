// The lab program's frame in the test process: its background tile, the
// stay-on-top switch, system commands, view switching and the rules that
// keep the desktop's display mode.

#include "Win/MainFrame.h"
#include "Win/PeltraApp.h"
#include "Win/TsfApp.h"
#include "Win/TsfViews.h"
#include "engine/media/CSoundMgr.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/CoreExceptions.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/pictures.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "support/temp_dir.h"
#include "tools/reswriter/ResWriter.h"

#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Drives the frame, its views and the application object inside the test process, mostly by
// calling handlers or sending events directly. The fixture builds a fresh product, application and
// frame for each test, and tests that bring the engine up first point it at a temporary folder.
// Results are read back from the frame, the sound manager, the message queue or a grabbed picture.
// Core globals, command line, registry and profile outlive a test, so whatever is set there has to
// be cleared again, by the destructor or by the test itself.
class FrameTest : public ::testing::Test
{
protected:
    FrameTest() : app(argc, argv, product), frame(app) {}
    ~FrameTest() override
    {
        // The destructor body runs before any member is destroyed, so the core shuts down while
        // the product, the frame and the resource folder still exist.
        product.ShutdownCore();
        // The function installed here captures the fixture, so it must not stay behind in the
        // globals once the fixture is gone.
        GetCoreGlobals().installPath = nullptr;
        SetCoreCommandLine({});
    }

    // Resource files the engine finds without asking, so that it can start.
    void GiveTheEngineItsFiles()
    {
        // Writes Zudur1.res with entry 1000 and Zudur4.res with entry 4000, each holding a single
        // zero byte.
        for (int block : {1, 4}) {
            reswriter::ResFileWriter w;
            w.Add("SPR", static_cast<uint16_t>(block * 1000), {0});
            ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
        }
        // The folder is looked up at every call through the captured fixture; callers get it with
        // a trailing slash.
        GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
        product.SetResourcePath(dir.str() + "/");
        product.SetProgramDir(dir.str() + "/");
    }

    kvtest::TempDir dir;

    // Members are initialised in declaration order: app is built from argc, argv and product, and
    // frame from app, so these lines cannot be reordered freely. Destruction runs backwards, frame
    // first and dir last.
    int argc = 1;
    char name[16] = "host_frame";
    char* argv[2] = {name, nullptr};
    CPeltraApp product;
    CTsfApp app;
    CMainFrame frame;
};

// Reads the tile as rows of 32 pixels, so (8, 8) is index 264. Nothing wraps here: callers reduce
// coordinates to 0..31 first. The top byte is forced to opaque to compare equal with
// QImage::pixel.
QRgb TilePixel(int x, int y)
{
    const platform::ProgramPicture* tile = platform::FindProgramPicture(24578);
    return 0xFF000000u | tile->pixels[size_t(y) * 32 + x];
}

TEST(FrameTile, UpdateAreaWidenedToTheTileGrid)
{
    // A positive corner starts one tile earlier than the tile it lies in: 70 lies in 64..95, yet
    // the area runs from 32 up to 96. A corner at 0 stays there, and negative ones round down
    // without the extra tile: -20 gives -32 and -40 gives -64.
    struct Case
    {
        QRect update, expected;
    } cases[] = {
        {QRect(0, 0, 640, 480), QRect(0, 0, 640, 480)},
        {QRect(33, 40, 10, 10), QRect(0, 0, 64, 64)},
        {QRect(70, 70, 1, 1), QRect(32, 32, 64, 64)},
        {QRect(-20, -40, 10, 10), QRect(-32, -64, 32, 64)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::TileRect(c.update), c.expected)
            << c.update.x() << "," << c.update.y();
}

TEST_F(FrameTest, WideScreensShowTheTileAroundTheView)
{
    frame.OnCreate();
    frame.resize(1024, 768);
    frame.LayoutView();
    QImage shot = frame.grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), TilePixel(0, 0));
    // The pattern is anchored at the frame's corner, not the view's: 40 % 32 is 8, and further on
    // 1000 % 32 is 8 and 700 % 32 is 28.
    EXPECT_EQ(shot.pixel(40, 40), TilePixel(8, 8));
    EXPECT_EQ(shot.pixel(1000, 700), TilePixel(1000 % 32, 700 % 32));

    frame.resize(640, 480);
    frame.LayoutView();
    shot = frame.grab().toImage();
    EXPECT_EQ(frame.GetActiveView()->geometry(), QRect(0, 0, 640, 480));
    // Twenty rows more than the view's 480 leave bare frame at the bottom. The width decides about
    // the tile, so at 640 this strip is black.
    frame.resize(640, 500);
    shot = frame.grab().toImage();
    EXPECT_EQ(shot.pixel(5, 495), qRgb(0, 0, 0)) << "no tile on a screen 640 wide";
}

TEST_F(FrameTest, SystemCommandsToggleStayingOnTopAndMarkTheScreenSaver)
{
    EXPECT_FALSE(frame.IsTopMost());
    // Windows uses the low four bits of a system command itself, so 16 | 3 = 19 must still be
    // recognised as command 16. The plain 16 below then toggles back.
    frame.WindowProc({platform::kFrameWindow, platform::WM_SYSCOMMAND, 16 | 3, 0});
    EXPECT_TRUE(frame.IsTopMost());
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    frame.OnSysCommand(16, 0);
    EXPECT_FALSE(frame.IsTopMost());
    EXPECT_FALSE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
    frame.SetTopMost(1);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);

    // After the screen saver the first deactivation leaves the mode alone.
    EXPECT_TRUE(frame.RestoresDisplayMode());
    // 0xF140 is SC_SCREENSAVE. The mark lasts for one deactivation: OnActivateApp(false) uses it
    // up, and the mode is restored again from then on.
    frame.OnSysCommand(0xF140, 0);
    EXPECT_FALSE(frame.RestoresDisplayMode());
    frame.OnActivateApp(false);
    EXPECT_TRUE(frame.RestoresDisplayMode());
}

TEST_F(FrameTest, TestViewsAreCentredInTheirShape)
{
    // The picture is scaled by whole steps to the frame, so a view keeps its
    // shape and its centre, not its size.
    frame.resize(1024, 768);
    frame.SwitchView(1);
    EXPECT_EQ(frame.GetViewKind(), 1);
    QRect view = frame.GetActiveView()->geometry();
    // Equal sides in a multiple of 100 show whole-step scaling without fixing the factor. A 700
    // square at (162, 34), for instance, has the frame's centre (511, 383).
    EXPECT_EQ(view.width() % 100, 0);
    EXPECT_EQ(view.width(), view.height());
    EXPECT_EQ(view.center(), QRect(0, 0, 1024, 768).center());
    // An unknown kind leaves the current view in place.
    frame.SwitchView(7);
    EXPECT_EQ(frame.GetViewKind(), 1);
    frame.SwitchView(2);
    EXPECT_EQ(frame.GetViewKind(), 2);
    view = frame.GetActiveView()->geometry();
    EXPECT_EQ(view.width() % 200, 0);
    EXPECT_EQ(view.width(), view.height());
}

TEST_F(FrameTest, DisplayModeIsKeptByTheSwitchOrTheSetting)
{
    const auto kRoot = platform::RegRoot::LocalMachine;
    auto& reg = platform::Registry::Default();
    // Both stores are emptied first, since a value left in either would decide the first check.
    platform::DeleteProfileKey("ORVANE.INI", "COMMON", "AUTORESIZE");
    reg.DeleteValue(kRoot, "Software\\Orvane", "AUTORESIZE");
    SetCoreCommandLine({});
    EXPECT_FALSE(CMainFrame::KeepsDisplayMode());
    for (const char* arg : {"/R", "/r"}) {
        SetCoreCommandLine({arg});
        EXPECT_TRUE(CMainFrame::KeepsDisplayMode()) << arg;
    }
    SetCoreCommandLine({});
    platform::WriteProfileValue("ORVANE.INI", "COMMON", "AUTORESIZE", "off");
    EXPECT_TRUE(CMainFrame::KeepsDisplayMode());
    platform::WriteProfileValue("ORVANE.INI", "COMMON", "AUTORESIZE", "ON");
    EXPECT_FALSE(CMainFrame::KeepsDisplayMode());
    // The profile still says ON here, so this shows that the registry value wins over it. The
    // spellings "off" and "Off" both count.
    reg.SetString(kRoot, "Software\\Orvane", "AUTORESIZE", "Off");
    EXPECT_TRUE(CMainFrame::KeepsDisplayMode());
    reg.DeleteValue(kRoot, "Software\\Orvane", "AUTORESIZE");
    platform::DeleteProfileKey("ORVANE.INI", "COMMON", "AUTORESIZE");
}

TEST_F(FrameTest, LeavingTheProgramReleasesTheSoundDeviceAndComingBackTakesIt)
{
    GiveTheEngineItsFiles();
    product.InitCore();
    CSoundMgr* sound = product.GetSoundMgr();
    ASSERT_NE(sound, nullptr);
    ASSERT_FALSE(sound->IsReleased());

    // The first parameter of WM_ACTIVATEAPP tells the direction: 0 when the program is left, 1
    // when it comes back.
    frame.WindowProc({platform::kFrameWindow, platform::WM_ACTIVATEAPP, 0, 0});
    EXPECT_TRUE(sound->IsReleased());
    frame.WindowProc({platform::kFrameWindow, platform::WM_ACTIVATEAPP, 1, 0});
    EXPECT_FALSE(sound->IsReleased());

    // The engine view gives the device up when it goes, and while a test
    // view is shown activation does not take it back.
    frame.SwitchView(1);
    EXPECT_TRUE(sound->IsReleased());
    frame.OnActivateApp(true);
    EXPECT_TRUE(sound->IsReleased());
}

TEST_F(FrameTest, ReleasingTheButtonOverATestViewBringsTheEngineViewBack)
{
    GiveTheEngineItsFiles();
    frame.resize(640, 480);
    frame.SwitchView(2);
    ASSERT_EQ(frame.GetViewKind(), 2);
    QWidget* test = frame.GetActiveView();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), test->mapToGlobal(QPointF(5, 5)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent runs the handler before it returns, and switching there would replace the view in
    // the middle of its own handler. The switch therefore waits until processEvents delivers it.
    QCoreApplication::sendEvent(test, &release);
    EXPECT_EQ(frame.GetViewKind(), 2) << "not while the view's own handler runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.GetViewKind(), 0);
    EXPECT_NE(dynamic_cast<CTesselView*>(frame.GetActiveView()), nullptr);
}

TEST_F(FrameTest, AnEngineExceptionIsKeptForTheEndAndNothingMoreRuns)
{
    EXPECT_NO_THROW(app.CallEngine([] { throw CCorExceptionExit(); }));
    bool ran = false;
    // The first failure is remembered by app, so later functions are dropped without being called.
    // Each test has its own app, so this does not carry over.
    app.CallEngine([&] { ran = true; });
    EXPECT_FALSE(ran) << "the engine ran on after its failure";
}

TEST_F(FrameTest, DoubleClickReachesTheEngineAsTwoMouseDowns)
{
    frame.resize(640, 480);
    frame.LayoutView();
    auto* view = static_cast<CTesselView*>(frame.GetActiveView());
    // Qt's held buttons no longer include the one being released, hence NoButton for a release.
    auto send = [view](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, {10, 12});
    send(QEvent::MouseButtonRelease, {10, 12});
    // Qt sends a double click in place of the second press, so this event alone must give the
    // engine its second mouse down.
    send(QEvent::MouseButtonDblClick, {20, 22});
    send(QEvent::MouseButtonRelease, {20, 22});

    std::vector<uint32_t> messages;
    std::vector<std::pair<int, int>> clicks;
    platform::Message m;
    // Takes only mouse messages for the view window and removes them, which is what ends the loop.
    while (app.Queue().Peek(m, platform::kViewWindow, platform::WM_MOUSEFIRST,
                            platform::WM_MOUSELAST, platform::PM_REMOVE)) {
        if (m.message == platform::WM_MOUSEMOVE)
            continue;
        messages.push_back(m.message);
        // A click is noticed by the position changing across WindowProc. Two clicks on one spot
        // would look like one, which is why the points (10, 12) and (20, 22) differ.
        int16_t before[2] = {};
        product.GetLastClickPos(&before[0], &before[1]);
        view->WindowProc(m);
        int16_t after[2] = {};
        product.GetLastClickPos(&after[0], &after[1]);
        if (after[0] != before[0] || after[1] != before[1])
            clicks.push_back({after[0], after[1]});
    }
    EXPECT_EQ(messages,
              (std::vector<uint32_t>{platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP,
                                     platform::WM_LBUTTONDBLCLK, platform::WM_LBUTTONUP}));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{10, 12}, {20, 22}}));
}

} // namespace
