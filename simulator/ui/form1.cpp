/*
 * Puts the control box on the screen and connects it to the logic object, which holds the state.
 * Buttons, menu commands and timers call the logic; the logic reports back through Form1Output,
 * where Changed() only sets a flag. SyncIfDirty() then runs Sync(), which copies the logic's state
 * into the lamps, labels, list, menu ticks, timers and model windows. So a handler that calls the
 * logic ends with SyncIfDirty(). Model windows are created on first use, then shown and hidden but
 * kept.
 */
#include "ui/form1.h"

#include "ui/about_box.h"
#include "ui/model_windows.h"
#include "ui/pictures.h"
#include "ui/wave_player.h"

#include "platform/files.h"
#include "platform/folders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace nidora {

namespace {

// The window's layout, in twips.
constexpr int kClientWidth = 7500;
constexpr int kClientHeight = 9300;
constexpr int kChLefts[4] = {600, 2400, 4200, 6000};
constexpr int kChSize = 840;
constexpr int kChTop = 8280;
constexpr int kChDownTop = 8330;
// Channel 4's button comes back to this height after a press, 10 twips above where it and the
// other three are first placed.
constexpr int kCh4UpTop = 8270;
constexpr int kRecordLeft = 600;
// The record button starts here, sits at 7130 while held and rests at 7100 once it has been
// released.
constexpr int kRecordTop = 7120;
constexpr int kRecordDownTop = 7130;
constexpr int kRecordUpTop = 7100;
constexpr int kGoLeft = 2400;
constexpr int kGoTop = 7160;
constexpr int kGoDownTop = 7210;
constexpr int kBigButton = 900;
// Measured from the left edge of the main window's frame: 150 twips more than the client width of
// 7500, which leaves a narrow gap between the box and a model.
constexpr int kModelOffset = 7650;

const QColor kLedColour(255, 59, 48);

void MoveTop(QWidget* widget, int left, int top, int size)
{
    PlaceTwips(widget, left, top, size, size);
}

// Answers the main window's questions with modal dialogs. An empty name means the user cancelled,
// and both callers then return without touching the logic.
class QtDialogs : public Form1Dialogs
{
    // Sequences are the user's documents, never files of the program's folder.
    static QString StartFolder()
    {
        return QFile::decodeName(platform::UserDocumentsFolder().c_str());
    }

public:
    QString LoadFileName(QWidget* parent) override
    {
        QFileDialog dialog(parent, "Load Sequence");
        dialog.setDirectory(StartFolder());
        dialog.setNameFilters({"Simulator files (*.nid)", "All files (*.*)"});
        dialog.setDefaultSuffix("nid");
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) gives an empty string for an empty list, which the caller treats like a
        // cancelled dialog.
        return dialog.selectedFiles().value(0);
    }

    QString SaveFileName(QWidget* parent) override
    {
        QFileDialog dialog(parent, "Save Sequence");
        dialog.setDirectory(StartFolder());
        dialog.setNameFilters({"Simulator files (*.nid)", "All files (*.*)"});
        // A name typed without an extension gets this one, so "Test" is saved as "Test.nid".
        dialog.setDefaultSuffix("nid");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile("Nidora.nid");
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }

    void ShowError(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::warning(parent, title, text);
    }

    void ShowAbout(QWidget* parent) override
    {
        frmAbout about(parent);
        about.exec();
    }
};

} // namespace

std::unique_ptr<Form1Dialogs> MakeQtDialogs()
{
    return std::make_unique<QtDialogs>();
}

// The menus and controls must exist before the final Sync(), which writes to them through plain
// pointers. Without a dialogs object from the caller, the Qt dialogs are used.
Form1::Form1(NowFn now, std::unique_ptr<Form1Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), m_logic(*this, std::move(now)),
      m_dialogs(dialogs ? std::move(dialogs) : MakeQtDialogs())
{
    setWindowTitle("Nidora Simulator");
    setWindowIcon(IconPixmap(64));
    BuildMenus();
    BuildControls();

    // Only the intervals and handlers are set here. No timer is started until Sync() finds that
    // the logic wants it running.
    Timer1.setInterval(10);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &Form1::onTimer1);
    m_houseTimer.setInterval(20);
    m_houseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_houseTimer, &QTimer::timeout, this, &Form1::onHouseTimer);
    m_pelicanTimer.setInterval(20);
    m_pelicanTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pelicanTimer, &QTimer::timeout, this, &Form1::onPelicanTimer);

    Sync();
}

Form1::~Form1() = default;

