#pragma once

#include <cstddef>
#include <cstdint>

// Reads entry `index` (1-based) of the engine string list `listId` into `out` as
// a NUL-terminated string of at most outSize - 1 bytes. The engine's own
// GetIndexedString serves unless a test puts another in; null puts it back.
using IndexedStringReader = void (*)(char* out, std::size_t outSize, int16_t listId, int16_t index);
void SetIndexedStringReader(IndexedStringReader reader);

// The framework's 8-bit string: a heap buffer that always ends in NUL, with the
// length kept beside it so the text itself may hold zero bytes.
//
// Lengths stay below 32,768 bytes. A change that would make the text longer is
// refused with std::length_error; a change whose allocation fails throws
// std::bad_alloc. Either way the string keeps its old text.
class CString2
{
public:
    static constexpr int32_t kMaxLength = 32767;

    CString2();
    // Stops at the first NUL; null gives the empty string.
    CString2(const char* text);
    CString2(const char* bytes, int32_t length);
    CString2(const CString2& other);
    // Entry `index` (1-based) of the string list `listId`; entries are cut to
    // 259 bytes.
    CString2(int16_t listId, int16_t index);
    virtual ~CString2();

    // Copies all of the other's bytes, zero bytes included.
    CString2& operator=(const CString2& other);
    // Takes the bytes up to the NUL.
    CString2& operator=(const char* text);
    CString2& operator+=(const char* text);

    // Frees the buffer and leaves the string empty.
    void ClearFields();

    char* GetBuffer() { return m_buffer; }
    const char* GetBuffer() const { return m_buffer; }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return m_capacity; }

    // The byte at an index; 0 outside the text.
    char GetAt(int32_t index) const;
    // Stores a byte inside the text; an index outside it changes nothing.
    void SetAt(int32_t index, char byte);

    // A negative length counts as 0; 0 empties the string and keeps its buffer.
    // The bytes may lie in this string's own buffer.
    void Set(const char* bytes, int32_t length);
    void Append(const char* bytes, int32_t length);
    // Inserts before a byte position; at or past the end it appends. Nothing
    // happens for a length of 0 or less or a negative position.
    void Insert(const char* bytes, int32_t length, int32_t position);
    // Removes up to `count` bytes from `position` on; nothing happens unless
    // count >= 1 and the position lies in the text.
    void Delete(int32_t position, int32_t count);

    // How many of the `count` bytes at `bytes` equal `byte`; the string's own
    // text is not involved.
    virtual int16_t CountChar(char byte, const char* bytes, int32_t count) const;
    // Index of the first byte of the text equal to `byte`, -1 when there is none.
    virtual int32_t Find(char byte) const;

protected:
    // Bytes of a C string, capped at one more than kMaxLength so the cap is seen.
    static int32_t BoundedLength(const char* text);

    char* m_buffer;
    int32_t m_length = 0;
    int32_t m_capacity = 0;
};
