#pragma once

// The file chooser on Qt's own file dialog (not the desktop's, so that the
// check runs before a name is accepted and the filters are kept as given).

#include "platform/file_dialog.h"

#include <functional>

class QWidget;

namespace platform {

class QtFileDialogService final : public FileDialogService
{
public:
    explicit QtFileDialogService(std::function<QWidget*()> owner = {}) : m_owner(std::move(owner))
    {
    }
    FileDialogResult Run(const FileDialogRequest& request) override;

private:
    std::function<QWidget*()> m_owner;
};

} // namespace platform
