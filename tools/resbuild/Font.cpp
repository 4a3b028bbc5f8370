/*
 * Rasterises outline fonts with FreeType into one-bit glyphs, for two kinds of output. A face list
 * goes through BuildFontFaces, which checks the whole list before it renders one FonFace per
 * entry, and WriteFontFile packs the faces and writes them with an optional dependency file. A
 * recipe goes through BuildBitmapFont, which draws its characters into equal-height cells of
 * palette indices and has glyphsheet arrange them. Both paths share the Windows-1252 mapping, the
 * font file search and the ink measuring. Faults in a source are thrown as BuildError with its
 * name, and the files read are appended to the caller's list when one is given.
 */
#include "tools/resbuild/Font.h"

#include "platform/files.h"
#include "tools/glyphsheet/GlyphSheet.h"
#include "tools/resbuild/Error.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace resbuild {

namespace {

// Searched in this order, and the first hit wins.
const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype",
                                    "/usr/share/fonts"};

// Windows-1252 codes 0x80-0x9F; 0 where the code page has no character.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// One entry of the face list. The weight is only recorded in the finished face and doesn't thicken
// the strokes, so a bold face has to name a bold file with font=. The line number is kept because
// the font file is looked up and opened after parsing, and those errors still have to name the
// line.
struct FaceLine
{
    std::string name;
    int height = 0;
    int weight = 400;
    bool italic = false;
    std::string font = "DejaVuSans.ttf";
    int line = 0;
};

// Holds the FreeType instance for a scope. Every face opened from it must be released first, since
// FT_Done_FreeType also destroys the faces it still owns. Callers therefore declare the Library
// before the pointer that holds the face.
struct Library
{
    FT_Library lib = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&lib) != 0)
            throw BuildError("FreeType could not be started");
    }
    ~Library() { FT_Done_FreeType(lib); }
};

// The columns up to the bitmap's last inked one: a rendered bitmap may
// carry blank columns on its right.
int InkColumns(const FT_Bitmap& b)
{
    // The bitmap must come from a mono render: eight pixels a byte, the leftmost in the high bit.
    // A bitmap without ink, such as a space, gives 0.
    int columns = 0;
    for (unsigned row = 0; row < b.rows; ++row)
        for (unsigned col = 0; col < b.width; ++col)
            if (b.buffer[row * b.pitch + col / 8] & (0x80 >> (col % 8)))
                columns = std::max(columns, static_cast<int>(col) + 1);
    return columns;
}

