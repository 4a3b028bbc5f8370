#pragma once

// Raster fonts: font files are added to and removed from the program's font
// table, and a face is chosen by name and size the way the system's font
// mapper chooses one: the named face at the nearest size, bold and italic
// simulated when the face has no such style, and the default face when no
// face of that name exists. Texts are 8-bit (Windows-1252) and are drawn into
// 1-bit bitmaps that the engine composes in 8 bits.

#include "platform/services.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct FontRequest
{
    std::string face; // empty: the default face
    int height = 0;   // cell height in pixels; 0: the face's own
    int width = 0;    // average character width; 0: any
    int weight = 400; // 700 is bold
    bool italic = false;
};

struct FontMetrics
{
    int height = 0; // the cell: ascent + descent
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int weight = 400;
    bool italic = false;
};

// A 1-bit picture owned by the caller: row y starts at bits + y * stride,
// pixel x is bit 0x80 >> (x % 8) of byte x / 8, and a set bit is ink.
struct MonoBitmap
{
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

class Font
{
public:
    virtual ~Font() = default;
    virtual std::string FaceName() const = 0;
    virtual FontMetrics Metrics() const = 0;
    // The advance of one character; a character the face lacks stands as the
    // face's default character.
    virtual int CharWidth(uint8_t code) const = 0;
    // Sets the ink of the text with the top left of its first cell at (x, y),
    // clipped to the bitmap.
    virtual void Draw(MonoBitmap& target, int x, int y, std::string_view text) const = 0;

    int TextWidth(std::string_view text) const
    {
        int w = 0;
        for (char c : text)
            w += CharWidth(static_cast<uint8_t>(c));
        return w;
    }
};

class Fonts
{
public:
    virtual ~Fonts() = default;
    // False when the file cannot be read or holds no face. Adding a file
    // that is already added counts it once more, as removing does.
    virtual bool AddFontFile(const std::string& path) = 0;
    virtual bool RemoveFontFile(const std::string& path) = 0;
    // Never null: without any face a font that measures and draws nothing.
    virtual std::unique_ptr<Font> CreateFont(const FontRequest& request) = 0;
};

// Null until the program (or a test) installs a font service.
inline Fonts* GetFonts()
{
    return GetServices().fonts;
}

inline bool AddFontResource(const std::string& path)
{
    Fonts* f = GetFonts();
    return f && f->AddFontFile(path);
}

inline bool RemoveFontResource(const std::string& path)
{
    Fonts* f = GetFonts();
    return f && f->RemoveFontFile(path);
}

} // namespace platform
