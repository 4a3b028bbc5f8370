/*
 * Drives the real main form through its widgets and menu actions and checks what the user would
 * see, along with the state of the logic behind it. The fixture builds a form for each test on a
 * clock it moves by hand, and calls the form's timer slots itself, so time passes only when a test
 * asks for it. File and about dialogs are replaced by a fake that returns prepared names and
 * records errors. One separate test checks the placing of model windows as plain geometry.
 */
#include "ui/about_box.h"
#include "ui/form1.h"
#include "ui/model_windows.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the dialogs, which would otherwise wait for a user. A test sets the names before
// it triggers a menu entry; an empty name means the dialog was cancelled.
class FakeDialogs : public nidora::Form1Dialogs
{
public:
    QString LoadFileName(QWidget*) override { return loadName; }
    QString SaveFileName(QWidget*) override { return saveName; }
    void ShowError(QWidget*, const QString& title, const QString& text) override
    {
        errors.push_back(title + ": " + text);
    }
    void ShowAbout(QWidget*) override { ++abouts; }

    QString loadName;
    QString saveName;
    std::vector<QString> errors;
    int abouts = 0;
};

class WindowTest : public ::testing::Test
{
protected:
    // Runs once for the suite, because Qt needs an application object before any widget is built
    // and allows only one at a time. The arguments are static since QApplication keeps referring
    // to them for as long as it lives.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "simulator_tests";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }

    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }

    static inline QApplication* app = nullptr;

    WindowTest()
    {
        auto fake = std::make_unique<FakeDialogs>();
        // The form takes ownership of the fake, so this plain pointer is taken before the move and
        // is valid only while the form keeps it.
        dialogs = fake.get();
        form = std::make_unique<nidora::Form1>([this] { return now; }, std::move(fake));
        form->show();
    }

    QWidget* Child(const char* name) { return form->findChild<QWidget*>(name); }
    // The label must exist under this name, as the result of the search is used without a check.
    QString Text(const char* name) { return form->findChild<QLabel*>(name)->text(); }

    void Click(const char* name)
    {
        QWidget* widget = Child(name);
        ASSERT_NE(widget, nullptr) << name;
        // Presses and releases in the middle of the widget. sendEvent delivers at once, so the
        // handlers have run by the time Click returns. A disabled QWidget ignores mouse events,
        // which the tests of disabled controls rely on.
        QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        // On release the list of buttons still held is empty, while the button that caused the
        // event is still the left one.
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }

    void Wait(int ms)
    {
        // One timer call for each 10 ms, with the clock moved first so that the call sees the new
        // time: Wait(500) makes 50 calls. A time that is no multiple of 10 is rounded up.
        for (int t = 0; t < ms; t += 10) {
            now += 10;
            form->onTimer1();
        }
    }

    QStringList ListTexts()
    {
        auto* list = form->findChild<QListWidget*>("ProgList");
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Declared before form, and so destroyed after it, because the form's clock reads this field
    // through the captured this.
    int64_t now = 0;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<nidora::Form1> form;
    kvtest::TempDir dir;
};

