/*
 * Stores typed, numbered records in one file made of a header, data blocks and a map behind them,
 * and keeps handles to records that have been loaded. Lookups such as GetResource first call
 * Refresh, which rereads the map when the file on disk has changed, and then search m_layout.
 * Changes edit a copy of that layout and hand it to Save, which writes a complete new file,
 * renames it over the old one and only then adopts the copy as m_layout. Handles whose record has
 * vanished from disk move to m_orphans, so they can still be released. The sprite methods convert
 * pictures to and from such records.
 */
#include "engine/runtime/CResFile.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/byteorder.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// The tag gives the byte order of the header and map. Save writes the native tag and little-endian
// fields, so a big-endian file changes order at its first save. Its record bytes are copied
// unchanged, which is why each entry carries its own kRscNativeOrder flag.
constexpr uint8_t kTagNative[4] = {' ', ' ', 'C', 'P'};
constexpr uint8_t kTagBigEndian[4] = {'M', 'A', 'C', ' '};
constexpr size_t kCopyChunk = 64 * 1024;
constexpr int kMaxSpriteWidth = 640;
constexpr int kMaxSpriteHeight = 480;

// Operation numbers of the failure hook.
enum : int16_t {
    kOpConstruct = -1,
    kOpDestruct = -2,
    kOpAdd = -3,
    kOpGet = -6,
    kOpCompact = -11,
    kOpWriteSprite = -14,
    kOpReadSprite = -15,
};

// Reads exactly size bytes or fails; reaching the end of the file early counts as failure and
// leaves errno unset. pread ignores the descriptor's position, so the descriptor Save has just
// written through can be read from without seeking.
bool ReadAt(int fd, void* out, size_t size, uint64_t offset)
{
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
        offset += uint64_t(n);
    }
    return true;
}

// "a/b.rsc" gives "a", "b.rsc" gives "." and "/b.rsc" gives "/", where the plain substring would
// be empty.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

CResFileIo g_defaultIo;
// Null means g_defaultIo is used. The pointer is not owned, so whatever is installed must outlive
// its use.
CResFileIo* g_io = nullptr;

struct HeaderFields
{
    uint32_t mapOffset = 0;
    uint32_t mapSize = 0;
    uint32_t count = 0;
    bool bigEndian = false;
};

// Checks the header against the file length before anything is allocated from its numbers: ReadMap
// sizes its buffer by mapSize and ParseMap its entries by count.
int16_t DecodeHeader(const uint8_t header[kRscHeaderSize], uint64_t fileLength, HeaderFields& out)
{
    if (std::memcmp(header + 12, kTagNative, 4) == 0)
        out.bigEndian = false;
    else if (std::memcmp(header + 12, kTagBigEndian, 4) == 0)
        out.bigEndian = true;
    else
        return kRscNoMap;
    auto u32 = [&](int at) {
        return out.bigEndian ? platform::LoadU32BE(header + at) : platform::LoadU32LE(header + at);
    };
    out.mapOffset = u32(0);
    out.mapSize = u32(4);
    out.count = u32(8);
    // The sums are done in 64 bits, so a huge count or offset cannot wrap round and pass. The map
    // must hold exactly count entries, start no earlier than the end of the header and end within
    // the file.
    if (uint64_t(out.count) * kRscEntrySize != out.mapSize || out.mapOffset < kRscHeaderSize ||
        uint64_t(out.mapOffset) + out.mapSize > fileLength)
        return kRscNoMap;
    return kRscOk;
}

} // namespace

// Must be given errno before another call can change it. The disk-full group matters beyond the
// message: AddAndSave answers kRscDiskFull by closing the gaps and trying again.
int16_t RscStatusFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return kRscFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kRscPathNotFound;
    case EMFILE:
    case ENFILE:
        return kRscTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kRscAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kRscDiskFull;
    default:
        return kRscFileGeneric;
    }
}

// --- the file steps ------------------------------------------------------------------

int CResFileIo::CreateTemp(const std::string& folder, const std::string& name, std::string& path)
{
    // The temporary file is made in the target's own folder because rename cannot move a file
    // between file systems.
    return platform::CreateReplacementTemp(platform::JoinPath(folder, name), path);
}

