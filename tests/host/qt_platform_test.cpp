#include "platform/instance.h"
#include "platform/peers.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_services.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocalServer>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace platform;

// Key events need the application's input devices, which a GUI application
// owns. It lives to the end of the process: tearing it down after the tests
// would outlast the platform plugin it uses.
QGuiApplication& App()
{
    static int argc = 1;
    static char name[] = "host_qt_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// Lets Qt deliver events until the condition holds (or a generous bound
// passes, which fails the caller's check).
bool ProcessUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(QtKeys, VirtualKeysOfQtKeys)
{
    struct Case
    {
        int qt;
        bool keypad;
        int vk;
    };
    for (const Case& c : {
             Case{Qt::Key_A, false, 'A'},
             Case{Qt::Key_Q, false, 'Q'},
             Case{Qt::Key_5, false, '5'},
             Case{Qt::Key_5, true, 0x65},
             Case{Qt::Key_F1, false, VK_F1},
             Case{Qt::Key_F10, false, VK_F10},
             Case{Qt::Key_Space, false, VK_SPACE},
             Case{Qt::Key_Plus, true, VK_ADD},
             Case{Qt::Key_Minus, true, VK_SUBTRACT},
             Case{Qt::Key_Minus, false, 0xBD},
             Case{Qt::Key_Control, false, VK_CONTROL},
             Case{Qt::Key_Alt, false, VK_MENU},
             Case{Qt::Key_Shift, false, VK_SHIFT},
             Case{Qt::Key_Escape, false, VK_ESCAPE},
             Case{Qt::Key_Left, true, VK_LEFT},
             Case{Qt::Key_Launch0, false, 0},
         })
        EXPECT_EQ(VirtualKeyFromQt(c.qt, c.keypad), c.vk) << c.qt << " keypad " << c.keypad;
}

// Alt without Ctrl makes the system form of a key; Ctrl+Alt the plain one.
TEST(QtKeys, AltAloneMakesSystemKeys)
{
    App();
    QtEventQueue queue;
    auto press = [&](int key, Qt::KeyboardModifiers mods, bool down) {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
        queue.FeedKey(e, down, kViewWindow);
    };
    press(Qt::Key_Alt, Qt::AltModifier, true);
    press(Qt::Key_A, Qt::AltModifier, true);
    EXPECT_EQ(queue.GetAsyncKeyState(VK_MENU) & 0x8000, 0x8000);
    press(Qt::Key_A, Qt::AltModifier, false);
    press(Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier, true);
    press(Qt::Key_A, Qt::AltModifier | Qt::ControlModifier, true);

    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    Message m;
    while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE))
        if (m.message != WM_CHAR && m.message != WM_SYSCHAR)
            seen.emplace_back(m.message, m.wParam);
    std::vector<std::pair<uint32_t, uintptr_t>> expected = {
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'A'}, {WM_SYSKEYUP, 'A'},
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'A'},
    };
    EXPECT_EQ(seen, expected);
    // The latch: 'A' went down since the last look, and the look clears it.
    EXPECT_EQ(queue.GetAsyncKeyState('A'), static_cast<int16_t>(0x8001));
    EXPECT_EQ(queue.GetAsyncKeyState('A'), static_cast<int16_t>(0x8000));
}

