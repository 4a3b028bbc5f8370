#pragma once

// An edit line that lets only the filter's characters be typed: letters,
// digits, a few marks and Backspace. Any other typed character is dropped
// before the line sees it; keys that type nothing (arrows, Delete) pass, and
// Enter and Escape go on to the dialog the line is in.

#include <QLineEdit>

class CCharFilterEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
