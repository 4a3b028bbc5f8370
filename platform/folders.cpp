/*
 * Works out where the program's shipped files and the user's own folders are, from the
 * environment, the account record, the desktop's user-dirs file and the link to the running
 * program. Base folders travel through the helpers without a trailing slash, and one is added on
 * the way out where the caller is promised it. An empty string means "no such place" along the
 * whole chain, so the helpers test for it before they join anything to it. No result is kept: each
 * call asks the environment and the disk again.
 */
#include "platform/folders.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The product's folder below the user's base folders.
constexpr const char* kProductFolder = "KvRovar";
// Below an installation prefix: the freedesktop place for shared data.
constexpr const char* kInstalledData = "share/kvrovar";
// Below a build folder.
constexpr const char* kBuildData = "data";

// Empty stays empty: a slash added to it would turn "no folder" into the root.
std::string WithSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// The size test keeps the root itself: "/" stays "/", while "/srv/data//" becomes "/srv/data".
std::string WithoutSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// stat follows symbolic links, so a link to a folder counts as one. Whatever makes stat fail, a
// forbidden parent folder included, reads as false.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The base directory variables must hold absolute paths; a relative one is
// to be ignored.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, because its first character is the terminator and
    // not '/'.
    if (!value || value[0] != '/')
        return {};
    return WithoutSlash(value);
}

std::string BaseFolder(const char* variable, const char* belowHome)
{
    std::string base = AbsoluteFromEnvironment(variable);
    if (!base.empty())
        return base;
    std::string home = HomeFolder();
    if (home.empty())
        return {};
    return JoinPath(WithoutSlash(home), belowHome);
}

// The program's own folder below one of the user's base folders, made when
// missing; empty when it cannot be made, with the folder it would have been
// and the system's reason in `failure`.
std::string ProductFolderBelow(const char* variable, const char* belowHome,
                               FolderFailure* failure = nullptr)
{
    const std::string base = BaseFolder(variable, belowHome);
    if (base.empty()) {
        // With no base there is no real path to report, so the usual place is named with a literal
        // "~", fit for showing but not for opening. No system call has failed here, hence the
        // fixed ENOENT.
        if (failure)
            *failure = {JoinPath(std::string("~/") + belowHome, kProductFolder), ENOENT};
        return {};
    }
    const std::string folder = JoinPath(base, kProductFolder);
    std::error_code ec;
    // Makes missing parents too, and the error_code form keeps a failure from throwing. The test
    // that follows decides, not `ec`, so a folder that already stands there is accepted.
    fs::create_directories(folder, ec);
    if (!IsFolder(folder)) {
        // Without a reason from the making, what stands there is no folder.
        if (failure)
            *failure = {folder, ec ? ec.value() : ENOTDIR};
        return {};
    }
    return WithSlash(folder);
}

// One entry of the user-dirs file: XDG_PICTURES_DIR="$HOME/Pictures". The
// value is either below the home folder or absolute; anything else is not
// taken.
std::string UserDirEntry(const char* key)
{
    const std::string config = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (config.empty())
        return {};
    // A missing file leaves the stream failed, so the loop body never runs and the result is
    // empty.
    std::ifstream in(JoinPath(config, "user-dirs.dirs"));
    // The "=" belongs to the prefix so that a longer key does not match: XDG_PICTURES_DIR must not
    // take a line that starts with XDG_PICTURES_DIR_OLD=.
    const std::string prefix = std::string(key) + "=";
    std::string line;
    std::string value;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string v = line.substr(start + prefix.size());
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r'))
            v.pop_back();
        // The length test stops a lone quote from serving as both the opening and the closing one.
        if (v.size() < 2 || v.front() != '"' || v.back() != '"')
            continue;
        value = v.substr(1, v.size() - 2); // the last entry wins, as in the shell
    }
    // rfind from position 0 can only match at the start. "$HOME" is five characters, so with the
    // home "/home/u/" the value "$HOME/Pictures" becomes "/home/u" plus "/Pictures"; the rest
    // brings its own slash, which is why the home loses its.
    if (value.rfind("$HOME", 0) == 0) {
        const std::string home = HomeFolder();
        if (home.empty())
            return {};
        return WithoutSlash(home) + value.substr(5);
    }
    return !value.empty() && value[0] == '/' ? value : std::string();
}

