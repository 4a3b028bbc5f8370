// The file chooser on Qt's own dialog: filters with both spellings, the
// starting filter, and the check that keeps the dialog open.

#include "platform/qt/qt_file_dialog.h"
#include "support/temp_dir.h"

#include "qt_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>

namespace {

using namespace platform;

// Runs `step` on the open dialog once the event loop has shown it.
void WhenShown(std::function<void(QFileDialog&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(*dialog);
    });
}

TEST(QtFileDialog, TheCheckDecidesAndTheFilterIsReported)
{
    kvtest::QtTestApp();
    kvtest::TempDir dir;
    FileDialogRequest request;
    request.save = true;
    request.filters = {{"BMP pictures (*.bmp)", "*.bmp"}, {"All Files (*.*)", "*.*"}};
    request.filterIndex = 2;
    request.folder = dir.str();
    std::vector<std::string> asked;
    request.check = [&](const std::string& path, int filter) {
        asked.push_back(path + " " + std::to_string(filter));
        return asked.size() > 1; // the first name is refused
    };
    QStringList filters;
    WhenShown([&](QFileDialog& d) {
        filters = d.nameFilters();
        d.selectFile(QString::fromStdString(dir.str() + "/first"));
        static_cast<QDialog&>(d).accept(); // refused: the dialog stays
        d.selectNameFilter(filters[0]);
        d.selectFile(QString::fromStdString(dir.str() + "/second"));
        static_cast<QDialog&>(d).accept();
    });
    QtFileDialogService service;
    const FileDialogResult result = service.Run(request);
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.path, dir.str() + "/second");
    EXPECT_EQ(result.filterIndex, 1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], dir.str() + "/first 2");
    EXPECT_EQ(filters, (QStringList{"BMP pictures (*.bmp *.BMP)", "All Files (*)"}));

    WhenShown([](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(service.Run(request).accepted);
}

} // namespace
