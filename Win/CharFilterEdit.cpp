#include "Win/CharFilterEdit.h"

#include "framework/CharFilter.h"
#include "platform/strings.h"

#include <QKeyEvent>

void CCharFilterEdit::keyPressEvent(QKeyEvent* event)
{
    // Judged as the 8-bit characters the program keeps its texts in.
    const std::string typed = platform::Utf8ToCp1252(event->text().toStdString());
    // Enter and Escape type nothing into the line: they belong to the dialog
    // around it (its default button, its Cancel), which the line passes them
    // on to.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (unsigned char c : typed) {
        if (!IsAllowedChar(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
