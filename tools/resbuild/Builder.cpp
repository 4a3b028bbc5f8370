/*
 * Turns a parsed manifest into encoded resource items and writes the results to disk. BlockBuilder
 * goes through the manifest in order, passes each item to the encoder for its type, and notes the
 * files it reads. BuildBlock returns the outcome as a BuiltBlock, from which the resource file,
 * the make dependency file and the preview pictures are then written. Faults in the sources and
 * failed writes are thrown as BuildError.
 */
#include "tools/resbuild/Builder.h"

#include "platform/files.h"
#include "tools/resbuild/Book.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Font.h"
#include "tools/resbuild/Optics.h"
#include "tools/resbuild/Palette.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Sound.h"
#include "tools/resbuild/Text.h"
#include "tools/reswriter/ResWriter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <set>

namespace resbuild {

namespace {

// The comparison respects case, so ".WAV" does not match ".wav". The length test keeps the
// subtraction from wrapping for short names.
bool HasSuffix(const std::string& s, const char* suffix)
{
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Reads single entries and inclusive ranges separated by semicolons: "10-12;200" sets 10, 11, 12
// and 200. Overlapping parts do no harm, since setting a bit twice changes nothing.
std::bitset<256> ParseColourSet(const std::string& list, const std::string& file, int line)
{
    std::bitset<256> set;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(';', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string part = list.substr(pos, end - pos);
        size_t dash = part.find('-');
        int lo = static_cast<int>(ParseInt(part.substr(0, dash), 0, 255, file, line, "colors"));
        int hi =
            dash == std::string::npos
                ? lo
                : static_cast<int>(ParseInt(part.substr(dash + 1), 0, 255, file, line, "colors"));
        if (hi < lo)
            throw BuildError(file, line, "colors: range " + part + " runs backwards");
        for (int i = lo; i <= hi; ++i)
            set.set(i);
        if (end == list.size())
            break;
        pos = end + 1;
    }
    return set;
}

// Builds one block and is then discarded. It keeps a reference to the manifest, which has to
// outlive it, and gathers palettes and input paths while it works.
class BlockBuilder
{
public:
    explicit BlockBuilder(const Manifest& m) : m_manifest(m) {}

    BuiltBlock Build()
    {
        BuiltBlock out;
        out.block = m_manifest.block;
        out.manifest = m_manifest.path;
        out.palette = m_manifest.palette;
        AddInput(m_manifest.path);
        for (const std::string& included : m_manifest.includes)
            AddInput(included);
        // Items keep the manifest's order. A font adds two items, so it is handed the list itself.
        for (const ManifestItem& item : m_manifest.items) {
            if (item.type == "FNT")
                BuildFont(item, out.items);
            else
                out.items.push_back(BuildItem(item));
        }
        // Copied last, because building the items adds paths. The set makes them sorted and free
        // of duplicates.
        out.inputs.assign(m_inputs.begin(), m_inputs.end());
        return out;
    }

private:
    void AddInput(const std::string& path) { m_inputs.insert(path); }

    // Loads a palette at its first use and keeps it for later pictures. Map entries do not move
    // when others are added, so the returned reference stays valid for the builder's lifetime.
    const PaletteSource& Palette(const std::string& path)
    {
        auto it = m_palettes.find(path);
        if (it == m_palettes.end()) {
            AddInput(path);
            it = m_palettes.emplace(path, LoadPalette(path)).first;
        }
        return it->second;
    }

    // Takes the numbers from the item's file if it names one, otherwise from the words on the
    // manifest line. The range spans signed and unsigned 32-bit values, so both -1 and 4294967295
    // are accepted.
    std::vector<int64_t> Numbers(const ManifestItem& item)
    {
        if (!item.source.empty()) {
            AddInput(item.source);
            return ParseNumbers(SplitLines(ReadTextFile(item.source)), -2147483648ll, 4294967295ll,
                                item.source);
        }
        TextLine line{item.line, item.inline_};
        return ParseNumbers({line}, -2147483648ll, 4294967295ll, item.file);
    }

    std::string SourceText(const ManifestItem& item)
    {
        if (item.source.empty())
            throw BuildError(item.file, item.line,
                             item.type + " items are read from a file, not written inline");
        AddInput(item.source);
        return ReadTextFile(item.source);
    }

    // Copies the item's identity from the manifest, then picks the encoder by type. An encoder's
    // bytes and references are moved into the result together at the end; pictures leave earlier,
    // because BuildPicture fills the result itself.
    BuiltItem BuildItem(const ManifestItem& item)
    {
        BuiltItem out;
        out.type = item.type;
        out.id = item.id;
        out.options = item.options;
        out.file = item.file;
        out.line = item.line;
        // Faults inside a source name the source; faults of the manifest line
        // name the manifest.
        const std::string& at = item.source.empty() ? item.file : item.source;
        const int line = item.source.empty() ? item.line : 0;
        EncodedItem e;
        if (item.type == "PAL") {
            e.data = EncodePalette(Palette(Source(item)), item.id);
        } else if (item.type == "SPR") {
            BuildPicture(item, out);
            return out;
        } else if (item.type == "SND") {
            const std::string& src = Source(item);
            AddInput(src);
            if (HasSuffix(src, ".wav"))
                e.data = LoadWaveFile(src);
            else if (HasSuffix(src, ".snd"))
                e.data = MakeWaveImage(SynthesiseRecipe(ReadTextFile(src), src));
            else
                throw BuildError(item.file, item.line, "a sound is a .wav file or a .snd recipe");
        } else if (item.type == "PNT") {
            e = EncodePoint(Numbers(item), at, line);
        } else if (item.type == "SPT") {
            e = EncodeSpot(Numbers(item), at, line);
        } else if (item.type == "SP#") {
            e = EncodeSpotList(Numbers(item), at, line);
        } else if (item.type == "HT#") {
            e = EncodeHotSpots(Numbers(item), at, line);
        } else if (item.type == "CUR") {
            e = EncodeCursor(Numbers(item), at, line);
        } else if (item.type == "AN_") {
            e = EncodeAnimResources(Numbers(item), at, line);
        } else if (item.type == "IN#") {
            e = EncodeNumbers(Numbers(item), at, line);
        } else if (item.type == "HNF") {
            // Has to be tested before the plain BY# case, which would otherwise read the shape
            // source as numbers.
            e = EncodeHint(Numbers(item), at, line);
        } else if (item.type == "BY#" && HasSuffix(item.source, ".shapes")) {
            AddInput(item.source);
            e.data = EncodeShapeSource(ReadTextFile(item.source), item.source);
        } else if (item.type == "BY#") {
            e = EncodeBytes(Numbers(item), at, line);
        } else if (item.type == "LTB") {
            e = EncodeLayout(Numbers(item), at, line);
        } else if (item.type == "FIL") {
            e = EncodeFileTypes(SourceText(item), item.source);
        } else if (item.type == "IST") {
            e = EncodeStrings(SourceText(item), item.source);
        } else if (item.type == "ANI") {
            e = EncodeScript(SourceText(item), item.source);
        } else if (item.type == "FBP") {
            if (item.source.size())
                throw BuildError(item.file, item.line,
                                 "a page record is written inline: FBP <id> = ...");
            e = EncodePageRecord(item.inline_, item.file, item.line);
        } else if (item.type == "CST") {
            e = EncodePageText(SourceText(item), item.source);
        } else if (item.type == "MOV") {
            if (item.inline_.size() != 1)
                throw BuildError(item.file, item.line, "expected: MOV <id> = <file name>");
            e = EncodeMovieName(item.inline_[0], item.file, item.line);
        }
        out.data = std::move(e.data);
        out.refs = std::move(e.refs);
        return out;
    }

    // A font is its glyph sheet and its character order under one id; the
    // sheet carries the font's checks for the validator.
    void BuildFont(const ManifestItem& item, std::vector<BuiltItem>& items)
    {
        // The font builder reports the files it read, so that they become inputs of the block too.
        std::vector<std::string> inputs;
        const BitmapFont font = BuildBitmapFont(Source(item), &inputs);
        for (const std::string& input : inputs)
            AddInput(input);
        BuiltItem sheet;
        sheet.type = "SPR";
        sheet.id = item.id;
        // The second argument is the choice that the 'compress' option makes for pictures; a glyph
        // sheet goes without it.
        sheet.data = EncodeSprite(font.sheet, false);
        sheet.width = font.sheet.width;
        sheet.height = font.sheet.height;
        sheet.options = item.options;
        sheet.options["font"] = "";
        sheet.file = item.file;
        sheet.line = item.line;
        // Copying the sheet gives the order string the same id and manifest position. What belongs
        // to the picture, its options and size, is cleared again below, and the copy has to be
        // made before the sheet is moved away.
        BuiltItem order = sheet;
        order.type = "IST";
        order.options.clear();
        // A string list with one entry: the count 1 as a little-endian 16-bit value, the
        // characters, and a closing zero.
        order.data = {1, 0};
        order.data.insert(order.data.end(), font.order.begin(), font.order.end());
        order.data.push_back(0);
        order.width = order.height = 0;
        items.push_back(std::move(sheet));
        items.push_back(std::move(order));
    }

    // Returns a reference into the manifest item, not a copy, after making sure that the item
    // names a file.
    const std::string& Source(const ManifestItem& item)
    {
        if (item.source.empty())
            throw BuildError(item.file, item.line,
                             item.type + " items are read from a file, not written inline");
        return item.source;
    }

    // Settles palette, usable colours, size and rotation from the item's options, then loads the
    // image and matches it to the palette. The size is kept beside the encoded bytes because later
    // checks, such as the one for link pictures, need it.
    void BuildPicture(const ManifestItem& item, BuiltItem& out)
    {
        const std::string& src = Source(item);
        std::string palettePath = m_manifest.palette;
        // An item's own palette replaces the manifest's; its path is relative to the file the item
        // was written in.
        if (auto it = item.options.find("palette"); it != item.options.end())
            palettePath = RelativeTo(item.file, it->second);
        if (palettePath.empty())
            throw BuildError(item.file, item.line,
                             "no palette to match the picture against: add 'palette <file>'");
        const PaletteSource& palette = Palette(palettePath);
        std::bitset<256> allowed;
        if (auto it = item.options.find("colors"); it != item.options.end()) {
            allowed = ParseColourSet(it->second, item.file, item.line);
        } else {
            // The module's own entries; the static colours at both ends do not
            // take part in fades and stay out of pictures unless asked for.
            for (int i = 10; i < 246; ++i)
                allowed[i] = true;
        }
        // Entries the palette does not define are removed, even if 'colors' lists them, and so is
        // entry 0. With "0-12" and a palette that defines 5 to 40, entries 5 to 12 remain. The
        // test for an empty set has to follow both removals.
        for (int i = 0; i < 256; ++i)
            if (allowed[i] && !palette.defined[i])
                allowed[i] = false;
        allowed[0] = false;
        if (allowed.none())
            throw BuildError(item.file, item.line, "no palette entry may be used");
        int w = 0, h = 0;
        if (auto it = item.options.find("size"); it != item.options.end())
            ParsePair(it->second, w, h, item.file, item.line, "size");
        double turn = 0.0;
        if (auto it = item.options.find("turn"); it != item.options.end())
            turn = ParseDecimal(it->second, -360.0, 360.0, item.file, item.line, "turn");
        AddInput(src);
        // The presence of 'noaa' is what counts; its value is not read. The size stays 0 x 0 when
        // no 'size' option is given.
        QImage image = LoadSourceImage(src, w, h, !item.options.count("noaa"), turn);
        IndexedPicture picture = Quantise(image, palette, allowed);
        out.width = picture.width;
        out.height = picture.height;
        out.data = EncodeSprite(picture, item.options.count("compress") != 0);
    }

    const Manifest& m_manifest;
    std::map<std::string, PaletteSource> m_palettes;
    std::set<std::string> m_inputs;
};

std::string EscapeMake(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

} // namespace

// A new builder for each call means that palettes and inputs are not carried over from one block
// to the next.
BuiltBlock BuildBlock(const Manifest& manifest)
{
    return BlockBuilder(manifest).Build();
}

std::vector<uint8_t> BlockFileBytes(const BuiltBlock& block)
{
    reswriter::ResFileWriter writer;
    // Items are added in the order of the block, with their ids narrowed to 16 bits.
    for (const BuiltItem& item : block.items)
        writer.Add(item.type, static_cast<uint16_t>(item.id), item.data);
    return writer.Build();
}

void WriteBlockFile(const BuiltBlock& block, const std::string& path)
{
    std::string error;
    if (!platform::WriteFileAtomic(path, BlockFileBytes(block), &error))
        throw BuildError(path, 0, "cannot write the resource file: " + error);
}

// Writes one make rule with the output as target and the block's inputs as prerequisites, one to a
// line. The inputs are made absolute, so they do not depend on the folder make runs in; the output
// is written as given.
void WriteDepFile(const BuiltBlock& block, const std::string& output, const std::string& path)
{
    std::string text = EscapeMake(output) + ":";
    for (const std::string& input : block.inputs)
        text +=
            " \\\n  " + EscapeMake(std::filesystem::absolute(input).lexically_normal().string());
    text += "\n";
    std::string error;
    if (!platform::WriteFileAtomic(path, text.data(), text.size(), &error))
        throw BuildError(path, 0, "cannot write the dependency file: " + error);
}

// Saves each picture of the block as a PNG, plus one sheet of the small ones. The pictures are
// decoded from the finished item data, so they show what the resource file holds.
void WritePreviews(const BuiltBlock& block, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    // The block's own palette has the id block x 1000, so block 5 looks for PAL 5000. Without one,
    // the manifest's palette file is used; without either, the colours keep their initial values.
    const BuiltItem* pal = nullptr;
    for (const BuiltItem& item : block.items)
        if (item.type == "PAL" && item.id == block.block * 1000)
            pal = &item;
    std::array<Rgb, 256> shown{};
    if (pal)
        shown = DecodePaletteAsShown(pal->data, pal->id);
    else if (!block.palette.empty())
        shown = LoadPalette(block.palette).colours;
    std::vector<std::string> small;
    for (const BuiltItem& item : block.items) {
        if (item.type != "SPR")
            continue;
        IndexedPicture picture = DecodeSprite(item.data);
        std::string path = folder + "/SPR_" + std::to_string(item.id) + ".png";
        if (!SavePreview(picture, shown, path))
            throw BuildError(path, 0, "cannot write the preview");
        if (picture.width <= 128 && picture.height <= 128)
            small.push_back(path);
    }
    // Small pictures side by side and enlarged, to look at them together.
    if (small.empty())
        return;
    constexpr int kScale = 4;
    std::vector<QImage> images;
    int width = 0, height = 0;
    for (const std::string& path : small) {
        QImage image(QString::fromStdString(path));
        // Qt's default scaling does not smooth, so the enlarged pixels keep hard edges.
        images.push_back(image.scaled(image.size() * kScale));
        width += images.back().width() + 8;
        height = std::max(height, images.back().height());
    }
    // Each picture brings a gap of 8 pixels after it, and 8 more go before the first. Two pictures
    // 32 pixels wide are enlarged to 128 and make a sheet of 2 x 136 + 8 = 280 pixels.
    QImage sheet(width + 8, height + 16, QImage::Format_ARGB32);
    sheet.fill(QColor(255, 0, 255));
    QPainter painter(&sheet);
    int x = 8;
    for (const QImage& image : images) {
        painter.drawImage(x, 8, image);
        x += image.width() + 8;
    }
    // Ends the painting before the sheet is saved.
    painter.end();
    sheet.save(QString::fromStdString(folder + "/sheet.png"), "PNG");
}

} // namespace resbuild
