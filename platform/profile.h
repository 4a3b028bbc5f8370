#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Private-profile INI files, read and written by the Win32 rules:
// - section and key names compare without regard to ASCII case, and the first
//   match wins: the first section of a name, the first key of a name in it;
// - spaces and tabs around names and values are trimmed, and one pair of
//   matching quotes ('...' or "...") around a value is removed;
// - lines starting with ';' are comments; lines before the first section and
//   lines without '=' hold no key; CR LF, LF and a lone CR all end a line, and
//   a UTF-8 byte order mark at the start is skipped;
// - a missing file, section or key gives the default; a key whose value is
//   empty gives the empty string (and the default of an integer read);
// - the file is read afresh on every call, so changes made by another program
//   are seen at once.
// Writes change only the lines they must and keep every other line byte for
// byte with its own line end; added lines take the file's first line end, and
// a new file is written with CR LF. Writes go through a temporary file that is
// renamed over the old one.
//
// A file name that names no file (empty, or ending in a separator, "." or
// "..") reads as a missing file and is never written.
//
// A file named without a folder (no '/' or '\') lives in the folder that stands
// for the Windows folder: $XDG_CONFIG_HOME/KvRovar, or ~/.config/KvRovar when
// XDG_CONFIG_HOME is not set. The folder is made on the first write. WIN.INI of
// GetProfileString is the file "WIN.INI" there. Every other name is mapped by
// NativePath (backslashes, drive letters, case of existing components).

// The folder for files named without a folder, without a trailing slash.
std::string ProfileFolder();
// Where a profile file of the given name is read and written.
std::string ProfilePath(std::string_view file);

// --- Win32-shaped calls ---------------------------------------------------

// Copies the value of `key` in `section` of `file` (or `def`, or "" when `def`
// is null, with the default's trailing blanks dropped) into `out`, cut to
// size - 1 characters and NUL-terminated; returns the characters copied.
// A null `key` copies the names of the section's keys instead, and a null
// `section` the names of the file's sections, each name ended by a NUL and the
// list by one more; the result counts the characters before that last NUL. A
// list that does not fit has its last name cut and ends in two NULs, and the
// result is then size - 2. A null `file` means WIN.INI. With size 0 nothing is
// written.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* out,
                                 uint32_t size, const char* file);

// Reads an optional sign and decimal digits from the start of the value ("12abc"
// gives 12, "abc" gives 0); the number wraps modulo 2^32 and is returned as
// the 32-bit pattern ("4294967295" and "-1" both give -1). A missing key or an
// empty value gives `def`.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// Sets `key` in `section` to `value`, adding the key (after the section's last
// key) or the section (at the end of the file) when missing. A null `value`
// deletes the key, a null `key` deletes the section with all its lines. Returns
// false, and leaves the file alone, when a name or value cannot be stored
// (line breaks, '=' in a key, ']' in a section) or the file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// The same reads on WIN.INI.
uint32_t GetProfileString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size);

// --- std::string layer ----------------------------------------------------
// The same rules without buffer sizes: values come back whole.

std::optional<std::string> ReadProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key);
// The value, or `def` as given when the key is missing.
std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view def = {});
int ReadProfileInt(std::string_view file, std::string_view section, std::string_view key, int def);
// The key names of the section in file order, as written (trimmed).
std::vector<std::string> ReadProfileKeys(std::string_view file, std::string_view section);
// The names of the file's sections in file order, as written (trimmed).
std::vector<std::string> ReadProfileSections(std::string_view file);

bool WriteProfileValue(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value, std::string* error = nullptr);
// Deletes every line of the key in the section; a missing key or file is no error.
bool DeleteProfileKey(std::string_view file, std::string_view section, std::string_view key,
                      std::string* error = nullptr);
// Deletes every section of the name, from its header to its last key.
bool DeleteProfileSection(std::string_view file, std::string_view section,
                          std::string* error = nullptr);

// The integer rule of GetPrivateProfileInt applied to a value.
int ParseProfileInt(std::string_view value, int def);

} // namespace platform
