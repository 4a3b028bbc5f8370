/*
 * Reads and writes little- and big-endian fields with bounds checks. Each read asks Take for its
 * bytes, and Take alone moves the position forward, so a failed read consumes nothing. The Put
 * methods encode into a small local array and append it through PutBytes, while the Patch methods
 * overwrite bytes already in the buffer.
 */
#include "platform/byteorder.h"

#include <cstring>
#include <stdexcept>

namespace platform {

bool ByteReader::Take(size_t n, const uint8_t*& p)
{
    // m_pos stays at or below m_size, so this subtraction cannot wrap, while m_pos + n could for a
    // huge n. At position 8 of 10, a request for 3 fails because only 2 remain.
    if (m_failed || n > m_size - m_pos) {
        m_failed = true;
        return false;
    }
    p = m_data + m_pos;
    m_pos += n;
    return true;
}

bool ByteReader::ReadU8(uint8_t& v)
{
    const uint8_t* p;
    if (!Take(1, p))
        return false;
    v = *p;
    return true;
}

// The cast after the load gives the signed readers their sign: bytes FF FE load as 0xFEFF, which
// ReadI16LE returns as -257.
#define KV_READ(name, type, n, load)                                                               \
    bool ByteReader::name(type& v)                                                                 \
    {                                                                                              \
        const uint8_t* p;                                                                          \
        if (!Take(n, p))                                                                           \
            return false;                                                                          \
        v = static_cast<type>(load(p));                                                            \
        return true;                                                                               \
    }
KV_READ(ReadU16LE, uint16_t, 2, LoadU16LE)
KV_READ(ReadU16BE, uint16_t, 2, LoadU16BE)
KV_READ(ReadU32LE, uint32_t, 4, LoadU32LE)
KV_READ(ReadU32BE, uint32_t, 4, LoadU32BE)
KV_READ(ReadI16LE, int16_t, 2, LoadU16LE)
KV_READ(ReadI16BE, int16_t, 2, LoadU16BE)
KV_READ(ReadI32LE, int32_t, 4, LoadU32LE)
KV_READ(ReadI32BE, int32_t, 4, LoadU32BE)
#undef KV_READ

bool ByteReader::ReadBytes(void* out, size_t n)
{
    const uint8_t* p;
    if (!Take(n, p))
        return false;
    // memcpy must not be handed null pointers even for zero bytes, so an empty read skips it.
    if (n)
        std::memcpy(out, p, n);
    return true;
}

bool ByteReader::Skip(size_t n)
{
    const uint8_t* p;
    return Take(n, p);
}

bool ByteReader::Seek(size_t offset)
{
    // An offset equal to the size is allowed and leaves nothing to read. A reader that has failed
    // cannot be revived by seeking.
    if (m_failed || offset > m_size) {
        m_failed = true;
        return false;
    }
    m_pos = offset;
    return true;
}

void ByteWriter::PutU16LE(uint16_t v)
{
    uint8_t b[2];
    StoreU16LE(b, v);
    PutBytes(b, 2);
}

void ByteWriter::PutU16BE(uint16_t v)
{
    uint8_t b[2];
    StoreU16BE(b, v);
    PutBytes(b, 2);
}

void ByteWriter::PutU32LE(uint32_t v)
{
    uint8_t b[4];
    StoreU32LE(b, v);
    PutBytes(b, 4);
}

void ByteWriter::PutU32BE(uint32_t v)
{
    uint8_t b[4];
    StoreU32BE(b, v);
    PutBytes(b, 4);
}

void ByteWriter::PutBytes(const void* data, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_buf.insert(m_buf.end(), p, p + n);
}

void ByteWriter::PatchU16LE(size_t offset, uint16_t v)
{
    // Comparing the offset first keeps the subtraction from wrapping. Offset 9 in a 10-byte buffer
    // leaves 1 byte, so it throws.
    if (offset > m_buf.size() || m_buf.size() - offset < 2)
        throw std::out_of_range("ByteWriter::PatchU16LE");
    StoreU16LE(m_buf.data() + offset, v);
}

void ByteWriter::PatchU32LE(size_t offset, uint32_t v)
{
    if (offset > m_buf.size() || m_buf.size() - offset < 4)
        throw std::out_of_range("ByteWriter::PatchU32LE");
    StoreU32LE(m_buf.data() + offset, v);
}

} // namespace platform
