#pragma once

// Where the programs find what they ship with and where they keep what they
// write for their user. The program's own files are read-only shared data
// (an installed copy may sit in a folder nobody can write); everything a
// user makes or changes lives in that user's own folders.

#include <string>
#include <string_view>

namespace platform {

// --- the program's own data ---------------------------------------------------------

// The folder of the running program file, with a trailing slash; empty when
// the system does not say.
std::string ExecutableFolder();

// The data folder the programs ship with, found from the folder of the
// program file: <prefix>/share/kvrovar/ beside an installed bin folder, or
// <build>/data/ beside a build folder's bin; with a trailing slash, empty
// when neither is there.
std::string ProgramDataFolder(std::string_view executableFolder);
inline std::string ProgramDataFolder()
{
    return ProgramDataFolder(ExecutableFolder());
}

// The path of a file the program ships: beside the program file when it is
// there, else in the data folder (names found in any case); empty when it is
// in neither.
std::string FindProgramFile(std::string_view executableFolder, std::string_view name);

// --- the user's folders ---------------------------------------------------------------

// The user's home folder: $HOME, else the account's; empty when unknown.
std::string HomeFolder();

// The folder for what the programs keep for their user (preferences, saved
// work, user lists, recordings): $XDG_DATA_HOME/KvRovar/, or
// ~/.local/share/KvRovar/. Made when missing; with a trailing slash; empty
// when there is no such place.
std::string UserDataFolder();

// Why the user's data folder cannot be had: the folder that could not be
// made (when there is no home, the usual place below "~/") and the system's
// error number for it; error 0 when the folder is there.
struct FolderFailure
{
    std::string folder;
    int error = 0;
};
FolderFailure UserDataFolderFailure();

// The folder for copies the programs can make again whenever they are
// missing (resource files copied from a network folder):
// $XDG_CACHE_HOME/KvRovar/, or ~/.cache/KvRovar/. Made when missing; with a
// trailing slash; empty when there is no such place.
std::string UserCacheFolder();

// The folder of the user's settings files and of the registry store:
// $XDG_CONFIG_HOME/KvRovar, or ~/.config/KvRovar; without a trailing slash,
// not made here.
std::string UserConfigFolder();

// The folders where file choosers start: the user's pictures or documents
// folder as the desktop's user-dirs file names it, else the usual name in
// the home folder, else the home folder itself. With a trailing slash.
std::string UserPicturesFolder();
std::string UserDocumentsFolder();

// Takes over a file that an older version kept in `formerFolder`: when
// `folder` has no file called `name` (in any case) and `formerFolder` has
// one, it is copied into `folder` (made when missing). The former file stays
// where it is. Returns the path of the file in `folder`, which may not exist.
std::string TakeOverFile(std::string_view folder, std::string_view name,
                         std::string_view formerFolder);

// False for a configured path that cannot name anything here: empty, a
// drive letter ("C:", "C:\Data"), or a path that starts with a backslash
// (rooted on a Windows drive or a network share).
bool IsUsablePath(std::string_view path);

} // namespace platform