// A write may take only part of the data, so the loop goes on from where it stopped. On failure
// errno still holds the cause for the caller.
bool CResFileIo::Write(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool CResFileIo::Sync(int fd)
{
    return ::fsync(fd) == 0;
}

bool CResFileIo::Rename(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

// The temporary name earlier versions gave a save of `target`.
bool IsSaveTempOf(const std::string& name, const std::string& target)
{
    // For the target "Mod2000.rsc" the stem is ".Mod2000.rsc-", 13 characters, so a match has 19,
    // such as ".Mod2000.rsc-aB3xY9". The last six must be letters or digits.
    std::string stem = "." + target + "-";
    std::replace(stem.begin(), stem.end(), '/', '_');
    constexpr size_t kUnique = 6; // what mkostemp puts in place of XXXXXX
    if (name.size() != stem.size() + kUnique || name.compare(0, stem.size(), stem) != 0)
        return false;
    return std::all_of(name.begin() + ptrdiff_t(stem.size()), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

} // namespace

int RemoveStaleSaveTemps(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = FolderOf(path);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // Names are collected first and deleted after closedir, so the folder does not change while it
    // is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir))
        if (IsSaveTempOf(entry->d_name, name))
            stale.emplace_back(entry->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& n : stale) {
        const std::string full = platform::JoinPath(folder, n);
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link with a matching name is left alone,
        // as is a folder.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    return removed + platform::RemoveStaleReplacementTemps(path);
}

// Replaces path by writing a temporary file and renaming it, so a reader finds either the old
// content or the new, not a part. An empty modeOf takes the permissions from path itself; when the
// model file is missing, 0644 is used.
int16_t WriteWholeFile(const std::string& path, const void* data, size_t size,
                       const std::string& modeOf)
{
    CResFileIo& io = GetResFileIo();
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp;
    const int fd = io.CreateTemp(FolderOf(path), name, temp);
    if (fd < 0)
        return RscStatusFromErrno(errno);
    struct stat st;
    const std::string& like = modeOf.empty() ? path : modeOf;
    const mode_t mode = ::stat(like.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // The order matters: content and mode are set before the sync, and the sync comes before the
    // rename, so the name is not moved to data that has yet to reach the disk.
    bool ok = (size == 0 || io.Write(fd, data, size)) && ::fchmod(fd, mode) == 0 && io.Sync(fd);
    // The cause is saved here because close and unlink below may overwrite errno.
    int error = ok ? 0 : errno;
    // A close error counts only if all went well before it; otherwise the first cause is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && !io.Rename(temp, path)) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return RscStatusFromErrno(error);
    }
    return kRscOk;
}

CResFileIo& GetResFileIo()
{
    return g_io ? *g_io : g_defaultIo;
}

// Passing null goes back to the default steps.
void SetResFileIo(CResFileIo* io)
{
    g_io = io;
}

// Remembers what was installed before, so scopes can be nested as long as they end in reverse
// order.
ScopedResFileIo::ScopedResFileIo(CResFileIo& io) : m_previous(g_io)
{
    g_io = &io;
}

ScopedResFileIo::~ScopedResFileIo()
{
    g_io = m_previous;
}

// --- layout ------------------------------------------------------------------------------

int16_t CResFile::ParseMap(const uint8_t header[kRscHeaderSize], const uint8_t* map,
                           size_t mapBytes, uint64_t fileLength, Layout& out)
{
    // Everything is built in a local layout and moved to out at the end, so a rejected map leaves
    // out as it was.
    HeaderFields h;
    if (int16_t status = DecodeHeader(header, fileLength, h))
        return status;
    if (mapBytes != h.mapSize || (h.mapSize && !map))
        return kRscNoMap;
    Layout layout;
    layout.mapOffset = h.mapOffset;
    layout.entries.resize(h.count);
    uint64_t end = kRscHeaderSize;
    for (uint32_t i = 0; i < h.count; ++i) {
        const uint8_t* p = map + size_t(i) * kRscEntrySize;
        Entry& e = layout.entries[i];
        if (h.bigEndian) {
            e.id = static_cast<int16_t>(platform::LoadU16BE(p));
            e.attributes = platform::LoadU16BE(p + 2);
            e.type = platform::LoadU32BE(p + 4);
            e.offset = platform::LoadU32BE(p + 8);
            e.size = platform::LoadU32BE(p + 12);
        } else {
            e.id = static_cast<int16_t>(platform::LoadU16LE(p));
            e.attributes = platform::LoadU16LE(p + 2);
            e.type = platform::LoadU32LE(p + 4);
            e.offset = platform::LoadU32LE(p + 8);
            e.size = platform::LoadU32LE(p + 12);
        }
        // Blocks lie between the header and the map, in ascending order,
        // none over another.
        if (e.offset < end || uint64_t(e.offset) + e.size > h.mapOffset)
            return kRscNoMap;
        // With a block at 100 of 20 bytes, end becomes 120: a next block at 119 is refused, at 120
        // it fits, and at 130 it leaves a gap of 10. FindFreeSpace, CompactLayout and Save rely on
        // this order.
        end = uint64_t(e.offset) + e.size;
        e.source = e.offset;
    }
    // FindEntry returns the first match, so a second record with the same type and id could not be
    // reached; sorting the keys brings such pairs together.
    std::vector<std::pair<uint32_t, int16_t>> keys;
    keys.reserve(layout.entries.size());
    for (const Entry& e : layout.entries)
        keys.emplace_back(e.type, e.id);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        return kRscNoMap;
    out = std::move(layout);
    return kRscOk;
}

// Returns the start of the first gap that can hold size bytes, or -1 when the record must go at
// mapOffset. In the second case the layout may have been compacted on the way, so the caller must
// read mapOffset after this call, not before.
int64_t CResFile::FindFreeSpace(Layout& layout, uint32_t size)
{
    uint64_t expected = kRscHeaderSize, gaps = 0, used = 0;
    for (const Entry& e : layout.entries) {
        if (e.offset > expected) {
            const uint64_t gap = e.offset - expected;
            if (gap >= size)
                return int64_t(expected);
            gaps += gap;
        }
        expected = uint64_t(e.offset) + e.size;
        used += e.size;
    }
    if (layout.mapOffset > expected) {
        const uint64_t gap = layout.mapOffset - expected;
        if (gap >= size)
            return int64_t(expected);
        gaps += gap;
    }
    if (gaps + used == 0)
        return -1;
    // Compacts when gaps exceed 5% of the data area. Gaps of 6 beside 94 used bytes give 600 > 500
    // and compact; 5 beside 95 give 500 > 500 and do not.
    if (gaps * 100 > (gaps + used) * 5)
        CompactLayout(layout);
    return -1;
}

// Moves blocks down only in the layout: offset changes while source still says where the bytes lie
// in the present file, which is where Save copies them from. Returns false when there was no gap,
// which lets callers skip the write.
bool CResFile::CompactLayout(Layout& layout)
{
    bool changed = false;
    uint32_t expected = kRscHeaderSize;
    for (Entry& e : layout.entries) {
        if (e.offset != expected) {
            e.offset = expected;
            changed = true;
        }
        expected += e.size;
    }
    if (layout.mapOffset != expected) {
        layout.mapOffset = expected;
        changed = true;
    }
    return changed;
}

// --- construction ------------------------------------------------------------------------

CResFile::CResFile(int16_t moduleId, const char* name, int16_t folderMode, int16_t reportValue,
                   int16_t readOnly)
    : m_moduleId(moduleId), m_folderMode(folderMode), m_reportValue(reportValue),
      m_readOnly(readOnly != 0)
{
    if (name && *name) {
        m_name = name;
    } else if (moduleId >= 2000 && moduleId <= 6000 && moduleId % 1000 == 0) {
        // Used when no name is given: 3000 becomes "Mod3000.rsc", while 3500 or 7000 is refused.
        m_name = "Mod" + std::to_string(moduleId) + ".rsc";
    } else {
        m_status = kRscBadModule;
        ReportError(1, m_status, kOpConstruct);
        return;
    }
    // The user's files live in the user's folder; the program folder only
    // holds what the program ships, which a network installation may keep
    // in its network folder instead.
    if (folderMode == 1) {
        m_path = platform::NativePath(UserWorkFile(UserPrefsPath(ProductCurrentUser()), m_name));
    } else {
        m_path = platform::NativePath(ShippedFile(m_name));
    }
    if (m_path.empty()) {
        // The user has no folder to keep it in.
        m_status = kRscPathNotFound;
        ReportError(1, m_status, kOpConstruct);
        return;
    }
    m_status = OpenFile();
    if (m_status != kRscOk)
        ReportError(1, m_status, kOpConstruct);
}

// Closes the gaps one last time before the file is let go. Save reads the old blocks through m_fd,
// so CloseFile has to come last. Handles still held by the map or by m_orphans are disposed here,
// so a caller who wants to keep one must detach it first.
CResFile::~CResFile()
{
    if (IsFileOpen() && m_writable && Refresh()) {
        Layout layout = m_layout;
        if (CompactLayout(layout)) {
            m_status = Save(std::move(layout));
            if (m_status != kRscOk)
                ReportError(1, m_status, kOpDestruct);
        }
    }
    ReleaseAll();
    CloseFile();
}

int16_t CResFile::OpenFile()
{
    m_openAttempted = true;
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && !m_readOnly) {
        // A new file: the empty header alone.
        m_writable = true;
        // Save refuses to run unless m_writable is set, so it is set ahead of the file's existence
        // and replaced by a real test once the file is there.
        if (int16_t status = Save(Layout{}))
            return status;
        m_writable = ::access(m_path.c_str(), W_OK) == 0;
        return kRscOk;
    }
    if (fd < 0)
        return RscStatusFromErrno(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kRscAccessDenied;
    }
    m_fd = fd;
    m_fileMarker = 0;
    // Identity is what Refresh compares to notice that another file has taken this one's place;
    // the modification time is kept in nanoseconds, so 2 s and 5 ns become 2000000005.
    m_identity = {st.st_dev, st.st_ino, st.st_size,
                  int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    // Renaming needs rights to the folder, not to the file it replaces, so a write-protected file
    // would be overwritten without this test.
    m_writable = !m_readOnly && ::access(m_path.c_str(), W_OK) == 0;
    if (st.st_size < off_t(kRscHeaderSize)) {
        // Too short to hold anything: it starts again empty.
        m_layout = Layout{};
        m_mapValid = true;
        return m_writable ? Save(Layout{}) : int16_t(kRscOk);
    }
    return ReadMap();
}

void CResFile::CloseFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fileMarker = -1;
    m_mapValid = false;
}

// Starts by clearing the layout, handles included, so a caller that still needs the old entries
// must move them out first, as Refresh does. On failure the map stays invalid and empty.
int16_t CResFile::ReadMap()
{
    m_mapValid = false;
    m_layout = Layout{};
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return kRscFileGeneric;
    const uint64_t length = uint64_t(st.st_size);
    // A file shorter than a header counts as valid and empty, as in OpenFile.
    if (length < kRscHeaderSize) {
        m_mapValid = true;
        return kRscOk;
    }
    uint8_t header[kRscHeaderSize];
    if (!ReadAt(m_fd, header, sizeof header, 0))
        return kRscFileGeneric;
    HeaderFields h;
    if (int16_t status = DecodeHeader(header, length, h))
        return status;
    std::vector<uint8_t> map;
    try {
        map.resize(h.mapSize);
    } catch (const std::bad_alloc&) {
        return kRscNoMemory;
    }
    if (h.mapSize && !ReadAt(m_fd, map.data(), map.size(), h.mapOffset))
        return kRscFileGeneric;
    Layout layout;
    if (int16_t status = ParseMap(header, map.data(), map.size(), length, layout))
        return status;
    m_layout = std::move(layout);
    m_mapValid = true;
    return kRscOk;
}

// Call before relying on the map. Returns whether a usable map is held, not whether anything
// changed. Entry indexes and references obtained earlier may be stale afterwards, since the layout
// can be replaced.
bool CResFile::Refresh()
{
    if (!IsFileOpen())
        return false;
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0)
        return m_mapValid; // gone from its folder: what we hold stays readable
    const Identity now{st.st_dev, st.st_ino, st.st_size,
                       int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    if (now == m_identity)
        return m_mapValid;
    // The new file is opened before the old descriptor is closed, so if that fails the old content
    // remains readable.
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return m_mapValid;
    std::vector<Entry> old = std::move(m_layout.entries);
    ::close(m_fd);
    m_fd = fd;
    m_identity = now;
    ReadMap();
    for (Entry& e : old) {
        if (!e.handle)
            continue;
        // A loaded handle follows its record by type and id, keeping the bytes it already has in
        // memory. If the record is gone, or the new map could not be read, the handle becomes an
        // orphan.
        const int at = m_mapValid ? FindEntry(e.type, e.id) : -1;
        if (at >= 0 && !m_layout.entries[size_t(at)].handle)
            m_layout.entries[size_t(at)].handle = e.handle;
        else
            m_orphans.push_back(e.handle);
    }
    return m_mapValid;
}

// --- saving ------------------------------------------------------------------------------

int16_t CResFile::CheckWritable() const
{
    return m_writable ? kRscOk : kRscReadOnly;
}

// Writes the whole file anew from the layout. Entries must be in ascending order without overlap
// and mapOffset must not lie before the last block's end, since the zero fill is computed by
// unsigned subtraction. On failure m_layout, m_fd and the old file stay as they were.
int16_t CResFile::Save(Layout layout)
{
    if (int16_t status = CheckWritable())
        return status;
    CResFileIo& io = GetResFileIo();
    std::string temp;
    const int fd = io.CreateTemp(FolderOf(m_path), m_name, temp);
    if (fd < 0)
        return RscStatusFromErrno(errno);
    int16_t status = kRscOk;
    // Records the cause and returns false, so the helpers below can pass failure on in one
    // expression.
    auto fail = [&](int16_t code) {
        status = code;
        return false;
    };
    auto put = [&](const void* data, size_t size) {
        return size == 0 || io.Write(fd, data, size) || fail(RscStatusFromErrno(errno));
    };
    auto zeros = [&](uint64_t count) {
        static const uint8_t zero[4096] = {};
        while (count > 0) {
            const size_t n = size_t(std::min<uint64_t>(count, sizeof zero));
            if (!put(zero, n))
                return false;
            count -= n;
        }
        return true;
    };
    auto copy = [&](uint32_t from, uint32_t size) {
        // Copies in pieces of up to 64 KB: 150000 bytes go as 65536, 65536 and 18928. Reading from
        // the old file while writing to a separate one means a moved block cannot overwrite one
        // still to be read.
        std::vector<uint8_t> buffer(std::min<size_t>(size, kCopyChunk));
        while (size > 0) {
            const size_t n = std::min<size_t>(size, buffer.size());
            if (m_fd < 0 || !ReadAt(m_fd, buffer.data(), n, from))
                return fail(kRscFileGeneric);
            if (!put(buffer.data(), n))
                return false;
            from += uint32_t(n);
            size -= uint32_t(n);
        }
        return true;
    };

    const uint32_t count = uint32_t(layout.entries.size());
    uint8_t header[kRscHeaderSize];
    platform::StoreU32LE(header, layout.mapOffset);
    platform::StoreU32LE(header + 4, count * kRscEntrySize);
    platform::StoreU32LE(header + 8, count);
    std::memcpy(header + 12, kTagNative, 4);
    bool ok = put(header, sizeof header);
    uint64_t at = kRscHeaderSize;
    for (const Entry& e : layout.entries) {
        if (!ok)
            break;
        // Gaps are written as zeros, so bytes of removed records are not carried into the new
        // file.
        ok = zeros(e.offset - at);
        if (ok)
            ok = e.pending ? put(e.pending->data(), e.size) : copy(e.source, e.size);
        at = uint64_t(e.offset) + e.size;
    }
    if (ok)
        ok = zeros(layout.mapOffset - at);
    if (ok) {
        std::vector<uint8_t> map(size_t(count) * kRscEntrySize);
        for (uint32_t i = 0; i < count; ++i) {
            const Entry& e = layout.entries[i];
            uint8_t* p = map.data() + size_t(i) * kRscEntrySize;
            platform::StoreU16LE(p, uint16_t(e.id));
            platform::StoreU16LE(p + 2, e.attributes);
            platform::StoreU32LE(p + 4, e.type);
            platform::StoreU32LE(p + 8, e.offset);
            platform::StoreU32LE(p + 12, e.size);
        }
        ok = put(map.data(), map.size());
    }
    // The new file replaces the old one together with its permissions, so the old mode is copied
    // over, or 0644 set for a new file.
    struct stat st;
    if (ok && ::stat(m_path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else if (ok)
        ::fchmod(fd, 0644);
    if (ok && !io.Sync(fd))
        ok = fail(RscStatusFromErrno(errno));
    // Taken from the finished file before the rename, which changes neither inode nor modification
    // time, so Refresh does not mistake our own save for someone else's.
    if (ok && ::fstat(fd, &st) != 0)
        ok = fail(RscStatusFromErrno(errno));
    if (ok && !io.Rename(temp, m_path))
        ok = fail(RscStatusFromErrno(errno));
    if (!ok) {
        ::close(fd);
        ::unlink(temp.c_str());
        return status ? status : int16_t(kRscFileGeneric);
    }
    // The rename is durable once the folder is.
    const int dir = ::open(FolderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // The old descriptor was the source of the copied blocks and is closed only now that the new
    // file is in place.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_fileMarker = 0;
    m_identity = {st.st_dev, st.st_ino, st.st_size,
                  int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    // All data is now in the file at its new offset, so source follows and the pending buffers are
    // dropped.
    for (Entry& e : layout.entries) {
        e.source = e.offset;
        e.pending.reset();
    }
    m_layout = std::move(layout);
    m_mapValid = true;
    return kRscOk;
}

// Places a new record in the layout without touching the disk. The bytes wait in pending until
// Save; being shared, they are not duplicated when a layout is copied.
int16_t CResFile::AddEntry(Layout& layout, Handle handle,
                           std::shared_ptr<const std::vector<uint8_t>> data, uint32_t type,
                           int16_t id)
{
    const uint32_t size = uint32_t(data->size());
    // Offsets are 32 bits wide, so the worst case, the block appended and the map one entry
    // longer, must fit. The gaps are not considered here; AddAndSave closes them and asks again.
    const uint64_t grown =
        uint64_t(layout.mapOffset) + size + uint64_t(layout.entries.size() + 1) * kRscEntrySize;
    if (grown > UINT32_MAX)
        return kRscDiskFull;
    Entry e;
    e.id = id;
    e.attributes = kRscNativeOrder;
    e.type = type;
    e.size = size;
    e.handle = handle;
    e.pending = std::move(data);
    const int64_t gap = FindFreeSpace(layout, size);
    if (gap >= 0) {
        e.offset = uint32_t(gap);
        layout.entries.push_back(std::move(e));
        // Keeps the ascending order. The sort is stable so that an empty record already at this
        // offset stays in front of the new block; the other way round ParseMap would find the two
        // overlapping.
        std::stable_sort(layout.entries.begin(), layout.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    } else {
        e.offset = layout.mapOffset;
        layout.mapOffset += size;
        layout.entries.push_back(std::move(e));
    }
    return kRscOk;
}

int16_t CResFile::AddAndSave(Layout layout, Handle handle,
                             std::shared_ptr<const std::vector<uint8_t>> data, uint32_t type,
                             int16_t id)
{
    // Kept because AddEntry may alter the layout and Save consumes it. The second attempt is made
    // only if closing gaps changes something.
    Layout before = layout;
    int16_t status = AddEntry(layout, handle, data, type, id);
    if (status == kRscOk)
        status = Save(std::move(layout));
    // A full disk may still take the record once the gaps are closed; the
    // place is chosen again on the closed-up layout.
    if (status == kRscDiskFull && CompactLayout(before)) {
        status = AddEntry(before, handle, data, type, id);
        if (status == kRscOk)
            status = Save(std::move(before));
    }
    return status;
}

// --- look-ups ----------------------------------------------------------------------------

int CResFile::FindEntry(uint32_t type, int16_t id) const
{
    for (size_t i = 0; i < m_layout.entries.size(); ++i)
        if (m_layout.entries[i].type == type && m_layout.entries[i].id == id)
            return int(i);
    return -1;
}

int CResFile::FindHandle(Handle handle) const
{
    // Records not yet loaded have a null handle, so a null search would otherwise match the first
    // of them.
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_layout.entries.size(); ++i)
        if (m_layout.entries[i].handle == handle)
            return int(i);
    return -1;
}

bool CResFile::IsOrphan(Handle handle) const
{
    return handle && std::find(m_orphans.begin(), m_orphans.end(), handle) != m_orphans.end();
}

void CResFile::ReportError(int16_t, int16_t, int16_t) const
{
    // Callers see every failure in the status they get back; nothing more is
    // reported from here.
}

// --- records -----------------------------------------------------------------------------

int16_t CResFile::AddResource(Handle handle, uint32_t type, int16_t id)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!Refresh())
        return kRscNoMap;
    if (FindHandleSlot(handle) < 0)
        return kRscBadHandle;
    if (FindHandle(handle) >= 0 || FindEntry(type, id) >= 0)
        return kRscDuplicate;
    const char* bytes = DerefHandle(handle);
    auto data = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + GetHandleSize(handle));
    const int16_t status = AddAndSave(m_layout, handle, std::move(data), type, id);
    // An orphan added again now belongs to a map entry; left in both places it would be disposed
    // twice.
    if (status == kRscOk)
        std::erase(m_orphans, handle);
    else
        ReportError(1, status, kOpAdd);
    return status;
}

// Adds the record with no handle attached, so the caller keeps the buffer and a later GetResource
// loads the bytes from the file. Null data is accepted with size 0.
int16_t CResFile::AddResourceData(const void* data, int32_t size, uint32_t type, int16_t id)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (size < 0)
        return kRscNegativeCount;
    if (!data && size > 0)
        return kRscBadHandle;
    if (!Refresh())
        return kRscNoMap;
    if (FindEntry(type, id) >= 0)
        return kRscDuplicate;
    const auto* bytes = static_cast<const uint8_t*>(data);
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + size);
    return AddAndSave(m_layout, nullptr, std::move(copy), type, id);
}

// Writes back the present content of a loaded handle. A record of 100 bytes that shrinks to 80
// keeps its offset and leaves a gap of 20; one that grows is placed again. Orphans are not in the
// map and give kRscNotFound.
int16_t CResFile::ChangeResource(Handle handle)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!Refresh())
        return kRscNoMap;
    const int at = FindHandle(handle);
    if (at < 0)
        return kRscNotFound;
    const char* bytes = DerefHandle(handle);
    auto data = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + GetHandleSize(handle));
    Layout layout = m_layout;
    Entry& e = layout.entries[size_t(at)];
    if (data->size() > e.size) {
        // The old block becomes a gap and the record goes where it fits.
        const uint32_t type = e.type;
        // Type and id are copied out because e refers into the vector and is no longer valid after
        // the erase.
        const int16_t id = e.id;
        layout.entries.erase(layout.entries.begin() + at);
        return AddAndSave(std::move(layout), handle, std::move(data), type, id);
    }
    e.attributes = kRscNativeOrder;
    e.size = uint32_t(data->size());
    e.pending = std::move(data);
    return Save(std::move(layout));
}

