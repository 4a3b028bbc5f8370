#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Maps a path written the Windows way to one this system can open: backslashes
// become slashes, a drive letter ("C:") is dropped, and every component that
// exists on disk with a different case is replaced by its on-disk spelling. A
// component that does not exist is kept as written, so the result can name a
// file about to be created.
std::string NativePath(std::string_view path);

// Finds `name` inside `folder` ignoring ASCII case; returns the full path of
// the exact match if there is one, else of the first case-insensitive match,
// else an empty string.
std::string FindInFolder(const std::string& folder, std::string_view name);

bool EqualsNoCase(std::string_view a, std::string_view b);

bool FileExists(std::string_view path);      // a regular file, after mapping
bool DirectoryExists(std::string_view path); // a folder, after mapping

// The folder for temporary files, with a trailing slash.
std::string TempDirectory();

// Creates a new empty file in `folder` whose name starts with up to three
// characters of `prefix` and ends in ".tmp"; returns its path, or an empty
// string when no file could be made.
std::string MakeTempFile(const std::string& folder, std::string_view prefix);

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out);

// Gives the file open at `fd`, written to replace `target`, the permissions
// of the target when it exists (0644 otherwise), so that a replaced file
// keeps the mode its owner gave it.
void KeepFileMode(int fd, std::string_view target);

// A temporary file for replacing `target` whole: a new empty file beside it,
// open for writing, whose name says whose it is (without growing with the
// target's name, so that every name the folder takes can be saved). First
// removes what an interrupted replacement of the same target left there.
// -1 when no file can be made; `tempPath` then is empty.
int CreateReplacementTemp(std::string_view target, std::string& tempPath);
// Removes the temporary files a write killed before its rename left in
// `folder`: regular files named by one of `prefixes` and mkstemp's six
// letters or digits, untouched for a minute, so that a write under way in
// this moment is left alone. Returns how many went.
int RemoveStaleTemps(const std::string& folder, std::initializer_list<std::string_view> prefixes);
// Removes the temporary files that replacements of `target` left beside it:
// regular files only, of its own names (and of the unowned names older
// versions gave them), untouched for a minute, so that a replacement under
// way in this moment is left alone. Returns how many went.
int RemoveStaleReplacementTemps(std::string_view target);

// Writes the whole file through a temporary file in the same folder that is
// renamed over the target, so a failure leaves the old file as it was.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size,
                     std::string* error = nullptr);
inline bool WriteFileAtomic(std::string_view path, const std::vector<uint8_t>& data,
                            std::string* error = nullptr)
{
    return WriteFileAtomic(path, data.data(), data.size(), error);
}

// Copies the file at `source` to `target` through a temporary file in the
// target's folder that is renamed over it once it is whole, so that no half
// copy ever carries the target's name. The reason of a failure is in `error`.
bool CopyFileAtomic(std::string_view source, std::string_view target, std::string* error = nullptr);

// Joins a folder and a name with one slash between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// An advisory lock on a file that every copy of our programs honours, also
// across machines on a shared folder: readers share it, a writer holds it
// alone. A file replaced by WriteFileAtomic while someone waits is locked
// afresh under its new content.
class FileLock
{
public:
    enum class Result {
        Locked,
        Busy,    // someone else holds a lock that excludes this one
        Missing, // no such file, and it was not to be made
        Failed,  // the file cannot be opened at all
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // One try, without waiting. `create` makes a missing file (empty). The
    // reason of a failure is in `error` when given.
    Result TryLock(std::string_view path, bool exclusive, bool create,
                   std::string* error = nullptr);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