void Form1::BuildMenus()
{
    QMenu* mnuFile = menuBar()->addMenu("File");
    mnuLoadSequence = mnuFile->addAction("Load Sequence", this, &Form1::LoadSequenceCommand);
    mnuLoadSequence->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuSaveSequence = mnuFile->addAction("Save Sequence", this, &Form1::SaveSequenceCommand);
    mnuSaveSequence->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFile->addSeparator();
    // Goes through close(), so leaving by the menu runs the same closeEvent() as closing the
    // window does.
    mnuExit = mnuFile->addAction("Exit", this, &QWidget::close);
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* mnuProject = menuBar()->addMenu("Project");
    auto project = [&](const char* text, ModelKind kind) {
        // The kind is captured by value, as the handler outlives this call of the helper.
        QAction* action = mnuProject->addAction(text, this, [this, kind] { ProjectCommand(kind); });
        // Qt flips the tick itself on a click. Sync() then sets all four ticks from the logic's
        // one checked model, so no more than one stays ticked without an action group.
        action->setCheckable(true);
        return action;
    };
    mnuTraffic = project("Traffic Lights", ModelKind::Traffic);
    mnuSegment = project("7-Segment LED", ModelKind::Segment);
    mnuHouse = project("3D House", ModelKind::House);
    mnuPelican = project("Pelican Crossing", ModelKind::Pelican);

    QMenu* mnuOptions = menuBar()->addMenu("Options");
    mnuProgramPane = mnuOptions->addAction("Show Program Pane", this, [this] {
        m_logic.ToggleProgramPane();
        SyncIfDirty();
    });
    mnuProgramPane->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    mnuKeyclick = mnuOptions->addAction("Key clicks", this, [this] {
        m_logic.ToggleKeyClicks();
        SyncIfDirty();
    });
    mnuSounds = mnuOptions->addAction("Sounds", this, [this] {
        m_logic.ToggleSounds();
        SyncIfDirty();
    });
    mnuSounds->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    for (QAction* action : {mnuProgramPane, mnuKeyclick, mnuSounds})
        action->setCheckable(true);

    QMenu* mnuHelp = menuBar()->addMenu("Help");
    mnuAbout = mnuHelp->addAction("About RudidavOra", this, [this] { m_dialogs->ShowAbout(this); });
    mnuAbout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
}

// Creates the box's widgets at fixed places inside one central widget and connects them to the
// logic. Sizes come from the constants in twips, so a moved control has to be checked against its
// neighbours by hand.
void Form1::BuildControls()
{
    auto* client = new QWidget(this);
    client->setFixedSize(Px(kClientWidth), Px(kClientHeight));
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(226, 232, 244));
    client->setPalette(palette);
    setCentralWidget(client);

    ProgList = new QListWidget(client);
    ProgList->setObjectName("ProgList");
    QFont mono("monospace");
    mono.setStyleHint(QFont::TypeWriter);
    ProgList->setFont(mono);
    PlaceTwips(ProgList, 240, 240, 7020, 5160);
    // Tells the logic about rows the user picks. Changes made by SyncList() do not arrive here,
    // because it blocks the list's signals.
    connect(ProgList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.SelectListIndex(row);
        SyncIfDirty();
    });

    auto label = [&](const char* name, int top) {
        auto* l = new QLabel(client);
        l->setObjectName(name);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        PlaceTwips(l, 240, top, 7020, 330);
        return l;
    };
    Label1 = label("Label1", 5520);
    Label2 = label("Label2", 5880);
    Label3 = label("Label3", 6240);

    RecordButton = new PictureButton(DrawRecordButton, client);
    RecordButton->setObjectName("RecordButton");
    MoveTop(RecordButton, kRecordLeft, kRecordTop, kBigButton);
    connect(RecordButton, &PictureButton::pressed, this,
            [this] { MoveTop(RecordButton, kRecordLeft, kRecordDownTop, kBigButton); });
    // A press only moves the picture; the command runs on release. The button is moved back first,
    // because a sound played from inside the logic call blocks the program and would leave the
    // button looking pressed until it ends.
    connect(RecordButton, &PictureButton::released, this, [this] {
        MoveTop(RecordButton, kRecordLeft, kRecordUpTop, kBigButton);
        m_logic.RecordButton();
        SyncIfDirty();
    });

    GoButton = new PictureButton(DrawGoButton, client);
    GoButton->setObjectName("GoButton");
    MoveTop(GoButton, kGoLeft, kGoTop, kBigButton);
    connect(GoButton, &PictureButton::pressed, this,
            [this] { MoveTop(GoButton, kGoLeft, kGoDownTop, kBigButton); });
    connect(GoButton, &PictureButton::released, this, [this] {
        MoveTop(GoButton, kGoLeft, kGoTop, kBigButton);
        m_logic.RunButton();
        SyncIfDirty();
    });

    StatusLED = new LampPicture(client);
    StatusLED->setObjectName("StatusLED");
    PlaceTwips(StatusLED, 4380, 7320, 540, 540);

    for (int i = 0; i < 4; ++i) {
        int channel = i + 1;
        // The channel number is captured by value, since the drawing function is used long after
        // this turn of the loop.
        auto* button = new PictureButton(
            [channel](QPainter& p, const QRectF& r) { DrawChannelButton(p, r, channel); }, client);
        button->setObjectName(QString("Ch%1Button").arg(channel));
        button->setToolTip(QString("Channel %1").arg(channel));
        MoveTop(button, kChLefts[i], kChTop, kChSize);
        connect(button, &PictureButton::pressed, this,
                [button, i] { MoveTop(button, kChLefts[i], kChDownTop, kChSize); });
        connect(button, &PictureButton::released, this, [this, button, i, channel] {
            MoveTop(button, kChLefts[i], channel == 4 ? kCh4UpTop : kChTop, kChSize);
            m_logic.ChannelButton(channel);
            SyncIfDirty();
        });
        m_chButtons[static_cast<size_t>(i)] = button;

        auto* led = new LampPicture(client);
        led->setObjectName(QString("LED%1").arg(channel));
        // The lamp stands 60 twips right of its button. For channel 4 that is 6000 + 840 + 60 =
        // 6900, and its right edge at 7320 still lies inside the client width of 7500.
        PlaceTwips(led, kChLefts[i] + kChSize + 60, 8460, 420, 420);
        m_leds[static_cast<size_t>(i)] = led;
    }

    // The size hint covers the menu bar and the fixed central widget, so this must come after both
    // have been set up.
    setFixedSize(sizeHint());
}

