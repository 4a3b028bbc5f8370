#pragma once

// The framework's bitmap font. Its glyphs are cut once out of an 8-bit glyph
// sheet (an engine sprite, with an 'IST' list of the same id whose entry 1 is
// the character order) and drawn pixel by pixel into a target sprite with a
// pen that advances along a baseline. Texts may carry in-text blocks: a gap
// (0xFE) or an inline picture (0xFF); 0xFD begins a block too, as it does for
// the strings, and goes to the custom-block operations.
//
// Every walk over a text is bounded by its character count and, where the
// caller knows it, by its byte length; a block whose length byte is too
// short for its payload counts as empty.

#include "engine/runtime/Geometry.h"

#include <cstdint>

class CString2;
class SpritePixels;

class CTxtFont
{
public:
    static constexpr int kMaxMarkerRows = 10;
    static constexpr int16_t kNoTarget = -1;
    // The length a caller passes when it does not know the byte length.
    static constexpr int32_t kUnknownLength = -1;

    CTxtFont(int16_t pictureId, int16_t size, int16_t spacing);
    virtual ~CTxtFont();
    CTxtFont(const CTxtFont&) = delete;
    CTxtFont& operator=(const CTxtFont&) = delete;

    virtual void DrawCustomBlock(const uint8_t* /*block*/, int32_t /*length*/) {}
    virtual void MeasureCustomBlock(const uint8_t* block, int32_t length, int16_t* height,
                                    int16_t* width, int16_t* offset);

    void BuildFromPicture();
    void SetTarget(int16_t pictureId);
    int16_t GetTarget() const { return m_nTarget; }
    void MoveTo(int16_t x, int16_t baselineY)
    {
        m_nPenX = x;
        m_nPenY = baselineY;
    }
    int16_t GetPenX() const { return m_nPenX; }
    int16_t GetPenY() const { return m_nPenY; }
    void SetTextColor(uint8_t colour) { m_nTextColor = colour; }
    uint8_t GetTextColor() const { return m_nTextColor; }
    uint8_t GetMarkerColor() const { return m_nMarkerColor; }
    void SetBackColor(uint8_t colour) { m_nBackColor = colour; }

    void DrawChar(uint8_t c);
    void DrawText(const char* bytes, int32_t count, int32_t length = kUnknownLength);
    void DrawString(const CString2& text);
    void DrawJustified(const char* bytes, int32_t count, int16_t width,
                       int32_t length = kUnknownLength);
    void DrawPictureBlock(const uint8_t* block, int32_t length);
    void BlitPicture(int16_t x, int16_t y, int16_t pictureId, int16_t offset, bool opaque);

    bool HasGlyph(uint8_t c) const { return m_Present[c] != 0; }
    int16_t GetCharWidth(uint8_t c) const { return m_Width[c]; }
    int16_t GetCharAscent(uint8_t c) const { return m_Ascent[c]; }
    int16_t GetCharDescent(uint8_t c) const { return m_Descent[c]; }
    int16_t GetCharHeight(uint8_t c) const { return m_Height[c]; }
    void MeasureText(const char* bytes, int32_t count, int16_t* height, int16_t* width,
                     int32_t length = kUnknownLength);
    int16_t TextWidth(const char* bytes, int32_t count, int32_t length = kUnknownLength);
    void TextRect(const char* bytes, int32_t count, CRect16* out, int32_t length = kUnknownLength);
    // Block bytes from the code byte on, `length` of them at most.
    void MeasureBlock(const uint8_t* block, int32_t length, int16_t* height, int16_t* width,
                      int16_t* offset);
    int16_t GetMaxDescent(const CString2& text);
    int16_t GetMaxDescent(const char* bytes, int32_t count, int32_t length = kUnknownLength);
    // Bytes of the element (a character or a whole block) at byte `at`, never
    // past a known length; and its advance without the letter spacing.
    static int32_t ElementSize(const char* bytes, int32_t at, int32_t length);
    int16_t ElementWidth(const char* bytes, int32_t at, int32_t length);

    int16_t GetLineHeight() const { return m_nLineHeight; }
    int16_t GetAscent() const { return m_nMaxAscent; }
    int16_t GetFontDescent() const { return m_nMaxDescent; }
    int16_t GetSpacing() const { return m_nSpacing; }
    int16_t GetBlockCodeCount() const { return 3; }
    int16_t GetPictureId() const { return m_nPictureId; }
    int16_t GetSize() const { return m_nSize; }
    int16_t GetPictureWidth(int16_t pictureId) const;
    int16_t GetPictureHeight(int16_t pictureId) const;
    int32_t GetOrderLength() const { return m_nOrderLength; }

private:
    void MeasureGlyph(uint8_t c, const uint8_t* bits, int16_t rowBytes, int16_t width,
                      int16_t height, int x, int markerRow);
    // Copies a w x h block from the source pixels into the target at (x, y),
    // clipped to the target; `transparent` skips 0 pixels, `ink` (when not
    // negative) replaces every drawn pixel.
    static void Blit(SpritePixels& target, const uint8_t* source, int sourceRowBytes, int w, int h,
                     int x, int y, bool transparent, int ink);
    void DrawGlyph(uint8_t c, SpritePixels& sheet, SpritePixels& target);
    void DrawTextSpread(const char* bytes, int32_t count, int32_t length, int16_t per, int16_t last,
                        int32_t spaces);

    int16_t m_nPictureId;
    int32_t m_nOrderLength = 0;
    int16_t m_nSpacing;
    int16_t m_nMaxDescent = 0;
    int16_t m_nRowBytes = 0;
    uint8_t m_nTextColor = 0;
    uint8_t m_nMarkerColor = 0;
    uint8_t m_nBackColor = 0;
    uint8_t m_nSeparator = 0;
    uint8_t m_nBaseline = 0;
    uint8_t m_Present[256] = {};
    int16_t m_Height[256] = {};
    int16_t m_Width[256] = {};
    int16_t m_Ascent[256] = {};
    int16_t m_Descent[256] = {};
    int32_t m_Offset[256] = {};
    int16_t m_nPenY = 0;
    int16_t m_nPenX = 0;
    int16_t m_nLineHeight = 0;
    int16_t m_nSize;
    int16_t m_nMaxAscent = 0;
    int16_t m_nTarget = kNoTarget;
    int16_t m_nTargetWidth = 0;
    int16_t m_nTargetHeight = 0;
    int16_t m_nTargetRowBytes = 0;
    char m_Order[256] = {};
};
