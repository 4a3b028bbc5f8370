/*
 * Encodes the texts and page records of the book and checks the finished book as a whole. The two
 * encoders each handle a single source, throw BuildError at the first fault, and list the items
 * their result refers to. ValidateBook works later on the built blocks, where a BookChecker
 * decodes the items again and compares them with each other. Its faults are collected as messages,
 * so one run can report many.
 */
#include "tools/resbuild/Book.h"

#include "book/BookFormat.h"
#include "engine/media/AnimOps.h"
#include "platform/byteorder.h"
#include "platform/strings.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Text.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace resbuild {

namespace {

// The text lines of the page are 14 pixels apart, and a link picture sits
// 3 pixels below the baseline.
constexpr int kLinePitch = 14;
constexpr int kLinkBaselineOffset = 3;
// Stands in for the measured ascent when the text font is missing or fails its checks, which
// allows link pictures of 8 + 3 = 11 pixels.
constexpr int kDefaultAscent = 8;
constexpr int kTextFont = 5070;

// Carriage returns count as blank, so sources with Windows line ends read the same. A line of
// blanks becomes empty.
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

// Reads the source line by line: the first line that is neither blank nor a comment becomes the
// title, and later ones are gathered into the body. The lines "Title", "a", "b", "", "", "c" give
// the body "a b", a paragraph break, then "c". Conversion, length checks and a trial parse follow.
EncodedItem EncodePageText(const std::string& text, const std::string& file)
{
    std::string title;
    int titleLine = 0;
    std::string body;
    // inParagraph turns true with the first body line and stays so; pendingBreak remembers a blank
    // line until more text arrives.
    bool inParagraph = false, pendingBreak = false;
    int number = 0;
    size_t pos = 0;
    // The position may equal the size, which handles an empty last line; the step past it then
    // ends the loop.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++number;
        // Skipped after counting, so line numbers stay right, and before the blank-line test, so a
        // comment inside a paragraph does not split it.
        if (!line.empty() && line[0] == '#')
            continue;
        if (titleLine == 0) {
            if (line.empty())
                continue;
            title = line;
            titleLine = number;
            continue;
        }
        if (line.empty()) {
            // Blank lines before the body leave this false, and those at its end are never written
            // out. Several in a row make one break.
            pendingBreak = inParagraph;
            continue;
        }
        if (pendingBreak)
            body += "\n\n";
        else if (inParagraph)
            body += ' ';
        body += line;
        inParagraph = true;
        pendingBreak = false;
    }
    if (title.empty())
        throw BuildError(file, 0, "a page text needs a title line");
    // A character without a Windows-1252 form is recognised by a changed number of question marks,
    // so those already in the source do not count as faults.
    auto convert = [&](const std::string& s, int line) {
        std::string out = platform::Utf8ToCp1252(s);
        if (std::count(out.begin(), out.end(), '?') != std::count(s.begin(), s.end(), '?'))
            throw BuildError(file, line, "a character has no Windows-1252 form");
        return out;
    };
    title = convert(title, titleLine);
    body = convert(body, 0);
    // The first '>' ends the title in the encoded text; one inside it would move the rest of the
    // title into the body.
    if (title.find('>') != std::string::npos)
        throw BuildError(file, titleLine, "a title cannot hold '>'");
    // Both limits are tested after the conversion, so they count Windows-1252 bytes and an
    // accented letter counts once.
    if (title.size() > kPageTitleMax)
        throw BuildError(file, titleLine,
                         "the title has " + std::to_string(title.size()) + " characters, at most " +
                             std::to_string(kPageTitleMax) + " fit");
    if (body.size() > kPageBodyMax)
        throw BuildError(file, 0,
                         "the body has " + std::to_string(body.size()) + " characters, at most " +
                             std::to_string(kPageBodyMax) + " fit");
    EncodedItem out;
    // The book skips the first two bytes unread.
    std::string bytes = "  " + title + ">" + body;
    out.data.assign(bytes.begin(), bytes.end());
    // The text must read back whole, as the book reads it.
    const FBPageText parsed = ParsePageText(out.data.data(), out.data.size(), 0);
    // The section is not known here, so the parse above gets 0 as its page count; CheckSection
    // parses the text again with the real one.
    if (!parsed.problems.empty())
        throw BuildError(file, 0, parsed.problems.front());
    // A link to a page records its picture alone; a link to a sound records the sound as well.
    for (const FBLinkTag& link : parsed.links) {
        out.refs.push_back({"SPR", link.picture, true, false, 0});
        if (link.soundLink)
            out.refs.push_back({"SND", link.target, false, false, 0});
    }
    return out;
}

