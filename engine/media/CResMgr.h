#pragma once

#include "engine/media/ResTypes.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CResMgr;

// The type code of a directory entry as stored in a file: the characters in
// reading order, a three-character code followed by one zero byte.
constexpr uint32_t ResTypeFromFileBytes(const uint8_t bytes[4])
{
    if (bytes[3] == 0)
        return (uint32_t{bytes[0]} << 16) | (uint32_t{bytes[1]} << 8) | bytes[2];
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

// One item of a resource file's directory. Items keep pointers to these; they
// stay valid until the file is closed.
struct CResDirEntry
{
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t offset = 0;   // of the item's data from the start of the file
    uint32_t position = 0; // the item's read position
    uint16_t attributes = 0;
    CResMgr* owner = nullptr;
};

// One open engine resource file (".res"): header, items, and a directory
// sorted by (type code, id) that is held in memory and searched by halving.
class CResMgr
{
public:
    static constexpr uint16_t kMagic = 0x921A;
    static constexpr size_t kHeaderSize = 8;
    static constexpr size_t kEntrySize = 16;
    // Items up to this size are served from memory on Win32s.
    static constexpr uint32_t kCacheLimit = 50000;

    CResMgr();
    ~CResMgr();
    CResMgr(const CResMgr&) = delete;
    CResMgr& operator=(const CResMgr&) = delete;

    // Opens the file and loads its directory; 1 on success. A manager that
    // was open is closed first.
    int Open(const std::string& path);
    int Close();
    bool IsOpen() const { return m_file != nullptr; }

    CResDirEntry* FindItem(uint32_t type, uint32_t id);

    // Reads count bytes of the item from its read position and advances the
    // position; on failure the position is unchanged.
    int Read(void* buffer, CResDirEntry* entry, uint32_t count);
    int ReadAt(void* buffer, CResDirEntry* entry, uint32_t count, uint32_t position);
    // The whole item, leaving its read position alone.
    int ReadItem(void* buffer, CResDirEntry* entry);
    // count bytes at an offset from the start of the file; 1 only when all
    // of them were read.
    int ReadBytes(void* buffer, uint32_t count, uint64_t offset);

    // Reads and inflates an item wrapped as a compressed data file. Null when
    // the item is not in that form, does not hold what its header claims, or
    // does not inflate.
    std::unique_ptr<uint8_t[]> ReadCompressedItem(CResDirEntry* entry, uint32_t& size);

private:
    bool ServeFromCache(void* buffer, CResDirEntry* entry, uint32_t count);
    void DropCache();

    // The Win32s read cache: one item per manager.
    uint32_t m_cacheType = 0;
    int32_t m_cacheId = -3;
    uint32_t m_cachePos = 0;
    uint32_t m_cacheRemaining = 0;
    bool m_cacheRefused = false;
    std::unique_ptr<uint8_t[]> m_cacheBuffer;
    uint32_t m_cacheSize = 0;
    const CResDirEntry* m_cacheEntry = nullptr;

    std::string m_marker;
    FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    uint8_t m_header[kHeaderSize] = {};
    std::vector<CResDirEntry> m_directory;
};