// Null until the kind has been shown once. For None it stays null, as EnsureModel() never fills
// that slot.
ModelWindow* Form1::Model(ModelKind kind) const
{
    return m_models[static_cast<size_t>(kind)];
}

ModelWindow* Form1::EnsureModel(ModelKind kind)
{
    // A reference to the array slot, so assigning to it below also stores the new window for later
    // calls.
    ModelWindow*& window = m_models[static_cast<size_t>(kind)];
    if (window)
        return window;
    switch (kind) {
    case ModelKind::Traffic:
        window = new Form2(m_logic, this);
        break;
    case ModelKind::Segment:
        window = new Form3(m_logic, this);
        break;
    case ModelKind::House: {
        auto* house = new Form4(m_logic, this);
        // The model window only passes the click on. The logic decides what it means, and the next
        // Sync() brings the check box in line.
        connect(house, &Form4::checkClicked, this, [this] {
            m_logic.HouseCheckClicked();
            SyncIfDirty();
        });
        window = house;
        break;
    }
    case ModelKind::Pelican: {
        auto* pelican = new Form5(m_logic, this);
        connect(pelican, &Form5::resetClicked, this, [this] {
            m_logic.PelicanReset();
            SyncIfDirty();
        });
        window = pelican;
        break;
    }
    case ModelKind::None:
        return nullptr;
    }
    // Reached only by a window just created, so each one is connected once. The main window owns
    // it, and closing only hides it, so the stored pointer stays valid.
    connect(window, &ModelWindow::closedByUser, this, [this](ModelKind closed) {
        m_logic.ModelClosed(closed);
        SyncIfDirty();
    });
    return window;
}

// The logic switches first, because ShowCheckedModel() asks it which model is now checked. Showing
// a model can take the focus, so the control box is activated and raised last.
void Form1::ProjectCommand(ModelKind kind)
{
    m_logic.ToggleModel(kind);
    ShowCheckedModel();
    SyncIfDirty();
    activateWindow();
    raise();
}

QPoint PlaceBeside(const QRect& beside, int offset, QSize frame, const QRect& available)
{
    int x = beside.left() + offset;
    // Without a usable screen area there is nothing to fit into, so the plain offset is used.
    if (!available.isValid())
        return {x, beside.top()};
    // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, with the
    // box at 1400, offset 510 and a frame 300 wide, x would be 1910 and end at 2210, past 1920.
    // There is room on the left, so x becomes 1100.
    if (x + frame.width() > available.right() + 1 &&
        beside.left() - frame.width() >= available.left())
        x = beside.left() - frame.width();
    // The lower limit is applied last, so it wins when both cannot hold: a frame 2000 wide on an
    // area of 1920 gives -80 first and then 0, which keeps the left edge in view. The height is
    // treated the same way.
    x = std::max(std::min(x, available.right() + 1 - frame.width()), available.left());
    const int y =
        std::max(std::min(beside.top(), available.bottom() + 1 - frame.height()), available.top());
    return {x, y};
}

