/*
 * Checks built blocks against each other and against a list of requirements, and collects the
 * faults as messages instead of stopping at the first. Validate makes one Checker, which indexes
 * the items of all blocks by type and absolute id, then walks the items for reserved ids, sizes,
 * fonts and references. The hint, clip, optics and book checks follow, and the requirements come
 * last. Everything the Checker finds goes into the one list that Validate returns. A check value
 * that cannot be parsed is different: it throws and ends the whole run.
 */
#include "tools/resbuild/Validator.h"

#include "tools/glyphsheet/GlyphSheet.h"
#include "tools/resbuild/Book.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Optics.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Text.h"

#include <algorithm>
#include <map>
#include <set>

namespace resbuild {

namespace {

std::string Where(const std::string& file, int line)
{
    return line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

// An index over the built blocks plus the checks that need it. It keeps pointers into the blocks
// and a reference to the fault list, so both must outlive it and the blocks must not be changed or
// moved meanwhile.
class Checker
{
public:
    Checker(const std::vector<BuiltBlock>& blocks, std::vector<std::string>& faults)
        : m_faults(faults)
    {
        for (const BuiltBlock& b : blocks) {
            // A second manifest for a block is reported but still indexed: its block entry
            // replaces the first one, and so do its items where type and id are the same.
            if (m_blocks.count(b.block))
                Fault(b.manifest, 0, "block " + std::to_string(b.block) + " has two manifests");
            m_blocks[b.block] = &b;
            for (const BuiltItem& item : b.items)
                m_items[{item.type, item.id}] = &item;
        }
    }

    // Takes the absolute id, block * 1000 + number, so a stored reference must go through Resolve
    // first. Returns null when no block holds the item.
    const BuiltItem* Find(const std::string& type, int id) const
    {
        auto it = m_items.find({type, id});
        return it == m_items.end() ? nullptr : it->second;
    }

    bool HasBlock(int block) const { return m_blocks.count(block) != 0; }

    void Fault(const std::string& file, int line, const std::string& message)
    {
        m_faults.push_back(Where(file, line) + message);
    }

    // The checks a manifest line or a requirement gives for a picture.
    void CheckSize(const BuiltItem& item, const std::map<std::string, std::string>& checks,
                   const std::string& file, int line)
    {
        const std::string name = "SPR " + std::to_string(item.id);
        const std::string got = std::to_string(item.width) + "x" + std::to_string(item.height);
        for (const auto& [key, value] : checks) {
            // These keys hold no "WxH" pair and must be skipped before ParsePair, which would
            // throw on them. "cells", "rows" and "columns" are read together with "cell" below. A
            // new option whose value is not a pair has to be added here, or validation stops at
            // the first picture that uses it.
            if (key == "cells" || key == "rows" || key == "columns" || key == "compress" ||
                key == "noaa" || key == "colors" || key == "palette" || key == "turn" ||
                key == "font" || key == "pitch")
                continue;
            if (key == "opaque") {
                // Drawn without see-through, where colour 0 would show as itself.
                IndexedPicture picture = DecodeSprite(item.data);
                // See-through means palette index 0 in the decoded picture, whatever colour that
                // entry has.
                if (std::find(picture.pixels.begin(), picture.pixels.end(), 0) !=
                    picture.pixels.end())
                    Fault(file, line, name + " has see-through pixels but is drawn opaque");
                continue;
            }
            int a = 0, b = 0;
            ParsePair(value, a, b, file, line, key.c_str());
            if (key == "size" && (item.width != a || item.height != b))
                Fault(file, line, name + " is " + got + ", expected " + value);
            if (key == "minsize" && (item.width < a || item.height < b))
                Fault(file, line, name + " is " + got + ", at least " + value + " is needed");
            if (key == "maxsize" && (item.width > a || item.height > b))
                Fault(file, line, name + " is " + got + ", at most " + value + " fits");
            // With cell=32x24, rows=2 and columns=5 the picture must be exactly 160x48; a missing
            // rows or columns counts as 1.
            if (key == "cell" && (checks.count("rows") || checks.count("columns"))) {
                // A film strip: a grid of rows by columns of these cells.
                auto count = [&](const char* what) {
                    auto it = checks.find(what);
                    return it == checks.end()
                               ? 1
                               : static_cast<int>(ParseInt(it->second, 1, 1000, file, line, what));
                };
                const int rows = count("rows"), columns = count("columns");
                if (item.width != a * columns || item.height != b * rows)
                    Fault(file, line,
                          name + " is " + got + ", expected a film strip of " +
                              std::to_string(rows) + " x " + std::to_string(columns) +
                              " cells of " + value);
                // Keeps a grid out of the strip check below, which wants a width of one cell.
                continue;
            }
            if (key == "cell") {
                int minCells = 1;
                if (auto it = checks.find("cells"); it != checks.end())
                    minCells = static_cast<int>(ParseInt(it->second, 1, 1000, file, line, "cells"));
                // A vertical strip: one cell wide and a whole number of cells high. With
                // cell=16x16 and cells=3, 16x64 passes as four cells, while 16x40 fails because 8
                // rows are left over. b <= 0 is tested before the remainder, so a height of zero
                // never divides.
                if (item.width != a || b <= 0 || item.height % b != 0 || item.height / b < minCells)
                    Fault(file, line,
                          name + " is " + got + ", expected a strip of at least " +
                              std::to_string(minCells) + " cells of " + value);
            }
        }
    }

    // A font's sheet read as the framework reads it, against the character
    // order of its string list; with a pitch the line pitch of a text box
    // in the font's default spacing (largest descent + 3 + largest ascent).
    void CheckFont(const BuiltItem& item)
    {
        const std::string name = "font " + std::to_string(item.id) + ": ";
        // A font's string list is tied to its picture only by having the same id.
        const BuiltItem* list = Find("IST", item.id);
        if (!list) {
            Fault(item.file, item.line, name + "no IST " + std::to_string(item.id));
            return;
        }
        const IndexedPicture picture = DecodeSprite(item.data);
        glyphsheet::Sheet sheet;
        sheet.width = picture.width;
        sheet.height = picture.height;
        sheet.pixels = picture.pixels;
        // The sheet itself does not say which glyph is which character; entry 1 of the list gives
        // that order.
        sheet.order = FirstString(list->data);
        const glyphsheet::Reading reading = glyphsheet::Read(sheet);
        for (const std::string& fault : reading.faults)
            Fault(item.file, item.line, name + fault);
        if (auto it = item.options.find("pitch"); it != item.options.end()) {
            const int wanted =
                static_cast<int>(ParseInt(it->second, 1, 200, item.file, item.line, "pitch"));
            // A largest descent of 3 and a largest ascent of 10 give a pitch of 3 + 3 + 10 = 16,
            // which must equal the wanted value exactly.
            const int pitch = reading.maxDescent + 3 + reading.maxAscent;
            if (pitch != wanted)
                Fault(item.file, item.line,
                      name + "lines are " + std::to_string(pitch) + " pixels apart, " +
                          std::to_string(wanted) + " are needed");
        }
    }

    // strings=N: entries 1 to N of the string list are there and not blank,
    // for lists whose entries a box shows by number.
    void CheckStrings(const BuiltItem& item, const std::map<std::string, std::string>& checks,
                      const std::string& file, int line)
    {
        const std::string name = "IST " + std::to_string(item.id);
        for (const auto& [key, value] : checks) {
            if (key != "strings") {
                Fault(file, line, key + " does not apply to string lists");
                continue;
            }
            const int wanted = static_cast<int>(ParseInt(value, 1, 1000, file, line, "strings"));
            const std::vector<uint8_t>& d = item.data;
            // The count is stored low byte first. Data too short to hold it counts as an empty
            // list, so each wanted text is then reported as missing.
            const int count = d.size() >= 2 ? d[0] + (d[1] << 8) : 0;
            size_t at = 2;
            // at is kept from one text to the next, so the texts are read in one pass from the
            // byte after the count.
            for (int n = 1; n <= wanted; ++n) {
                std::string text;
                while (at < d.size() && d[at] != 0)
                    text.push_back(static_cast<char>(d[at++]));
                // Steps over the closing zero. A text that runs to the end of the data without one
                // leaves at one past the size, which the next test reports as missing; a properly
                // closed last text leaves it equal to the size.
                ++at;
                if (n > count || at > d.size())
                    Fault(file, line, name + " has no text " + std::to_string(n));
                else if (text.find_first_not_of(" \t") == std::string::npos)
                    Fault(file, line, name + ": text " + std::to_string(n) + " is blank");
            }
        }
    }

private:
    // Entry 1 of a string list: a count, then strings that end at a zero.
    static std::string FirstString(const std::vector<uint8_t>& data)
    {
        std::string s;
        // A list with a count of zero, or too short for a count, gives an empty string. A text
        // without its closing zero ends with the data.
        for (size_t i = 2;
             data.size() >= 2 && data[0] + (data[1] << 8) >= 1 && i < data.size() && data[i] != 0;
             ++i)
            s.push_back(static_cast<char>(data[i]));
        return s;
    }

    std::vector<std::string>& m_faults;
    std::map<int, const BuiltBlock*> m_blocks;
    // Keyed by type and absolute id; the items belong to the caller's blocks.
    std::map<std::pair<std::string, int>, const BuiltItem*> m_items;
};

// The absolute id the program reads for an id stored in an item of `block`.
int Resolve(const ItemRef& ref, int block)
{
    // In block 4 a relative 25 becomes 4025. An id of 1000 or more already names its block and
    // stays as it is, as does every id in block 0.
    if (ref.relative && block > 0 && ref.id < 1000)
        return block * 1000 + ref.id;
    return ref.id;
}

// Hint n (1 to 6) of challenge c is HNF n*1000 + 10 c + n in the lab's block;
// every hint must belong to a challenge of the challenge table.
void CheckHints(Checker& check, const BuiltBlock& block)
{
    constexpr int kChallengeTable = 450;
    constexpr int kRecordWords = 32;
    const BuiltItem* table = check.Find("IN#", block.block * 1000 + kChallengeTable);
    std::set<int> ids;
    // Four bytes are the least that hold word 1, the record count. Without a usable table ids
    // stays empty, and every hint numbered 1 to 6 in the block is reported.
    if (table && table->data.size() >= 4) {
        auto word = [&](size_t i) {
            return static_cast<int16_t>(table->data[2 * i] | table->data[2 * i + 1] << 8);
        };
        const size_t words = table->data.size() / 2;
        const int count = word(1);
        // Records of 32 words start at word 2, and the first word of each is the challenge number.
        // The count is not relied on alone: with 70 words and a count of 3, records 0 and 1 end at
        // words 34 and 66 and are read, but record 2 would end at 98 and is left out.
        for (int r = 0; r < count && 2 + size_t(r + 1) * kRecordWords <= words; ++r)
            ids.insert(word(2 + size_t(r) * kRecordWords));
    }
    for (const BuiltItem& item : block.items) {
        if (item.type != "HNF")
            continue;
        // HNF 4123 has rest 123, which is hint 3 of challenge 12.
        const int rest = item.id % 1000;
        const int n = rest % 10;
        const std::string what = "HNF " + std::to_string(item.id);
        if (n < 1 || n > 6)
            check.Fault(item.file, item.line, what + ": a challenge has hints 1 to 6 only");
        else if (!ids.count(rest / 10))
            check.Fault(item.file, item.line,
                        what + " is a hint of challenge " + std::to_string(rest / 10) +
                            ", which the challenge table does not hold");
    }
}

// The lab plays each sequence of its clip bank after loading the sequence's
// preload list, 'AN_' of the same id: every sequence needs one.
void CheckClipPreloads(Checker& check, const BuiltBlock& block)
{
    constexpr int kLabBlock = 4;
    constexpr int kClipBank = 453;
    if (block.block != kLabBlock)
        return;
    const BuiltItem* bank = check.Find("IN#", kLabBlock * 1000 + kClipBank);
    // Without a clip bank there are no sequences to check, and its absence is no fault here.
    if (!bank)
        return;
    const size_t words = bank->data.size() / 2;
    auto word = [&](size_t i) {
        return static_cast<int16_t>(bank->data[2 * i] | bank->data[2 * i + 1] << 8);
    };
    // The count of values, the count of pairs, then (sequence, scripts) pairs.
    for (size_t i = 2; i + 1 < words; i += 2) {
        const int sequence = Resolve({"AN_", word(i), true, false, 0}, kLabBlock);
        if (!check.Find("AN_", sequence))
            check.Fault(bank->file, bank->line,
                        "IN# " + std::to_string(bank->id) + " names sequence " +
                            std::to_string(sequence) + ", which has no preload list AN_ " +
                            std::to_string(sequence));
    }
}

} // namespace

std::vector<std::string> Validate(const std::vector<BuiltBlock>& blocks,
                                  const std::vector<Requirement>& required)
{
    std::vector<std::string> faults;
    Checker check(blocks, faults);

    for (const BuiltBlock& block : blocks) {
        for (const BuiltItem& item : block.items) {
            const int rest = item.id % 1000;
            // Refuses 4001, 4002 and 2, but lets SPR 1 through as the real sprite 1 of block 0.
            if (item.type == "SPR" && (rest == 2 || (rest == 1 && item.id != 1)))
                check.Fault(item.file, item.line,
                            "SPR " + std::to_string(item.id) + " is a reserved id (" +
                                (rest == 2 ? "no sprite" : "sprite 1 of block 0") + ")");
            if (item.type == "SPR")
                check.CheckSize(item, item.options, item.file, item.line);
            if (item.type == "SPR" && item.options.count("font"))
                check.CheckFont(item);
            for (const ItemRef& ref : item.refs) {
                int id = Resolve(ref, block.block);
                std::string what = item.type + " " + std::to_string(item.id) + " names " +
                                   ref.type + " " + std::to_string(id);
                // Number 2 of any block means "no sprite", so it is never looked up; the reference
                // itself says whether that is allowed.
                if (ref.type == "SPR" && id % 1000 == 2) {
                    if (!ref.noneAllowed)
                        check.Fault(item.file, item.line, what + ", which is no sprite");
                    continue;
                }
                // Number 1 of any block stands for sprite 1 of block 0, so 4001 is looked up as 1,
                // and block 0 must be among the blocks given.
                if (ref.type == "SPR" && id % 1000 == 1)
                    id = 1;
                // The block is tested first, so that a block left out gets its own message and is
                // not taken for a missing item.
                if (!check.HasBlock(id / 1000))
                    check.Fault(item.file, item.line,
                                what + ", but block " + std::to_string(id / 1000) +
                                    " has no resource file");
                else if (!check.Find(ref.type, id))
                    check.Fault(item.file, item.line, what + ", which does not exist");
            }
        }
    }

    for (const BuiltBlock& block : blocks)
        CheckHints(check, block);
    for (const BuiltBlock& block : blocks)
        CheckClipPreloads(check, block);
    for (const std::string& fault : ValidateOptics(blocks))
        faults.push_back(fault);
    for (const std::string& fault : ValidateBook(blocks))
        faults.push_back(fault);

    for (const Requirement& r : required) {
        // A requirement's id is looked up as written, without Resolve, so it has to be absolute.
        const BuiltItem* item = check.Find(r.type, r.id);
        if (!item) {
            check.Fault(r.file, r.line,
                        r.type + " " + std::to_string(r.id) + " is loaded but does not exist");
            continue;
        }
        // The same check as for the manifest options, but with the requirement's file and line, so
        // that the message points to the place that asks for the size.
        if (r.type == "SPR")
            check.CheckSize(*item, r.checks, r.file, r.line);
        else if (r.type == "IST")
            check.CheckStrings(*item, r.checks, r.file, r.line);
        else if (!r.checks.empty())
            check.Fault(r.file, r.line, "size checks apply to pictures only");
    }
    return faults;
}

} // namespace resbuild