// Loads a record on first use and returns the same handle on later calls. Null stands for a closed
// file, a bad map, a missing record, lack of memory or a read error alike. The bytes are as
// stored; putting them in native order is up to the user of the record.
Handle CResFile::GetResource(uint32_t type, int16_t id)
{
    if (!IsFileOpen()) {
        ReportError(0, kRscNotOpen, kOpGet);
        return nullptr;
    }
    if (!Refresh())
        return nullptr;
    const int at = FindEntry(type, id);
    if (at < 0)
        return nullptr;
    Entry& e = m_layout.entries[size_t(at)];
    if (e.handle)
        return e.handle;
    Handle h = NewHandle(e.size);
    if (!h)
        return nullptr;
    if (e.size && !ReadAt(m_fd, DerefHandle(h), e.size, e.offset)) {
        ::DisposeHandle(h);
        return nullptr;
    }
    e.handle = h;
    return h;
}

// Reads from the file even if the record is loaded, so changes made in a handle but not yet
// written by ChangeResource do not appear. A larger buffer is fine; the bytes beyond the record
// are left untouched.
int16_t CResFile::ReadResource(void* buffer, int32_t bufferSize, uint32_t type, int16_t id)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!Refresh())
        return kRscNoMap;
    const int at = FindEntry(type, id);
    if (at < 0)
        return kRscNotFound;
    const Entry& e = m_layout.entries[size_t(at)];
    if (bufferSize < 0 || uint32_t(bufferSize) < e.size)
        return kRscBufferTooSmall;
    if (e.size && (!buffer || !ReadAt(m_fd, buffer, e.size, e.offset)))
        return kRscFileGeneric;
    return kRscOk;
}

