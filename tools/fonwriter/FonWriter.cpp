/*
 * Turns faces of glyph bitmaps into the bytes of a Windows font module. FonBytes has FntBytes
 * check and encode each face, then copies the start of every result into a font directory. The
 * module grows by appending to one vector: resource entries are first reserved as zeros and filled
 * in when their data is placed, and the NE header comes last because it holds the offsets of the
 * tables before it. Multi-byte values are little-endian, and a face that breaks a checked limit
 * ends the build with std::invalid_argument.
 */
#include "tools/fonwriter/FonWriter.h"

#include "platform/byteorder.h"

#include <algorithm>
#include <stdexcept>

namespace fonwriter {

namespace {

constexpr size_t kFntHeaderSize = 118;
// Stops just short of the bitmap offset, which FntBytes stores at 113.
constexpr size_t kFontDirEntrySize = 113; // the header up to dfReserved
constexpr uint16_t kTypeFontDir = 0x8007;
constexpr uint16_t kTypeFont = 0x8008;
// The resource table gives positions and lengths in units of 1 << 4 = 16 bytes.
constexpr int kAlignShift = 4;

// Overwrites bytes that must already exist, since nothing is resized here, and keeps only the low
// 16 bits of value.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t value)
{
    platform::StoreU16LE(v.data() + at, static_cast<uint16_t>(value));
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value)
{
    platform::StoreU32LE(v.data() + at, value);
}
void Append16(std::vector<uint8_t>& v, uint32_t value)
{
    v.resize(v.size() + 2);
    Put16(v, v.size() - 2, value);
}
void Append32(std::vector<uint8_t>& v, uint32_t value)
{
    v.resize(v.size() + 4);
    Put32(v, v.size() - 4, value);
}
void AppendString(std::vector<uint8_t>& v, const std::string& s)
{
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
}
// Pads with zeros up to the next multiple of unit: with 16, a size of 17 becomes 32, and 32 stays
// as it is.
void AlignTo(std::vector<uint8_t>& v, size_t unit)
{
    v.resize((v.size() + unit - 1) / unit * unit, 0);
}

} // namespace

// Lays out header, glyph table, face name and bitmaps in that order. The header and the table
// start as zeros and are filled in at the end, when the offsets are known.
std::vector<uint8_t> FntBytes(const FonFace& face, const std::string& copyright)
{
    // Codes are single bytes: with firstChar 32 there is room for 224 glyphs, the last one being
    // 255. That keeps the cast to lastChar below from wrapping.
    if (face.glyphs.empty() || face.height <= 0 || face.height > 255 ||
        face.firstChar + face.glyphs.size() > 256)
        throw std::invalid_argument("font face '" + face.name + "': bad size or character range");
    if (face.defaultChar < face.firstChar ||
        face.defaultChar >= face.firstChar + face.glyphs.size())
        throw std::invalid_argument("font face '" + face.name + "': default character not in it");
    const size_t count = face.glyphs.size();
    const uint8_t lastChar = static_cast<uint8_t>(face.firstChar + count - 1);
    int maxWidth = 0;
    long widthSum = 0;
    size_t widthBytes = 0;
    for (const FonGlyph& g : face.glyphs) {
        // Bytes in a row, rounded up: a width of 9 needs 2, so at height 10 the glyph must have 20
        // bytes. A width of 0 is accepted if rows is empty.
        const size_t pitch = (static_cast<size_t>(g.width) + 7) / 8;
        if (g.width < 0 || g.width > 255 || g.rows.size() != pitch * face.height)
            throw std::invalid_argument("font face '" + face.name + "': bad glyph bitmap");
        maxWidth = std::max(maxWidth, g.width);
        widthSum += g.width;
        // Each glyph's row bytes are rounded up to an even number before they are summed: 1 counts
        // as 2, 3 as 4.
        widthBytes += (pitch + 1) / 2 * 2;
    }

    // The table has one entry more than there are glyphs, 4 bytes each. Three glyphs take 16
    // bytes, so the face name then starts at 118 + 16 = 134.
    std::vector<uint8_t> fnt(kFntHeaderSize + (count + 1) * 4, 0);
    const size_t faceOffset = fnt.size();
    AppendString(fnt, face.name);
    const size_t bitsOffset = fnt.size();
    std::vector<size_t> offsets;
    for (const FonGlyph& g : face.glyphs) {
        offsets.push_back(fnt.size());
        // Glyphs are stored a column of 8 pixels at a time, top to bottom.
        const size_t pitch = (static_cast<size_t>(g.width) + 7) / 8;
        // The input is row by row and has to be turned round. At width 12 and height 10 the pitch
        // is 2, so bytes 0, 2 ... 18 of rows go first, then 1, 3 ... 19.
        for (size_t col = 0; col < pitch; ++col)
            for (int row = 0; row < face.height; ++row)
                fnt.push_back(g.rows[row * pitch + col]);
    }
    offsets.push_back(fnt.size());
    // The table keeps offsets in 16 bits, and its end entry holds the total size, so that size
    // itself must fit.
    if (fnt.size() > 0xFFFF)
        throw std::invalid_argument("font face '" + face.name + "' is larger than 64 KiB");

    Put16(fnt, 0, 0x200);
    Put32(fnt, 2, static_cast<uint32_t>(fnt.size()));
    // The field runs from 6 to 65. Copying at most 59 characters leaves its last byte zero as the
    // end of the string.
    std::copy_n(copyright.begin(), std::min<size_t>(copyright.size(), 59), fnt.begin() + 6);
    Put16(fnt, 66, 0); // raster
    // Integer division drops the fraction: height 16 with internal leading 3 gives 13 * 72 / 96 =
    // 9. The max below turns a result under 1 into 1.
    const int points =
        face.points > 0 ? face.points : (face.height - face.internalLeading) * 72 / 96;
    Put16(fnt, 68, static_cast<uint32_t>(std::max(points, 1)));
    Put16(fnt, 70, 96);
    Put16(fnt, 72, 96);
    Put16(fnt, 74, static_cast<uint32_t>(face.ascent));
    Put16(fnt, 76, static_cast<uint32_t>(face.internalLeading));
    Put16(fnt, 78, static_cast<uint32_t>(face.externalLeading));
    fnt[80] = face.italic ? 1 : 0;
    fnt[81] = 0;
    fnt[82] = 0;
    Put16(fnt, 83, static_cast<uint32_t>(face.weight));
    fnt[85] = 0;       // ANSI character set
    Put16(fnt, 86, 0); // variable pitch
    Put16(fnt, 88, static_cast<uint32_t>(face.height));
    fnt[90] = 0x21; // a sans-serif face, variable pitch
    Put16(fnt, 91, static_cast<uint32_t>(widthSum / static_cast<long>(count)));
    Put16(fnt, 93, static_cast<uint32_t>(maxWidth));
    fnt[95] = face.firstChar;
    fnt[96] = lastChar;
    // Stored relative to the first character: '?' (63) in a face starting at 32 becomes 31. The
    // check at the top keeps this from going negative.
    fnt[97] = static_cast<uint8_t>(face.defaultChar - face.firstChar);
    // A break character below the range falls back to 0, the first glyph.
    fnt[98] = static_cast<uint8_t>(
        face.breakChar >= face.firstChar ? face.breakChar - face.firstChar : 0);
    Put16(fnt, 99, static_cast<uint32_t>(widthBytes));
    Put32(fnt, 101, 0);
    Put32(fnt, 105, static_cast<uint32_t>(faceOffset));
    Put32(fnt, 109, 0);
    Put32(fnt, 113, static_cast<uint32_t>(bitsOffset));
    fnt[117] = 0;
    // The pass with i == count writes the end entry: width 0 and the offset where the bitmaps
    // stop.
    for (size_t i = 0; i <= count; ++i) {
        const int width = i < count ? face.glyphs[i].width : 0;
        Put16(fnt, kFntHeaderSize + i * 4, static_cast<uint32_t>(width));
        Put16(fnt, kFntHeaderSize + i * 4 + 2, static_cast<uint32_t>(offsets[i]));
    }
    return fnt;
}

std::vector<uint8_t> FonBytes(const std::vector<FonFace>& faces, const std::string& moduleName,
                              const std::string& copyright)
{
    // Font ids are i + 1 with the high bit set, which leaves 15 bits for the number.
    if (faces.empty() || faces.size() > 0x7FFF)
        throw std::invalid_argument("a font file holds 1 to 32767 faces");
    std::vector<std::vector<uint8_t>> fnts;
    for (const FonFace& f : faces)
        fnts.push_back(FntBytes(f, copyright));

    // The font directory: the fonts' headers with their device and face names.
    std::vector<uint8_t> dir;
    Append16(dir, static_cast<uint32_t>(fnts.size()));
    for (size_t i = 0; i < fnts.size(); ++i) {
        // This number must match the id given to the same font's resource below, as it ties the
        // directory entry to the font.
        Append16(dir, static_cast<uint32_t>(i + 1));
        dir.insert(dir.end(), fnts[i].begin(), fnts[i].begin() + kFontDirEntrySize);
        dir.push_back(0); // no device name
        AppendString(dir, faces[i].name);
    }

    constexpr size_t kNeOffset = 64;
    constexpr size_t kNeHeaderSize = 64;
    std::vector<uint8_t> out(kNeOffset + kNeHeaderSize, 0);
    out[0] = 'M';
    out[1] = 'Z';
    Put32(out, 0x3C, kNeOffset);

    // Resource table: alignment, the directory, the fonts, an end mark.
    const size_t resTable = out.size();
    Append16(out, kAlignShift);
    Append16(out, kTypeFontDir);
    Append16(out, 1);
    Append32(out, 0);
    // Kept as an index and not a pointer, because out is reallocated as it grows.
    const size_t dirEntry = out.size();
    out.resize(out.size() + 12, 0);
    Append16(out, kTypeFont);
    Append16(out, static_cast<uint32_t>(fnts.size()));
    Append32(out, 0);
    const size_t fontEntries = out.size();
    out.resize(out.size() + 12 * fnts.size(), 0);
    Append16(out, 0);
    out.push_back(0); // no resource names

    const size_t residentNames = out.size();
    // The length goes in front of the name as one byte, hence the cut at 255.
    const std::string module = moduleName.substr(0, 255);
    out.push_back(static_cast<uint8_t>(module.size()));
    out.insert(out.end(), module.begin(), module.end());
    Append16(out, 0);
    out.push_back(0);
    // There are no module references or imported names, so both tables are empty and share their
    // offset with the entry table.
    const size_t moduleRefs = out.size();
    const size_t importedNames = out.size();
    const size_t entryTable = out.size();
    out.push_back(0);
    out.push_back(0);
    const size_t nonResident = out.size();
    std::string description = "FONTRES 100,96,96 : " + (faces.front().name);
    description = description.substr(0, 255);
    out.push_back(static_cast<uint8_t>(description.size()));
    out.insert(out.end(), description.begin(), description.end());
    Append16(out, 0);
    out.push_back(0);
    const size_t nonResidentSize = out.size() - nonResident;

    // Appends one resource on a 16-byte boundary and fills in its reserved entry. If out has 300
    // bytes and data 100, the data starts at 304 and the padded end is 416, so the entry gets
    // position 19 and length 7. The last four bytes of the entry stay zero.
    auto place = [&](size_t entry, const std::vector<uint8_t>& data, uint16_t id) {
        AlignTo(out, size_t{1} << kAlignShift);
        const size_t at = out.size();
        out.insert(out.end(), data.begin(), data.end());
        AlignTo(out, size_t{1} << kAlignShift);
        const size_t units = (out.size() - at) >> kAlignShift;
        if ((at >> kAlignShift) > 0xFFFF || units > 0xFFFF)
            throw std::invalid_argument("font file too large");
        Put16(out, entry, static_cast<uint32_t>(at >> kAlignShift));
        Put16(out, entry + 2, static_cast<uint32_t>(units));
        Put16(out, entry + 4, 0x1C30); // moveable, pure, discardable
        Put16(out, entry + 6, id);
    };
    place(dirEntry, dir, 0x8000 | 1);
    for (size_t i = 0; i < fnts.size(); ++i)
        place(fontEntries + i * 12, fnts[i], static_cast<uint16_t>(0x8000 | (i + 1)));

    // Taken only after the last place(), since growing out could move its storage and leave the
    // pointer dangling.
    uint8_t* ne = out.data() + kNeOffset;
    ne[0] = 'N';
    ne[1] = 'E';
    ne[2] = 5; // linker version
    platform::StoreU16LE(ne + 0x04, static_cast<uint16_t>(entryTable - kNeOffset));
    // The length of the entry table, the two zero bytes pushed at entryTable.
    platform::StoreU16LE(ne + 0x06, 2);
    platform::StoreU16LE(ne + 0x0C, 0x8000); // a library module
    platform::StoreU16LE(ne + 0x20, static_cast<uint16_t>(nonResidentSize));
    platform::StoreU16LE(ne + 0x22, 0);
    platform::StoreU16LE(ne + 0x24, static_cast<uint16_t>(resTable - kNeOffset));
    platform::StoreU16LE(ne + 0x26, static_cast<uint16_t>(residentNames - kNeOffset));
    platform::StoreU16LE(ne + 0x28, static_cast<uint16_t>(moduleRefs - kNeOffset));
    platform::StoreU16LE(ne + 0x2A, static_cast<uint16_t>(importedNames - kNeOffset));
    // Counted from the start of the file, unlike the table offsets above, which are relative to
    // the NE header.
    platform::StoreU32LE(ne + 0x2C, static_cast<uint32_t>(nonResident));
    platform::StoreU16LE(ne + 0x32, kAlignShift);
    ne[0x36] = 2;                            // Windows
    platform::StoreU16LE(ne + 0x3E, 0x030A); // expected Windows version 3.10
    return out;
}

} // namespace fonwriter
