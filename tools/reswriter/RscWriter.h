#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reswriter {

// Writes a typed resource file (".rsc") in either byte order: the 16-byte
// header, the records one after another from offset 16, and the map. A
// big-endian file carries the tag "MAC " and every number of header and map
// in that order; its records' attributes say the data is not in the reader's
// order (bit 15 clear), so the records' own numbers must be big-endian too
// (RscSpriteRecord does that).
class RscFileWriter
{
public:
    explicit RscFileWriter(bool bigEndian = false) : m_bigEndian(bigEndian) {}

    // Throws std::invalid_argument for a (type, id) that is already present.
    void Add(uint32_t type, int16_t id, std::vector<uint8_t> data);

    std::vector<uint8_t> Build() const;
    // Through a temporary file renamed over the target.
    bool Write(const std::string& path, std::string* error = nullptr) const;

private:
    struct Record
    {
        uint32_t type;
        int16_t id;
        std::vector<uint8_t> data;
    };
    bool m_bigEndian;
    std::vector<Record> m_records;
};

// A 'sprt' record: i16 width, i16 height, then the rows without padding.
std::vector<uint8_t> RscSpriteRecord(int16_t width, int16_t height,
                                     const std::vector<uint8_t>& pixels, bool bigEndian = false);

} // namespace reswriter
