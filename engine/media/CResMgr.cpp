#include "engine/media/CResMgr.h"

#include "engine/media/FileRetry.h"
#include "engine/media/MediaHost.h"
#include "platform/byteorder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The most a deflate stream can expand: one 258-byte match per two bits.
constexpr uint64_t kMaxInflateRatio = 1032;

// Compressed items start with this text, its zero byte, the two sizes and
// then the zlib stream.
constexpr char kCompressedMarker[] = "ZLIB COMPRESSED DATA FILE";
constexpr uint32_t kMarkerProbe = 100;

} // namespace

CResMgr::CResMgr() : m_marker(kCompressedMarker)
{
}

CResMgr::~CResMgr()
{
    // Not through the retry layer: its CD check may end the program by an
    // exception, which must not leave a destructor.
    DropCache();
    if (m_file)
        std::fclose(m_file);
}

int CResMgr::Open(const std::string& path)
{
    Close();

    FILE* f = FileOpenRetry(path, "rb");
    if (!f)
        return 0;
    auto fail = [f]() {
        FileCloseRetry(f);
        return 0;
    };

    // The size comes first: a file shorter than the header is no resource
    // file, and reading its header would only ask for the CD in vain.
    if (SeekWithRetry(f, 0, SEEK_END) != 0)
        return fail();
    int64_t fileSize = 0;
    if (FileSizeRetry(f, fileSize) != 0 || fileSize < static_cast<int64_t>(kHeaderSize))
        return fail();
    uint8_t header[kHeaderSize];
    if (SeekWithRetry(f, 0, SEEK_SET) != 0)
        return fail();
    if (ReadWithRetry(header, sizeof header, 1, f) < 1)
        return fail();
    if (platform::LoadU16LE(header) != kMagic)
        return fail();

    // A directory that starts inside the header or beyond the end of the
    // file would give a nonsense entry count.
    const uint64_t dirOffset = platform::LoadU32LE(header + 2);
    if (dirOffset < kHeaderSize || dirOffset > static_cast<uint64_t>(fileSize))
        return fail();
    const uint64_t count = (static_cast<uint64_t>(fileSize) - dirOffset) / kEntrySize;

    std::vector<uint8_t> raw;
    std::vector<CResDirEntry> directory;
    try {
        raw.resize(count * kEntrySize);
        directory.resize(count);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (SeekWithRetry(f, static_cast<int64_t>(dirOffset), SEEK_SET) != 0)
        return fail();
    if (count > 0 && ReadWithRetry(raw.data(), kEntrySize, count, f) < count)
        return fail();

    for (size_t i = count; i-- > 0;) {
        const uint8_t* p = raw.data() + i * kEntrySize;
        CResDirEntry& e = directory[i];
        e.type = ResTypeFromFileBytes(p);
        e.id = platform::LoadU16LE(p + 4);
        e.offset = platform::LoadU32LE(p + 6);
        e.size = platform::LoadU32LE(p + 10);
        e.position = 0;
        e.attributes = platform::LoadU16LE(p + 14);
        e.owner = this;
    }

    m_file = f;
    m_fileSize = static_cast<uint64_t>(fileSize);
    std::memcpy(m_header, header, sizeof header);
    m_directory = std::move(directory);
    return 1;
}

int CResMgr::Close()
{
    DropCache();
    if (m_file) {
        m_directory.clear();
        m_directory.shrink_to_fit();
        FileCloseRetry(m_file);
        m_file = nullptr;
        m_fileSize = 0;
    }
    return 1;
}

CResDirEntry* CResMgr::FindItem(uint32_t type, uint32_t id)
{
    if (m_directory.empty())
        return nullptr;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(m_directory.size()) - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        CResDirEntry& e = m_directory[static_cast<size_t>(middle)];
        // Plain ordering of the unsigned values: the same order the files are
        // written in, for every code.
        const bool less = type < e.type || (type == e.type && id < e.id);
        const bool greater = type > e.type || (type == e.type && id > e.id);
        if (!less && !greater)
            return &e;
        if (less)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

int CResMgr::ReadBytes(void* buffer, uint32_t count, uint64_t offset)
{
    if (!m_file)
        return 0;
    // A block that lies (partly) beyond the end of the file cannot be read
    // from any medium; refuse it before the retry layer asks for the CD.
    if (offset > m_fileSize || count > m_fileSize - offset)
        return 0;
    if (count == 0)
        return 1;
    if (SeekWithRetry(m_file, static_cast<int64_t>(offset), SEEK_SET) != 0)
        return 0;
    return ReadWithRetry(buffer, count, 1, m_file) == 1 ? 1 : 0;
}

int CResMgr::Read(void* buffer, CResDirEntry* entry, uint32_t count)
{
    if (!entry)
        return 0;
    if (GetMediaHost().IsWin32s() && ServeFromCache(buffer, entry, count))
        return 1;
    if (!ReadBytes(buffer, count, uint64_t{entry->offset} + entry->position))
        return 0;
    entry->position += count;
    return 1;
}

int CResMgr::ReadAt(void* buffer, CResDirEntry* entry, uint32_t count, uint32_t position)
{
    if (!entry)
        return 0;
    entry->position = position;
    return Read(buffer, entry, count);
}

int CResMgr::ReadItem(void* buffer, CResDirEntry* entry)
{
    if (!entry)
        return 0;
    return ReadBytes(buffer, entry->size, entry->offset);
}

std::unique_ptr<uint8_t[]> CResMgr::ReadCompressedItem(CResDirEntry* entry, uint32_t& size)
{
    if (!entry)
        return nullptr;
    const uint32_t markerLength = static_cast<uint32_t>(m_marker.size());
    const uint32_t dataStart = markerLength + 9;
    // The item must hold at least the marker, its zero byte and both sizes.
    if (entry->size < dataStart)
        return nullptr;

    // The probe never reaches past the item: a small item is followed by
    // other items or the directory, not by more of itself.
    uint8_t probe[kMarkerProbe + 1] = {};
    const uint32_t probeLength = std::min(kMarkerProbe, entry->size);
    entry->position = 0;
    if (!Read(probe, entry, probeLength))
        return nullptr;
    // The sizes are read at fixed places after the marker, so the marker has
    // to start the item.
    const size_t textLength = strnlen(reinterpret_cast<const char*>(probe), probeLength);
    if (textLength < markerLength || std::memcmp(probe, m_marker.data(), markerLength) != 0)
        return nullptr;

    uint8_t field[4];
    if (!ReadAt(field, entry, 4, markerLength + 1))
        return nullptr;
    const uint32_t expandedSize = platform::LoadU32LE(field);
    if (!ReadAt(field, entry, 4, markerLength + 5))
        return nullptr;
    const uint32_t packedSize = platform::LoadU32LE(field);
    // The stream must lie inside the item, and the item's stream inside the
    // file, before any memory is spent on it.
    if (packedSize > entry->size - dataStart ||
        uint64_t{entry->offset} + dataStart + packedSize > m_fileSize)
        return nullptr;
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow)
                                          uint8_t[std::max<uint32_t>(packedSize, 1)]);
    if (!packed || !ReadAt(packed.get(), entry, packedSize, dataStart))
        return nullptr;

    // No stream of packedSize bytes inflates past this bound, so a claimed
    // size beyond it cannot be met anyway; capping the buffer keeps a false
    // claim from costing gigabytes.
    const uint64_t capacity =
        std::min<uint64_t>(expandedSize, uint64_t{packedSize} * kMaxInflateRatio);
    std::unique_ptr<uint8_t[]> expanded(
        new (std::nothrow) uint8_t[static_cast<size_t>(std::max<uint64_t>(capacity, 1))]);
    if (!expanded)
        return nullptr;

    uLongf outLength = static_cast<uLongf>(capacity);
    const int rc = uncompress(expanded.get(), &outLength, packed.get(), packedSize);
    if (rc != Z_OK)
        return nullptr;
    size = static_cast<uint32_t>(outLength);
    return expanded;
}