// Gives the handle to the caller, who must dispose of it. The record stays in the file, and the
// next GetResource loads a fresh copy.
int16_t CResFile::DetachResource(Handle handle)
{
    if (!IsFileOpen())
        return m_status = kRscNotOpen;
    const int at = FindHandle(handle);
    if (at >= 0) {
        m_layout.entries[size_t(at)].handle = nullptr;
        return m_status = kRscOk;
    }
    if (IsOrphan(handle)) {
        std::erase(m_orphans, handle);
        return m_status = kRscOk;
    }
    return m_status = kRscNotFound;
}

// Frees the memory of a loaded record but leaves the record in the file. A handle that this object
// does not hold is refused.
int16_t CResFile::ReleaseResource(Handle handle)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!handle)
        return kRscBadHandle;
    const int at = FindHandle(handle);
    if (at >= 0)
        m_layout.entries[size_t(at)].handle = nullptr;
    else if (IsOrphan(handle))
        std::erase(m_orphans, handle);
    else
        return kRscBadHandle;
    ::DisposeHandle(handle);
    return kRscOk;
}

// Unlike ReleaseResource, this disposes of the handle whether or not it is known here, and works
// with the file closed. Any reference is cleared first, so ReleaseAll does not free it again.
int16_t CResFile::DisposeHandle(Handle handle)
{
    const int at = FindHandle(handle);
    if (at >= 0)
        m_layout.entries[size_t(at)].handle = nullptr;
    std::erase(m_orphans, handle);
    ::DisposeHandle(handle);
    return kRscOk;
}

