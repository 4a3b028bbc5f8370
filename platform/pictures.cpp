/*
 * Turns a text description of cursors and bitmaps into pixel arrays and serves them by id.
 * Pictures parses the built-in text on first use and keeps the map for the rest of the run;
 * FindProgramPicture looks in it, and LoadProgramCursor repacks an entry as a cursor image with a
 * one-bit mask. The parser is a line-by-line machine with two states, between pictures and inside
 * one.
 */
#include "platform/pictures.h"

#include "program_pictures.inc" // kProgramPictureSource, generated from resources/pictures.txt

#include <cstdio>
#include <sstream>

namespace platform {

namespace {

bool Fail(std::string* error, int line, const std::string& why)
{
    if (error)
        *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

const std::map<unsigned, ProgramPicture>& Pictures()
{
    static const std::map<unsigned, ProgramPicture> pictures = [] {
        std::map<unsigned, ProgramPicture> p;
        std::string error;
        // A failed parse is only reported: the pictures finished before the bad line stay in the
        // map and can still be found.
        if (!ParsePictureSource(kProgramPictureSource, p, &error))
            std::fprintf(stderr, "program pictures: %s\n", error.c_str());
        return p;
    }();
    return pictures;
}

} // namespace

// A picture is a header line, then colour lines and rows, then "end". It enters `out` only at its
// "end", so on failure `out` holds the pictures completed so far.
bool ParsePictureSource(std::string_view source, std::map<unsigned, ProgramPicture>& out,
                        std::string* error)
{
    std::istringstream in{std::string(source)};
    std::string text;
    int lineNo = 0;
    bool inPicture = false;
    unsigned id = 0;
    ProgramPicture picture;
    std::map<char, uint32_t> colours;
    int row = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        // Drops the carriage return of a CRLF file, which would otherwise make each row one
        // character too wide.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!inPicture) {
            // Blank lines and # comments are skipped only between pictures; inside one, such a
            // line is read as a row.
            if (text.empty() || text[0] == '#')
                continue;
            std::istringstream words(text);
            std::string kind;
            words >> kind;
            picture = ProgramPicture{};
            colours.clear();
            row = 0;
            if (kind == "cursor") {
                picture.cursor = true;
                picture.width = picture.height = ColorCursorImage::kSide;
                if (!(words >> id >> picture.hotX >> picture.hotY))
                    return Fail(error, lineNo, "a cursor needs an id and a hot spot");
                if (picture.hotX < 0 || picture.hotY < 0 || picture.hotX >= picture.width ||
                    picture.hotY >= picture.height)
                    return Fail(error, lineNo, "the hot spot lies outside the cursor");
            } else if (kind == "picture") {
                if (!(words >> id >> picture.width >> picture.height) || picture.width <= 0 ||
                    picture.height <= 0 || picture.width > 1024 || picture.height > 1024)
                    return Fail(error, lineNo, "a picture needs an id and a size");
            } else {
                return Fail(error, lineNo, "expected \"cursor\" or \"picture\"");
            }
            inPicture = true;
            continue;
        }
        if (text.rfind("colour ", 0) == 0) {
            unsigned rgb = 0;
            // In "colour r ff0000" the key is character 7 and the digits start at 9. The length
            // test keeps the pointer from passing the end of the string.
            if (text.size() < 9 || std::sscanf(text.c_str() + 9, "%6x", &rgb) != 1)
                return Fail(error, lineNo, "a colour is a character and RRGGBB");
            colours[text[7]] = rgb;
            continue;
        }
        if (text == "end") {
            if (row != picture.height)
                return Fail(error, lineNo, "the picture has too few rows");
            // A repeated id replaces the earlier picture.
            out[id] = std::move(picture);
            inPicture = false;
            continue;
        }
        // Extra rows are refused here, so "end" need only look for missing ones. Together they
        // ensure that a stored picture has exactly width x height pixels.
        if (row >= picture.height || int(text.size()) != picture.width)
            return Fail(error, lineNo, "a row must be as wide as the picture");
        for (char c : text) {
            // A dot is see-through in a cursor without any colour line; in a plain picture it
            // needs one like other characters.
            const bool clear = picture.cursor && c == '.';
            auto it = colours.find(c);
            if (!clear && it == colours.end())
                return Fail(error, lineNo, std::string("no colour for '") + c + "'");
            picture.pixels.push_back(clear ? 0 : it->second);
            picture.seeThrough.push_back(clear ? 1 : 0);
        }
        ++row;
    }
    if (inPicture)
        return Fail(error, lineNo, "the last picture has no \"end\"");
    return true;
}

// The pointer stays good while the program runs, since the map is never changed after it is built.
const ProgramPicture* FindProgramPicture(unsigned id)
{
    auto it = Pictures().find(id);
    return it == Pictures().end() ? nullptr : &it->second;
}

bool LoadProgramCursor(unsigned id, ColorCursorImage& out)
{
    const ProgramPicture* picture = FindProgramPicture(id);
    if (!picture || !picture->cursor)
        return false;
    out = ColorCursorImage{};
    constexpr int kSide = ColorCursorImage::kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // In range because the parser gives each cursor a side of kSide and a full set of
            // rows.
            const size_t i = size_t(y) * kSide + x;
            out.pixels[i] = picture->pixels[i];
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte of its
            // row.
            if (picture->seeThrough[i])
                out.mask[y * ColorCursorImage::kMaskRowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    out.hotX = picture->hotX;
    out.hotY = picture->hotY;
    return true;
}

} // namespace platform
