#pragma once

// The window of the recording dialog: Save, Cancel, the Record, Stop and Play
// picture buttons, a title line and a level bar. Its buttons post WM_COMMAND
// with their id in wParam to kRecordDialogWindow; closing the window posts
// WM_COMMAND IDCANCEL. The dialog's logic lives with the engine, which runs
// the window in a loop of its own.

#include "platform/events.h"
#include "platform/services.h"

#include <memory>
#include <string>

namespace platform {

constexpr WindowId kRecordDialogWindow = 24580;

enum : int {
    kRecordSaveId = 1,
    kRecordCancelId = 2,
    kRecordRecordId = 53252,
    kRecordStopId = 53253,
    kRecordPlayId = 53254,
    kRecordTitleId = 53255,
};

class RecordDialogWindow
{
public:
    virtual ~RecordDialogWindow() = default;
    // An empty title removes the title line and moves the picture buttons up
    // by its height and 5 pixels to the left.
    virtual void SetTitle(const std::string& title) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    // Inner width of the level bar in pixels: the most it can fill.
    virtual int LevelWidth() const = 0;
    // Fills the left `pixels` of the level bar.
    virtual void ShowLevel(int pixels) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class DialogService
{
public:
    virtual ~DialogService() = default;
    virtual std::unique_ptr<RecordDialogWindow> MakeRecordDialog() = 0;
};

// The installed service; null: the program shows no dialogs of its own.
inline DialogService* GetDialogService()
{
    return GetServices().dialogs;
}

} // namespace platform
