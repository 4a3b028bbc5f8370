#pragma once

// Typed resource files (".rsc"): a child's saved work, one file per module.
// Records of any length are keyed by a four-character type and a 16-bit id
// and loaded on demand into memory handles. Layout: a 16-byte header (map
// offset, map size, record count, byte-order tag), the record data from
// offset 16 on with gaps allowed, and the map of 20-byte entries at the end.
//
// Every change is written as a whole new file beside the old one, synced and
// renamed over it, so a failure at any step leaves the previous records as
// they were. A file is checked against its own size before it is trusted; a
// corrupt one is refused (status kNoMap) and never written. Another object
// (or program) that changed the file is noticed before each operation and
// the map read again.

#include "engine/runtime/MemoryHandles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

constexpr uint32_t MakeRscType(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

constexpr uint32_t kRscTypeSprite = MakeRscType("sprt");

// Status codes; 0 is success, positive values are file errors.
enum : int16_t {
    kRscOk = 0,
    kRscBufferTooSmall = -1,
    kRscBadModule = -3,
    kRscNotOpen = -5,
    kRscBadSpriteSize = -6,
    kRscBadMove = -7,
    kRscBadHandle = -8,
    kRscDuplicate = -9,
    kRscNegativeCount = -10,
    kRscBadRange = -11,
    kRscHandleNotInMap = -13,
    kRscNoMemory = -14,
    kRscNotFound = -16,
    kRscReadOnly = -19,
    kRscNoMap = -20,
    // File errors.
    kRscFileGeneric = 1,
    kRscFileNotFound = 2,
    kRscPathNotFound = 3,
    kRscTooManyFiles = 4,
    kRscAccessDenied = 5,
    kRscDiskFull = 13,
};

// The status of a failed system call's errno: the nearest file error above.
int16_t RscStatusFromErrno(int error);

// Attribute bit 15: the record's numbers are in this program's byte order.
constexpr uint16_t kRscNativeOrder = 0x8000;
constexpr uint32_t kRscHeaderSize = 16;
constexpr uint32_t kRscEntrySize = 20;

// The file steps a save is made of. Tests install their own to make one of
// them fail; each returns false with errno set.
class CResFileIo
{
public:
    virtual ~CResFileIo() = default;
    // A new empty file in the folder, open for reading and writing; -1 on
    // failure.
    virtual int CreateTemp(const std::string& folder, const std::string& name, std::string& path);
    virtual bool Write(int fd, const void* data, size_t size);
    virtual bool Sync(int fd);
    virtual bool Rename(const std::string& from, const std::string& to);
};

CResFileIo& GetResFileIo();
// Null puts the default back.
void SetResFileIo(CResFileIo* io);

// Removes the temporary files an interrupted save of the file at `path`
// left beside it: the replacement files of the platform's writer (once a
// minute old) and the names earlier versions gave them ("." + name + "-" and
// six letters or digits); regular files only. Returns how many went.
int RemoveStaleSaveTemps(const std::string& path);
// Writes a whole file through the same steps as a save: a temporary file
// beside it, synced, renamed over it. It takes the permissions of the file
// at `modeOf` (by default the old file at `path`; 0644 without one).
// kRscOk or the cause; on failure the old file is as it was.
int16_t WriteWholeFile(const std::string& path, const void* data, size_t size,
                       const std::string& modeOf = {});

class ScopedResFileIo
{
public:
    explicit ScopedResFileIo(CResFileIo& io);
    ~ScopedResFileIo();
    ScopedResFileIo(const ScopedResFileIo&) = delete;
    ScopedResFileIo& operator=(const ScopedResFileIo&) = delete;

private:
    CResFileIo* m_previous;
};

class CResFile
{
public:
    // The name (or, with none, "Mod2000.rsc" .. "Mod6000.rsc" for module ids
    // 2000 .. 6000) in the user's folder (folder mode 1) or where the files
    // the program ships are (ShippedFilePlaces: the program folder, else on
    // a network installation the network folder). A read-write open makes a
    // missing file; a read-only one never creates or writes anything.
    CResFile(int16_t moduleId, const char* name, int16_t folderMode, int16_t reportValue,
             int16_t readOnly);
    // Closes the gaps (read-write files only), closes the file and frees
    // every loaded handle.
    ~CResFile();
    CResFile(const CResFile&) = delete;
    CResFile& operator=(const CResFile&) = delete;

    bool IsFileOpen() const { return m_fileMarker != -1; }
    int16_t IsOpen() const { return IsFileOpen() ? kRscOk : kRscNotOpen; }
    int16_t GetStatus() const { return IsOpen(); }
    // The outcome of construction, destruction or the last detach.
    int16_t GetLastStatus() const { return m_status; }
    int16_t WasOpenAttempted() const { return m_openAttempted ? 1 : 0; }
    const std::string& GetPath() const { return m_path; }

    // The handle's bytes as a new record; the handle becomes the record's.
    int16_t AddResource(Handle handle, uint32_t type, int16_t id);
    int16_t AddResourceData(const void* data, int32_t size, uint32_t type, int16_t id);
    // Writes a loaded record's handle back; a grown record moves.
    int16_t ChangeResource(Handle handle);
    // The loaded handle, or a new one filled from the file; null when there
    // is no such record or it cannot be read.
    Handle GetResource(uint32_t type, int16_t id);
    int16_t ReadResource(void* buffer, int32_t bufferSize, uint32_t type, int16_t id);
    // The caller owns the handle from now on.
    int16_t DetachResource(Handle handle);
    int16_t ReleaseResource(Handle handle);
    int16_t DisposeHandle(Handle handle);
    // The record leaves the map; its loaded handle now belongs to the caller.
    int16_t RemoveResource(Handle handle);
    int16_t RemoveRange(uint32_t type, int16_t first, int16_t last);
    bool HasResource(uint32_t type, int16_t id);
    // The record's size; kRscNotFound for a handle of no record, 0 when the
    // file is not open.
    int32_t GetResourceSize(Handle handle);
    int16_t Compact();
    void ReleaseAll();

    // 'sprt' records: i16 width, i16 height, then the rows without padding.
    int16_t WriteSprite(int16_t spriteId, int16_t recordId);
    int16_t ReadSprite(int16_t recordId);

    struct Entry
    {
        int16_t id = 0;
        uint16_t attributes = 0;
        uint32_t type = 0;
        uint32_t offset = 0;
        uint32_t size = 0;
        Handle handle = nullptr;
        // Where the bytes are now: in the open file at `source`, or in
        // `pending` until the next save.
        uint32_t source = 0;
        std::shared_ptr<const std::vector<uint8_t>> pending;
    };

    struct Layout
    {
        std::vector<Entry> entries; // ascending data offset
        uint32_t mapOffset = kRscHeaderSize;
    };

    // Reads a file's header and map (either byte order) into a layout;
    // kRscNoMap unless they agree with each other and with the file's length.
    static int16_t ParseMap(const uint8_t header[kRscHeaderSize], const uint8_t* map,
                            size_t mapBytes, uint64_t fileLength, Layout& out);
    // The start of a gap of at least `size` bytes, or -1; may compact the
    // layout first when its gaps exceed 5 % of the space in use.
    static int64_t FindFreeSpace(Layout& layout, uint32_t size);
    // Moves the blocks down to be contiguous from offset 16; true when
    // anything moved.
    static bool CompactLayout(Layout& layout);

    const Layout& GetLayout() const { return m_layout; }

private:
    struct Identity
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modified = 0;
        bool operator==(const Identity&) const = default;
    };

    int16_t OpenFile();
    void CloseFile();
    // Reads the map again when the file on disk is no longer the one it was
    // read from; false when the file is closed or holds no usable map.
    bool Refresh();
    int16_t ReadMap();
    int16_t CheckWritable() const;
    int16_t AddEntry(Layout& layout, Handle handle,
                     std::shared_ptr<const std::vector<uint8_t>> data, uint32_t type, int16_t id);
    // Adds the record to a copy of the layout and saves it, compacting and
    // trying again once when the disk was full.
    int16_t AddAndSave(Layout layout, Handle handle,
                       std::shared_ptr<const std::vector<uint8_t>> data, uint32_t type, int16_t id);
    // Writes the layout as the new file; on success it becomes the current
    // one.
    int16_t Save(Layout layout);
    int FindEntry(uint32_t type, int16_t id) const;
    int FindHandle(Handle handle) const;
    bool IsOrphan(Handle handle) const;
    void ReportError(int16_t severity, int16_t code, int16_t operation) const;

    int16_t m_status = kRscOk;
    int16_t m_fileMarker = -1;
    int16_t m_moduleId = 0;
    int16_t m_folderMode = 0;
    int16_t m_reportValue = 0;
    bool m_readOnly = false;
    bool m_writable = false;
    bool m_openAttempted = false;
    bool m_mapValid = false;
    std::string m_name;
    std::string m_path;
    Layout m_layout;
    int m_fd = -1;
    Identity m_identity;
    // Loaded handles whose record went away when another writer changed the
    // file; still ours to free.
    std::vector<Handle> m_orphans;
};
