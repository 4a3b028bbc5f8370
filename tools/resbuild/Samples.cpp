/*
 * Turns a text list of sample tables into one resource file. The lines are handled in order and
 * share state: the module number, thumbnail settings and table count built up so far decide how
 * the next table line is stored. Each table line reads its layout into two groups of nine-number
 * records, from which the thumbnail pixels are drawn and the saved table is packed. The slot
 * record goes in last, once the ids are known. Writing to disk is a thin wrapper that also records
 * which sources were read.
 */
#include "tools/resbuild/Samples.h"

#include "platform/byteorder.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Text.h"
#include "tools/reswriter/RscWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace resbuild {

namespace {

// Packs four characters into a big-endian type code, so "slot" gives 0x736C6F74. The parameter
// admits only four-character literals, the fifth element being the terminator.
constexpr uint32_t Type(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

constexpr int kMaxSlots = 250;
constexpr size_t kMaxName = 31;
constexpr uint32_t kSavedTableTag = 0x4C49544C;
constexpr int kTableSize = 398;

struct Record
{
    std::array<int64_t, 9> words{};
};

// Both groups share one record form. Drawing and saving walk them in the same order, so the order
// in the source is the order in the file.
struct Layout
{
    std::vector<Record> groups[2];
};

Layout ReadLayout(const std::string& path)
{
    // The bounds passed here span signed and unsigned 16-bit values, because SavedTable later
    // stores each number in two bytes.
    const std::vector<int64_t> v =
        ParseNumbers(SplitLines(ReadTextFile(path)), -32768, 65535, path);
    Layout out;
    size_t at = 0;
    for (auto& group : out.groups) {
        if (at >= v.size())
            throw BuildError(path, 0, "a layout is two groups: a count, then 9 numbers a record");
        const int64_t count = v[at++];
        // A negative count is refused before it is cast to an unsigned size. The subtraction
        // cannot wrap, since at never passes v.size(). A count of 2 needs 18 more numbers; a count
        // of 0 is a valid empty group.
        if (count < 0 || count > 200 || v.size() - at < size_t(count) * 9)
            throw BuildError(path, 0, "fewer records than the count says");
        for (int64_t i = 0; i < count; ++i) {
            Record r;
            for (int64_t& w : r.words)
                w = v[at++];
            group.push_back(r);
        }
    }
    if (at != v.size())
        throw BuildError(path, 0, "numbers left after the second group");
    return out;
}

// The saved-table image in the container's big-endian order: the tag as a
// big-endian writer puts it, then both groups.
std::vector<uint8_t> SavedTable(const Layout& layout)
{
    // Two groups with 3 records between them take 4 + 2 * 2 + 3 * 18 = 62 bytes. The narrowing
    // cast keeps the low 16 bits, so -1 is stored as 0xFFFF.
    platform::ByteWriter w;
    w.PutU32BE(kSavedTableTag);
    for (const auto& group : layout.groups) {
        w.PutU16BE(uint16_t(group.size()));
        for (const Record& r : group)
            for (int64_t x : r.words)
                w.PutU16BE(uint16_t(x));
    }
    return w.Take();
}

// A width of 0 means that no thumbnail line has been read yet. The kinds array has seven entries
// so that kinds 1 to 6 index it directly; entry 0 is not used.
struct Thumbnail
{
    int width = 0, height = 0;
    uint8_t background = 0, frame = 0;
    std::array<uint8_t, 7> kinds{};
};

// Paints the background, then the frame, then the records in file order, so a later mark covers an
// earlier one where they overlap.
std::vector<uint8_t> Draw(const Thumbnail& t, const Layout& layout)
{
    std::vector<uint8_t> px(size_t(t.width) * size_t(t.height), t.background);
    // Drops pixels outside the picture, which the long strokes can reach when their centre lies
    // near an edge.
    auto put = [&](int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < t.width && y < t.height)
            px[size_t(y) * size_t(t.width) + size_t(x)] = c;
    };
    for (int x = 0; x < t.width; ++x) {
        put(x, 0, t.frame);
        put(x, t.height - 1, t.frame);
    }
    for (int y = 0; y < t.height; ++y) {
        put(0, y, t.frame);
        put(t.width - 1, y, t.frame);
    }
    // Sources and mixers are blocks, targets rings; mirrors, lenses and
    // filters short strokes along their length, turned as on the table (angles
    // in hundredths of a degree, y upward; at angle 0 every one of them lies
    // along x).
    for (const auto& group : layout.groups)
        for (const Record& r : group) {
            // A record with another kind leaves no mark here, though SavedTable still stores it.
            // The test also keeps the index into t.kinds within bounds.
            const int64_t kind = r.words[1];
            if (kind < 1 || kind > 6)
                continue;
            const uint8_t c = t.kinds[size_t(kind)];
            // Table positions 0 to 398 map onto pixels 3 to width - 4, which keeps a 5x5 mark
            // clear of the frame. At width 120, position 199 gives 3 + 199 * 113 / 398 = 59.
            const int x = 3 + int(std::clamp<int64_t>(r.words[3], 0, kTableSize) * (t.width - 7) /
                                  kTableSize);
            // Rows run downwards while table y runs upwards, hence the subtraction. At height 90,
            // y 0 lands on row 86 and y 398 on row 3.
            const int y = 3 + int((kTableSize - std::clamp<int64_t>(r.words[4], 0, kTableSize)) *
                                  (t.height - 7) / kTableSize);
            if (kind >= 4) {
                const double a = double(r.words[2]) / 100.0 * 3.14159265358979 / 180.0;
                const int half = kind == 5 ? 4 : 6;
                // Steps of half a pixel leave no gaps in a slanted stroke, and the second put
                // makes it two pixels wide. An angle of 9000 is 90 degrees, so a half length of 6
                // runs from y - 6 to y + 6. The local px and py are coordinates; put still writes
                // to the outer pixel vector.
                for (int k = -half * 2; k <= half * 2; ++k) {
                    const int px = x + int(std::lround(std::cos(a) * k / 2.0));
                    const int py = y - int(std::lround(std::sin(a) * k / 2.0));
                    put(px, py, c);
                    put(px + 1, py, c);
                }
                continue;
            }
            // For kind 2 only the 16 border pixels of the 5x5 square are set; kinds 1 and 3 fill
            // all 25.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (kind != 2 || std::max(std::abs(dx), std::abs(dy)) == 2)
                        put(x + dx, y + dy, c);
        }
    return px;
}

} // namespace

