/*
 * Records the request, then plays script steps until a name is accepted, a cancel is met or the
 * script is empty.
 */
#include "platform/null/null_file_dialog.h"

namespace platform {

FileDialogResult ScriptedFileDialog::Run(const FileDialogRequest& request)
{
    requests.push_back(request);
    while (!script.empty()) {
        const Step step = script.front();
        // Removed before the check, so a refused name is not tried again.
        script.pop_front();
        if (step.path.empty())
            break;
        if (request.check && !request.check(step.path, step.filterIndex)) {
            refused.push_back(step.path);
            continue;
        }
        return {true, step.path, step.filterIndex};
    }
    return {};
}

} // namespace platform