// Deletes the record from the file. The handle is not disposed: after a successful save no entry
// refers to it and it is left to the caller.
int16_t CResFile::RemoveResource(Handle handle)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!handle)
        return kRscBadHandle;
    if (!Refresh())
        return kRscNoMap;
    const int at = FindHandle(handle);
    if (at < 0)
        return kRscHandleNotInMap;
    Layout layout = m_layout;
    layout.entries.erase(layout.entries.begin() + at);
    return Save(std::move(layout));
}

// Both ends are included: 10 to 12 removes ids 10, 11 and 12. Negative ids cannot be removed this
// way.
int16_t CResFile::RemoveRange(uint32_t type, int16_t first, int16_t last)
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (first < 0 || last < first)
        return kRscBadRange;
    if (!Refresh())
        return kRscNoMap;
    Layout layout = m_layout;
    std::vector<Handle> loaded;
    std::erase_if(layout.entries, [&](const Entry& e) {
        const bool inRange = e.type == type && e.id >= first && e.id <= last;
        if (inRange && e.handle)
            loaded.push_back(e.handle);
        return inRange;
    });
    // Nothing matched, so the file is not rewritten and the call still succeeds.
    if (layout.entries.size() == m_layout.entries.size())
        return kRscOk;
    const int16_t status = Save(std::move(layout));
    // The handles are freed only after the save; if it failed, m_layout would still refer to them.
    if (status == kRscOk)
        for (Handle h : loaded)
            ::DisposeHandle(h);
    return status;
}

