/*
 * Keeps a length-counted byte string in a buffer of its own. Constructors and assignments pass
 * their bytes to Set; additions go through Append, and Insert combines the two. Set and Append
 * check the length and allocate before they touch the members, so an exception leaves the old text
 * in place. After each change the byte at m_length is a NUL, which does not count towards m_length
 * or m_capacity.
 */
#include "framework/CString2.h"

#include "engine/runtime/CoreApi.h"

#include <cstring>
#include <stdexcept>

namespace {

void EngineStringReader(char* out, std::size_t outSize, int16_t listId, int16_t index)
{
    GetIndexedString(out, outSize, listId, index);
}

IndexedStringReader g_indexedStringReader = EngineStringReader;

// The extra byte holds the terminating NUL, so even a capacity of 0 gives a valid C string.
char* NewBuffer(int32_t capacity)
{
    char* buffer = new char[std::size_t(capacity) + 1];
    buffer[0] = 0;
    return buffer;
}

[[noreturn]] void TooLong()
{
    throw std::length_error("CString2 text would reach 32768 bytes");
}

} // namespace

void SetIndexedStringReader(IndexedStringReader reader)
{
    g_indexedStringReader = reader ? reader : EngineStringReader;
}

int32_t CString2::BoundedLength(const char* text)
{
    return text ? static_cast<int32_t>(strnlen(text, std::size_t(kMaxLength) + 1)) : 0;
}

// The other constructors delegate here first, so m_buffer is valid when they call Set. If Set then
// throws, the destructor still runs and frees the buffer.
CString2::CString2() : m_buffer(NewBuffer(0))
{
}

CString2::CString2(const char* text) : CString2()
{
    Set(text, BoundedLength(text));
}

CString2::CString2(const char* bytes, int32_t length) : CString2()
{
    Set(bytes, length);
}

CString2::CString2(const CString2& other) : CString2()
{
    Set(other.m_buffer, other.m_length);
}

CString2::CString2(int16_t listId, int16_t index) : CString2()
{
    char work[260] = {};
    g_indexedStringReader(work, sizeof work, listId, index);
    // Terminated here whatever the reader wrote, so a reader that fills the whole buffer yields
    // 259 bytes.
    work[sizeof work - 1] = 0;
    Set(work, static_cast<int32_t>(strnlen(work, sizeof work - 1)));
}

CString2::~CString2()
{
    delete[] m_buffer;
}

CString2& CString2::operator=(const CString2& other)
{
    if (this != &other)
        Set(other.m_buffer, other.m_length);
    return *this;
}

CString2& CString2::operator=(const char* text)
{
    Set(text, BoundedLength(text));
    return *this;
}

CString2& CString2::operator+=(const char* text)
{
    Append(text, BoundedLength(text));
    return *this;
}

void CString2::ClearFields()
{
    // Allocated before the old buffer goes, so a failed allocation changes nothing.
    char* empty = NewBuffer(0);
    delete[] m_buffer;
    m_buffer = empty;
    m_length = 0;
    m_capacity = 0;
}

char CString2::GetAt(int32_t index) const
{
    return index >= 0 && index < m_length ? m_buffer[index] : 0;
}

void CString2::SetAt(int32_t index, char byte)
{
    if (index >= 0 && index < m_length)
        m_buffer[index] = byte;
}

void CString2::Set(const char* bytes, int32_t length)
{
    if (length < 0 || bytes == nullptr)
        length = 0;
    // Checked before any member changes, which is what keeps the old text when this throws.
    if (length > kMaxLength)
        TooLong();
    if (length > m_capacity) {
        // The old buffer goes only after the copy: the bytes may lie in it.
        char* buffer = NewBuffer(length);
        std::memcpy(buffer, bytes, std::size_t(length));
        delete[] m_buffer;
        m_buffer = buffer;
        m_capacity = length;
    } else if (length > 0) {
        // The buffer is reused when the text fits, and the source may overlap it, so memcpy would
        // not do.
        std::memmove(m_buffer, bytes, std::size_t(length));
    }
    m_length = length;
    m_buffer[length] = 0;
}

void CString2::Append(const char* bytes, int32_t length)
{
    if (length <= 0 || bytes == nullptr)
        return;
    // Compared by subtraction because m_length + length could overflow for a huge length.
    if (length > kMaxLength - m_length)
        TooLong();
    const int32_t newLength = m_length + length;
    if (newLength > m_capacity) {
        // Appending (part of) the string to itself reads the old buffer, so it is
        // freed last.
        char* buffer = NewBuffer(newLength);
        std::memcpy(buffer, m_buffer, std::size_t(m_length));
        std::memcpy(buffer + m_length, bytes, std::size_t(length));
        delete[] m_buffer;
        m_buffer = buffer;
        m_capacity = newLength;
    } else {
        std::memmove(m_buffer + m_length, bytes, std::size_t(length));
    }
    m_length = newLength;
    m_buffer[newLength] = 0;
}

void CString2::Insert(const char* bytes, int32_t length, int32_t position)
{
    if (length <= 0 || position < 0 || bytes == nullptr)
        return;
    if (position >= m_length) {
        Append(bytes, length);
        return;
    }
    if (length > kMaxLength - m_length)
        TooLong();
    // Joined in a separate string, so the inserted bytes may come from this string's own buffer.
    // Putting "XY" at 2 in "abcd" joins "ab", "XY" and "cd"; the text is replaced only once the
    // whole is ready.
    CString2 joined(m_buffer, position);
    joined.Append(bytes, length);
    joined.Append(m_buffer + position, m_length - position);
    Set(joined.m_buffer, joined.m_length);
}

void CString2::Delete(int32_t position, int32_t count)
{
    if (count < 1 || position < 0 || position >= m_length)
        return;
    // Trimmed to the bytes that are left: deleting 10 from position 3 of a 5-byte text removes 2.
    // Subtracting avoids the overflow that position + count could cause.
    if (count > m_length - position)
        count = m_length - position;
    // The move takes the terminating NUL along.
    std::memmove(m_buffer + position, m_buffer + position + count,
                 std::size_t(m_length - position - count) + 1);
    m_length -= count;
}

int16_t CString2::CountChar(char byte, const char* bytes, int32_t count) const
{
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (bytes[i] == byte)
            ++found;
    }
    // Capped, since a count above 32767 would not fit the return type.
    return static_cast<int16_t>(found > INT16_MAX ? INT16_MAX : found);
}

int32_t CString2::Find(char byte) const
{
    for (int32_t i = 0; i < m_length; ++i) {
        if (m_buffer[i] == byte)
            return i;
    }
    return -1;
}
