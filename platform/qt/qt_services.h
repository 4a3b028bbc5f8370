#pragma once

// The Qt set of platform services: the window's display, the queue fed by
// the window, cursors, message boxes, the file chooser, the single-instance lock and commands
// between our programs, printing.

#include "platform/instance.h"
#include "platform/peers.h"
#include "platform/qt/qt_cursor.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_file_dialog.h"
#include "platform/qt/qt_msgbox.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_record_dialog.h"
#include "platform/services.h"

#include <functional>

class QWidget;

namespace platform {

class QtInstanceService final : public InstanceService
{
public:
    std::unique_ptr<InstanceLock> MakeLock(const std::string& name) override;
};

class QtPeerService final : public PeerService
{
public:
    bool Post(const std::string& title, uint32_t message, uintptr_t wParam,
              intptr_t lParam) override;
    std::unique_ptr<PeerChannel> Listen(const std::string& title,
                                        std::function<void(const Message&)> handler) override;
};

class QtServices
{
public:
    // Message boxes ask `owner` for their parent window (null: none).
    explicit QtServices(std::function<QWidget*()> owner = {})
        : cursor(&events), messageBox(owner), print({}, false, owner), dialogs(owner),
          fileDialog(std::move(owner))
    {
    }

    // The set to install; the audio system stays the default one.
    Services Set()
    {
        Services s;
        s.display = &display;
        s.events = &events;
        s.cursor = &cursor;
        s.messageBox = &messageBox;
        s.instance = &instance;
        s.peers = &peers;
        s.print = &print;
        s.dialogs = &dialogs;
        s.fileDialog = &fileDialog;
        return s;
    }

    QtEventQueue events;
    QtDisplay display;
    QtCursorDevice cursor;
    QtMessageBox messageBox;
    QtInstanceService instance;
    QtPeerService peers;
    QtPrintService print;
    QtDialogService dialogs;
    QtFileDialogService fileDialog;
};

} // namespace platform