bool CResFile::HasResource(uint32_t type, int16_t id)
{
    return IsFileOpen() && Refresh() && FindEntry(type, id) >= 0;
}

// Gives the size recorded in the map, not the handle's present size in memory. An unknown handle
// yields kRscNotFound in place of a size, so the result must be checked against it.
int32_t CResFile::GetResourceSize(Handle handle)
{
    if (!IsFileOpen())
        return 0;
    Refresh();
    const int at = FindHandle(handle);
    return at < 0 ? kRscNotFound : int32_t(m_layout.entries[size_t(at)].size);
}

int16_t CResFile::Compact()
{
    if (!IsFileOpen())
        return kRscNotOpen;
    if (!Refresh())
        return kRscNoMap;
    Layout layout = m_layout;
    if (!CompactLayout(layout))
        return kRscOk;
    const int16_t status = Save(std::move(layout));
    if (status != kRscOk)
        ReportError(1, status, kOpCompact);
    return status;
}

// Handles are cleared as they are freed, so a second call does nothing.
void CResFile::ReleaseAll()
{
    for (Entry& e : m_layout.entries) {
        if (e.handle)
            ::DisposeHandle(e.handle);
        e.handle = nullptr;
    }
    for (Handle h : m_orphans)
        ::DisposeHandle(h);
    m_orphans.clear();
}

