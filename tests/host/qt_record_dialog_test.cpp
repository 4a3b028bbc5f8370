// The recording dialog's Qt window: its layout, its picture buttons and the
// commands they post, the level bar.

#include "platform/null/null_events.h"
#include "platform/qt/qt_record_dialog.h"
#include "platform/services.h"

#include "qt_test_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace platform;

// Made before any widget of the fixtures that derive from it.
struct WithApp
{
    WithApp() { kvtest::QtTestApp(); }
};

struct Window : WithApp
{
    Window() : window(QtDialogService().MakeRecordDialog())
    {
        // Cross-casts to the Qt side of the same object. The result is null when the window made
        // is not also a QDialog, which the first test asserts before using it.
        dialog = dynamic_cast<QDialog*>(window.get());
    }
    QAbstractButton* Button(int index) const
    {
        // Save, Cancel, then Record, Stop and Play, in the order they were made.
        return dialog->findChildren<QAbstractButton*>().at(index);
    }
    // Owns the dialog; the raw pointer below refers to the same object and is valid only while
    // this member holds it.
    std::unique_ptr<RecordDialogWindow> window;
    QDialog* dialog = nullptr;
};

std::vector<uintptr_t> Commands(NullEventQueue& queue)
{
    std::vector<uintptr_t> out;
    Message m;
    // PM_REMOVE is what ends the loop: a message left in the queue would be peeked again and
    // again.
    while (queue.Peek(m, kRecordDialogWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        out.push_back(m.wParam);
    return out;
}

TEST(QtRecordDialog, ButtonsPostTheirIdsAndDisabledOnesDoNot)
{
    kvtest::QtTestApp();
    NullEventQueue queue;
    // Installed before the window is made and clicked, so that its commands land in the queue
    // Commands() drains.
    ScopedServices use(WithService(&Services::events, &queue));
    Window w;
    ASSERT_NE(w.dialog, nullptr);
    w.window->Show();
    for (int i = 0; i < 5; ++i)
        w.Button(i)->click();
    w.window->Enable(kRecordStopId, false);
    w.Button(3)->click();
    w.dialog->close();
    // The five clicks give the first five ids, the click on the disabled Stop button gives none,
    // and close() gives the second Cancel.
    EXPECT_EQ(Commands(queue),
              (std::vector<uintptr_t>{kRecordSaveId, kRecordCancelId, kRecordRecordId,
                                      kRecordStopId, kRecordPlayId, kRecordCancelId}));
    EXPECT_TRUE(w.dialog->isVisible()); // closing is the engine's to decide
    w.window->Hide();
}

TEST(QtRecordDialog, AnEmptyTitleMovesTheButtonsUpAndLeft)
{
    Window titled;
    titled.window->SetTitle("Your name");
    Window plain;
    plain.window->SetTitle("");
    ASSERT_EQ(titled.dialog->findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(titled.dialog->findChildren<QLabel*>().at(0)->text(), "Your name");
    EXPECT_TRUE(plain.dialog->findChildren<QLabel*>().isEmpty());
    // Measured, since a label's height depends on the font. With a height of 20, a button at y 50
    // has to be at y 30 in the untitled window.
    const int titleHeight = titled.dialog->findChildren<QLabel*>().at(0)->height();
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(plain.Button(i)->x(), titled.Button(i)->x() - 5);
        EXPECT_EQ(plain.Button(i)->y(), titled.Button(i)->y() - titleHeight);
    }
    EXPECT_GT(titled.Button(2)->width(), 0);
}

TEST(QtRecordDialog, TheLevelBarFillsItsLeftPartInBlue)
{
    Window w;
    const int inner = w.window->LevelWidth();
    // At this width the quarter is at least 25 pixels, so an empty bar cannot pass the count
    // below.
    ASSERT_GT(inner, 100);
    w.window->ShowLevel(inner / 4);
    QWidget* bar = nullptr;
    // Finds the bar by elimination, the last match winning, so another child that is neither a
    // button nor a label could be picked instead.
    for (QWidget* child : w.dialog->findChildren<QWidget*>())
        if (!qobject_cast<QAbstractButton*>(child) && !qobject_cast<QLabel*>(child))
            bar = child;
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    int blue = 0;
    for (int x = 0; x < image.width(); ++x)
        blue += image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_EQ(blue, inner / 4);
    EXPECT_EQ(image.pixelColor(image.width() - 4, y), QColor(192, 192, 192));
}

} // namespace