// Reads a flat list of keywords, each followed by its numbers, in any order. A repeated keyword
// overwrites the earlier value, except 'demo', which fills the next slot. Rules that involve
// several fields are tested after the last word, so the order of the keywords does not matter to
// them.
EncodedItem EncodePageRecord(const std::vector<std::string>& words, const std::string& file,
                             int line)
{
    FBPageRecord r;
    bool haveText = false, haveBase = false;
    int demoCount = 0;
    size_t i = 0;
    // Takes the next word and advances the index shared with the loop, so the order of these calls
    // is the order of the numbers in the source.
    auto number = [&](int64_t lo, int64_t hi, const char* what) {
        if (i >= words.size())
            throw BuildError(file, line, std::string("'") + what + "' needs a number");
        return static_cast<int>(ParseInt(words[i++], lo, hi, file, line, what));
    };
    while (i < words.size()) {
        const std::string key = words[i++];
        if (key == "kind") {
            r.kind = static_cast<uint16_t>(number(0, 65535, "kind"));
        } else if (key == "text") {
            r.textId = static_cast<uint16_t>(number(1, 32767, "text"));
            haveText = true;
        } else if (key == "type") {
            r.demoType = static_cast<int16_t>(number(0, kBookMaxDemoType, "type"));
        } else if (key == "demo") {
            // Has to come before the slot is taken, because demoCount is the index into the
            // record's demos.
            if (demoCount == 4)
                throw BuildError(file, line, "a page has at most 4 demos");
            FBDemoEntry& d = r.demos[demoCount++];
            d.id = static_cast<int16_t>(number(1, 32767, "demo id"));
            d.count = static_cast<int16_t>(number(1, kBookDemoSlots, "demo count"));
            d.label = static_cast<uint16_t>(number(1, 65535, "demo label"));
        } else if (key == "intro") {
            r.introId = static_cast<int16_t>(number(1, 32767, "intro id"));
            r.introCount = static_cast<int16_t>(number(1, kBookDemoSlots, "intro count"));
        } else if (key == "base") {
            r.basePicture = static_cast<uint16_t>(number(1, 32767, "base"));
            haveBase = true;
        } else if (key == "hidden") {
            r.baseHidden = static_cast<int16_t>(number(0, 1, "hidden"));
        } else if (key == "reload") {
            r.reload = static_cast<int16_t>(number(0, 1, "reload"));
        } else {
            throw BuildError(file, line, "'" + key + "' is no field of a page record");
        }
    }
    if (!haveText)
        throw BuildError(file, line, "a page record needs 'text <id>'");
    if (!haveBase)
        throw BuildError(file, line, "a page record needs 'base <picture>'");
    if (r.introId && r.demoType != 6)
        throw BuildError(file, line, "only demo type 6 plays an intro");
    if (r.demoType != 0 && demoCount == 0)
        throw BuildError(file, line, "demo type " + std::to_string(r.demoType) + " needs a demo");
    // The loop throws at the first problem. The label list is not at hand here, so -1 is passed in
    // place of its length; CheckSection repeats the check with the real length.
    for (const std::string& problem : CheckPageRecord(r, -1))
        throw BuildError(file, line, problem);

    EncodedItem out;
    out.refs.push_back({"CST", r.textId, false, false, line});
    out.refs.push_back({"SPR", r.basePicture, true, false, line});
    // Up to type 2 a demo's id names one picture, whatever its count. Above that it is the first
    // of a run of scripts: id 5200 with count 3 refers to ANI 5200, 5201 and 5202.
    for (int k = 0; k < demoCount; ++k) {
        const FBDemoEntry& d = r.demos[k];
        if (r.demoType <= 2)
            out.refs.push_back({"SPR", d.id, true, false, line});
        else
            for (int j = 0; j < d.count; ++j)
                out.refs.push_back({"ANI", d.id + j, true, false, line});
    }
    // Type 2 needs a picture for each nonzero bit pattern of its demos, numbered upwards from the
    // base picture. Three demos refer to base + 1 up to base + 7.
    if (r.demoType == 2)
        for (int pattern = 1; pattern < (1 << demoCount); ++pattern)
            out.refs.push_back({"SPR", r.basePicture + pattern, true, false, line});
    for (int j = 0; j < r.introCount; ++j)
        out.refs.push_back({"ANI", r.introId + j, true, false, line});
    // The global function of the same name turns the record into bytes; the one here parses words.
    out.data = ::EncodePageRecord(r);
    return out;
}