std::string UserDir(const char* key, const char* usualName)
{
    const std::string home = HomeFolder();
    // An empty candidate needs no test of its own, since IsFolder refuses it. A folder that the
    // user-dirs file names but that does not exist falls through to the usual name.
    for (const std::string& candidate :
         {UserDirEntry(key), home.empty() ? std::string() : JoinPath(home, usualName)}) {
        if (IsFolder(candidate))
            return WithSlash(candidate);
    }
    return home;
}

} // namespace

std::string ExecutableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return {};
    return WithSlash(exe.parent_path().string());
}

std::string ProgramDataFolder(std::string_view executableFolder)
{
    if (executableFolder.empty())
        return {};
    // The slash must go first: the parent of "/opt/x/bin/" would be "/opt/x/bin", while that of
    // "/opt/x/bin" is "/opt/x", below which both layouts are looked for.
    const fs::path bin = fs::path(WithoutSlash(std::string(executableFolder)));
    for (const char* below : {kInstalledData, kBuildData}) {
        const std::string candidate = (bin.parent_path() / below).string();
        if (IsFolder(candidate))
            return WithSlash(candidate);
    }
    return {};
}

std::string FindProgramFile(std::string_view executableFolder, std::string_view name)
{
    for (const std::string& folder :
         {std::string(executableFolder), ProgramDataFolder(executableFolder)}) {
        if (folder.empty())
            continue;
        const std::string path = JoinPath(folder, name);
        if (FileExists(path))
            return NativePath(path);
    }
    return {};
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) {
        // getpwuid_r puts the strings of the entry into this buffer, so pw_dir is valid only while
        // it lives and is copied into `home` inside the block. A return of 0 with `found` null
        // means the account has no entry.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/')
            home = WithoutSlash(found->pw_dir);
    }
    return WithSlash(home);
}

std::string UserDataFolder()
{
    return ProductFolderBelow("XDG_DATA_HOME", ".local/share");
}

// Repeats the whole attempt, making the folder included. If it succeeds this time, `failure` keeps
// its initial error 0.
FolderFailure UserDataFolderFailure()
{
    FolderFailure failure;
    ProductFolderBelow("XDG_DATA_HOME", ".local/share", &failure);
    return failure;
}

std::string UserCacheFolder()
{
    return ProductFolderBelow("XDG_CACHE_HOME", ".cache");
}

std::string UserConfigFolder()
{
    const std::string base = BaseFolder("XDG_CONFIG_HOME", ".config");
    return base.empty() ? std::string() : JoinPath(base, kProductFolder);
}

std::string UserPicturesFolder()
{
    return UserDir("XDG_PICTURES_DIR", "Pictures");
}

std::string UserDocumentsFolder()
{
    return UserDir("XDG_DOCUMENTS_DIR", "Documents");
}

std::string TakeOverFile(std::string_view folder, std::string_view name,
                         std::string_view formerFolder)
{
    const std::string native = NativePath(folder);
    if (native.empty())
        return {};
    // A file already in the new folder wins, so the former one never replaces what the user has
    // changed since.
    if (const std::string present = FindInFolder(native, name); !present.empty())
        return present;
    const std::string target = JoinPath(native, name);
    const std::string former = NativePath(formerFolder);
    if (former.empty())
        return target;
    const std::string old = FindInFolder(former, name);
    // Also covers a former file that was not found, as the empty path is refused.
    if (!IsRegularFile(old))
        return target;
    std::error_code ec;
    // Both folders may lead to the same file, through a link for example; then there is nothing to
    // copy. When the target does not exist the call gives false and the copy goes on.
    if (fs::equivalent(old, target, ec))
        return target;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(old, data))
        return target;
    fs::create_directories(native, ec);
    WriteFileAtomic(target, data);
    return target;
}

bool IsUsablePath(std::string_view path)
{
    if (path.empty() || path[0] == '\\')
        return false;
    // Both the letter and the colon are needed: "C:" and "c:/x" are refused, while "C" and "1:"
    // pass.
    const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return !(path.size() >= 2 && letter && path[1] == ':');
}

} // namespace platform
