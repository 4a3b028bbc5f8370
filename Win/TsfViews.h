#pragma once

// The document and the views of the lab program's window. The engine view
// hosts the engine: it starts it when first updated, runs the idle task from
// its 55 ms timer, turns key and mouse input into guarded engine calls and
// shuts the engine down when it goes. Two test views can stand in for it.

#include "engine/runtime/CoreTypes.h"
#include "platform/events.h"

#include <QSize>
#include <QWidget>

class CTsfApp;
class CMainFrame;

// The engine view's timer: its only work is a turn of the idle task.
constexpr uintptr_t kViewTimer = 1;

class CTsfDoc
{
public:
    bool OnNewDocument() { return true; }
};

class CTsfView : public QWidget
{
public:
    CTsfView(CTsfApp& app, QWidget* parent);
    // The client size the view wants; the frame centres it.
    virtual bool GetDesiredWindowSize(QSize* out);
    virtual void OnInitialUpdate() {}
    // Undoes what the view started, before the widget goes.
    virtual void OnDestroy() {}

protected:
    CTsfApp& m_app;
};

class CTesselView final : public CTsfView
{
public:
    CTesselView(CTsfApp& app, QWidget* parent);
    ~CTesselView() override;

    bool GetDesiredWindowSize(QSize* out) override;
    void OnInitialUpdate() override;
    void OnDestroy() override;
    intptr_t WindowProc(const platform::Message& m);
    // The engine's arrow while it is not busy, else its watch; the system's
    // shapes where the engine has none of its own.
    bool OnSetCursor();
    // A point of the widget in the picture's coordinates.
    QPoint ToPicture(QPoint widgetPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void PostFirstPaint();

    bool m_created = false;
    bool m_destroyed = false;
    bool m_paintPosted = false;
};

class CTsFTestView : public CTsfView
{
public:
    CTsFTestView(CTsfApp& app, QWidget* parent, int side);
    bool GetDesiredWindowSize(QSize* out) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_side;
};

class CTsF1View final : public CTsFTestView
{
public:
    CTsF1View(CTsfApp& app, QWidget* parent) : CTsFTestView(app, parent, 100) {}
};

class CTsF2View final : public CTsFTestView
{
public:
    CTsF2View(CTsfApp& app, QWidget* parent) : CTsFTestView(app, parent, 200) {}
};