namespace {

// The figures count only when ok is set; a sheet without a marker row leaves it false.
struct FontMetrics
{
    int ascent = 0, descent = 0;
    bool ok = false;
};

// The largest ascent and descent of a glyph sheet: marker rows in column 0,
// glyph cells between separator pixels, extents measured at each cell's
// rightmost column.
FontMetrics MeasureGlyphSheet(const IndexedPicture& sheet)
{
    FontMetrics m;
    const int w = sheet.width, h = sheet.height;
    auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y) * w + x]; };
    std::vector<int> markers;
    // The search starts at row 2 because the first two pixels of column 0 hold colours, not
    // markers. It stops after ten marker rows.
    for (int y = 2; y < h && markers.size() < 10; ++y)
        if (at(0, y) != 0)
            markers.push_back(y);
    if (markers.empty() || w < 2)
        return m;
    // The separator colour is taken from the last marker row and used for all of them.
    const uint8_t separator = at(0, markers.back());
    for (int row : markers) {
        int x = 1;
        while (x < w) {
            // Skips separators, then runs through the cell's pixels to the next one. A row with
            // separators at columns 0, 5 and 9 has cells at columns 1-4 and 6-8.
            while (x < w && at(x, row) == separator)
                ++x;
            int start = x;
            while (x < w && at(x, row) != separator)
                ++x;
            if (x >= w || x == start)
                break; // a cell not closed before the edge does not count
            const int right = x - 1;
            // Counts from the marker row to the nearest separator or sheet edge, leaving out the
            // marker row itself. A separator 5 rows above gives an ascent of 4.
            int up = 0, down = 0;
            for (int y = row - 1; y >= 0 && at(right, y) != separator; --y)
                ++up;
            for (int y = row + 1; y < h && at(right, y) != separator; ++y)
                ++down;
            m.ascent = std::max(m.ascent, up);
            m.descent = std::max(m.descent, down);
        }
    }
    m.ok = true;
    return m;
}

// The section's base is the id of its demo label list; its pages follow from base + 1, and the
// contents list and page table share the id of the first page. Electricity thus has the records
// FBP 5701 to 5723.
struct Section
{
    const char* name;
    int base;
    int pages;
};

constexpr Section kSections[] = {
    {"light", 5100, 21}, {"sound", 5400, 15}, {"electricity", 5700, 23}};

// The book runs its demonstration scripts through the framework, which
// follows every move it passes on with an instruction of its own: a jump
// across a move then lands elsewhere than the script says. The index of the
// first such jump, or -1.
int JumpAcrossMove(const std::vector<uint8_t>& script)
{
    // An instruction takes 6 bytes, a 16-bit code and a 32-bit argument, both little-endian. The
    // division drops an incomplete one at the end.
    const int rows = static_cast<int>(script.size() / 6);
    auto op = [&](int row) { return platform::LoadU16LE(script.data() + 6 * row); };
    auto arg = [&](int row) { return platform::LoadU32LE(script.data() + 6 * row + 2); };
    for (int at = 0; at < rows && op(at) != 0xFFFF; ++at) {
        // The distance sits in a different part of the argument for each instruction: the signed
        // top byte, the whole value, or the signed upper half. A loop argument of 0xFE030000 gives
        // -2.
        int32_t jump = 0;
        if (op(at) == kAnimLoop)
            jump = static_cast<int8_t>(arg(at) >> 24);
        else if (op(at) == kAnimIfSound)
            jump = static_cast<int32_t>(arg(at));
        else if (op(at) == kAnimWaitMark)
            jump = static_cast<int16_t>(arg(at) >> 16);
        else
            continue;
        // The distance counts from the following instruction. At 3 a jump of 2 goes to 6, so rows
        // 3 to 5 are searched; at 5 a jump of -3 goes to 3, so rows 3 and 4 are. The clamping
        // keeps the rows inside the script.
        const int target = at + jump + 1;
        for (int row = std::max(0, std::min(target, at));
             row < std::min(rows, std::max(target, at)); ++row)
            if (op(row) == kAnimMoveBy || op(row) == kAnimMoveTo)
                return at;
    }
    return -1;
}

// Checks one block and appends what it finds to the caller's list. It keeps references and
// pointers into the block, so the block must outlive it and its items must not move meanwhile.
class BookChecker
{
public:
    BookChecker(const BuiltBlock& block, std::vector<std::string>& faults)
        : m_block(block), m_faults(faults)
    {
        // Where two items share a type and an id, the later one is found.
        for (const BuiltItem& item : block.items)
            m_items[{item.type, item.id}] = &item;
    }

