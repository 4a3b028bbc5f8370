#pragma once

// The recording dialog as a Qt dialog, laid out as the program's dialog
// template gives it, with its picture buttons and its level bar.

#include "platform/record_dialog.h"

#include <functional>

class QWidget;

namespace platform {

class QtDialogService final : public DialogService
{
public:
    // Dialogs ask `owner` for their parent window (null: none).
    explicit QtDialogService(std::function<QWidget*()> owner = {}) : m_owner(std::move(owner)) {}
    std::unique_ptr<RecordDialogWindow> MakeRecordDialog() override;

private:
    std::function<QWidget*()> m_owner;
};

} // namespace platform