// The lock keys switch their states with their own presses, and the keys of
// the separate navigation block carry the extended flag that the keypad's
// own keys lack; the flag is the handled message's once it is taken.
TEST(QtKeys, LockStatesAndTheExtendedFlag)
{
    App();
    QtEventQueue queue;
    auto press = [&](int key, Qt::KeyboardModifiers mods, bool down) {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
        queue.FeedKey(e, down, kViewWindow);
    };
    auto take = [&] {
        std::vector<intptr_t> data;
        Message m;
        while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE))
            if (m.message == WM_KEYDOWN)
                data.push_back(m.lParam & kKeyExtended);
        return data;
    };
    EXPECT_FALSE(queue.IsKeyToggled(VK_CAPITAL));
    press(Qt::Key_CapsLock, Qt::NoModifier, true);
    press(Qt::Key_CapsLock, Qt::NoModifier, false);
    EXPECT_TRUE(queue.IsKeyToggled(VK_CAPITAL));
    press(Qt::Key_NumLock, Qt::NoModifier, true);
    EXPECT_TRUE(queue.IsKeyToggled(VK_NUMLOCK));
    take();

    press(Qt::Key_Delete, Qt::NoModifier, true);
    press(Qt::Key_Delete, Qt::KeypadModifier, true);
    press(Qt::Key_Enter, Qt::KeypadModifier, true);
    press(Qt::Key_A, Qt::NoModifier, true);
    EXPECT_EQ(take(), (std::vector<intptr_t>{kKeyExtended, 0, kKeyExtended, 0}));
    press(Qt::Key_Left, Qt::NoModifier, true);
    take();
    EXPECT_EQ(queue.LastKeyData() & kKeyExtended, kKeyExtended);
}

// A host that rests hears of every post, input of the window or a post of
// another thread alike, once the message is in the queue; a handler taken
// away hears nothing more.
TEST(QtPosts, EveryPostIsToldOnceItIsQueued)
{
    App();
    QtEventQueue queue;
    std::atomic<int> told{0};
    std::atomic<bool> queued{true};
    queue.SetPostedHandler([&] {
        queued = queued && queue.PendingCount() > 0;
        ++told;
    });
    queue.FeedMouse(QtEventQueue::MouseKind::Move, 0, QPoint(3, 4), kViewWindow);
    std::thread other([&] { queue.Post(kViewWindow, 0x0400); });
    other.join();
    EXPECT_EQ(told.load(), 2);
    EXPECT_TRUE(queued.load());
    queue.SetPostedHandler({});
    queue.Post(kViewWindow, 0x0400);
    EXPECT_EQ(told.load(), 2);
}

TEST(QtMouse, DoubleClickAndCapture)
{
    QtEventQueue queue;
    using K = QtEventQueue::MouseKind;
    queue.FeedMouse(K::Press, 0, QPoint(10, 20), kViewWindow);
    queue.FeedMouse(K::Release, 0, QPoint(10, 20), kViewWindow);
    queue.FeedMouse(K::DoubleClick, 0, QPoint(10, 20), kViewWindow);
    queue.SetCaptureWindow(kFrameWindow);
    queue.FeedMouse(K::Release, 0, QPoint(-5, 700), kViewWindow);
    std::vector<uint32_t> seen;
    std::vector<WindowId> windows;
    Message m;
    while (queue.Peek(m, kAnyWindow, 0, 0, PM_REMOVE)) {
        seen.push_back(m.message);
        windows.push_back(m.window);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                           WM_LBUTTONUP}));
    EXPECT_EQ(windows.back(), kFrameWindow) << "the capture takes the mouse";
    EXPECT_EQ(PointParamX(m.lParam), -5);
    EXPECT_EQ(PointParamY(m.lParam), 700);
}

TEST(QtDisplayPlacement, WholeFactorsKeepTheShapeAndCentre)
{
    struct Case
    {
        QSize area;
        QRect target;
    };
    const QSize picture(640, 480);
    for (const Case& c : {
             Case{{640, 480}, {0, 0, 640, 480}},
             Case{{1280, 960}, {0, 0, 1280, 960}},
             Case{{1920, 1080}, {320, 60, 1280, 960}},
             Case{{1024, 768}, {192, 144, 640, 480}},
             Case{{800, 480}, {80, 0, 640, 480}},
             Case{{320, 240}, {0, 0, 320, 240}},
             Case{{400, 240}, {40, 0, 320, 240}},
         })
        EXPECT_EQ(QtDisplay::TargetRect(c.area, picture), c.target)
            << c.area.width() << "x" << c.area.height();
}