void Form1::ShowCheckedModel()
{
    ModelKind checked = m_logic.CheckedModel();
    // hide() does not pass through closeEvent(), so the logic gets no ModelClosed() for a window
    // it has unchecked itself.
    for (ModelWindow* window : m_models)
        if (window && window->Kind() != checked)
            window->hide();
    if (checked == ModelKind::None)
        return;
    ModelWindow* window = EnsureModel(checked);
    // Beside the control box, but all of it on the screen: a window that
    // has not been shown yet has no frame, so it is taken to get one like
    // the main window's.
    QSize frame = window->frameGeometry().size();
    // A frame as big as the window itself means no decoration is known yet. The main window's
    // borders and title bar, its frame size less its own size, are added as an estimate.
    if (!window->isVisible() && frame == window->size())
        frame += frameGeometry().size() - size();
    const QScreen* where = screen();
    // Moved and synced before it is shown, so that it appears in its final place with current
    // controls.
    window->move(PlaceBeside(frameGeometry(), Px(kModelOffset), frame,
                             where ? where->availableGeometry() : QRect()));
    window->Sync();
    window->show();
}

void Form1::LoadSequenceCommand()
{
    // Asked before the dialog opens, so the user does not pick a file that cannot be used. Sync()
    // disables the menu entry from the same answer.
    if (!m_logic.CanLoad())
        return;
    QString name = m_dialogs->LoadFileName(this);
    if (name.isEmpty())
        return;
    std::string error;
    if (!m_logic.LoadSequence(QFile::encodeName(name).toStdString(), error)) {
        // Both texts go into one arg() call, which replaces the markers in a single pass. With two
        // chained calls, a "%2" inside the file name would be taken for the second marker.
        m_dialogs->ShowError(
            this, "Load Sequence",
            QString("The sequence could not be loaded from \"%1\".\n\n%2\n\n"
                    "The program in the simulator was not changed.")
                .arg(QDir::toNativeSeparators(name), QString::fromStdString(error)));
    }
    SyncIfDirty();
}

void Form1::SaveSequenceCommand()
{
    // Unlike loading, saving does not ask the logic first, and its menu entry is not switched off
    // by Sync().
    QString name = m_dialogs->SaveFileName(this);
    if (name.isEmpty())
        return;
    std::string error;
    if (!m_logic.SaveSequence(QFile::encodeName(name).toStdString(), error)) {
        m_dialogs->ShowError(
            this, "Save Sequence",
            QString("The sequence could not be saved to \"%1\".\n\n%2\n\n"
                    "A file already there was left as it was.")
                .arg(QDir::toNativeSeparators(name), QString::fromStdString(error)));
    }
    SyncIfDirty();
}

// The three timer handlers only pass the tick on. When a tick changes nothing, the flag stays
// clear and no widget is touched.
void Form1::onTimer1()
{
    m_logic.OnTimer1();
    SyncIfDirty();
}

void Form1::onHouseTimer()
{
    m_logic.OnHouseTimer();
    SyncIfDirty();
}

void Form1::onPelicanTimer()
{
    m_logic.OnPelicanTimer();
    SyncIfDirty();
}

void Form1::Beep()
{
    QApplication::beep();
}

// Called by the logic in the middle of one of its operations, and returns only when the sound is
// over.
void Form1::PlayWave(const std::string& fileName)
{
    // The sound holds everything up while it plays; show first what led to it.
    Sync();
    // repaint() draws at once, while update() would wait for the event loop, which does not run
    // until the sound has ended.
    repaint();
    for (ModelWindow* window : m_models)
        if (window && window->isVisible())
            window->repaint();
    // Beside the program in a build folder, in the shared data folder when
    // installed; a missing file plays nothing either way.
    const std::string folder =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    std::string path = platform::FindProgramFile(folder, fileName);
    if (path.empty())
        path = platform::JoinPath(folder, fileName);
    PlayWaveAndWait(path);
}

void Form1::SyncIfDirty()
{
    if (m_dirty)
        Sync();
}

