/*
 * Turns the text source of optical shapes into the binary record item, and cross-checks the optics
 * items of blocks that are already built. The encoder picks a shape by the first word of a line,
 * checks its numbers through ParseDecimal, gathers the resulting records in one list, and encodes
 * that list once the whole set has passed; it throws at the first fault. The validator works the
 * other way: it indexes the built items by type and id, walks the related items and collects
 * faults in a list, so one run can report several. Both apply CheckShapeRecordSet, so source and
 * built item meet the same rule.
 */
#include "tools/resbuild/Optics.h"

#include "labs/rovar/optics/ShapeFormat.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Text.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace resbuild {

// The whole word must be consumed and both bounds are inclusive. "22.5" passes, "22.5mm" fails
// because parsing stops at the m, and "+5" fails because from_chars takes no plus sign.
double ParseDecimal(const std::string& word, double lo, double hi, const std::string& file,
                    int line, const char* what)
{
    double value = 0.0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars accepts "inf" and "nan", so the isfinite test is needed: a NaN would slip through
    // the range check below, where both comparisons are false.
    if (first == last || ec != std::errc() || ptr != last || !std::isfinite(value))
        throw BuildError(file, line, std::string(what) + ": '" + word + "' is not a number");
    if (value < lo || value > hi)
        throw BuildError(file, line,
                         std::string(what) + ": " + word + " is outside " + std::to_string(lo) +
                             " to " + std::to_string(hi));
    return value;
}

std::vector<uint8_t> EncodeShapeSource(const std::string& text, const std::string& file)
{
    std::vector<optics::ShapeRecord> records;
    for (const TextLine& line : SplitLines(text)) {
        const std::vector<std::string>& w = line.words;
        // Counts the words after the keyword, so "box 3 10 2" satisfies need(3). It must run
        // before type() and num(), which index the words without checking that they exist.
        auto need = [&](size_t n) {
            if (w.size() != n + 1)
                throw BuildError(file, line.number,
                                 w[0] + " takes " + std::to_string(n) + " numbers");
        };
        // The index counts from the keyword at 0. Word 1 is the element type, so the geometry
        // starts at word 2.
        auto num = [&](size_t i, double lo, double hi) {
            return ParseDecimal(w[i], lo, hi, file, line.number, w[0].c_str());
        };
        auto type = [&]() {
            return static_cast<int16_t>(ParseInt(w[1], 0, optics::kElementTypeCount - 1, file,
                                                 line.number, "element type"));
        };
        auto add = [&](const std::vector<optics::ShapeRecord>& list) {
            records.insert(records.end(), list.begin(), list.end());
        };
        if (w[0] == "box") {
            need(3);
            add(optics::BoxShapeRecords(type(), num(2, 0.5, 200), num(3, 0.5, 200)));
        } else if (w[0] == "conic") {
            need(4);
            add(optics::ConicLensRecords(type(), num(2, 1, 200), num(3, 0, 200), num(4, 0, 200)));
        } else if (w[0] == "circle") {
            need(4);
            const double h = num(2, 1, 200);
            const double r = num(4, 1, 1000);
            // A circle of radius r reaches no further than r to either side of its centre, so an
            // arc of half aperture h needs r above h. Equality, a full half circle, is refused as
            // well.
            if (r <= h)
                throw BuildError(file, line.number, "the radius must exceed the half aperture");
            add(optics::CircleLensRecords(type(), h, num(3, 0, 200), r));
        } else if (w[0] == "ring") {
            need(3);
            add({optics::CircleShapeRecord(type(), num(2, 1, 200), num(3, 1, 90))});
        } else if (w[0] == "walls") {
            // Walls carry no element type: word 1 is already the table size, which is why type()
            // is not used here.
            if (w.size() != 4)
                throw BuildError(file, line.number, "walls takes 3 numbers");
            records.push_back(
                optics::WallShapeRecord(ParseDecimal(w[1], 1, 1000, file, line.number, "walls"),
                                        ParseDecimal(w[2], 0.5, 10, file, line.number, "walls"),
                                        ParseDecimal(w[3], 0, 50, file, line.number, "walls")));
        } else {
            throw BuildError(file, line.number, "unknown shape '" + w[0] + "'");
        }
    }
    if (records.size() > optics::kMaxShapeRecords)
        throw BuildError(file, 0,
                         std::to_string(records.size()) + " shape records, more than the " +
                             std::to_string(optics::kMaxShapeRecords) + " one item can hold");
    std::string why;
    if (!optics::CheckShapeRecordSet(records, &why))
        throw BuildError(file, 0, why);
    return optics::EncodeShapeRecordItem(records);
}