// As on a palette device: a new palette recolours what is shown already.
TEST(QtDisplayPalette, RealisingRecoloursWithoutPresenting)
{
    QtDisplay display(4, 2);
    int changes = 0;
    display.SetChangedHandler([&](const QRect&) { ++changes; });
    uint8_t pixels[8] = {20, 20, 20, 20, 21, 21, 21, 21};
    display.Present(IndexedPixels{pixels, 4, 2, 4}, 0, 0, 4, 2, 0, 0);
    PaletteEntry palette[kPaletteSize] = {};
    palette[20] = {255, 0, 0, 0};
    display.RealizePalette(palette);
    EXPECT_EQ(display.Image().pixel(0, 0), qRgb(255, 0, 0));
    PaletteEntry green{0, 255, 0, 0};
    display.AnimatePalette(20, 1, &green);
    QImage image = display.Image();
    EXPECT_EQ(image.pixelIndex(1, 0), 20);
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(changes, 3);
    // The static colours stay the device's own.
    PaletteEntry blue{0, 0, 255, 0};
    display.AnimatePalette(0, 1, &blue);
    EXPECT_EQ(display.Image().color(0), qRgb(0, 0, 0));
}

// A 4 x 3 picture of distinct colours painted into windows of several sizes:
// every window pixel shows the picture pixel it scales from, the area outside
// the target stays black, and a paint of part of the window leaves the rest
// alone.
TEST(QtDisplayPaint, EveryScaleShowsThePicturePixelByPixel)
{
    App();
    QtDisplay display(4, 3);
    PaletteEntry palette[kPaletteSize] = {};
    uint8_t pixels[12];
    for (int i = 0; i < 12; ++i) {
        pixels[i] = uint8_t(20 + i);
        palette[20 + i] = {uint8_t(10 * i), uint8_t(255 - 10 * i), uint8_t(7 * i), 0};
    }
    display.RealizePalette(palette);
    display.Present(IndexedPixels{pixels, 4, 3, 4}, 0, 0, 4, 3, 0, 0);
    for (QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
        for (QSize size : {QSize(4, 3), QSize(8, 6), QSize(12, 9), QSize(14, 7)}) {
            QImage window(size, format);
            window.fill(Qt::white);
            {
                QPainter painter(&window);
                display.Paint(painter, window.rect());
            }
            const QRect target = QtDisplay::TargetRect(size, QSize(4, 3));
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    QRgb expected = qRgb(0, 0, 0);
                    if (target.contains(x, y)) {
                        const int px = (x - target.left()) * 4 / target.width();
                        const int py = (y - target.top()) * 3 / target.height();
                        const PaletteEntry& e = palette[pixels[py * 4 + px]];
                        expected = qRgb(e.red, e.green, e.blue);
                    }
                    ASSERT_EQ(window.pixel(x, y), expected)
                        << size.width() << "x" << size.height() << " format " << format << " at "
                        << x << "," << y;
                }
        }
    }

    // A picture as large as the program's, doubled.
    {
        QtDisplay large(640, 480);
        large.RealizePalette(palette);
        std::vector<uint8_t> big(640 * 480);
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = uint8_t(20 + (i * 7 + i / 640) % 12);
        large.Present(IndexedPixels{big.data(), 640, 480, 640}, 0, 0, 640, 480, 0, 0);
        QImage window(QSize(1280, 960), QImage::Format_RGB32);
        {
            QPainter painter(&window);
            large.Paint(painter, window.rect());
        }
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 1280; ++x) {
                const PaletteEntry& e = palette[big[size_t(y / 2) * 640 + x / 2]];
                ASSERT_EQ(window.pixel(x, y), qRgb(e.red, e.green, e.blue)) << x << "," << y;
            }
    }

    // A change of one pixel asks for its scaled area only, and painting that
    // area changes nothing else.
    QRect asked;
    display.SetChangedHandler([&](const QRect& part) { asked = part; });
    QImage window(QSize(14, 7), QImage::Format_RGB32);
    window.fill(Qt::white);
    uint8_t one = 31;
    display.Present(IndexedPixels{&one, 1, 1, 1}, 0, 0, 1, 1, 1, 1);
    EXPECT_EQ(asked, QRect(1, 1, 1, 1));
    const QRect area = display.AreaOf(window.rect(), asked);
    EXPECT_EQ(area, QRect(5, 2, 2, 2));
    {
        QPainter painter(&window);
        display.Paint(painter, window.rect(), area);
    }
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(window.pixel(x, y),
                      area.contains(x, y)
                          ? qRgb(palette[31].red, palette[31].green, palette[31].blue)
                          : qRgb(255, 255, 255))
                << x << "," << y;
}