    void Run()
    {
        // An ascent of 9 and a descent of 2 give the required pitch of 14 and allow link pictures
        // 12 pixels high. The default stays when the font is absent or faulty, so the sections are
        // still checked.
        int linkHeight = kDefaultAscent + kLinkBaselineOffset;
        if (const BuiltItem* font = Find("SPR", kTextFont)) {
            FontMetrics m = MeasureGlyphSheet(DecodeSprite(font->data));
            if (!m.ok)
                Fault(*font, "SPR 5070 is no glyph sheet");
            else if (m.ascent + m.descent + 3 != kLinePitch)
                Fault(*font, "font 5070 has a line pitch of " +
                                 std::to_string(m.ascent + m.descent + 3) +
                                 " pixels, the page text needs " + std::to_string(kLinePitch));
            else
                linkHeight = m.ascent + kLinkBaselineOffset;
        }
        for (const Section& s : kSections)
            CheckSection(s, linkHeight);
    }

private:
    const BuiltItem* Find(const std::string& type, int id) const
    {
        auto it = m_items.find({type, id});
        return it == m_items.end() ? nullptr : it->second;
    }

    // Names the place of the item at fault; the overload below names the manifest, for items that
    // do not exist.
    void Fault(const BuiltItem& item, const std::string& message)
    {
        m_faults.push_back(item.file + ":" + std::to_string(item.line) + ": " + message);
    }

    void Fault(const std::string& message)
    {
        m_faults.push_back(m_block.manifest + ": " + message);
    }

    // Decodes a string list: a 16-bit count, then strings that each end in a zero byte. The bytes
    // 2, 0, 'a', 0, 'b', 0 give "a" and "b". If the data ends early, fewer strings than the count
    // come back, and an unterminated last one is kept.
    static std::vector<std::string> Strings(const BuiltItem& list)
    {
        std::vector<std::string> out;
        const auto& d = list.data;
        if (d.size() < 2)
            return out;
        size_t count = platform::LoadU16LE(d.data());
        size_t p = 2;
        while (out.size() < count && p < d.size()) {
            size_t end = p;
            while (end < d.size() && d[end] != 0)
                ++end;
            out.emplace_back(d.begin() + static_cast<long>(p), d.begin() + static_cast<long>(end));
            p = end + 1;
        }
        return out;
    }

    // Goes through the pages from record to text to link pictures. A missing or unreadable item
    // ends the work on that page, not on the section. Titles are gathered on the way for
    // CheckContents, which therefore runs last.
    void CheckSection(const Section& s, int linkHeight)
    {
        const std::string name = std::string("the ") + s.name + " section";
        std::vector<std::string> labels;
        if (const BuiltItem* list = Find("IST", s.base))
            labels = Strings(*list);
        std::map<int, std::string> titles;
        for (int page = 1; page <= s.pages; ++page) {
            const int id = s.base + page;
            const BuiltItem* item = Find("FBP", id);
            if (!item) {
                Fault(name + " has " + std::to_string(s.pages) + " pages, but FBP " +
                      std::to_string(id) + " is missing");
                continue;
            }
            const std::optional<FBPageRecord> record =
                ReadPageRecord(item->data.data(), item->data.size());
            const std::string what = "FBP " + std::to_string(id);
            if (!record) {
                Fault(*item, what + " is shorter than a page record");
                continue;
            }
            const FBPageRecord& r = *record;
            if (page == 1 && !r.IsContents())
                Fault(*item, what + " is the contents page and needs kind 1");
            if (page != 1 && r.IsContents())
                Fault(*item, what + " is kind 1, which only the contents page may be");
            for (const std::string& problem : CheckPageRecord(r, static_cast<int>(labels.size())))
                Fault(*item, what + " " + problem + " (IST " + std::to_string(s.base) + ")");
            // Labels are numbered from 1. The range test has to come before the lookup, and a
            // label outside the list is passed over here.
            for (int k = 0; k < kBookDemoCount; ++k) {
                const FBDemoEntry& d = r.demos[k];
                if (d.id > 0 && d.label >= 1 && d.label <= labels.size() &&
                    labels[d.label - 1].size() > kDemoLabelMax)
                    Fault(*item, what + " demo " + std::to_string(k + 1) +
                                     " label is longer than " + std::to_string(kDemoLabelMax) +
                                     " characters");
            }
            CheckScripts(r);
            const BuiltItem* text = Find("CST", r.textId);
            if (!text)
                continue; // the reference check names it
            const FBPageText t =
                ParsePageText(text->data.data(), text->data.size(), static_cast<int16_t>(s.pages));
            const std::string textName = "CST " + std::to_string(r.textId) + " of " + name;
            for (const std::string& problem : t.problems)
                Fault(*text, textName + ": " + problem);
            // Pages whose text is missing get no entry, and CheckContents skips their title
            // comparison.
            titles[page] = t.title;
            for (const FBLinkTag& link : t.links) {
                // Short picture numbers are offsets from 5000, so 42 means SPR 5042; numbers from
                // 1000 up are used as they are.
                const int pic = link.picture < 1000 ? 5000 + link.picture : link.picture;
                const BuiltItem* picture = Find("SPR", pic);
                if (picture && picture->height > linkHeight)
                    Fault(*picture, "SPR " + std::to_string(pic) + " is a link picture " +
                                        std::to_string(picture->height) + " pixels high; at most " +
                                        std::to_string(linkHeight) + " fit the text line");
            }
        }
        CheckContents(s, name, titles);
    }

