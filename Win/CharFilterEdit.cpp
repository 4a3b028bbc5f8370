#include "Win/CharFilterEdit.h"

#include "framework/CharFilter.h"
#include "platform/strings.h"

#include <QKeyEvent>

void CCharFilterEdit::keyPressEvent(QKeyEvent* event)
{
    // Judged as the 8-bit characters the program keeps its texts in.
    const std::string typed = platform::Utf8ToCp1252(event->text().toStdString());
    for (unsigned char c : typed) {
        if (!IsAllowedChar(c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
