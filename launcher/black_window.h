#pragma once

#include <QWidget>

namespace launcher {

// The launcher's screen: black, full screen, without a title, and deaf to the
// mouse and the keyboard, so the user cannot close or move it while the listed
// programs run. Signals still end the launcher.
class BlackWindow final : public QWidget
{
public:
    BlackWindow();
    // Lets the window close once the list is done.
    void AllowClose() { m_mayClose = true; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool m_mayClose = false;
};

} // namespace launcher