TEST_F(WindowTest, RecordRunAndSaveThroughTheWindow)
{
    EXPECT_EQ(form->windowTitle(), "Nidora Simulator");
    EXPECT_EQ(Text("Label1"), "Total commands: 0");
    EXPECT_EQ(Child("RecordButton")->toolTip(), "Record Sequence");
    EXPECT_EQ(Child("Ch3Button")->toolTip(), "Channel 3");

    Click("RecordButton");
    EXPECT_EQ(Child("RecordButton")->toolTip(), "Stop Recording");
    Click("Ch1Button");
    // The wait after a press becomes that command's delay: 500 ms here, and 1000 ms between the
    // second press and the end of the recording.
    Wait(500);
    Click("Ch1Button");
    Wait(1000);
    Click("RecordButton");
    EXPECT_EQ(ListTexts(), (QStringList{" 1. Ch. 1   ON    500 ms", " 2. Ch. 1   OFF   1 s"}));
    EXPECT_EQ(Text("Label1"), "Total commands: 2");

    form->mnuTraffic->trigger();
    ASSERT_NE(form->Model(nidora::ModelKind::Traffic), nullptr);
    EXPECT_TRUE(form->Model(nidora::ModelKind::Traffic)->isVisible());
    EXPECT_TRUE(form->mnuTraffic->isChecked());

    Click("GoButton");
    EXPECT_EQ(Child("GoButton")->toolTip(), "Stop Running");
    EXPECT_FALSE(form->mnuLoadSequence->isEnabled());
    // Two timer calls are enough for the first command to take effect. Channel 1 also lights the
    // red lamp of the traffic model opened above.
    Wait(20);
    EXPECT_TRUE(form->Logic().LedOn(1));
    EXPECT_TRUE(form->Logic().Traffic().redOn);
    EXPECT_EQ(Text("Label2"), "Running command: 1");
    EXPECT_TRUE(Child("Label2")->isEnabled());
    EXPECT_EQ(form->findChild<QListWidget*>("ProgList")->currentRow(), 0);
    Click("GoButton");
    EXPECT_FALSE(form->Logic().LedOn(1));
    EXPECT_FALSE(Child("Label2")->isEnabled());

    QString path = QString::fromStdString((dir / "Nidora.nid").string());
    dialogs->saveName = path;
    form->mnuSaveSequence->trigger();
    // The position in the header is 1, not 0, because the program was run and stopped during its
    // first command before the save.
    std::string expected = "2,1\r\n1,-1,50\r\n1,0,100\r\n";
    for (int i = 0; i < 79; ++i)
        expected += "0,0,0\r\n";
    EXPECT_EQ(kvtest::TempDir::read(path.toStdString()), expected);
    EXPECT_TRUE(dialogs->errors.empty());

    // A broken file is reported and the program stays.
    dialogs->loadName = QString::fromStdString(dir.write("bad.nid", "2,0\r\n1,-1\r\n").string());
    // The file has a row with two values instead of three, so the load fails and the two recorded
    // commands must still be listed.
    form->mnuLoadSequence->trigger();
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].startsWith("Load Sequence: "));
    EXPECT_EQ(ListTexts().size(), 2);

    // A cancelled dialog changes nothing.
    dialogs->loadName.clear();
    form->mnuLoadSequence->trigger();
    EXPECT_EQ(dialogs->errors.size(), 1u);
    EXPECT_EQ(Text("Label1"), "Total commands: 2");
}

// Covers both ways a model window goes away: opening another model hides the house, and the
// pelican window is closed directly. Each time the menu entry must lose its check mark, and at the
// end the logic must hold no model. The pointers are used after the windows have gone from view,
// so the form has to keep the objects.
TEST_F(WindowTest, ClosingAModelWindowUnchecksIt)
{
    form->mnuHouse->trigger();
    nidora::ModelWindow* house = form->Model(nidora::ModelKind::House);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->windowTitle(), "3D House Model");
    form->mnuPelican->trigger();
    EXPECT_FALSE(house->isVisible());
    EXPECT_FALSE(form->mnuHouse->isChecked());
    nidora::ModelWindow* pelican = form->Model(nidora::ModelKind::Pelican);
    ASSERT_NE(pelican, nullptr);
    EXPECT_TRUE(pelican->isVisible());
    pelican->close();
    EXPECT_FALSE(pelican->isVisible());
    EXPECT_FALSE(form->mnuPelican->isChecked());
    EXPECT_EQ(form->Logic().CheckedModel(), nidora::ModelKind::None);
}

