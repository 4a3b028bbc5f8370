#pragma once

// The system's file chooser for opening or saving one file: a list of
// filters, a starting filter, folder and name, and a check that can refuse
// a chosen name (the chooser then stays open). Texts are the engine's 8-bit
// strings; paths are native.

#include "platform/services.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct FileFilter
{
    std::string description;
    std::string pattern; // "*.bmp", or several joined by ';'
};

struct FileDialogRequest
{
    bool save = false;
    std::vector<FileFilter> filters;
    int filterIndex = 1; // 1-based
    std::string folder;
    std::string fileName;
    // Asked with each name the user confirms and the filter then selected;
    // false refuses the name (the check tells the user why). Null: any name.
    std::function<bool(const std::string& path, int filterIndex)> check;
};

struct FileDialogResult
{
    bool accepted = false;
    std::string path;
    int filterIndex = 0;
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    virtual FileDialogResult Run(const FileDialogRequest& request) = 0;
};

// The installed service; null: no file can be chosen.
inline FileDialogService* GetFileDialogService()
{
    return GetServices().fileDialog;
}

} // namespace platform
