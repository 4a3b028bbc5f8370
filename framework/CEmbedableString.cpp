/*
 * Walks text in which a block counts as one character and translates between character indexes and
 * byte offsets. The length-bounded walks take their step from CharBytes, so Find, GetCharCount and
 * CharIndexToOffset agree on where a character begins. InsertPictureBlock resolves its character
 * index through that same walk before the base class inserts the bytes.
 */
#include "framework/CEmbedableString.h"

namespace {

// Bytes taken by the character at `bytes`, a block or a single byte, never more
// than `remaining`.
int32_t CharBytes(const char* bytes, int32_t remaining)
{
    // A block code on the very last byte has no length byte to read, so it counts as a single
    // byte.
    if (!CEmbedableString::IsBlockCode(bytes[0]) || remaining < 2)
        return 1;
    // The length byte does not count the code byte, hence the 1: FF 05 starts a block of 6 bytes.
    const int32_t size = 1 + static_cast<unsigned char>(bytes[1]);
    return size < remaining ? size : remaining;
}

} // namespace

CEmbedableString& CEmbedableString::operator=(const CEmbedableString& other)
{
    CString2::operator=(other);
    return *this;
}

CEmbedableString& CEmbedableString::operator=(const CString2& other)
{
    CString2::operator=(other);
    return *this;
}

CEmbedableString& CEmbedableString::operator=(const char* text)
{
    CString2::operator=(text);
    return *this;
}

int16_t CEmbedableString::CountChar(char byte, const char* bytes, int32_t count) const
{
    int32_t found = 0;
    const char* p = bytes;
    for (int32_t i = 0; i < count; ++i) {
        if (IsBlockCode(*p)) {
            p += 1 + static_cast<unsigned char>(p[1]);
        } else {
            if (*p == byte)
                ++found;
            ++p;
        }
    }
    return static_cast<int16_t>(found > INT16_MAX ? INT16_MAX : found);
}

int32_t CEmbedableString::Find(char byte) const
{
    int32_t index = 0;
    // The index moves once per character, not per byte: 'A' right after a leading 6-byte block is
    // found at 1.
    for (int32_t at = 0; at < m_length; ++index) {
        if (!IsBlockCode(m_buffer[at]) && m_buffer[at] == byte)
            return index;
        at += CharBytes(m_buffer + at, m_length - at);
    }
    return -1;
}

int32_t CEmbedableString::GetCharCount(const CString2& text)
{
    const char* bytes = text.GetBuffer();
    const int32_t length = text.GetLength();
    int32_t count = 0;
    // The NUL test looks only at the first byte of a character, so zero bytes in a payload do not
    // end the count.
    for (int32_t at = 0; at < length && bytes[at] != 0; ++count)
        at += CharBytes(bytes + at, length - at);
    return count;
}

void CEmbedableString::CharIndexToOffset(int32_t& index) const
{
    int32_t at = 0;
    for (int32_t i = 0; i < index && at < m_length; ++i)
        at += CharBytes(m_buffer + at, m_length - at);
    index = at;
}

void CEmbedableString::InsertPictureBlock(int32_t charIndex, int16_t pictureId,
                                          int16_t verticalOffset, bool addSpace)
{
    const auto offset = static_cast<uint16_t>(verticalOffset);
    const auto id = static_cast<uint16_t>(pictureId);
    // Offset -2 and picture 300 give FF 05 FE FF 2C 01, then the optional space.
    const char block[7] = {static_cast<char>(kPictureBlock),
                           5,
                           static_cast<char>(offset & 0xFF),
                           static_cast<char>(offset >> 8),
                           static_cast<char>(id & 0xFF),
                           static_cast<char>(id >> 8),
                           ' '};
    int32_t at = charIndex;
    CharIndexToOffset(at);
    Insert(block, addSpace ? 7 : 6, at);
}
