#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Loads and stores on memory the caller has already bounded.
inline uint16_t LoadU16LE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint16_t LoadU16BE(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t LoadU32LE(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint32_t LoadU32BE(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void StoreU16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32LE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreU16BE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void StoreU32BE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Reads fields from a bounded buffer. A read past the end fails, leaves the
// target untouched and marks the reader failed; later reads fail too, so a
// caller may check once after a run of reads.
class ByteReader
{
public:
    ByteReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_size(size)
    {
    }
    explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

    bool ReadU8(uint8_t& v);
    bool ReadU16LE(uint16_t& v);
    bool ReadU16BE(uint16_t& v);
    bool ReadU32LE(uint32_t& v);
    bool ReadU32BE(uint32_t& v);
    bool ReadI16LE(int16_t& v);
    bool ReadI16BE(int16_t& v);
    bool ReadI32LE(int32_t& v);
    bool ReadI32BE(int32_t& v);
    bool ReadBytes(void* out, size_t n);
    bool Skip(size_t n);
    bool Seek(size_t offset);

    size_t Offset() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_failed ? 0 : m_size - m_pos; }
    bool Ok() const { return !m_failed; }
    const uint8_t* Current() const { return m_data + m_pos; }

private:
    bool Take(size_t n, const uint8_t*& p);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Appends fields to a growing buffer.
class ByteWriter
{
public:
    void PutU8(uint8_t v) { m_buf.push_back(v); }
    void PutU16LE(uint16_t v);
    void PutU16BE(uint16_t v);
    void PutU32LE(uint32_t v);
    void PutU32BE(uint32_t v);
    void PutBytes(const void* data, size_t n);
    void PutString(const std::string& s) { PutBytes(s.data(), s.size()); }
    void PutZeros(size_t n) { m_buf.insert(m_buf.end(), n, 0); }
    // Overwrites a field written earlier; the field must lie inside the buffer.
    void PatchU16LE(size_t offset, uint16_t v);
    void PatchU32LE(size_t offset, uint32_t v);

    size_t Size() const { return m_buf.size(); }
    const std::vector<uint8_t>& Data() const { return m_buf; }
    std::vector<uint8_t> Take() { return std::move(m_buf); }

private:
    std::vector<uint8_t> m_buf;
};

} // namespace platform
