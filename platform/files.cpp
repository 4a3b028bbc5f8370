/*
 * Maps Windows-style paths onto the disk's own spelling and builds the file services on that:
 * existence tests, temporary files, whole-file reads, atomic replacement and advisory locks.
 * NativePath walks a path with FindInFolder, and the public calls that take a path as a
 * string_view pass it through NativePath before touching the disk. Both atomic writers run the
 * same course: CreateReplacementTemp clears old leftovers and opens a file beside the target,
 * WriteAll fills it, and FinishReplacement sets the mode, syncs, closes and renames. That order
 * matters, since the target's name must not reach the new file before its content is complete.
 * Failures are reported through errno, so it is saved wherever a cleanup call could overwrite it.
 */
#include "platform/files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace platform {

namespace {

// Folds only A to Z, whatever the locale; bytes of accented or multibyte letters stay as they are,
// so those must match exactly.
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDir(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts and its
// name is taken as spelled.
bool Exists(const std::string& p)
{
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// An empty folder gives the bare name, not "/name", so relative paths stay relative; "/" and "a"
// give "/a" without a doubled slash.
std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// An empty folder means the current one: "." is what gets scanned, but the result stays a bare
// name without "./". The exact spelling is tested first, so it wins over a sibling that differs
// only in case, and the scan is spared. Among several inexact matches the directory order decides.
// A folder that can't be read gives an empty string, just like no match.
std::string FindInFolder(const std::string& folder, std::string_view name)
{
    std::string dir = folder.empty() ? std::string(".") : folder;
    std::string exact = JoinPath(folder.empty() ? "" : folder, name);
    if (Exists(folder.empty() ? std::string(name) : exact))
        return folder.empty() ? std::string(name) : exact;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (EqualsNoCase(e->d_name, name)) {
            found = folder.empty() ? std::string(e->d_name) : JoinPath(folder, e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

// For example, "C:\Data\MAPS\new.txt" becomes "/Data/MAPS/new.txt" and, with "/data/maps" on disk,
// comes out as "/data/maps/new.txt". Dropping the drive from "C:new.txt" leaves a relative path. A
// trailing slash disappears, because the empty last component is skipped.
std::string NativePath(std::string_view path)
{
    std::string p(path);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.size() >= 2 && p[1] == ':' &&
        ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        p.erase(0, 2);

    // Walk the components, fixing case where the disk spells a name differently.
    std::string out;
    size_t i = 0;
    if (!p.empty() && p[0] == '/') {
        out = "/";
        i = 1;
    }
    // Cleared at the first component not found, which saves scanning folders for the remainder;
    // the later components are then appended as written.
    bool resolving = true;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string part = p.substr(i, j - i);
        i = j + 1;
        if (part.empty())
            continue; // doubled separators collapse
        std::string next;
        // "." and ".." are passed through without a lookup, and they don't end the case matching
        // of what follows them.
        if (resolving && part != "." && part != "..") {
            std::string folder = out.empty() ? std::string() : out;
            if (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            next = FindInFolder(folder, part);
        }
        if (next.empty()) {
            // Once a component is missing the rest cannot exist either.
            if (part != "." && part != "..")
                resolving = false;
            next = out.empty() ? part : JoinPath(out, part);
        }
        out = next;
    }
    if (out.empty() && !p.empty())
        out = ".";
    return out;
}

// stat follows links, so a link to a regular file counts as a file, and a link to nothing does
// not.
bool FileExists(std::string_view path)
{
    struct stat st;
    std::string p = NativePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path)
{
    return IsDir(NativePath(path));
}

std::string TempDirectory()
{
    const char* t = std::getenv("TMPDIR");
    // An unset or empty TMPDIR, or one that names no folder, falls back to /tmp; dir is therefore
    // never empty when back() is called below.
    std::string dir = (t && *t && IsDir(t)) ? t : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string MakeTempFile(const std::string& folder, std::string_view prefix)
{
    std::string dir = NativePath(folder.empty() ? TempDirectory() : folder);
    std::string pre(prefix.substr(0, 3));
    for (char& c : pre)
        if (c == '/' || c == '\\')
            c = '_';
    // The counter lives across calls, so successive files move on to fresh numbers instead of
    // probing from the start, while the process id sets where the sequence begins. Only the low 16
    // bits are used: prefix "save" and number 0x1A2B give "sav1A2B.tmp".
    static unsigned counter = 0;
    unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u;
    for (int attempt = 0; attempt < 65535; ++attempt) {
        unsigned unique = ((seed + ++counter) & 0xFFFF);
        if (unique == 0)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "%s%X.tmp", pre.c_str(), unique);
        std::string full = JoinPath(dir, name);
        // O_EXCL makes the creation itself the test for a free name, so two processes can't both
        // get the same file. Only a name already taken is worth another attempt; other errors
        // would recur with the next name.
        int fd = ::open(full.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return full;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Collects into a local buffer, so `out` keeps its old content when opening or reading fails. An
// empty file succeeds and leaves `out` empty.
bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out)
{
    std::string p = NativePath(path);
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        out = std::move(data);
    return ok;
}

// Must run before the rename, while `target` still names the old file. mkostemp creates files with
// mode 0600, so without this step a saved file would become private to its owner.
void KeepFileMode(int fd, std::string_view target)
{
    struct stat st;
    const std::string native = NativePath(target);
    ::fchmod(fd, ::stat(native.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
}

namespace {

constexpr const char* kReplacementTag = ".kvsave-";
constexpr size_t kUniqueLength = 6; // the XXXXXX of mkstemp
constexpr time_t kStaleSeconds = 60;

// "a/b.txt" gives "a" and "b.txt", "/b.txt" gives "/" and "b.txt", and "b.txt" gives "." and
// "b.txt", so the folder can always be opened.
std::pair<std::string, std::string> FolderAndName(std::string_view path)
{
    const std::string native = NativePath(path);
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return {".", native};
    return {slash == 0 ? "/" : native.substr(0, slash), native.substr(slash + 1)};
}

// ".kvsave-" and eight hex digits of the target's name: the same for every
// replacement of one file, short whatever the name.
std::string ReplacementPrefix(const std::string& name)
{
    // Two names with the same hash share a prefix, so saving one may clear leftovers of the other;
    // the age limit still protects a write under way.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(hash));
    return std::string(kReplacementTag) + digits + "-";
}

bool IsUniqueTail(std::string_view tail)
{
    if (tail.size() != kUniqueLength)
        return false;
    for (char c : tail)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

int RemoveStaleTemps(const std::string& folder, std::initializer_list<std::string_view> prefixes)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // Names are gathered first and deleted after the scan, since removing entries while readdir
    // runs may disturb what it returns.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view n = entry->d_name;
        for (std::string_view prefix : prefixes)
            if (n.compare(0, prefix.size(), prefix) == 0 && IsUniqueTail(n.substr(prefix.size()))) {
                stale.emplace_back(n);
                break;
            }
    }
    ::closedir(dir);
    const time_t now = ::time(nullptr);
    int removed = 0;
    for (const std::string& n : stale) {
        const std::string full = JoinPath(folder, n);
        struct stat st;
        // lstat keeps links and folders with a matching name out of reach. Writing renews the
        // modification time, so a write in progress looks fresh, and a time in the future gives a
        // negative age and is kept.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime >= kStaleSeconds && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed;
}

int RemoveStaleReplacementTemps(std::string_view target)
{
    const auto [folder, name] = FolderAndName(target);
    // The bare tag matches only names with six characters straight after it. A current temporary
    // has fifteen there (eight digits, a dash and six more), so those of other targets are not
    // caught by it.
    return RemoveStaleTemps(folder, {ReplacementPrefix(name), kReplacementTag});
}

int CreateReplacementTemp(std::string_view target, std::string& tempPath)
{
    tempPath.clear();
    RemoveStaleReplacementTemps(target);
    const auto [folder, name] = FolderAndName(target);
    // The temporary has to be in the target's own folder because rename can't cross file systems.
    // The name is 23 characters long whatever the target's: 8 for the tag, 8 digits, a dash and 6
    // unique ones, which mkostemp writes into the string in place.
    std::string tmpl = JoinPath(folder, ReplacementPrefix(name) + "XXXXXX");
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd >= 0)
        tempPath = tmpl;
    return fd;
}

namespace {

// Writes every byte, through interrupted and short writes; false with errno
// set on a failure.
bool WriteAll(int fd, const char* p, size_t left)
{
    // If 4 of 10 bytes are taken, the next round offers the remaining 6 from p + 4. A size of zero
    // succeeds at once without looking at `p`.
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

// The replacement written whole in `tmp` (open as `fd`) takes the target's
// mode and then its name; on any failure it is removed. Closes `fd`.
bool FinishReplacement(int fd, const std::string& tmp, const std::string& target,
                       std::string* error)
{
    auto fail = [&](const std::string& what) {
        // Taken before unlink, which may set errno itself and hide the real reason.
        const int err = errno;
        ::unlink(tmp.c_str());
        if (error)
            *error = what + ": " + std::strerror(err);
        return false;
    };
    KeepFileMode(fd, target);
    // The data has to be on disk before the rename; otherwise a system crash could leave the
    // target's name on a file whose content never arrived.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return fail("cannot write " + target);
    }
    // Some file systems, network ones among them, report a failed write only at close, so the old
    // file is not replaced until close succeeds.
    if (::close(fd) != 0)
        return fail("cannot write " + target);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        return fail("cannot replace " + target);
    return true;
}

} // namespace

// A size of zero makes an empty file, and `data` may then be null. From FinishReplacement on, the
// descriptor and the temporary file are that function's to close and remove.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size, std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    const std::string target = NativePath(path);
    std::string tmp;
    const int fd = CreateReplacementTemp(target, tmp);
    if (fd < 0)
        return fail("cannot create a file beside " + target);
    if (!WriteAll(fd, static_cast<const char*>(data), size)) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = saved;
        return fail("cannot write " + target);
    }
    return FinishReplacement(fd, tmp, target, error);
}

bool CopyFileAtomic(std::string_view source, std::string_view target, std::string* error)
{
    auto fail = [&](const std::string& what, int err) {
        if (error)
            *error = what + ": " + std::strerror(err);
        return false;
    };
    const std::string from = NativePath(source);
    const std::string to = NativePath(target);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("cannot open " + from, errno);
    struct stat st;
    if (::fstat(in, &st) != 0) {
        const int err = errno;
        ::close(in);
        return fail("cannot read " + from, err);
    }
    // A folder can be opened for reading too, so the type is checked before a temporary is made.
    // No system call has failed here, hence the EINVAL supplied by hand.
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        return fail(from + " is not a file", EINVAL);
    }
    std::string tmp;
    const int out = CreateReplacementTemp(to, tmp);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return fail("cannot create a file beside " + to, err);
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A failed WriteAll falls through to the cleanup below with errno still set, as a failed
        // read does; the sign of `n` then tells which of the two messages applies. Only n == 0,
        // the end of the source, leaves the loop for the rename.
        if (n > 0 && WriteAll(out, buffer.data(), size_t(n)))
            continue;
        if (n == 0)
            break;
        const int err = errno;
        ::close(in);
        ::close(out);
        ::unlink(tmp.c_str());
        return fail(n < 0 ? "cannot read " + from : "cannot write " + to, err);
    }
    ::close(in);
    return FinishReplacement(out, tmp, to, error);
}

FileLock::~FileLock()
{
    Unlock();
}

void FileLock::Unlock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing drops the lock
    m_fd = -1;
}

FileLock::Result FileLock::TryLock(std::string_view path, bool exclusive, bool create,
                                   std::string* error)
{
    // An object holds one lock at most. The previous one goes first, even when this try then
    // fails, so after any result but Locked nothing is held.
    Unlock();
    const std::string native = NativePath(path);
    auto fail = [error](Result result, int code) {
        if (error)
            *error = std::strerror(code);
        return result;
    };
    // A writer that replaced the file meanwhile leaves the lock on the old
    // content; a few rounds catch up with it.
    for (int round = 0; round < 8; ++round) {
        // A lock held alone across a network wants the file open for writing.
        int flags = (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC;
        if (create)
            flags |= O_CREAT;
        int fd = ::open(native.c_str(), flags, 0644);
        // flock doesn't need write access on a local file, so a file that is read-only to this
        // user can still be locked exclusively through a read-only descriptor.
        if (fd < 0 && exclusive && errno == EACCES)
            fd = ::open(native.c_str(), (flags & ~O_RDWR) | O_RDONLY, 0644);
        if (fd < 0)
            return fail(errno == ENOENT ? Result::Missing : Result::Failed, errno);
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
            const int code = errno;
            ::close(fd);
            return fail(code == EWOULDBLOCK ? Result::Busy : Result::Failed, code);
        }
        // The lock belongs to the opened file, not to its name. If inode 10 was opened and a
        // writer then renamed inode 11 over the path, the lock on 10 would exclude nobody who
        // opens the path now, so it is dropped and the new file tried.
        struct stat held;
        struct stat now;
        if (::fstat(fd, &held) == 0 && ::stat(native.c_str(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            m_fd = fd;
            return Result::Locked;
        }
        ::close(fd);
        // The file was removed between open and check. With `create` the next round makes it anew
        // instead.
        if (!create && ::access(native.c_str(), F_OK) != 0)
            return fail(Result::Missing, ENOENT);
    }
    // Eight rounds that each lost the file to a replacement are reported as Busy, so the caller
    // can simply try again later.
    return fail(Result::Busy, EWOULDBLOCK);
}

} // namespace platform