// Windows painted at several scales between presents and palette changes,
// some of them skipped for a while: whatever order they come in, each shows
// the latest pixels in the latest colours.
TEST(QtDisplayPaint, EachWindowShowsTheLatestPictureWhateverItMissed)
{
    App();
    QtDisplay display(4, 3);
    PaletteEntry palette[kPaletteSize] = {};
    for (int i = 0; i < 12; ++i)
        palette[20 + i] = {uint8_t(10 * i), uint8_t(255 - 10 * i), uint8_t(7 * i), 0};
    uint8_t shown[12];
    for (int i = 0; i < 12; ++i)
        shown[i] = uint8_t(20 + i);
    auto present = [&](const std::vector<uint8_t>& block, int x, int y, int w, int h) {
        display.Present(IndexedPixels{block.data(), w, h, w}, 0, 0, w, h, x, y);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                shown[(y + r) * 4 + x + c] = block[size_t(r) * w + c];
    };
    display.RealizePalette(palette);
    display.Present(IndexedPixels{shown, 4, 3, 4}, 0, 0, 4, 3, 0, 0);

    std::vector<QImage> windows = {QImage(4, 3, QImage::Format_RGB32),
                                   QImage(8, 6, QImage::Format_RGB32),
                                   QImage(12, 9, QImage::Format_RGB32)};
    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> paint; // windows painted afterwards, in this order
    };
    const Step steps[] = {
        {"first paint", [] {}, {0, 1, 2}},
        {"one pixel, doubled only", [&] { present({31}, 1, 1, 1, 1); }, {1}},
        {"a block, tripled only",
         [&] {
             present({25, 26, 27, 28}, 2, 0, 2, 2);
         },
         {2}},
        {"then unscaled", [] {}, {0, 1, 2}},
        {"a new palette, doubled only",
         [&] {
             palette[31] = {1, 2, 3, 0};
             display.RealizePalette(palette);
         },
         {1}},
        {"a pixel after it", [&] { present({20}, 0, 2, 1, 1); }, {2, 1}},
        {"an animated entry",
         [&] {
             palette[25] = {200, 100, 50, 0};
             display.AnimatePalette(25, 1, &palette[25]);
         },
         {0, 2, 1}},
    };
    for (const Step& step : steps) {
        step.change();
        for (int n : step.paint) {
            QImage& window = windows[size_t(n)];
            window.fill(Qt::white);
            {
                QPainter painter(&window);
                display.Paint(painter, window.rect());
            }
            const int f = window.width() / 4;
            for (int y = 0; y < window.height(); ++y)
                for (int x = 0; x < window.width(); ++x) {
                    const PaletteEntry& e = palette[shown[(y / f) * 4 + x / f]];
                    ASSERT_EQ(window.pixel(x, y), qRgb(e.red, e.green, e.blue))
                        << step.what << ", window x" << f << " at " << x << "," << y;
                }
        }
    }
}