namespace {

// Times 1000 this gives 4000, the base the item ids are added to. Some messages below spell out
// ids such as 4100 and 4211, so they have to change along with it.
constexpr int kLabBlock = 4;

// Keeps pointers to the caller's items and a reference to the caller's fault list, so both must
// outlive the checker. The checks append to that list and carry on where the data still allows it.
class OpticsChecker
{
public:
    OpticsChecker(const std::vector<BuiltBlock>& blocks, std::vector<std::string>& faults)
        : m_faults(faults)
    {
        // If two items share type and id, the later one replaces the earlier in the index, and no
        // fault is raised for it here.
        for (const BuiltBlock& b : blocks)
            for (const BuiltItem& item : b.items)
                m_items[{item.type, item.id}] = &item;
    }

    const BuiltItem* Find(const std::string& type, int id) const
    {
        auto it = m_items.find({type, id});
        return it == m_items.end() ? nullptr : it->second;
    }

    // A null item means there is no source position to name, as when the item itself is missing;
    // the message then stands alone.
    void Fault(const BuiltItem* at, const std::string& message)
    {
        if (at)
            m_faults.push_back(at->file + ":" + std::to_string(at->line) + ": " + message);
        else
            m_faults.push_back(message);
    }

    // The shape item decides whether there is anything to check: without it the run ends with no
    // faults. Once it is present, the conic rows, the parameters of each element type and the dot
    // table become mandatory.
    void Run()
    {
        const int base = kLabBlock * 1000;
        const BuiltItem* shapes = Find("BY#", base + optics::kShapeRecordsId);
        if (!shapes)
            return; // the lab's optics are not in these blocks
        CheckShapes(shapes);
        CheckRows(Find("IN#", base + optics::kConicRowsId));
        for (int type = 0; type < optics::kElementTypeCount; ++type)
            CheckParams(type, Find("IN#", base + optics::kShapeParamsBaseId + type));
        CheckDots(Find("IN#", base + optics::kTargetDotTableId));
    }

private:
    void CheckShapes(const BuiltItem* item)
    {
        std::vector<optics::ShapeRecord> records;
        std::string why;
        // The parser fills the records that the set check then reads, so the order matters. On
        // failure the fault is logged and the method ends, as the records cannot be relied on for
        // the wall checks.
        if (!optics::ParseShapeRecordItem(item->data.data(), item->data.size(), records, &why) ||
            !optics::CheckShapeRecordSet(records, &why))
            return Fault(item, "BY# " + std::to_string(item->id) + ": " + why);
        for (const optics::ShapeRecord& r : records) {
            if (r.type != optics::kWallType)
                continue;
            for (int k = 0; k < optics::kShapeRotations; k += 2) {
                const optics::ShapePoint a = r.anchor[k];
                if (a.x < optics::kSafeBandLow || a.x > optics::kSafeBandHighX ||
                    a.y < optics::kSafeBandLow || a.y > optics::kSafeBandHighY)
                    Fault(item, "the wall at entry " + std::to_string(k) +
                                    " is anchored outside the band where beams may be drawn");
                // Start and end are treated as opposite corners, and fabs makes their order
                // irrelevant. A wall from (10, 20) to (110, 20.5) has w = 100 but h = 0.5 and is
                // reported.
                const double w = std::fabs(r.end[k].x - r.start[k].x);
                const double h = std::fabs(r.end[k].y - r.start[k].y);
                if (w < 1.0 || h < 1.0)
                    Fault(item, "the wall at entry " + std::to_string(k) +
                                    " has no thickness: rays would slip through it");
            }
        }
    }