// Sets one pixel and drops those outside the cell, so callers can pass positions left of the cell
// or below it unchecked. Rows are padded to whole bytes with the leftmost pixel in the high bit:
// in a glyph 11 wide the pitch is 2, and x = 10 sets 0x20 in the row's second byte.
void SetInk(fonwriter::FonGlyph& g, int x, int y, int height)
{
    if (x < 0 || x >= g.width || y < 0 || y >= height)
        return;
    const int pitch = (g.width + 7) / 8;
    g.rows[static_cast<size_t>(y) * pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// The rows use the same pitch that SetInk computes from the width; the two must change together. A
// width of 0 gives no bytes at all.
fonwriter::FonGlyph BlankGlyph(int width, int height)
{
    fonwriter::FonGlyph g;
    g.width = width;
    g.rows.assign(static_cast<size_t>((width + 7) / 8) * height, 0);
    return g;
}

// The marker: a round bullet a little above the middle of the small letters,
// since the engine draws it 5 pixels lower than the line.
fonwriter::FonGlyph Bullet(int height, int ascent, int xHeight)
{
    // For a height of 15 the diameter is 6 and the glyph 8 wide, which leaves a blank column on
    // either side.
    const int diameter = std::max(3, height * 2 / 5);
    fonwriter::FonGlyph g = BlankGlyph(diameter + 2, height);
    const double r = diameter / 2.0;
    const double cx = 1 + r;
    double cy = ascent - xHeight / 2.0 - 5;
    // With a small ascent the centre would come too near the top edge and the disc would lose its
    // upper rows, so it is held at least one radius down.
    cy = std::max(cy, r);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // The half pixel measures from the pixel's centre, which keeps the disc symmetric.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                SetInk(g, x, y, height);
        }
    return g;
}

// Renders codes 31 to 255 of one face into cells of the listed height. The glyphs are stored by
// position, code minus 31, so each pass of the loop must add exactly one glyph, a blank one where
// the font has nothing to draw.
fonwriter::FonFace RenderFace(FT_Library lib, const FaceLine& f, const std::string& fontPath,
                              const std::string& source)
{
    FT_Face face = nullptr;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face) != 0)
        throw BuildError(source, f.line, "cannot read the font " + fontPath);
    // Releases the face on every way out, exceptions included.
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> hold(face, &FT_Done_Face);

    // The largest pixel size whose ascender and descender fit the cell.
    int ascent = 0, descent = 0, ppem = f.height;
    // FreeType's metrics are in 64ths of a pixel and the descender is negative. Adding 63 rounds
    // up, so 845 (13.2 pixels) counts as 14 and no partly used row is lost.
    for (; ppem > 1; --ppem) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
        ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
        if (ascent + descent <= f.height)
            break;
    }
    // Spare rows go above the letters: with a height of 15 and a descent of 3 the baseline lies
    // below row 12, even if the font itself asked for only 11 rows.
    ascent = f.height - descent;
    // Half the em size stands in when the font's 'x' can't be loaded. The value only places the
    // bullet.
    int xHeight = ppem / 2;
    if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
        xHeight = static_cast<int>(face->glyph->metrics.horiBearingY >> 6);

    fonwriter::FonFace out;
    out.name = f.name;
    out.height = f.height;
    out.ascent = ascent;
    out.internalLeading = std::max(0, f.height - ppem);
    out.externalLeading = 0;
    out.weight = f.weight;
    out.italic = f.italic;
    out.firstChar = 31;
    out.defaultChar = '?';
    out.breakChar = ' ';
    for (int code = 31; code <= 255; ++code) {
        if (code == 31) {
            out.glyphs.push_back(Bullet(f.height, ascent, xHeight));
            continue;
        }
        const uint32_t u = UnicodeOf(code);
        // Index 0 is FreeType's missing-glyph box. Codes without a character are given it as well,
        // so both cases end in the blank below.
        const FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) {
            // A missing space still gets a width, or words would run together; other missing
            // characters take no room.
            out.glyphs.push_back(BlankGlyph(code == ' ' ? ppem / 3 : 0, f.height));
            continue;
        }
        // The slant is applied to the outline, so it has to come after loading and before
        // rendering.
        if (f.italic)
            FT_GlyphSlot_Oblique(face->glyph);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
            out.glyphs.push_back(BlankGlyph(0, f.height));
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        const FT_Bitmap& b = slot->bitmap;
        // The cell grows to hold ink that reaches past the advance, as slanted letters often do.
        // The lower bound of 1 keeps width 0 as the sign of a missing glyph, which the check for
        // '?' after the loop relies on.
        const int width = std::clamp(std::max(advance, slot->bitmap_left + InkColumns(b)), 1, 255);
        fonwriter::FonGlyph g = BlankGlyph(width, f.height);
        // bitmap_top counts rows from the baseline up to the bitmap's first row, so ascent minus
        // bitmap_top is that row's place in the cell. Ink left of the cell or outside its height
        // is cut by SetInk.
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col)
                if (b.buffer[row * b.pitch + col / 8] & (0x80 >> (col % 8)))
                    SetInk(g, slot->bitmap_left + static_cast<int>(col),
                           ascent - slot->bitmap_top + static_cast<int>(row), f.height);
        out.glyphs.push_back(std::move(g));
    }
    // A face without '?' still needs a default character that draws.
    if (out.glyphs['?' - out.firstChar].width == 0)
        out.defaultChar = ' ';
    return out;
}

} // namespace

// Outside 0x80-0x9F the code page agrees with Unicode, so the code is returned as it is. For
// example 0x85 takes entry 5 of the table, 0x2026, the ellipsis.
uint32_t UnicodeOf(int code)
{
    if (code >= 0x80 && code < 0xA0)
        return kCp1252High[code - 0x80];
    if (code == 0x7F)
        return 0;
    return static_cast<uint32_t>(code);
}

// A file beside the source takes precedence over a system font of the same name, so content can
// bring its own copy.
std::string FindFontFile(const std::string& sourceDir, const std::string& name)
{
    const std::string beside = platform::FindInFolder(sourceDir, name);
    if (!beside.empty())
        return beside;
    for (const char* folder : kFontFolders) {
        const std::string found = platform::FindInFolder(folder, name);
        if (!found.empty())
            return found;
    }
    return {};
}

