#pragma once

#include "framework/CString2.h"

// A string whose text may carry in-text blocks: a code byte 0xFD, 0xFE or 0xFF,
// a length byte L that counts itself and the payload, then L - 1 payload bytes.
// A block counts as one character. The text engine writes two kinds:
//   0xFE, 3, width (signed 16-bit)                      a horizontal gap
//   0xFF, 5, offset (signed 16-bit), picture id (16-bit) an inline picture
// Multi-byte fields are little-endian. Payloads often hold zero bytes, so block
// text must travel with its length: the C-string forms below stop at the first
// NUL and are for plain text only.
//
// Every walk over the string's own text is bounded by its length, so a block
// whose length byte runs past the end is simply the last character.
class CEmbedableString : public CString2
{
public:
    static constexpr unsigned char kPictureBlock = 0xFF;
    static constexpr unsigned char kGapBlock = 0xFE;

    CEmbedableString() = default;
    CEmbedableString(const char* text) : CString2(text) {}
    CEmbedableString(const char* bytes, int32_t length) : CString2(bytes, length) {}
    CEmbedableString(const CString2& other) : CString2(other) {}
    CEmbedableString(const CEmbedableString& other) : CString2(other) {}
    ~CEmbedableString() override = default;

    CEmbedableString& operator=(const CEmbedableString& other);
    CEmbedableString& operator=(const CString2& other);
    CEmbedableString& operator=(const char* text);

    // How many of the first `count` characters at `bytes` equal `byte`, stepping
    // over blocks without looking into them. The caller vouches that `bytes`
    // holds that many characters.
    int16_t CountChar(char byte, const char* bytes, int32_t count) const override;
    // Character index of the first byte outside blocks equal to `byte`, -1 when
    // there is none.
    int32_t Find(char byte) const override;

    // Characters of a string, each block counted once; the count ends at a NUL
    // outside a block or at the end of the text.
    static int32_t GetCharCount(const CString2& text);

    // Replaces a character index by the byte offset of that character (at most
    // the length of the text).
    void CharIndexToOffset(int32_t& index) const;

    // Inserts a picture block at a character index, and a space after it when
    // addSpace is set.
    void InsertPictureBlock(int32_t charIndex, int16_t pictureId, int16_t verticalOffset,
                            bool addSpace);

    static bool IsBlockCode(char byte) { return static_cast<unsigned char>(byte) >= 0xFD; }

protected:
    // How many block codes the text engine knows; kept for the font, which
    // treats 0xFD differently.
    int16_t m_blockCodeCount = 3;
};
