#pragma once

// A file chooser that follows a script: each step is a name the user
// confirms (with the filter then selected) or a cancel. A refused name moves
// on to the next step, as a user would try again; a script that runs out
// cancels, so no test can wait for ever.

#include "platform/file_dialog.h"

#include <deque>

namespace platform {

class ScriptedFileDialog final : public FileDialogService
{
public:
    FileDialogResult Run(const FileDialogRequest& request) override;

    void Choose(std::string path, int filterIndex)
    {
        script.push_back({std::move(path), filterIndex});
    }
    void Cancel() { script.push_back({{}, 0}); }

    struct Step
    {
        std::string path; // empty: cancel
        int filterIndex;
    };
    std::deque<Step> script;
    std::vector<FileDialogRequest> requests; // every dialog shown
    std::vector<std::string> refused;        // names the check refused
};

} // namespace platform
