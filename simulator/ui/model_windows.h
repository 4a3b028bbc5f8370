#pragma once

#include "core/form1_logic.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace nidora {

// A model's window. It draws the model's state as the box's logic holds it;
// what the user does in it goes back to the logic through the main window.
class ModelWindow : public QWidget
{
    Q_OBJECT
public:
    ModelWindow(const Form1Logic& logic, ModelKind kind, const QString& caption, int widthTwips,
                int heightTwips, QWidget* owner);
    ModelKind Kind() const { return m_kind; }
    // Brings the window's controls in line with the logic.
    virtual void Sync() {}

signals:
    // The close box hides the window; the main window unchecks its menu item.
    void closedByUser(nidora::ModelKind kind);

protected:
    void closeEvent(QCloseEvent* event) override;
    QLabel* AddLabel(const QString& text, int left, int top, int width, int height,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

    const Form1Logic& m_logic;

private:
    ModelKind m_kind;
};

class Form2 : public ModelWindow
{
    Q_OBJECT
public:
    Form2(const Form1Logic& logic, QWidget* owner);

protected:
    void paintEvent(QPaintEvent*) override;
};

class Form3 : public ModelWindow
{
    Q_OBJECT
public:
    Form3(const Form1Logic& logic, QWidget* owner);

protected:
    void paintEvent(QPaintEvent*) override;
};

class Form4 : public ModelWindow
{
    Q_OBJECT
public:
    Form4(const Form1Logic& logic, QWidget* owner);
    void Sync() override;

    QCheckBox* Check1 = nullptr;
    QLabel* Label4 = nullptr;

signals:
    void checkClicked();

protected:
    void paintEvent(QPaintEvent*) override;
};

class Form5 : public ModelWindow
{
    Q_OBJECT
public:
    Form5(const Form1Logic& logic, QWidget* owner);
    void Sync() override;

    QPushButton* Command1 = nullptr;

signals:
    void resetClicked();

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace nidora