std::vector<fonwriter::FonFace> BuildFontFaces(const std::string& source,
                                               std::vector<std::string>* inputs)
{
    std::ifstream in(source);
    if (!in)
        throw BuildError(source, 0, "cannot read the font list");
    if (inputs)
        inputs->push_back(source);
    // Keeps the trailing slash: "a/fonts.txt" gives "a/". Without a slash, npos + 1 wraps to 0 and
    // the folder is empty.
    const std::string dir = source.substr(0, source.find_last_of('/') + 1);
    std::vector<FaceLine> lines;
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        // Everything from '#' on is a comment. Without one, find gives npos and the line stays
        // whole.
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        FaceLine f;
        f.line = n;
        if (!(words >> f.name))
            continue;
        if (!(words >> f.height >> f.weight) || f.height < 6 || f.height > 64 || f.weight < 100 ||
            f.weight > 900)
            throw BuildError(source, n, "expected <face> <height 6-64> <weight 100-900>");
        if (f.name.size() > 31)
            throw BuildError(source, n, "a face name has at most 31 characters");
        for (std::string w; words >> w;) {
            if (w == "italic")
                f.italic = true;
            else if (w.rfind("font=", 0) == 0)
                f.font = w.substr(5);
            else
                throw BuildError(source, n, "unknown option '" + w + "'");
        }
        lines.push_back(f);
    }
    if (lines.empty())
        throw BuildError(source, 0, "the font list names no face");

    // FreeType starts only once the whole list has parsed, so a syntax error on the last line is
    // reported before a missing font on the first.
    Library lib;
    std::vector<fonwriter::FonFace> faces;
    for (const FaceLine& f : lines) {
        const std::string path = FindFontFile(dir, f.font);
        if (path.empty())
            throw BuildError(source, f.line, "font file '" + f.font + "' not found");
        // Faces that share a font file add its path once each, so the list can hold repeats.
        if (inputs)
            inputs->push_back(path);
        faces.push_back(RenderFace(lib.lib, f, path, source));
    }
    return faces;
}

void WriteFontFile(const std::string& source, const std::string& output, const std::string& depfile)
{
    std::vector<std::string> inputs;
    // All faces are rendered before the output is touched, so a fault in the list or a font leaves
    // an existing file as it was.
    const std::vector<uint8_t> bytes =
        fonwriter::FonBytes(BuildFontFaces(source, &inputs), "VADUDEV1");
    std::string error;
    if (!platform::WriteFileAtomic(output, bytes.data(), bytes.size(), &error))
        throw BuildError(output, 0, "cannot write: " + error);
    if (!depfile.empty()) {
        std::ofstream dep(depfile);
        dep << output << ":";
        for (const std::string& i : inputs)
            dep << " " << i;
        dep << "\n";
    }
}

namespace {

// The defaults double as marks for settings not given. Ascent and descent start at -1 because a
// descent of 0 is valid, while 0 is out of range for pixels and for the ellipsis code, where it
// means there is none.
struct Recipe
{
    std::string outline = "DejaVuSans.ttf";
    int pixels = 0;
    int ascent = -1;
    int descent = -1;
    std::vector<int> chars;
    int ellipsis = 0;
    int ink = 10;
    int tighten = 0;
    int sheetWidth = 512;
};

// Reads the recipe and checks it as a whole at the end, so settings may come in any order. A
// repeated setting replaces the earlier value, but chars lines add up.
Recipe ReadRecipe(const std::string& source)
{
    std::ifstream in(source);
    if (!in)
        throw BuildError(source, 0, "cannot read the font recipe");
    Recipe r;
    std::string text;
    auto number = [&source](std::istringstream& words, int low, int high, int line,
                            const std::string& key) {
        int v = 0;
        if (!(words >> v) || v < low || v > high)
            throw BuildError(source, line,
                             key + " takes a number " + std::to_string(low) + "-" +
                                 std::to_string(high));
        return v;
    };
    for (int n = 1; std::getline(in, text); ++n) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string key;
        if (!(words >> key))
            continue;
        if (key == "outline") {
            words >> r.outline;
        } else if (key == "pixels") {
            r.pixels = number(words, 4, 64, n, key);
        } else if (key == "ascent") {
            r.ascent = number(words, 1, 64, n, key);
        } else if (key == "descent") {
            r.descent = number(words, 0, 32, n, key);
        } else if (key == "ellipsis") {
            r.ellipsis = number(words, 1, 252, n, key);
        } else if (key == "ink") {
            // Starts at 1 because index 0 fills the empty part of each cell.
            r.ink = number(words, 1, 255, n, key);
        } else if (key == "tighten") {
            r.tighten = number(words, 0, 4, n, key);
        } else if (key == "sheetwidth") {
            r.sheetWidth = number(words, 32, 4096, n, key);
        } else if (key == "chars") {
            for (std::string range; words >> range;) {
                int first = 0, last = 0;
                char dash = 0;
                std::istringstream rs(range);
                // "32-126" reads both ends. A lone "201" finds no dash, which leaves dash at 0,
                // and last is then set to first.
                if (!(rs >> first) || (rs >> dash && (dash != '-' || !(rs >> last))))
                    throw BuildError(source, n, "chars takes ranges such as 32-126");
                if (!dash)
                    last = first;
                // Bytes 0xFD-0xFF begin in-text blocks and 0 ends a string.
                if (first < 1 || last > 252 || first > last)
                    throw BuildError(source, n, "characters lie in 1-252");
                for (int c = first; c <= last; ++c)
                    r.chars.push_back(c);
            }
        } else {
            throw BuildError(source, n, "unknown setting '" + key + "'");
        }
        // Catches words left over after a setting's value; the chars branch has already used up
        // its line.
        if (std::string extra; words >> extra)
            throw BuildError(source, n, "unexpected '" + extra + "'");
    }
    if (r.pixels == 0 || r.ascent < 0 || r.descent < 0 || r.chars.empty())
        throw BuildError(source, 0, "a font recipe needs pixels, ascent, descent and chars");
    if (std::find(r.chars.begin(), r.chars.end(), ' ') == r.chars.end())
        throw BuildError(source, 0, "the characters must include the space (32)");
    return r;
}

} // namespace