// --- pictures ----------------------------------------------------------------------------

int16_t CResFile::WriteSprite(int16_t spriteId, int16_t recordId)
{
    if (!IsFileOpen()) {
        ReportError(1, kRscNotOpen, kOpWriteSprite);
        return 0;
    }
    if (!Refresh())
        return 0;
    int16_t width = 0, height = 0;
    GetSpriteSize(spriteId, &width, &height);
    const uint8_t* bits = GetSpriteBits(spriteId);
    const int16_t rowBytes = GetSpriteRowBytes(spriteId);
    if (!bits || width <= 0 || height <= 0 || rowBytes < width) {
        ReleaseSpriteBits(spriteId);
        return 0;
    }
    auto data = std::make_shared<std::vector<uint8_t>>(4 + size_t(width) * size_t(height));
    platform::StoreU16LE(data->data(), uint16_t(width));
    platform::StoreU16LE(data->data() + 2, uint16_t(height));
    // Rows in memory may be longer than the picture is wide, so they are copied one by one and the
    // padding is left out.
    for (int y = 0; y < height; ++y)
        std::memcpy(data->data() + 4 + size_t(y) * size_t(width),
                    bits + size_t(y) * size_t(rowBytes), size_t(width));
    ReleaseSpriteBits(spriteId);

    // The old picture goes in the same save that adds the new one, so the
    // slot holds one of the two whatever happens.
    Layout layout = m_layout;
    // The handle of the old picture is noted here but freed only after the save, because on
    // failure m_layout still holds it.
    Handle old = nullptr;
    const int at = FindEntry(kRscTypeSprite, recordId);
    if (at >= 0) {
        old = layout.entries[size_t(at)].handle;
        layout.entries.erase(layout.entries.begin() + at);
    }
    const int16_t status =
        AddAndSave(std::move(layout), nullptr, std::move(data), kRscTypeSprite, recordId);
    if (status != kRscOk) {
        // The answer is only yes or no; the cause stays for the caller.
        m_status = status;
        ReportError(1, status, kOpWriteSprite);
        return 0;
    }
    if (old)
        ::DisposeHandle(old);
    return 1;
}

