/*
 * Shows Qt message boxes modally and turns the pressed button into a Win32 result code. Show
 * builds the box from the style bits, records it in the shared list for as long as its nested
 * event loop runs, then maps the clicked button back. EndAll sets a flag that nothing here clears,
 * and rejects the listed boxes; from then on Show answers without a window.
 */
#include "platform/qt/qt_msgbox.h"

#include "platform/strings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace platform {

namespace {

int g_open = 0;
bool g_ending = false;
// The boxes now inside exec, outermost first. They live on Show's stack, so each pointer is valid
// only between its push and pop.
std::vector<QMessageBox*> g_boxes;

struct ButtonDef
{
    QMessageBox::StandardButton button;
    int result;
};

// The order matters: the first entry becomes the default button. A style with MB_YESNO in its type
// bits gives Yes, then No, so Enter answers IDYES. Unlisted types get a lone OK.
std::vector<ButtonDef> ButtonsOf(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT},
                {QMessageBox::Retry, IDRETRY},
                {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// Only the icon bits count: MB_YESNO | MB_ICONQUESTION is 0x24, masked to 0x20, which is the
// question icon.
QMessageBox::Icon IconOf(unsigned style)
{
    switch (style & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

bool QtMessageBox::IsOpen()
{
    return g_open > 0;
}

void QtMessageBox::Beep(unsigned)
{
    QApplication::beep();
}

void QtMessageBox::EndAll()
{
    // Set before the boxes are rejected, so that each Show sees it when its exec returns. The list
    // does not change during the loop below, because Show pops a box only after control is back in
    // it.
    g_ending = true;
    // The innermost first: each closes its own event loop.
    for (auto it = g_boxes.rbegin(); it != g_boxes.rend(); ++it)
        (*it)->reject();
    // Any other dialog waiting for an answer (a file chooser, the program's
    // own) is cancelled the same way.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window);
            dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}

bool QtMessageBox::Ending()
{
    return g_ending;
}

int QtMessageBox::Show(const std::string& text, const std::string& caption, unsigned style)
{
    if (g_ending)
        return UnattendedAnswer(style);
    QMessageBox box(IconOf(style), QString::fromStdString(Cp1252ToUtf8(caption)),
                    QString::fromStdString(Cp1252ToUtf8(text)), QMessageBox::NoButton,
                    m_owner ? m_owner() : nullptr);
    std::vector<ButtonDef> buttons = ButtonsOf(style);
    for (const ButtonDef& b : buttons)
        box.addButton(b.button);
    box.setDefaultButton(buttons.front().button);
    // Closing the box is its way out.
    int escape = UnattendedAnswer(style);
    for (const ButtonDef& b : buttons)
        if (b.result == escape)
            box.setEscapeButton(box.button(b.button));
    ++g_open;
    g_boxes.push_back(&box);
    box.exec();
    g_boxes.pop_back();
    --g_open;
    // A box rejected by EndAll was not clicked, so it gives the same answer as an unattended one.
    if (g_ending)
        return escape;
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonDef& b : buttons)
        if (clicked && clicked == box.button(b.button))
            return b.result;
    return escape;
}

} // namespace platform
