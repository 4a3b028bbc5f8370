#pragma once

// The font table shared by the font back ends: faces of fixed-size raster
// glyphs, kept per font file, and the choice of a face for a request. A back
// end only turns a file into faces.

#include "platform/fonts.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct RasterGlyph
{
    int width = 0;
    // Metrics().height rows of (width + 7) / 8 bytes, the leftmost pixel in
    // the high bit; a set bit is ink.
    std::vector<uint8_t> rows;
};

struct RasterFace
{
    std::string name;
    FontMetrics metrics;
    uint8_t firstChar = 32;
    uint8_t lastChar = 32;
    uint8_t defaultChar = 32;        // a code between the first and the last
    std::vector<RasterGlyph> glyphs; // firstChar .. lastChar

    // The glyph of the code, or of the default character when the face has
    // none; null only for a face without glyphs.
    const RasterGlyph* Glyph(uint8_t code) const;
};

// Reads the faces of a font file; false when it holds none.
using RasterFaceLoader =
    std::function<bool(const std::string& path, std::vector<RasterFace>& faces)>;

class RasterFonts final : public Fonts
{
public:
    explicit RasterFonts(RasterFaceLoader loader);
    ~RasterFonts() override;

    bool AddFontFile(const std::string& path) override;
    bool RemoveFontFile(const std::string& path) override;
    std::unique_ptr<Font> CreateFont(const FontRequest& request) override;

private:
    struct File;
    RasterFaceLoader m_loader;
    std::vector<std::unique_ptr<File>> m_files;
};

} // namespace platform
