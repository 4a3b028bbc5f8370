#include "engine/runtime/UserPrefsPath.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreGlobals.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::string StringOr(unsigned id, const char* fallback)
{
    return platform::HasProgramString(id) ? platform::ProgramString(id) : std::string(fallback);
}

// An entry names a folder below the base folder. One that climbs out of it
// ("..") or names a place of its own (a root or a drive) is not followed.
bool IsSafeRelative(const std::string& entry)
{
    if (entry.empty())
        return true;
    if (entry[0] == '\\' || entry[0] == '/')
        return false;
    if (entry.size() >= 2 && entry[1] == ':')
        return false;
    size_t start = 0;
    while (start <= entry.size()) {
        size_t end = entry.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = entry.size();
        if (entry.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string ProductInstallPath()
{
    const CoreGlobals& g = GetCoreGlobals();
    if (g.installPath)
        return g.installPath();
    return GetProgramDir();
}

std::string ProductCurrentUser()
{
    const CoreGlobals& g = GetCoreGlobals();
    if (g.currentUser)
        return g.currentUser();
    return StringOr(61232, "Guest");
}

std::string UserWorkBase()
{
    if (IsNetworkInstallation())
        return GetNetworkResourcePath();
    // Never the program folder: it is shared and often read-only, and what
    // the user made would be lost with it.
    return platform::UserDataFolder();
}

std::string WorkCannotBeKeptText()
{
    if (IsNetworkInstallation())
        return {};
    const platform::FolderFailure failure = platform::UserDataFolderFailure();
    if (failure.error == 0)
        return {};
    std::string text = StringOr(57355, "Your work cannot be kept: the folder %1 could not be made "
                                       "(%2).\nThe program goes on, but nothing is saved.");
    for (const auto& [mark, value] : {std::pair<const char*, std::string>{"%1", failure.folder},
                                      {"%2", std::strerror(failure.error)}})
        if (const size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, 2, value);
    return text;
}

std::string UserWorkFile(const std::string& folder, std::string_view name)
{
    // No folder is no place, not the current folder.
    if (folder.empty())
        return {};
    std::string native = platform::NativePath(folder);
    if (!native.empty() && native.back() != '/')
        native += '/';
    const std::string data = IsNetworkInstallation() ? std::string() : platform::UserDataFolder();
    if (data.empty() || native.compare(0, data.size(), data) != 0)
        return platform::JoinPath(native, name);
    // The same place below the program folder, where these files were kept
    // before they moved to the user's own folder.
    const std::string former =
        platform::JoinPath(platform::NativePath(ProductInstallPath()), native.substr(data.size()));
    return platform::TakeOverFile(native, name, former);
}

std::string UserPrefsPath(const std::string& name)
{
    std::string base = UserWorkBase();
    if (base.empty())
        return {};
    if (base.size() >= kMaxPath)
        base.resize(kMaxPath - 1);
    // The INI file lies in the base folder; no separator is put between.
    std::string ini = IsNetworkInstallation() ? base + StringOr(61241, "Zudur.ini")
                                              : UserWorkFile(base, StringOr(61241, "Zudur.ini"));
    std::string entry =
        platform::ReadProfileString(ini, StringOr(61207, "User List"), name, std::string());
    // An entry cut to fit would name some other folder: one too long for
    // the path is not followed either.
    if (!IsSafeRelative(entry) || base.size() + entry.size() >= kMaxPath)
        entry.clear();
    return base + entry;
}

void GetUserPrefsPath(std::string name, char* out)
{
    if (!out)
        return;
    std::string folder = UserPrefsPath(name);
    std::memcpy(out, folder.c_str(), folder.size() + 1);
}
