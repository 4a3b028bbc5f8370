/*
 * Reads font files through FreeType and turns their Windows raster faces into RasterFace records
 * for RasterFonts, which calls back here whenever it needs a file loaded. Each face is opened,
 * copied by LoadFace and closed again before the next, so the glyph rows are copies that do not
 * depend on an open face. The callback shares ownership of the loader, which keeps the FreeType
 * library alive as long as the callback exists.
 */
#include "platform/freetype/freetype_fonts.h"

#include "platform/raster_fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Larger cells than this are no raster face of ours.
constexpr int kMaxCell = 512;

// Takes only faces that carry a Windows FNT header, so outline fonts are turned away at the first
// test. On success the glyph of a code stands at index code - firstChar.
bool LoadFace(FT_Face face, RasterFace& out)
{
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face, &header) != 0 || face->num_fixed_sizes < 1)
        return false;
    if (header.pixel_height == 0 || header.pixel_height > kMaxCell ||
        header.last_char < header.first_char)
        return false;
    // A face made of bitmaps has no size until one of its fixed sizes is selected, and glyphs
    // cannot be loaded before that.
    if (FT_Select_Size(face, 0) != 0)
        return false;
    // FreeType selects a Unicode charmap by itself, if any; the lookups below need one chosen in
    // the other cases too.
    if (face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);

    out.name = face->family_name ? face->family_name : "";
    FontMetrics& m = out.metrics;
    m.height = header.pixel_height;
    m.ascent = std::min<int>(header.ascent, header.pixel_height);
    m.internalLeading = header.internal_leading;
    m.externalLeading = header.external_leading;
    m.averageWidth = header.avg_width;
    m.weight = header.weight;
    m.italic = header.italic != 0;
    out.firstChar = header.first_char;
    out.lastChar = header.last_char;
    // The header counts the default character from the first one: first 32 and default 96 give
    // code 128. If that lies past the last character, the first one stands in.
    const int defaultCode = header.first_char + header.default_char;
    out.defaultChar =
        static_cast<uint8_t>(defaultCode <= header.last_char ? defaultCode : header.first_char);

    // The counter is an int because the last code may be 255, where an 8-bit counter would wrap
    // and never end the loop.
    for (int code = header.first_char; code <= header.last_char; ++code) {
        RasterGlyph glyph;
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            const int width = static_cast<int>(b.width);
            if (b.pixel_mode == FT_PIXEL_MODE_MONO && width <= kMaxCell && b.pitch >= 0) {
                glyph.width = width;
                // Whole bytes per row: 9 pixels take 2. FreeType's pitch may differ, so rows are
                // copied one at a time, the shorter of both lengths. Rows the bitmap lacks stay
                // blank, and rows beyond the cell height are dropped.
                const int pitch = (width + 7) / 8;
                glyph.rows.assign(static_cast<size_t>(pitch) * m.height, 0);
                const int rows = std::min<int>(static_cast<int>(b.rows), m.height);
                for (int r = 0; r < rows && b.buffer; ++r)
                    std::memcpy(glyph.rows.data() + static_cast<size_t>(r) * pitch,
                                b.buffer + static_cast<size_t>(r) * b.pitch,
                                std::min<size_t>(pitch, static_cast<size_t>(b.pitch)));
            }
        }
        // Pushed even when the character is missing or unusable; skipping it would shift all later
        // glyphs to the wrong code.
        out.glyphs.push_back(std::move(glyph));
    }
    return true;
}

// Owns the FreeType library handle. Copying is deleted because two owners would both release it.
class FreeTypeLoader
{
public:
    FreeTypeLoader()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~FreeTypeLoader()
    {
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    FreeTypeLoader(const FreeTypeLoader&) = delete;
    FreeTypeLoader& operator=(const FreeTypeLoader&) = delete;

    bool Load(const std::string& path, std::vector<RasterFace>& faces)
    {
        if (!m_library)
            return false;
        FT_Face probe = nullptr;
        // Index -1 opens no particular face and only serves to learn how many the file holds.
        if (FT_New_Face(m_library, path.c_str(), -1, &probe) != 0)
            return false;
        const FT_Long count = probe->num_faces;
        FT_Done_Face(probe);
        // FreeType takes the face number from the low 16 bits of the index, so larger values would
        // not name further faces.
        for (FT_Long i = 0; i < count && i < 0x10000; ++i) {
            FT_Face face = nullptr;
            if (FT_New_Face(m_library, path.c_str(), i, &face) != 0)
                continue;
            RasterFace loaded;
            if (LoadFace(face, loaded))
                faces.push_back(std::move(loaded));
            FT_Done_Face(face);
        }
        // Faces are appended, so the answer speaks for this file alone only when the caller passes
        // an empty vector.
        return !faces.empty();
    }

private:
    FT_Library m_library = nullptr;
};

} // namespace

std::unique_ptr<Fonts> MakeFreeTypeFonts()
{
    auto loader = std::make_shared<FreeTypeLoader>();
    return std::make_unique<RasterFonts>(
        [loader](const std::string& path, std::vector<RasterFace>& faces) {
            return loader->Load(path, faces);
        });
}

} // namespace platform
