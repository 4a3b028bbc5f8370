#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reswriter {

// The in-memory value of a three- or four-character type code ("SPR" is
// 0x00535052), the value the engine looks items up by.
uint32_t TypeCode(std::string_view code);

// An item's bytes wrapped as a compressed data file: the marker text and its
// zero byte, the u32 sizes (uncompressed, then compressed) and the zlib
// stream.
std::vector<uint8_t> WrapCompressed(const std::vector<uint8_t>& data);

// Collects items and writes an engine resource file: the 8-byte header
// (magic 0x921A, directory offset), the items in the order they were added,
// and the directory sorted by type code value and then id.
class ResFileWriter
{
public:
    // Adds an item; throws std::invalid_argument for a type code that does
    // not fit the file (zero, or three characters with a zero in between) or
    // for a type and id that are already present.
    void Add(uint32_t type, uint16_t id, std::vector<uint8_t> data, uint16_t attributes = 0);
    void Add(std::string_view type, uint16_t id, std::vector<uint8_t> data, uint16_t attributes = 0)
    {
        Add(TypeCode(type), id, std::move(data), attributes);
    }
    // Adds the item in its compressed form (WrapCompressed).
    void AddCompressed(uint32_t type, uint16_t id, const std::vector<uint8_t>& data,
                       uint16_t attributes = 0);
    void AddCompressed(std::string_view type, uint16_t id, const std::vector<uint8_t>& data,
                       uint16_t attributes = 0)
    {
        AddCompressed(TypeCode(type), id, data, attributes);
    }

    size_t Count() const { return m_items.size(); }

    // The file's bytes; throws std::length_error when it would outgrow the
    // format's 32-bit offsets.
    std::vector<uint8_t> Build() const;
    // Writes the file through a temporary file renamed over the target.
    bool Write(const std::string& path, std::string* error = nullptr) const;

private:
    struct Item
    {
        uint32_t type;
        uint16_t id;
        uint16_t attributes;
        std::vector<uint8_t> data;
    };
    std::vector<Item> m_items;
};

} // namespace reswriter
