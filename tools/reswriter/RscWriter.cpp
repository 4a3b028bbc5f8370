/*
 * Collects typed records in memory and serialises them in the byte order chosen at construction.
 * Build makes one pass over the records, appending their data to the output while the matching map
 * entries gather in a second buffer. The header is filled in last, when the sizes are known, and
 * the map goes on the end.
 */
#include "tools/reswriter/RscWriter.h"

#include "platform/byteorder.h"
#include "platform/files.h"

#include <stdexcept>

namespace reswriter {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v, bool bigEndian)
{
    uint8_t b[2];
    bigEndian ? platform::StoreU16BE(b, v) : platform::StoreU16LE(b, v);
    out.insert(out.end(), b, b + 2);
}

void Put32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian)
{
    uint8_t b[4];
    bigEndian ? platform::StoreU32BE(b, v) : platform::StoreU32LE(b, v);
    out.insert(out.end(), b, b + 4);
}

} // namespace

void RscFileWriter::Add(uint32_t type, int16_t id, std::vector<uint8_t> data)
{
    // Type and id together form the key, so one id may occur under several types.
    for (const Record& r : m_records)
        if (r.type == type && r.id == id)
            throw std::invalid_argument("record already present");
    m_records.push_back({type, id, std::move(data)});
}

std::vector<uint8_t> RscFileWriter::Build() const
{
    const bool be = m_bigEndian;
    // Sixteen reserved bytes make out.size() a true file offset from the start: the first record
    // lands at 16 and, if it holds 10 bytes, the next at 26, with no alignment.
    std::vector<uint8_t> out(16);
    std::vector<uint8_t> map;
    for (const Record& r : m_records) {
        const uint32_t offset = uint32_t(out.size());
        out.insert(out.end(), r.data.begin(), r.data.end());
        Put16(map, uint16_t(r.id), be);
        Put16(map, be ? 0 : 0x8000, be);
        Put32(map, r.type, be);
        Put32(map, offset, be);
        Put32(map, uint32_t(r.data.size()), be);
        Put32(map, 0, be);
    }
    std::vector<uint8_t> header;
    // Must be read before the map is appended, since out.size() is the map's offset only until
    // then.
    Put32(header, uint32_t(out.size()), be);
    Put32(header, uint32_t(map.size()), be);
    Put32(header, uint32_t(m_records.size()), be);
    const char* tag = be ? "MAC " : "  CP";
    header.insert(header.end(), tag, tag + 4);
    std::copy(header.begin(), header.end(), out.begin());
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

bool RscFileWriter::Write(const std::string& path, std::string* error) const
{
    return platform::WriteFileAtomic(path, Build(), error);
}

std::vector<uint8_t> RscSpriteRecord(int16_t width, int16_t height,
                                     const std::vector<uint8_t>& pixels, bool bigEndian)
{
    std::vector<uint8_t> out;
    Put16(out, uint16_t(width), bigEndian);
    Put16(out, uint16_t(height), bigEndian);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace reswriter