// Draws the recipe's characters at a fixed em size, without fitting them to the cell as RenderFace
// does: ink above the ascent or below the descent is cut. A character the font lacks is left out
// altogether, so glyphs here are known by their code and not by position.
BitmapFont BuildBitmapFont(const std::string& source, std::vector<std::string>* inputs)
{
    const Recipe r = ReadRecipe(source);
    if (inputs)
        inputs->push_back(source);
    const std::string dir = source.substr(0, source.find_last_of('/') + 1);
    const std::string path = FindFontFile(dir, r.outline);
    if (path.empty())
        throw BuildError(source, 0, "font file '" + r.outline + "' not found");
    if (inputs)
        inputs->push_back(path);

    Library lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib.lib, path.c_str(), 0, &face) != 0)
        throw BuildError(source, 0, "cannot read the font " + path);
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> hold(face, &FT_Done_Face);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(r.pixels));

    const glyphsheet::Colours colours;
    if (r.ink == colours.separator)
        throw BuildError(source, 0, "the ink cannot be the separator colour");
    // The extra row is the marker row at index ascent. An ascent of 8 and a descent of 3 give 12
    // rows, with the marker in row 8.
    const int rows = r.ascent + 1 + r.descent;
    std::vector<glyphsheet::Glyph> glyphs;
    for (int code : r.chars) {
        // The ellipsis code only replaces the drawing of a byte; that byte must also be listed in
        // chars to get a glyph.
        const uint32_t u = code == r.ellipsis ? 0x2026 : UnicodeOf(code);
        const FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
            continue; // no glyph: the character stays out of the font
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        // The cell is the letter's step: text is drawn cell after cell, so a
        // cell widened to hold ink past the advance (the arm of a 'k') would
        // open a gap after the letter. Such ink moves left into the cell as
        // far as the letter's left bearing allows; what still overhangs is cut.
        const int width = std::clamp(advance - r.tighten, 1, 255);
        // With an advance of 6 and tighten 1 the cell is 5 wide. Ink of 5 columns at a left
        // bearing of 1 overhangs by 1 and moves left by 1, filling columns 0 to 4; at a bearing of
        // 0 it can't move and loses its last column. A negative bearing is raised to 0 because
        // std::clamp needs an upper bound no lower than the lower one.
        const int overhang = slot->bitmap_left + InkColumns(b) - width;
        const int shift = std::clamp(overhang, 0, std::max(slot->bitmap_left, 0));
        glyphsheet::Glyph g;
        g.code = static_cast<uint8_t>(code);
        g.width = width;
        g.ascent = r.ascent;
        g.descent = r.descent;
        g.pixels.assign(size_t(width) * size_t(rows), 0);
        // Row r of the bitmap lies bitmap_top - r pixels above the baseline;
        // the cell's marker row is the last row above it.
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col) {
                if (!(b.buffer[row * b.pitch + col / 8] & (0x80 >> (col % 8))))
                    continue;
                const int x = slot->bitmap_left - shift + static_cast<int>(col);
                // With an ascent of 8, a letter whose bitmap_top is 8 starts in row 1 and its
                // eighth row lands in row 8, the marker row. A descender's first row then falls in
                // row 9.
                const int y = r.ascent - slot->bitmap_top + static_cast<int>(row) + 1;
                if (x >= 0 && x < width && y >= 0 && y < rows)
                    g.pixels[size_t(y) * size_t(width) + size_t(x)] = static_cast<uint8_t>(r.ink);
            }
        glyphs.push_back(std::move(g));
    }
    glyphsheet::Sheet sheet;
    // Layout reports its faults as invalid_argument; they are rethrown so that the message names
    // the recipe.
    try {
        sheet = glyphsheet::Layout(glyphs, r.sheetWidth, colours);
    } catch (const std::invalid_argument& e) {
        throw BuildError(source, 0, e.what());
    }
    BitmapFont out;
    out.sheet.width = sheet.width;
    out.sheet.height = sheet.height;
    out.sheet.pixels = std::move(sheet.pixels);
    // The order is taken from the finished sheet and not from the recipe's chars, which may list
    // characters that got no glyph.
    out.order = std::move(sheet.order);
    return out;
}

} // namespace resbuild
