#pragma once

// The folder of a user: the base folder (the network resource folder on a
// network installation, else the product's install path) followed by the
// user's entry in section "User List" of "Zudur.ini" in that base folder.

#include <cstddef>
#include <string>

constexpr size_t kMaxPath = 260;

// Fills `out` (at least kMaxPath bytes) with the user's folder. A user without
// an entry gets the base folder itself. It never fails.
void GetUserPrefsPath(std::string name, char* out);

// The same as a string.
std::string UserPrefsPath(const std::string& name);

// The product's install path: the source set in the globals, else the
// program folder.
std::string ProductInstallPath();
// The product's current user: the source set in the globals, else "Guest".
std::string ProductCurrentUser();