// Makes a new sprite from a record and returns its id, or 0. The handle is only a stopover and is
// released on each way out once it has been obtained.
int16_t CResFile::ReadSprite(int16_t recordId)
{
    Handle h = GetResource(kRscTypeSprite, recordId);
    if (!h)
        return 0;
    const int at = FindHandle(h);
    const uint32_t size = GetHandleSize(h);
    // The flag belongs to the record, not the file: after a save, big-endian records can lie
    // beside native ones.
    const bool native = at >= 0 && (m_layout.entries[size_t(at)].attributes & kRscNativeOrder);
    const auto* p = reinterpret_cast<const uint8_t*>(DerefHandle(h));
    int width = 0, height = 0;
    if (size >= 4) {
        // The cast makes values above 32767 negative, so 40000 becomes -25536 and fails the range
        // test below.
        width = int16_t(native ? platform::LoadU16LE(p) : platform::LoadU16BE(p));
        height = int16_t(native ? platform::LoadU16LE(p + 2) : platform::LoadU16BE(p + 2));
    }
    // A record shorter than 4 bytes leaves width at 0 and is refused by the first test, before
    // size - 4 could wrap round. The largest picture, 640 by 480, needs 307200 bytes after the two
    // numbers.
    if (width < 1 || width > kMaxSpriteWidth || height < 1 || height > kMaxSpriteHeight ||
        size - 4 < uint32_t(width) * uint32_t(height)) {
        ReportError(1, kRscBadSpriteSize, kOpReadSprite);
        ReleaseResource(h);
        return 0;
    }
    const int16_t id = NewSprite(int16_t(width), int16_t(height), 1);
    uint8_t* bits = id > 0 ? GetSpriteBits(id) : nullptr;
    const int16_t rowBytes = id > 0 ? GetSpriteRowBytes(id) : 0;
    if (!bits || rowBytes < width) {
        if (id > 0)
            DisposeSprite(id);
        ReleaseResource(h);
        return 0;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + size_t(y) * size_t(rowBytes), p + 4 + size_t(y) * size_t(width),
                    size_t(width));
    ReleaseSpriteBits(id);
    // Comes after the copy because p points into the handle's memory.
    ReleaseResource(h);
    return id;
}
