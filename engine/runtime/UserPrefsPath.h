#pragma once

// The folder of a user: the base folder (the network resource folder on a
// network installation, else the user's data folder) followed by the user's
// entry in section "User List" of "Zudur.ini" in that base folder.

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kMaxPath = 260;

// Fills `out` (at least kMaxPath bytes) with the user's folder. A user without
// an entry gets the base folder itself; without a base folder it is empty.
void GetUserPrefsPath(std::string name, char* out);

// The same as a string.
std::string UserPrefsPath(const std::string& name);

// The base folder of the users' folders: the network resource folder on a
// network installation, else the user's data folder; empty when that cannot
// be made, never the program folder.
std::string UserWorkBase();

// Outside a network installation, when the user's data folder cannot be
// made: the sentence for the user that names the folder and the reason, and
// says that nothing is saved. Empty while the folder is there.
std::string WorkCannotBeKeptText();

// The path of the file `name` in `folder`, a user's folder (empty for an
// empty folder). A folder inside the user's data folder first takes over a
// file of that name from the same place below the program folder, where
// older versions kept it.
std::string UserWorkFile(const std::string& folder, std::string_view name);

// The product's install path: the source set in the globals, else the
// program folder.
std::string ProductInstallPath();
// The product's current user: the source set in the globals, else "Guest".
std::string ProductCurrentUser();