// Copies the whole state rather than single changes, so it can be called at any time once the
// widgets exist. It reads from the logic and changes nothing there.
void Form1::Sync()
{
    // Cleared before the copying, so that a change reported meanwhile is kept for the next
    // SyncIfDirty().
    m_dirty = false;
    for (int i = 0; i < 4; ++i)
        m_leds[static_cast<size_t>(i)]->SetLook(kLedColour, m_logic.LedOn(i + 1));
    switch (m_logic.StatusLamp()) {
    case Lamp::Amber:
        StatusLED->SetLook(QColor(255, 176, 0), true);
        break;
    case Lamp::Red:
        StatusLED->SetLook(QColor(255, 40, 40), true);
        break;
    case Lamp::Green:
        StatusLED->SetLook(QColor(40, 210, 80), true);
        break;
    }
    Label1->setText(QString::fromStdString(m_logic.Label1()));
    Label2->setText(QString::fromStdString(m_logic.Label2()));
    Label2->setEnabled(m_logic.Label2Enabled());
    Label3->setText(QString::fromStdString(m_logic.Label3()));
    Label3->setEnabled(m_logic.Label3Enabled());
    RecordButton->setToolTip(QString::fromStdString(m_logic.RecordTip()));
    GoButton->setToolTip(QString::fromStdString(m_logic.RunTip()));
    SyncList();
    ProgList->setVisible(m_logic.ProgramPaneShown());

    mnuProgramPane->setChecked(m_logic.ProgramPaneShown());
    mnuKeyclick->setChecked(m_logic.KeyClicksOn());
    mnuSounds->setChecked(m_logic.SoundsOn());
    ModelKind checked = m_logic.CheckedModel();
    mnuTraffic->setChecked(checked == ModelKind::Traffic);
    mnuSegment->setChecked(checked == ModelKind::Segment);
    mnuHouse->setChecked(checked == ModelKind::House);
    mnuPelican->setChecked(checked == ModelKind::Pelican);
    mnuLoadSequence->setEnabled(m_logic.CanLoad());

    // Starting a QTimer that already runs begins its interval again. As Sync() can run on each
    // tick or click, that would keep putting the next tick off, so only a real change of state
    // acts.
    auto follow = [](QTimer& timer, bool on) {
        if (on && !timer.isActive())
            timer.start();
        else if (!on && timer.isActive())
            timer.stop();
    };
    follow(Timer1, m_logic.Timer1Enabled());
    follow(m_houseTimer, m_logic.House().timerEnabled);
    follow(m_pelicanTimer, m_logic.Pelican().running);

    // Hidden models are synced too, so their controls are current when shown again; only visible
    // ones need a new picture.
    for (ModelWindow* window : m_models) {
        if (!window)
            continue;
        window->Sync();
        if (window->isVisible())
            window->update();
    }
}

// Brings the list in line with the logic row by row instead of clearing and refilling it, so rows
// that have not changed are left alone.
void Form1::SyncList()
{
    const std::vector<std::string>& lines = m_logic.ListLines();
    // Without this, removing rows or setting the current one would come back through
    // currentRowChanged and SelectListIndex() as if the user had chosen it.
    QSignalBlocker block(ProgList);
    int wanted = static_cast<int>(lines.size());
    // takeItem() hands the item over to the caller, so it has to be deleted here. Going from 5
    // rows to 3 removes rows 4 and 3, counted from 0.
    while (ProgList->count() > wanted)
        delete ProgList->takeItem(ProgList->count() - 1);
    for (int i = 0; i < wanted; ++i) {
        QString text = QString::fromStdString(lines[static_cast<size_t>(i)]);
        if (i < ProgList->count()) {
            if (ProgList->item(i)->text() != text)
                ProgList->item(i)->setText(text);
        } else {
            ProgList->addItem(text);
        }
    }
    int index = m_logic.ListIndex();
    // With no current row, a row can still be highlighted. The second half catches that case,
    // where the row numbers agree at -1 but the selection has yet to be cleared.
    if (ProgList->currentRow() != index || (index < 0 && !ProgList->selectedItems().isEmpty())) {
        ProgList->setCurrentRow(index);
        if (index < 0)
            ProgList->clearSelection();
    }
}

void Form1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The models follow the main window into and out of the task bar.
    bool minimised = isMinimized();
    for (ModelWindow* window : m_models) {
        if (!window)
            continue;
        // Only the minimised bit is changed, so a window's other state bits survive. For a hidden
        // model the state is kept until it is shown.
        Qt::WindowStates state = window->windowState();
        window->setWindowState(minimised ? (state | Qt::WindowMinimized)
                                         : (state & ~Qt::WindowMinimized));
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The models are windows of their own and have to go with the box. They are hidden, not
    // closed, since closing one would report it to the logic as the user's doing.
    for (ModelWindow* window : m_models)
        if (window)
            window->hide();
    Timer1.stop();
    m_houseTimer.stop();
    m_pelicanTimer.stop();
    event->accept();
}

} // namespace nidora
