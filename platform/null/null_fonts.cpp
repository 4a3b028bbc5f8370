/*
 * Makes a fonts layer whose loader generates its faces: if the path exists, it adds one face for
 * each height in the range, whatever the file holds.
 */
#include "platform/null/null_fonts.h"

#include "platform/files.h"
#include "platform/raster_fonts.h"

namespace platform {

namespace {

RasterFace BoxFace(int height)
{
    RasterFace face;
    face.name = "Box";
    face.metrics.height = height;
    face.metrics.ascent = height - height / 4;
    face.metrics.averageWidth = height / 2;
    face.firstChar = 31;
    face.lastChar = 255;
    face.defaultChar = '?';
    const int width = height / 2;
    // Rows are packed one bit per pixel, leftmost in the high bit. Height 16 gives width 8, pitch
    // 1 and ascent 12, so rows 1 to 11 hold 0xFE and the last column stays clear as a gap.
    const int pitch = (width + 7) / 8;
    for (int code = face.firstChar; code <= face.lastChar; ++code) {
        RasterGlyph g;
        g.width = width;
        g.rows.assign(static_cast<size_t>(pitch) * height, 0);
        if (code != ' ')
            for (int y = 1; y < face.metrics.ascent; ++y)
                for (int x = 0; x < width - 1; ++x)
                    g.rows[static_cast<size_t>(y) * pitch + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
        // The blank space is added too, so character c is at index c - firstChar.
        face.glyphs.push_back(std::move(g));
    }
    return face;
}

} // namespace

std::unique_ptr<Fonts> MakeNullFonts()
{
    return std::make_unique<RasterFonts>(
        [](const std::string& path, std::vector<RasterFace>& faces) {
            if (!FileExists(path))
                return false;
            for (int h = kNullFontMinHeight; h <= kNullFontMaxHeight; ++h)
                faces.push_back(BoxFace(h));
            return true;
        });
}

} // namespace platform