// Random scenes of presented blocks and palette changes on a picture of odd
// width, painted the ways the display paints: straight from the indexes into
// 32-bit windows at one, two and three times the size (kept up to date, as a
// window is, by painting only what changed and any rectangle the window
// system asks for, some through a moved painter or with black borders
// around the picture) and through the 32-bit picture into windows of
// another format. After every change every window shows every pixel through
// the latest palette, each picture pixel as a square of the scale, black
// around the picture.
TEST(QtDisplayPaint, PaintsFromTheIndexesShowWhatThePictureShowsAtEveryScale)
{
    App();
    constexpr int kW = 97, kH = 64;
    QtDisplay display(kW, kH);
    QRect changed;
    display.SetChangedHandler([&](const QRect& part) { changed |= part; });
    std::mt19937 rng(11);
    auto random = [&](int n) { return int(rng() % uint32_t(n)); };
    PaletteEntry palette[kPaletteSize] = {};
    auto newPalette = [&] {
        for (PaletteEntry& e : palette)
            e = {uint8_t(random(256)), uint8_t(random(256)), uint8_t(random(256)), 0};
        display.RealizePalette(palette);
    };
    newPalette();

    struct Window
    {
        QImage image;
        QPoint origin; // where the painter is moved to
        QSize area;    // the area painted, from the origin
        bool whole;    // painted whole after every change (not through the changes)
    };
    Window windows[] = {
        {QImage(kW, kH, QImage::Format_RGB32), {}, {kW, kH}, false},
        {QImage(kW + 9, kH + 5, QImage::Format_ARGB32_Premultiplied), {9, 5}, {kW, kH}, false},
        {QImage(2 * kW, 2 * kH, QImage::Format_RGB32), {}, {2 * kW, 2 * kH}, false},
        {QImage(2 * kW + 7, 2 * kH + 3, QImage::Format_RGB32), {}, {2 * kW + 7, 2 * kH + 3}, false},
        {QImage(2 * kW + 4, 2 * kH + 3, QImage::Format_ARGB32_Premultiplied),
         {3, 1},
         {2 * kW, 2 * kH + 1},
         false},
        {QImage(3 * kW + 2, 3 * kH + 1, QImage::Format_RGB32), {}, {3 * kW + 2, 3 * kH + 1}, false},
        {QImage(kW, kH, QImage::Format_RGB888), {}, {kW, kH}, true},
        {QImage(2 * kW, 2 * kH, QImage::Format_RGB888), {}, {2 * kW, 2 * kH}, true},
    };
    // A window that is kept up to date paints what changed and, as a window
    // system asks, any rectangle at all.
    auto paint = [&](Window& window, bool whole) {
        QPainter painter(&window.image);
        painter.translate(window.origin);
        const QRect area(QPoint(0, 0), window.area);
        if (whole) {
            display.Paint(painter, area);
            return;
        }
        display.Paint(painter, area, display.AreaOf(area, changed));
        const int w = 1 + random(area.width()), h = 1 + random(area.height());
        display.Paint(painter, area,
                      QRect(random(area.width() - w + 1), random(area.height() - h + 1), w, h));
    };
    for (Window& window : windows) {
        window.image.fill(Qt::white);
        paint(window, true);
    }
    for (int step = 0; step < 80; ++step) {
        const int what = random(10);
        if (what == 0) {
            newPalette();
        } else if (what == 1) {
            const int first = random(kPaletteSize - 8), count = 1 + random(8);
            std::vector<PaletteEntry> entries(static_cast<size_t>(count));
            for (PaletteEntry& e : entries)
                e = {uint8_t(random(256)), uint8_t(random(256)), uint8_t(random(256)), 0};
            display.AnimatePalette(first, count, entries.data());
        } else {
            // Blocks of any width and place, partly off the picture too.
            const int w = 1 + random(40), h = 1 + random(30);
            std::vector<uint8_t> block(size_t(w) * h);
            for (uint8_t& b : block)
                b = uint8_t(random(256));
            display.Present(IndexedPixels{block.data(), w, h, w}, 0, 0, w, h, random(kW + 20) - 10,
                            random(kH + 20) - 10);
        }
        for (Window& window : windows)
            paint(window, window.whole);
        changed = QRect();
        for (const Window& window : windows) {
            const QRect target = QtDisplay::TargetRect(window.area, QSize(kW, kH));
            const int f = target.width() / kW;
            ASSERT_EQ(target.size(), QSize(kW, kH) * f);
            for (int y = 0; y < window.area.height(); ++y)
                for (int x = 0; x < window.area.width(); ++x) {
                    QRgb expected = qRgb(0, 0, 0);
                    if (target.contains(x, y)) {
                        const PaletteEntry e = display.State().ColourAt((x - target.left()) / f,
                                                                        (y - target.top()) / f);
                        expected = qRgb(e.red, e.green, e.blue);
                    }
                    ASSERT_EQ(window.image.pixel(window.origin + QPoint(x, y)), expected)
                        << "step " << step << ", " << window.image.width() << "x"
                        << window.image.height() << " at " << x << "," << y;
                }
        }
    }
}

