#pragma once

// A piece of word-wrapped text rendered once, in a raster face of the
// engine's font file, into an 8-bit picture of its own, which the screen
// composition copies onto the work page. A text may carry a marker: the
// bullet of character 31, before its first word, drawn 5 pixels lower and
// in red.

#include "engine/media/CSprite.h"
#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Font;
struct MonoBitmap;
} // namespace platform

class COffScreen;

// Alignment flags; 0 centres every line in both directions.
constexpr uint16_t kTextAlignBottom = 0x0001;
constexpr uint16_t kTextAlignTop = 0x0002;
constexpr uint16_t kTextAlignRight = 0x0100;
constexpr uint16_t kTextAlignLeft = 0x0200;

// Background modes.
constexpr uint16_t kTextOpaque = 0;
constexpr uint16_t kTextTransparent = 4;

constexpr char kTextMarkerChar = 31;
constexpr int kTextMarkerDrop = 5;
constexpr int kTextFirstColor = 10;
constexpr int kTextLastColor = 245;

struct CTextLine
{
    std::string lineText; // the first line begins with the marker and a space
    DibPoint linePos;     // inside the picture
    DibPoint lineExtent;  // width and height in the font
};

class CText
{
public:
    // Empty, with the current text defaults (font, colours, mode).
    CText();
    CText(const char* text, int width, int height, int x, int y, uint16_t align);
    ~CText();
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;

    // Renders the picture at that size, words first .. last (1-based) in
    // the highlight font, (0, 0) none. 1 on success, 0 when the picture could
    // not be made (it then has no pixels and draws nothing).
    int SetText(const char* text, DibPoint size, uint16_t first, uint16_t last);
    int SetString(const char* text);
    int SetColors(int16_t foreCode, int16_t backCode);
    int SetBackgroundMode(uint16_t mode);
    int SetRect(const DibRect& rect);
    int SetPosition(DibPoint p);
    int Render(uint16_t first, uint16_t last);

    void GetBounds(DibRect& out) const;
    void GetTextBounds(DibRect& out) const { out = m_textBounds; }
    void GetMarkerRect(DibRect& out) const { out = m_markerRect; }
    int32_t HasMarker() const { return m_hasMarker; }
    // Takes effect at the next render.
    void SetMarker(int32_t flag) { m_hasMarker = flag ? 1 : 0; }
    int32_t GetUserValue() const { return m_userValue; }
    void SetUserValue(int32_t value) { m_userValue = value; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::vector<CTextLine>& GetLines() const { return m_lines; }
    const std::string& GetString() const { return m_text; }
    int32_t GetFontId() const { return m_fontId; }
    uint16_t GetMode() const { return m_mode; }
    const CSprite& GetPicture() const { return m_picture; }

    int16_t CountWords() const;
    // Word n (1-based) into a buffer of `size` bytes, cut to fit; an empty
    // string when there is no such word.
    void GetWord(int16_t n, char* out, size_t size) const;

    // Screen points.
    const CTextLine* FindLineAt(DibPoint p) const;
    bool HitTestLine(DibPoint p) const { return FindLineAt(p) != nullptr; }
    // The word under the point: 0 is the marker, words count from 1; -1 for
    // none (0 without a marker when the point is on a line but on no word).
    int32_t FindWordAt(DibPoint p) const;

    // Copies the picture onto the page, clipped to `clip` (null: the screen).
    void Draw(COffScreen& page, const DibRect* clip) const;

    // The font of a font-table id; the default face for an id without an
    // entry. Never null.
    static std::unique_ptr<platform::Font> GetFont(int32_t id);
    // The first line of the text that fits the width.
    static std::string FitLine(const platform::Font& font, std::string_view text, int width);
    static std::vector<CTextLine> BreakIntoLines(const platform::Font& font, std::string_view text,
                                                 int width);

private:
    void LayoutLines(platform::MonoBitmap* target, const std::string& text, const DibRect& r,
                     uint16_t first, uint16_t last);

    std::string m_text;
    CSprite m_picture{-1};
    int32_t m_fontId = 0;
    uint32_t m_foreColor = 0;
    uint32_t m_backColor = 0;
    uint16_t m_mode = kTextTransparent;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    DibRect m_markerRect;
    DibRect m_textBounds;
    uint16_t m_align = 0;
    int32_t m_userValue = 0;
    int32_t m_hasMarker = 0;
    std::vector<CTextLine> m_lines;
};

// Defaults given to every text made afterwards; colours are RGB values.
struct CTextDefaults
{
    int32_t fontId = 0;
    uint32_t foreColor = 0x000000;
    uint32_t backColor = 0xFFFFFF;
    uint16_t mode = kTextTransparent;
};
CTextDefaults& TextDefaults();
