#pragma once

// The headless set of platform services for tests and headless runs,
// installed while it lives:
//   platform::HeadlessServices platform;
//   platform.events.InjectKeyPress('A');
// The audio system stays the default one (or what the test installs over
// the set with ScopedServices), and no instance lock or peer is there.

#include "platform/msgbox.h"
#include "platform/null/null_cursor.h"
#include "platform/null/null_display.h"
#include "platform/null/null_events.h"
#include "platform/null/null_file_dialog.h"
#include "platform/null/null_record_dialog.h"
#include "platform/services.h"

#include <optional>

namespace platform {

class HeadlessServices
{
public:
    // The display's size in pixels.
    explicit HeadlessServices(int width = 640, int height = 480) : display(width, height)
    {
        m_installed.emplace(Set());
    }
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    Services Set()
    {
        Services s;
        s.display = &display;
        s.events = &events;
        s.cursor = &cursor;
        s.messageBox = &messageBox;
        s.dialogs = &dialogs;
        s.fileDialog = &fileDialog;
        return s;
    }

    NullEventQueue events;
    NullDisplay display;
    NullCursorDevice cursor;
    ScriptedMessageBox messageBox;
    NullDialogService dialogs;
    ScriptedFileDialog fileDialog;

private:
    // Last, so the set before comes back before the services go.
    std::optional<ScopedServices> m_installed;
};

} // namespace platform