// A model window opens beside the control box, on its right where there is
// room, else on its left, and never past the screen's edge, whatever the
// screen's size and place.
TEST(ModelPlacementTest, AWindowOpensBesideTheControlBoxOnTheScreen)
{
    const QSize box(500, 640);
    const QSize frame(440, 420);
    // Distance from the control box's left edge to a window on its right. It is 10 more than the
    // box's width of 500, while a window on the left touches the box: 700 - 440 = 260.
    const int offset = 510;
    const QRect screen(0, 0, 1280, 1024);
    // With room on the right, x is 100 + 510 = 610, and 610 + 440 still fits in 1280. With room on
    // neither side the window is pushed back to the screen's edge, 1000 - 440 = 560; too low, it
    // moves up to 1024 - 420 = 604. The second screen starts at x = 1280, so its edges must be
    // used rather than 0. When the window is larger than the screen, its top left corner is what
    // stays visible.
    const struct
    {
        const char* what;
        QPoint box;
        QRect available;
        QPoint placed;
    } cases[] = {
        {"room on the right", {100, 40}, screen, {610, 40}},
        {"no room on the right", {700, 40}, screen, {260, 40}},
        {"room on neither side", {300, 40}, {0, 0, 1000, 1024}, {560, 40}},
        {"below the bottom", {100, 800}, screen, {610, 604}},
        {"above a top panel", {100, -20}, {0, 30, 1280, 994}, {610, 30}},
        {"a second screen", {2200, 100}, {1280, 0, 1280, 1024}, {1760, 100}},
        {"a screen smaller than the window", {0, 0}, {0, 0, 400, 300}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nidora::PlaceBeside(QRect(c.box, box), offset, frame, c.available), c.placed)
            << c.what;
}

TEST_F(WindowTest, ModelWindowsOpenInsideTheScreen)
{
    // QRect::right() is the last column inside the rectangle, so the move below adds 1 to get the
    // true edge before taking off the frame's width.
    const QRect screen = form->screen()->availableGeometry();
    // The control box as far right as it goes: no room is left beside it.
    form->move(screen.right() + 1 - form->frameGeometry().width(), screen.top());
    const std::pair<QAction*, nidora::ModelKind> models[] = {
        {form->mnuTraffic, nidora::ModelKind::Traffic},
        {form->mnuSegment, nidora::ModelKind::Segment},
        {form->mnuHouse, nidora::ModelKind::House},
        {form->mnuPelican, nidora::ModelKind::Pelican},
    };
    for (const auto& [action, kind] : models) {
        action->trigger();
        nidora::ModelWindow* window = form->Model(kind);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // Tests the frame and not just the contents, so the title bar and borders have to be on
        // the screen too.
        EXPECT_TRUE(screen.contains(window->frameGeometry()))
            << window->windowTitle().toStdString() << " at " << window->frameGeometry().x() << ","
            << window->frameGeometry().y() << " on a screen of " << screen.width() << "x"
            << screen.height();
    }
    // The pelican crossing's RESET button is on the screen.
    QWidget* reset = Child("Command1");
    ASSERT_NE(reset, nullptr);
    const QRect button(reset->mapToGlobal(QPoint(0, 0)), reset->size());
    EXPECT_TRUE(screen.contains(button));
}

TEST_F(WindowTest, ControlsThatLookDisabledDoNotAct)
{
    form->mnuPelican->trigger();
    Click("RecordButton");
    Click("Ch1Button");
    Wait(100);
    Click("RecordButton");
    Click("GoButton");
    ASSERT_EQ(form->Logic().GetMode(), nidora::Mode::Running);
    // Ten turns of the pelican timer, 20 ms apart, to get the car moving.
    for (int i = 0; i < 10; ++i) {
        now += 20;
        form->onPelicanTimer();
    }
    const int carLeft = form->Logic().Pelican().carLeft;
    // If the car were still at its start, a RESET that worked would look the same as one that did
    // nothing, and the check below would prove nothing.
    ASSERT_NE(carLeft, nidora::kCarStartLeft);

    // During the run RESET looks disabled, and a click on it does nothing;
    // so does the disabled Load Sequence.
    EXPECT_FALSE(Child("Command1")->isEnabled());
    Click("Command1");
    EXPECT_EQ(form->Logic().Pelican().carLeft, carLeft);
    EXPECT_FALSE(form->mnuLoadSequence->isEnabled());
    dialogs->loadName = QString::fromStdString(dir.str() + "/none.nid");
    // The name set above belongs to no file, so a load that did go ahead would leave an error in
    // the list. An empty list shows that the disabled action did not act.
    form->mnuLoadSequence->trigger();
    EXPECT_TRUE(dialogs->errors.empty());

    Click("GoButton");
    ASSERT_EQ(form->Logic().GetMode(), nidora::Mode::Idle);
    EXPECT_TRUE(Child("Command1")->isEnabled());
    // The same click now takes effect, which shows that the earlier one was stopped by the
    // disabled state and not by a miss.
    Click("Command1");
    EXPECT_EQ(form->Logic().Pelican().carLeft, nidora::kCarStartLeft);
    EXPECT_TRUE(form->mnuLoadSequence->isEnabled());
}

TEST_F(WindowTest, ProgramPaneOptionHidesTheList)
{
    EXPECT_TRUE(form->mnuProgramPane->isChecked());
    form->mnuProgramPane->trigger();
    // isVisible is true only if the parents are shown as well; the fixture shows the form, so here
    // a false result comes from the list itself.
    EXPECT_FALSE(Child("ProgList")->isVisible());
    EXPECT_FALSE(form->mnuProgramPane->isChecked());
}

TEST_F(WindowTest, AboutBoxShowsTitleAndVersion)
{
    nidora::frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About NidoraSim");
    EXPECT_EQ(about.lblTitle->text(), "NidoraSim");
    EXPECT_EQ(about.lblVersion->text(), "Version 0.1.11");
    // The menu entry goes through the dialogs object, so the fake counts the request and no window
    // opens. The box checked above was built directly for that reason.
    form->mnuAbout->trigger();
    EXPECT_EQ(dialogs->abouts, 1);
}

} // namespace
