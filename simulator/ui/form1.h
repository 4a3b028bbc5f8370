#pragma once

#include "core/form1_logic.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QListWidget;

namespace nidora {

class LampPicture;
class ModelWindow;
class PictureButton;

// The questions the main window asks the user. Tests answer them without a
// modal dialog.
class Form1Dialogs
{
public:
    virtual ~Form1Dialogs() = default;
    // The chosen file, or empty when the dialog was cancelled.
    virtual QString LoadFileName(QWidget* parent) = 0;
    virtual QString SaveFileName(QWidget* parent) = 0;
    virtual void ShowError(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void ShowAbout(QWidget* parent) = 0;
};

// The common file dialog, message boxes and the about box.
std::unique_ptr<Form1Dialogs> MakeQtDialogs();

// Where a model window whose frame is `frame` big goes beside the main
// window's frame `beside`: `offset` to the right of its left edge, level
// with its top, when it fits on the screen's area free of panels
// (`available`); else to the left of the main window when it fits there;
// else moved back inside as far as needed, its top-left edge kept in view
// when it is larger than the area.
QPoint PlaceBeside(const QRect& beside, int offset, QSize frame, const QRect& available);

// The simulator's main window: the control box with its buttons, lamps,
// program list and menus, over the box's logic.
class Form1 : public QMainWindow, private Form1Output
{
    Q_OBJECT
public:
    explicit Form1(NowFn now = {}, std::unique_ptr<Form1Dialogs> dialogs = {},
                   QWidget* parent = nullptr);
    ~Form1() override;

    const Form1Logic& Logic() const { return m_logic; }
    ModelWindow* Model(ModelKind kind) const;

    QAction* mnuLoadSequence = nullptr;
    QAction* mnuSaveSequence = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuTraffic = nullptr;
    QAction* mnuSegment = nullptr;
    QAction* mnuHouse = nullptr;
    QAction* mnuPelican = nullptr;
    QAction* mnuProgramPane = nullptr;
    QAction* mnuKeyclick = nullptr;
    QAction* mnuSounds = nullptr;
    QAction* mnuAbout = nullptr;

public slots:
    // The timers' events; public so a test can run them without waiting.
    void onTimer1();
    void onHouseTimer();
    void onPelicanTimer();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Changed() override { m_dirty = true; }
    void Beep() override;
    void PlayWave(const std::string& fileName) override;

    void BuildMenus();
    void BuildControls();
    void LoadSequenceCommand();
    void SaveSequenceCommand();
    void ProjectCommand(ModelKind kind);
    void ShowCheckedModel();
    void Sync();
    void SyncList();
    void SyncIfDirty();
    ModelWindow* EnsureModel(ModelKind kind);

    Form1Logic m_logic;
    std::unique_ptr<Form1Dialogs> m_dialogs;
    bool m_dirty = true;

    std::array<PictureButton*, 4> m_chButtons{};
    PictureButton* RecordButton = nullptr;
    PictureButton* GoButton = nullptr;
    std::array<LampPicture*, 4> m_leds{};
    LampPicture* StatusLED = nullptr;
    QListWidget* ProgList = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;

    QTimer Timer1;
    QTimer m_houseTimer;
    QTimer m_pelicanTimer;
    std::array<ModelWindow*, 5> m_models{}; // by ModelKind; created when first used
};

} // namespace nidora