std::vector<uint8_t> BuildSampleTables(const std::string& list, std::vector<std::string>* inputs)
{
    int64_t module = 4000;
    Thumbnail thumb;
    reswriter::RscFileWriter file(true);
    std::vector<uint8_t> slots(kMaxSlots * 4, 0);
    int count = 0;
    for (const TextLine& l : SplitLines(ReadTextFile(list))) {
        const std::string& word = l.words[0];
        // Tests that the word exists before indexing it, so a short line gives an error naming the
        // missing value.
        auto number = [&](size_t i, int64_t lo, int64_t hi, const char* what) {
            if (i >= l.words.size())
                throw BuildError(list, l.number, std::string("missing ") + what);
            return ParseInt(l.words[i], lo, hi, list, l.number, what);
        };
        if (word == "module") {
            // Ids are module plus table count, so a change after the first table would break the
            // run of consecutive ids.
            if (count)
                throw BuildError(list, l.number, "the module comes before the tables");
            // The highest possible id is 6000 + 249 = 6249, which fits the signed 16-bit ids used
            // below.
            module = number(1, 2000, 6000, "module number");
        } else if (word == "thumbnail") {
            if (l.words.size() != 6 || l.words[2] != "background" || l.words[4] != "frame")
                throw BuildError(list, l.number,
                                 "thumbnail <W>x<H> background <index> frame <index>");
            ParsePair(l.words[1], thumb.width, thumb.height, list, l.number, "thumbnail size");
            // The lower limit of 8 also keeps the width - 7 and height - 7 scales in Draw
            // positive.
            if (thumb.width < 8 || thumb.width > 188 || thumb.width % 4 || thumb.height < 8 ||
                thumb.height > 120)
                throw BuildError(
                    list, l.number,
                    "a thumbnail is 8-188 pixels wide, a multiple of 4, and 8-120 high");
            thumb.background = uint8_t(number(3, 0, 255, "background index"));
            thumb.frame = uint8_t(number(5, 0, 255, "frame index"));
        } else if (word == "kind") {
            // Colours take effect from the next table line on, because each thumbnail is drawn as
            // its table is read. A kind without a line keeps colour 0.
            const int64_t kind = number(1, 1, 6, "class kind");
            thumb.kinds[size_t(kind)] = uint8_t(number(2, 0, 255, "colour index"));
        } else if (word == "table") {
            if (!thumb.width)
                throw BuildError(list, l.number, "the thumbnail size comes before the tables");
            if (count == kMaxSlots)
                throw BuildError(list, l.number, "more than 250 tables");
            if (l.words.size() < 3)
                throw BuildError(list, l.number, "table <layout file> <name>");
            // The remaining words are joined with single spaces, so a name needs no quotes.
            std::string name;
            for (size_t i = 2; i < l.words.size(); ++i)
                name += (i > 2 ? " " : "") + l.words[i];
            if (name.size() > kMaxName)
                throw BuildError(list, l.number, "a name has at most 31 characters");
            if (std::any_of(name.begin(), name.end(),
                            [](char c) { return uint8_t(c) < 0x20 || uint8_t(c) > 0x7E; }))
                throw BuildError(list, l.number, "a name is plain printable ASCII");
            const std::string source = RelativeTo(list, l.words[1]);
            if (inputs)
                inputs->push_back(source);
            const Layout layout = ReadLayout(source);
            // The thumbnail, name and saved table share this id and differ only in type, which is
            // how the three belong together.
            const int16_t id = int16_t(module + count);
            file.Add(Type("sprt"), id,
                     reswriter::RscSpriteRecord(int16_t(thumb.width), int16_t(thumb.height),
                                                Draw(thumb, layout), true));
            file.Add(Type("text"), id, std::vector<uint8_t>(name.begin(), name.end()));
            file.Add(Type("data"), id, SavedTable(layout));
            // Each slot is four bytes with the id in the last two. With module 4000, the third
            // table writes 4002 to bytes 10 and 11.
            platform::StoreU16BE(slots.data() + size_t(count) * 4 + 2, uint16_t(id));
            ++count;
        } else {
            throw BuildError(list, l.number, "unknown line '" + word + "'");
        }
    }
    // This record has its full 1000 bytes whatever the number of tables; unused slots stay zero.
    // It may share its id with the first table because its type differs.
    file.Add(Type("slot"), int16_t(module), slots);
    return file.Build();
}

void WriteSampleTables(const std::string& list, const std::string& output,
                       const std::string& depfile)
{
    // BuildSampleTables adds only the layout files, so the list itself is entered here.
    std::vector<std::string> inputs{list};
    // The build finishes before the output is opened, so an error in the list leaves an existing
    // output file untouched.
    const std::vector<uint8_t> bytes = BuildSampleTables(list, &inputs);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw BuildError(output, 0, "cannot write the file");
    if (!depfile.empty()) {
        std::ofstream dep(depfile);
        // Writes one make-style rule: the output, a colon, then the list and each layout.
        dep << output << ":";
        for (const std::string& i : inputs)
            dep << " " << i;
        dep << "\n";
    }
}

} // namespace resbuild
