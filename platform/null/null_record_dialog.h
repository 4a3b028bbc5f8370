#pragma once

// A headless recording dialog: keeps what the window shows, and clicks its
// buttons from a script as the program's clock passes. A user whose script
// has run out closes the window, so no test can wait for ever.

#include "platform/record_dialog.h"

#include <functional>
#include <map>
#include <vector>

namespace platform {

struct RecordDialogState
{
    bool shown = false;
    bool titleRemoved = false;
    std::string title;
    std::string caption;
    std::map<int, bool> enabled;
    int level = 0;
    int maxLevel = 0; // the fullest the bar was drawn
};

class NullDialogService final : public DialogService
{
public:
    std::unique_ptr<RecordDialogWindow> MakeRecordDialog() override;

    // Clicks `id` once the clock has passed `atMs` since the window was shown
    // (and the one before it was clicked).
    void Click(uint32_t atMs, int id) { script.push_back({atMs, id}); }

    struct Step
    {
        uint32_t atMs;
        int id;
    };
    std::vector<Step> script;
    // Called at every step of the dialog (its level bar is drawn then).
    std::function<void()> onStep;
    RecordDialogState state; // the last window made
    int windowsMade = 0;
    int levelWidth = 243;
};

} // namespace platform