    // Demo types below 3 show pictures, so there are no scripts to look at. For the others the
    // script ids are expanded from first id and count as in EncodePageRecord, with the intro's
    // added for type 6. A script that is not in the block is skipped.
    void CheckScripts(const FBPageRecord& r)
    {
        if (r.demoType < 3)
            return;
        std::vector<int> ids;
        for (const FBDemoEntry& d : r.demos)
            for (int j = 0; d.id > 0 && j < d.count; ++j)
                ids.push_back(d.id + j);
        for (int j = 0; r.demoType == 6 && r.introId > 0 && j < r.introCount; ++j)
            ids.push_back(r.introId + j);
        for (int id : ids) {
            const BuiltItem* script = Find("ANI", id);
            const int at = script ? JumpAcrossMove(script->data) : -1;
            if (at >= 0)
                Fault(*script, "ANI " + std::to_string(id) +
                                   " jumps across a move at instruction " + std::to_string(at + 1) +
                                   "; the book's demonstrations add an instruction after each "
                                   "move, so write the moves out");
        }
    }

    // Line n of the contents list belongs to entry n of the page table. Titles are compared
    // without surrounding blanks.
    void CheckContents(const Section& s, const std::string& name,
                       const std::map<int, std::string>& titles)
    {
        const int id = s.base + 1;
        const BuiltItem* list = Find("IST", id);
        const BuiltItem* table = Find("IN#", id);
        if (!list || !table) {
            Fault(name + " needs the contents list IST " + std::to_string(id) +
                  " and its page table IN# " + std::to_string(id));
            return;
        }
        const std::vector<std::string> lines = Strings(*list);
        const std::optional<std::vector<int16_t>> pages =
            ReadContentsTable(table->data.data(), table->data.size());
        // An unreadable table counts as empty. The return below then protects the loop, which
        // reads the table without a further test; a table longer than the list passes.
        const size_t count = pages ? pages->size() : 0;
        if (count < lines.size()) {
            Fault(*table, "IN# " + std::to_string(id) + " has " + std::to_string(count) +
                              " pages for the " + std::to_string(lines.size()) +
                              " lines of the contents list");
            return;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const int page = (*pages)[i];
            auto it = titles.find(page);
            if (page < 1 || page > s.pages)
                Fault(*table, "IN# " + std::to_string(id) + " sends line " + std::to_string(i + 1) +
                                  " to page " + std::to_string(page) + ", which " + name +
                                  " does not have");
            else if (it != titles.end() && Trim(lines[i]) != Trim(it->second))
                Fault(*list, "IST " + std::to_string(id) + " line " + std::to_string(i + 1) +
                                 " \"" + lines[i] + "\" leads to page " + std::to_string(page) +
                                 ", titled \"" + it->second + "\"");
        }
    }

    const BuiltBlock& m_block;
    std::vector<std::string>& m_faults;
    std::map<std::pair<std::string, int>, const BuiltItem*> m_items;
};

} // namespace

std::vector<std::string> ValidateBook(const std::vector<BuiltBlock>& blocks)
{
    std::vector<std::string> faults;
    for (const BuiltBlock& block : blocks) {
        if (block.block != 5)
            continue;
        // A block 5 without page records is left alone; otherwise every page of every section
        // would be reported missing.
        bool hasPages = std::any_of(block.items.begin(), block.items.end(),
                                    [](const BuiltItem& item) { return item.type == "FBP"; });
        if (hasPages)
            BookChecker(block, faults).Run();
    }
    return faults;
}

} // namespace resbuild
