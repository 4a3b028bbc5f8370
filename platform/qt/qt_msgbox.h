#pragma once

// Message boxes on Qt with the Win32 button sets and answers.

#include "platform/msgbox.h"

#include <functional>

class QWidget;

namespace platform {

class QtMessageBox final : public MessageBoxHandler
{
public:
    // The owner is asked for each box (null: none).
    explicit QtMessageBox(std::function<QWidget*()> owner = {}) : m_owner(std::move(owner)) {}
    int Show(const std::string& text, const std::string& caption, unsigned style) override;
    void Beep(unsigned type) override;

    // Set while a box is open: the host keeps the engine's timer going then.
    static bool IsOpen();
    // The program is being ended from outside: every open box and every
    // other modal dialog closes with its way out, and later boxes answer so
    // at once without showing.
    static void EndAll();
    // Set from EndAll on: later dialogs of any kind are not shown.
    static bool Ending();

private:
    std::function<QWidget*()> m_owner;
};

} // namespace platform