void CResMgr::DropCache()
{
    m_cacheBuffer.reset();
    m_cacheSize = 0;
    m_cacheEntry = nullptr;
    m_cacheId = -3;
    m_cachePos = 0;
    m_cacheRemaining = 0;
}

bool CResMgr::ServeFromCache(void* buffer, CResDirEntry* entry, uint32_t count)
{
    if (entry->type != kResTypeSound && entry->type != kResTypePalette &&
        entry->type != kResTypeSprite) {
        m_cacheRefused = false;
        return false;
    }

    // The entry itself is compared as well as its type and id: two entries
    // with the same key must not share the buffer of one of them.
    const bool cached = m_cacheEntry == entry && m_cacheType == entry->type &&
                        m_cacheId == static_cast<int32_t>(entry->id);
    if (!cached) {
        m_cacheBuffer.reset();
        m_cacheType = entry->type;
        m_cacheId = static_cast<int32_t>(entry->id);
        m_cacheEntry = entry;
        m_cacheSize = 0;
        std::unique_ptr<uint8_t[]> fill;
        if (entry->size <= kCacheLimit)
            fill.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(entry->size, 1)]);
        if (!fill || !ReadBytes(fill.get(), entry->size, entry->offset)) {
            // Nothing of an earlier item may survive a failed fill: the
            // position and count below would otherwise serve from no buffer.
            m_cachePos = 0;
            m_cacheRemaining = 0;
            m_cacheRefused = true;
            return false;
        }
        m_cacheBuffer = std::move(fill);
        m_cacheSize = entry->size;
        m_cachePos = 0;
        m_cacheRemaining = entry->size;
        m_cacheRefused = false;
    } else if (m_cacheRefused || !m_cacheBuffer) {
        return false;
    }

    if (entry->position != m_cachePos) {
        if (entry->position != 0) {
            DropCache();
            return false;
        }
        m_cachePos = 0;
        m_cacheRemaining = m_cacheSize;
    }
    if (m_cacheRemaining < count) {
        DropCache();
        return false;
    }
    if (count > 0)
        std::memcpy(buffer, m_cacheBuffer.get() + m_cachePos, count);
    entry->position += count;
    m_cachePos += count;
    m_cacheRemaining -= count;
    if (m_cacheRemaining == 0)
        DropCache();
    return true;
}
