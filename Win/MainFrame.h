#pragma once

// The lab program's only top-level window: full screen unless "/R" or the
// AUTORESIZE setting keeps a window, black around the engine's picture. It
// switches between the engine view and the test views and, when the program
// is ended through its exit command, tells a listening network launcher.

#include "engine/runtime/CoreTypes.h"
#include "platform/events.h"

#include <QImage>
#include <QWidget>

class CTsfApp;
class CTsfView;

class CMainFrame final : public QWidget
{
public:
    explicit CMainFrame(CTsfApp& app);
    ~CMainFrame() override;

    // The window's set-up once it exists.
    int OnCreate();
    // Shows the frame full screen, or as a window of the picture's size.
    void ShowFrame();
    intptr_t WindowProc(const platform::Message& m);

    void OnAppExit();
    void SwitchView(int kind);
    void OnActivateApp(bool active);
    // The display mode stays as it is: full screen stands in for the switch
    // to 640 x 480. Answers 0 (changed).
    int32_t ChangeResolution(int width, int height, uint32_t flags);
    // The desktop has no task bar this program may hide.
    void HideTaskBars(BOOL hide);
    // Whether the display stays as the desktop has it (a window, not full
    // screen): "/R", or AUTORESIZE "OFF" in the registry or ORVANE.INI.
    static bool KeepsDisplayMode();

    // System commands: 16 toggles staying on top; the screen saver gives the
    // desktop its display mode back first.
    void OnSysCommand(unsigned id, intptr_t param);
    void ToggleTopMost();
    void SetTopMost(BOOL topMost);
    BOOL IsTopMost() const { return m_bTopMost; }
    BOOL RestoresDisplayMode() const { return m_bRestoreDisplayMode; }
    // Where the frame's background is painted with the 32 x 32 tile: the
    // update rectangle widened to the tile's grid.
    static QRect TileRect(const QRect& update);

    CTsfView* GetActiveView() { return m_view; }
    int GetViewKind() const { return m_nViewKind; }
    void LayoutView();
    void DestroyView();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CTsfView* MakeView(int kind);

    CTsfApp& m_app;
    int m_nViewKind = 0;
    BOOL m_bRestoreDisplayMode = 1;
    bool m_debug = false;
    BOOL m_bTopMost = 0;
    QImage m_tile;
    CTsfView* m_view = nullptr;
};