TEST(QtPeers, CommandsReachTheListenerOfTheTitle)
{
    App();
    QtPeerService peers;
    ScopedServices use(WithService(&Services::peers, &peers));
    std::vector<Message> received;
    PeerListener launcher("TSFLauncher", [&](const Message& m) { received.push_back(m); });
    ASSERT_TRUE(launcher.IsListening());
    EXPECT_FALSE(PostToPeer("Nobody Listens Here", WM_COMMAND, 666, 0));
    ASSERT_TRUE(PostToPeer("TSFLauncher", WM_COMMAND, 666, 0));
    ASSERT_TRUE(ProcessUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received[0].message, WM_COMMAND);
    EXPECT_EQ(received[0].wParam, 666u);
    EXPECT_EQ(received[0].lParam, 0);
}

TEST(QtInstance, SecondCopyFindsTheFirstAndBringsItForward)
{
    App();
    QtInstanceService instances;
    ScopedServices use(WithService(&Services::instance, &instances));
    SingleInstance first("Kavoro Zudur Demo test");
    ASSERT_TRUE(first.Acquire());
    int forwarded = 0;
    first.SetForwardHandler([&] { ++forwarded; });

    SingleInstance second("Kavoro Zudur Demo test");
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsHeld());
    ASSERT_TRUE(second.BringOtherForward());
    EXPECT_TRUE(ProcessUntil([&] { return forwarded == 1; }));
    EXPECT_TRUE(first.IsHeld()) << "the first copy is not disturbed";

    first.Release();
    EXPECT_TRUE(second.Acquire());
}

// A first copy whose socket takes the request but which never answers (it is
// stopped or hung) brings nothing forward: the later copy takes over and
// answers the starts after it, while the silent one keeps its lock.
TEST(QtInstance, ACopyThatDoesNotAnswerIsTakenOver)
{
    App();
    QtInstanceService instances;
    ScopedServices use(WithService(&Services::instance, &instances));
    const std::string name = "Kavoro Zudur Demo silent";
    SingleInstance silent(name);
    ASSERT_TRUE(silent.Acquire());
    // Its socket stands in for one whose owner no longer runs its loop.
    const QString socket = QString::fromStdString(PeerSocketName("instance:" + name));
    QLocalServer::removeServer(socket);
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(socket));

    SingleInstance next(name);
    EXPECT_FALSE(next.Acquire());
    EXPECT_FALSE(next.BringOtherForward()) << "an unanswered request counts as no copy";
    ASSERT_TRUE(next.TakeOver());
    EXPECT_TRUE(next.IsHeld());
    int forwarded = 0;
    next.SetForwardHandler([&] { ++forwarded; });

    SingleInstance later(name);
    EXPECT_FALSE(later.Acquire()) << "the silent copy keeps its lock";
    EXPECT_TRUE(later.BringOtherForward());
    EXPECT_EQ(forwarded, 1);
}

} // namespace