    void CheckRows(const BuiltItem* item)
    {
        if (!item)
            return Fault(nullptr, "IN# 4100 (the lenses' conic rows) is missing");
        std::vector<optics::ConicRow> rows;
        std::string why;
        if (!optics::ParseConicRowItem(item->data.data(), item->data.size(), rows, &why))
            return Fault(item, "IN# 4100: " + why);
        // Column 5 is the constant term. With it at zero the point (0, 0) solves the equation,
        // since the other terms contain x or y.
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r][5] != 0)
                Fault(item, "IN# 4100 row " + std::to_string(r) +
                                ": a curve must pass through its origin (F = 0)");
    }

    // Ids below 1000 are relative to the lab's block, so 250 becomes 4250; ids from 1000 up are
    // taken as they are.
    void NeedSprite(const BuiltItem* at, int id, const std::string& what)
    {
        const int absolute = id < 1000 ? kLabBlock * 1000 + id : id;
        if (!Find("SPR", absolute))
            Fault(at, what + " names SPR " + std::to_string(absolute) + ", which does not exist");
    }

    void CheckParams(int type, const BuiltItem* item)
    {
        const std::string name = "IN# " + std::to_string(kLabBlock * 1000 + 50 + type);
        if (!item)
            return Fault(nullptr, name + " (the shape parameters of element type " +
                                      std::to_string(type) + ") is missing");
        // The frame count must be known before parsing, because the parser is told how many frames
        // the item should hold.
        const int frames = type == optics::kMixerType ? optics::kMixerFrames : optics::kShapeFrames;
        optics::ShapeParams p;
        std::string why;
        if (!optics::ParseShapeParamsItem(item->data.data(), item->data.size(), frames, p, &why))
            return Fault(item, name + ": " + why);
        // The behaviour expected for an element type. A type without an entry, such as 13, is not
        // tested for it, and a mismatch does not stop the picture checks that follow.
        static const std::map<int, int> kBehaviour = {
            {8, 0},  {9, 0}, {10, 1}, {11, 4}, {12, 0}, {16, 0}, {17, 4}, {18, 2}, {19, 1}, {20, 0},
            {22, 3}, {0, 2}, {1, 2},  {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2},  {7, 2}};
        if (auto it = kBehaviour.find(type); it != kBehaviour.end() && p.behaviour != it->second)
            Fault(item, name + ": behaviour " + std::to_string(p.behaviour) + ", expected " +
                            std::to_string(it->second));
        if (type == optics::kWallType)
            return; // walls are never drawn
        // A target has eight colour variants stored under consecutive ids: a base picture of 300
        // requires SPR 4300 to 4307, and the same holds for its frames.
        const int colours = type == optics::kTargetType ? 8 : 1;
        for (int c = 0; c < colours; ++c) {
            NeedSprite(item, p.baseSprite + c, name + " (base picture)");
            for (int k = 0; k < frames; ++k)
                NeedSprite(item, p.frames[k].sprite + c,
                           name + " (frame " + std::to_string(k) + ")");
        }
        if (type == optics::kTargetType && (p.handleDistance < 1 || p.handleDistance >= 30))
            Fault(item, name + ": the target's radius " + std::to_string(p.handleDistance) +
                            " must lie in 1-29, where its circle keeps a whole box");
    }

    void CheckDots(const BuiltItem* item)
    {
        if (!item)
            return Fault(nullptr, "IN# 4211 (the targets' dot patterns) is missing");
        std::vector<std::pair<int16_t, int16_t>> pairs;
        std::string why;
        if (!optics::ParseShortPairItem(item->data.data(), item->data.size(), pairs, &why))
            return Fault(item, "IN# 4211: " + why);
        std::set<int> keys;
        for (auto [key, value] : pairs) {
            keys.insert(key);
            // Each value names two pictures, so 5 requires both SPR 6305 and SPR 6345. These ids
            // are absolute and do not use the block base.
            for (int offset : {6300, 6340})
                if (!Find("SPR", offset + value))
                    Fault(item, "IN# 4211 key " + std::to_string(key) + " names SPR " +
                                    std::to_string(offset + value) + ", which does not exist");
        }
        // The keys are five-bit masks, which gives 31 non-empty combinations. Mask 0, with no dot
        // set, needs no pattern.
        for (int mask = 1; mask < 32; ++mask)
            if (!keys.count(mask))
                Fault(item, "IN# 4211 has no pattern for the dots " + std::to_string(mask));
    }

    std::vector<std::string>& m_faults;
    std::map<std::pair<std::string, int>, const BuiltItem*> m_items;
};

} // namespace

// An empty result means that no fault was found or that the blocks hold no shape item.
std::vector<std::string> ValidateOptics(const std::vector<BuiltBlock>& blocks)
{
    std::vector<std::string> faults;
    OpticsChecker(blocks, faults).Run();
    return faults;
}

} // namespace resbuild
