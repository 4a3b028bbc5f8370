/*
 * Collects items in memory and lays them out as one resource file: an 8-byte header, the item data
 * in the order it was added, then a directory sorted by type and id. Add refuses what the
 * directory could not hold unambiguously, and AddCompressed wraps the data before it goes the same
 * way. Build works out the offsets and returns the bytes, and Write puts them on disk. Faults are
 * thrown as exceptions, except from Write, which reports a failed build by returning false.
 */
#include "tools/reswriter/ResWriter.h"

#include "platform/byteorder.h"
#include "platform/files.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace reswriter {

namespace {

constexpr uint16_t kMagic = 0x921A;
constexpr char kCompressedMarker[] = "ZLIB COMPRESSED DATA FILE";

// The four bytes a type code is stored as: its characters in reading order,
// a three-character code followed by a zero byte.
void PutTypeCode(platform::ByteWriter& w, uint32_t type)
{
    // An empty top byte marks a three-character code: "SPR" is 0x00535052 and is stored as 53 50
    // 52 00.
    if ((type >> 24) == 0) {
        w.PutU8(static_cast<uint8_t>(type >> 16));
        w.PutU8(static_cast<uint8_t>(type >> 8));
        w.PutU8(static_cast<uint8_t>(type));
        w.PutU8(0);
    } else {
        w.PutU32BE(type);
    }
}

bool StorableTypeCode(uint32_t type)
{
    // The engine takes a zero fourth byte for the end of a three-character
    // code, so the last three characters of every code must be nonzero.
    return (type & 0xFF) != 0 && ((type >> 8) & 0xFF) != 0 && ((type >> 16) & 0xFF) != 0;
}

} // namespace

uint32_t TypeCode(std::string_view code)
{
    if (code.size() < 3 || code.size() > 4)
        throw std::invalid_argument("type code must have three or four characters: " +
                                    std::string(code));
    uint32_t value = 0;
    for (char c : code)
        value = (value << 8) | static_cast<uint8_t>(c);
    return value;
}

std::vector<uint8_t> WrapCompressed(const std::vector<uint8_t>& data)
{
    if (data.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("item too large to compress");
    // compressBound gives the largest size the result can have. compress2 takes packedLength as
    // the room available and sets it to the length used, so the buffer is cut down afterwards.
    uLongf packedLength = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the item");
    packed.resize(packedLength);

    platform::ByteWriter w;
    w.PutBytes(kCompressedMarker, sizeof kCompressedMarker); // with its zero byte
    // The unpacked length comes first, then the packed one, both 32 bits wide; the size test at
    // the top is there for the first.
    w.PutU32LE(static_cast<uint32_t>(data.size()));
    w.PutU32LE(static_cast<uint32_t>(packed.size()));
    w.PutBytes(packed.data(), packed.size());
    return w.Take();
}

void ResFileWriter::Add(uint32_t type, uint16_t id, std::vector<uint8_t> data, uint16_t attributes)
{
    if (!StorableTypeCode(type))
        throw std::invalid_argument("type code cannot be stored");
    // Looks through all items so far, and throws before the list is touched. Build relies on each
    // type and id being there only once.
    for (const Item& item : m_items)
        if (item.type == type && item.id == id)
            throw std::invalid_argument("duplicate item " + std::to_string(id));
    m_items.push_back({type, id, attributes, std::move(data)});
}

void ResFileWriter::AddCompressed(uint32_t type, uint16_t id, const std::vector<uint8_t>& data,
                                  uint16_t attributes)
{
    Add(type, id, WrapCompressed(data), attributes);
}

std::vector<uint8_t> ResFileWriter::Build() const
{
    platform::ByteWriter w;
    w.PutU16LE(kMagic);
    w.PutU32LE(0); // directory offset, patched below
    w.PutU16LE(0); // reserved

    std::vector<uint32_t> offsets;
    offsets.reserve(m_items.size());
    for (const Item& item : m_items) {
        // Tested before each item is appended, so every offset, and the directory offset after the
        // last item, fits its 32-bit field.
        if (w.Size() + item.data.size() > std::numeric_limits<uint32_t>::max())
            throw std::length_error("resource file larger than 4 GB");
        offsets.push_back(static_cast<uint32_t>(w.Size()));
        w.PutBytes(item.data.data(), item.data.size());
    }
    const size_t dirOffset = w.Size();

    // Sorts indices and not the items, so that offsets[i] still belongs to m_items[i].
    std::vector<size_t> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const Item& x = m_items[a];
        const Item& y = m_items[b];
        // Types compare as numbers, so three-character codes come before four-character ones. No
        // two items compare equal, so the order is fixed even though std::sort is not stable.
        return x.type != y.type ? x.type < y.type : x.id < y.id;
    });
    // Each entry takes 16 bytes. No entry count is written; the directory runs to the end of the
    // file.
    for (size_t i : order) {
        const Item& item = m_items[i];
        PutTypeCode(w, item.type);
        w.PutU16LE(item.id);
        w.PutU32LE(offsets[i]);
        w.PutU32LE(static_cast<uint32_t>(item.data.size()));
        w.PutU16LE(item.attributes);
    }
    // Byte 2 is where the placeholder stands, right after the two-byte magic.
    w.PatchU32LE(2, static_cast<uint32_t>(dirOffset));
    return w.Take();
}

bool ResFileWriter::Write(const std::string& path, std::string* error) const
{
    std::vector<uint8_t> bytes;
    try {
        bytes = Build();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return platform::WriteFileAtomic(path, bytes, error);
}

} // namespace reswriter
