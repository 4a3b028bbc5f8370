/*
 * Turns the source form of one resource item, a list of numbers or a text, into the bytes to store
 * plus the ids of other items those bytes name. Encoders for numbers test a value's range while it
 * is still 64 bits wide, then narrow it and write it low byte first. Encoders for text go line by
 * line; animation scripts take two passes, so that a jump can name a label further down. Bad input
 * throws BuildError with file and line. The collected refs are not looked up here but go back to
 * the caller with the data.
 */
#include "tools/resbuild/Items.h"

#include "engine/media/AnimOps.h"
#include "platform/byteorder.h"
#include "platform/strings.h"
#include "tools/resbuild/Error.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace resbuild {

namespace {

constexpr int64_t kI16Min = -32768;
constexpr int64_t kI16Max = 32767;

void ExpectCount(const std::vector<int64_t>& v, size_t n, const char* what, const std::string& file,
                 int line)
{
    if (v.size() != n)
        throw BuildError(file, line,
                         std::string(what) + " needs " + std::to_string(n) + " numbers, got " +
                             std::to_string(v.size()));
}

// Both ends are allowed. The test needs the full 64-bit value: 65536 cast to 16 bits first would
// become 0 and pass.
void CheckRange(int64_t v, int64_t lo, int64_t hi, const char* what, const std::string& file,
                int line)
{
    if (v < lo || v > hi)
        throw BuildError(file, line,
                         std::string(what) + " " + std::to_string(v) + " is outside " +
                             std::to_string(lo) + ".." + std::to_string(hi));
}

// Needs a value already within -32768..32767, since the casts would silently drop higher bits. A
// negative keeps its two's complement form: -2 is written as FE FF.
void PutI16(platform::ByteWriter& w, int64_t v)
{
    w.PutU16LE(static_cast<uint16_t>(static_cast<int16_t>(v)));
}

} // namespace

EncodedItem EncodePoint(const std::vector<int64_t>& v, const std::string& file, int line)
{
    ExpectCount(v, 2, "a point (x y)", file, line);
    platform::ByteWriter w;
    for (int64_t x : v) {
        CheckRange(x, kI16Min, kI16Max, "coordinate", file, line);
        PutI16(w, x);
    }
    return {w.Take(), {}};
}

EncodedItem EncodeSpot(const std::vector<int64_t>& v, const std::string& file, int line)
{
    ExpectCount(v, 4, "a spot (left top right bottom)", file, line);
    for (int64_t x : v)
        CheckRange(x, kI16Min, kI16Max, "coordinate", file, line);
    // Equal edges pass, so a spot of zero width or height is accepted: 10 10 10 20 is valid, 10 10
    // 9 20 is not.
    if (v[2] < v[0] || v[3] < v[1])
        throw BuildError(file, line,
                         "a spot's right and bottom must not lie before its left "
                         "and top");
    platform::ByteWriter w;
    for (int64_t x : v)
        PutI16(w, x);
    return {w.Take(), {}};
}

// Each id is stored and also reported as an absolute SPT ref. Ids 1001 and 1002 give 02 00 E9 03
// EA 03.
EncodedItem EncodeSpotList(const std::vector<int64_t>& v, const std::string& file, int line)
{
    if (v.empty())
        throw BuildError(file, line, "a spot list needs at least one spot id");
    EncodedItem out;
    platform::ByteWriter w;
    // The first word is not read; it holds the count for whoever looks.
    w.PutU16LE(static_cast<uint16_t>(v.size()));
    for (int64_t id : v) {
        CheckRange(id, 1000, kI16Max, "spot id (absolute)", file, line);
        w.PutU16LE(static_cast<uint16_t>(id));
        out.refs.push_back({"SPT", static_cast<int>(id), false, false, line});
    }
    out.data = w.Take();
    return out;
}

// Six bytes per hot spot and no count in front, so the number of entries shows only in the data's
// length; two hot spots make 12 bytes. An empty list passes and gives empty data.
EncodedItem EncodeHotSpots(const std::vector<int64_t>& v, const std::string& file, int line)
{
    if (v.size() % 3 != 0)
        throw BuildError(file, line, "hot spots come in threes: sprite id, x, y");
    EncodedItem out;
    platform::ByteWriter w;
    for (size_t i = 0; i < v.size(); i += 3) {
        CheckRange(v[i], 0, kI16Max, "sprite id", file, line);
        CheckRange(v[i + 1], kI16Min, kI16Max, "x", file, line);
        CheckRange(v[i + 2], kI16Min, kI16Max, "y", file, line);
        w.PutU16LE(static_cast<uint16_t>(v[i]));
        PutI16(w, v[i + 1]);
        PutI16(w, v[i + 2]);
        out.refs.push_back({"SPR", static_cast<int>(v[i]), true, false, line});
    }
    out.data = w.Take();
    return out;
}

EncodedItem EncodeCursor(const std::vector<int64_t>& v, const std::string& file, int line)
{
    ExpectCount(v, 3, "a cursor (sprite id, hot x, hot y)", file, line);
    CheckRange(v[0], 0, kI16Max, "sprite id", file, line);
    CheckRange(v[1], 0, 31, "hot spot x", file, line); // the cursor is 32 by 32
    CheckRange(v[2], 0, 31, "hot spot y", file, line);
    platform::ByteWriter w;
    for (int64_t x : v)
        PutI16(w, x);
    return {w.Take(), {{"SPR", static_cast<int>(v[0]), true, false, line}}};
}

// Two pairs give 8 + 2 * 14 = 36 bytes. The ids are reported as relative refs.
EncodedItem EncodeAnimResources(const std::vector<int64_t>& v, const std::string& file, int line)
{
    if (v.empty() || v.size() % 2 != 0)
        throw BuildError(file, line, "a preload list comes in pairs: sprite id, sound id");
    CheckRange(static_cast<int64_t>(v.size() / 2), 1, kI16Max, "preload count", file, line);
    EncodedItem out;
    platform::ByteWriter w;
    // The count, then six bytes the reader skips.
    w.PutU16LE(static_cast<uint16_t>(v.size() / 2));
    for (int i = 0; i < 6; ++i)
        w.PutU8(0);
    for (size_t i = 0; i < v.size(); i += 2) {
        CheckRange(v[i], 0, kI16Max, "sprite id", file, line);
        CheckRange(v[i + 1], 0, kI16Max, "sound id", file, line);
        // A 14-byte record: the sprite at 0 and the sound at 10; 0 is none.
        PutI16(w, v[i]);
        for (int k = 0; k < 8; ++k)
            w.PutU8(0);
        PutI16(w, v[i + 1]);
        w.PutU8(0);
        w.PutU8(0);
        // A 0 makes no ref, so the pair 12 0 is written in full but reports only the sprite.
        if (v[i] != 0)
            out.refs.push_back({"SPR", static_cast<int>(v[i]), true, false, line});
        if (v[i + 1] != 0)
            out.refs.push_back({"SND", static_cast<int>(v[i + 1]), true, false, line});
    }
    out.data = w.Take();
    return out;
}

// The count goes first as a signed word, so at most 32767 numbers fit. An empty list is valid and
// gives just 00 00.
EncodedItem EncodeNumbers(const std::vector<int64_t>& v, const std::string& file, int line)
{
    CheckRange(static_cast<int64_t>(v.size()), 0, kI16Max, "number count", file, line);
    platform::ByteWriter w;
    PutI16(w, static_cast<int64_t>(v.size()));
    for (int64_t x : v) {
        // The range joins the signed and unsigned 16-bit ranges; -1 and 65535 both end up as FF
        // FF, and the data does not record which was written.
        CheckRange(x, kI16Min, 65535, "number", file, line);
        w.PutU16LE(static_cast<uint16_t>(x));
    }
    return {w.Take(), {}};
}

// Six bytes of header, then eight per entry, so one entry gives 14 bytes. No numbers at all gives
// a hint with an entry count of 0.
EncodedItem EncodeHint(const std::vector<int64_t>& v, const std::string& file, int line)
{
    if (v.size() % 4 != 0)
        throw BuildError(file, line,
                         "a hint is entries of four numbers: angle, dx, dy and hint flag");
    const int64_t entries = static_cast<int64_t>(v.size() / 4);
    // The program's label table holds ten entries.
    CheckRange(entries, 0, 10, "hint entry count", file, line);
    platform::ByteWriter w;
    PutI16(w, 0);
    PutI16(w, 0);
    PutI16(w, entries);
    for (size_t i = 0; i < v.size(); i += 4) {
        // -1 leaves the element out, -100 keeps its turn, else hundredths of
        // a degree.
        if (v[i] != -1 && v[i] != -100)
            CheckRange(v[i], 0, 35999, "hint angle", file, line);
        CheckRange(v[i + 1], -18, 18, "hint dx", file, line);
        CheckRange(v[i + 2], -18, 18, "hint dy", file, line);
        CheckRange(v[i + 3], 0, 1, "hint flag", file, line);
        for (size_t k = 0; k < 4; ++k)
            PutI16(w, v[i + k]);
    }
    return {w.Take(), {}};
}

// An unsigned count word, then one byte per number. Signed and unsigned spellings are both taken:
// -1 and 255 each give FF.
EncodedItem EncodeBytes(const std::vector<int64_t>& v, const std::string& file, int line)
{
    CheckRange(static_cast<int64_t>(v.size()), 0, 65535, "byte count", file, line);
    platform::ByteWriter w;
    w.PutU16LE(static_cast<uint16_t>(v.size()));
    for (int64_t x : v) {
        CheckRange(x, -128, 255, "byte", file, line);
        w.PutU8(static_cast<uint8_t>(x));
    }
    return {w.Take(), {}};
}

// The smallest valid input is 0 0, two empty groups, which gives 8 bytes: the tag and two counts.
// One record in the first group and none in the second takes 11 numbers and gives 4 + 2 + 18 + 2 =
// 26 bytes.
EncodedItem EncodeLayout(const std::vector<int64_t>& v, const std::string& file, int line)
{
    platform::ByteWriter w;
    // The tag is written back to front, so that the four bytes read as one little-endian 32-bit
    // number have 'L' at the top.
    for (char c : std::string("2vTL"))
        w.PutU8(static_cast<uint8_t>(c));
    size_t at = 0;
    for (int group = 0; group < 2; ++group) {
        if (at >= v.size())
            throw BuildError(file, line,
                             "a layout is two groups: a count, then 9 numbers a record");
        const int64_t count = v[at++];
        CheckRange(count, 0, 200, "record count", file, line);
        // The test above ran before at++, so at is not past v.size() and the unsigned subtraction
        // cannot wrap. The loop below relies on this check to index v.
        if (v.size() - at < size_t(count) * 9)
            throw BuildError(file, line, "fewer records than the count says");
        w.PutU16LE(static_cast<uint16_t>(count));
        for (int64_t i = 0; i < count * 9; ++i) {
            CheckRange(v[at], -32768, 65535, "record word", file, line);
            w.PutU16LE(static_cast<uint16_t>(v[at++]));
        }
    }
    // A second count that is too low is reported here; without this its extra records would be
    // dropped silently.
    if (at != v.size())
        throw BuildError(file, line, "numbers left after the second group");
    return {w.Take(), {}};
}

// Filter text, zero byte, 16-bit count, then the type records. Types are gathered in a writer of
// their own, since their count goes before them and the filter line may stand below them in the
// source.
EncodedItem EncodeFileTypes(const std::string& text, const std::string& file)
{
    platform::ByteWriter filter, types;
    int count = 0, number = 0;
    bool haveFilter = false;
    for (const TextLine& l : SplitLines(text)) {
        number = l.number;
        if (l.words.empty())
            continue;
        const std::string& key = l.words[0];
        if (key == "filter" && l.words.size() >= 2 && !haveFilter) {
            std::string joined;
            for (size_t i = 1; i < l.words.size(); ++i)
                joined += (i > 1 ? " " : "") + l.words[i];
            for (char c : joined)
                filter.PutU8(static_cast<uint8_t>(c));
            filter.PutU8(0);
            haveFilter = true;
        } else if (key == "type" && l.words.size() >= 3) {
            // The line type bmp 0 42 4D becomes 'b' 'm' 'p' 00, then offset 00, length 02 and 42
            // 4D: eight bytes.
            for (char c : l.words[1])
                types.PutU8(static_cast<uint8_t>(c));
            types.PutU8(0);
            const int64_t offset = std::stoll(l.words[2]);
            CheckRange(offset, 0, 255, "signature offset", file, l.number);
            CheckRange(int64_t(l.words.size() - 3), 0, 32, "signature length", file, l.number);
            types.PutU8(static_cast<uint8_t>(offset));
            types.PutU8(static_cast<uint8_t>(l.words.size() - 3));
            for (size_t i = 3; i < l.words.size(); ++i)
                types.PutU8(static_cast<uint8_t>(std::stoul(l.words[i], nullptr, 16)));
            ++count;
        } else {
            throw BuildError(file, l.number,
                             "expected: filter <text> or type <ext> <offset> <hex bytes>");
        }
    }
    if (!haveFilter)
        throw BuildError(file, number, "a type list needs its filter line");
    std::vector<uint8_t> out = filter.Take();
    out.push_back(static_cast<uint8_t>(count & 0xFF));
    out.push_back(static_cast<uint8_t>(count >> 8));
    const std::vector<uint8_t> rest = types.Take();
    out.insert(out.end(), rest.begin(), rest.end());
    return {out, {}};
}

// Writes a count word, then each string with a zero byte after it. The strings are collected first
// because the count precedes them.
EncodedItem EncodeStrings(const std::string& text, const std::string& file)
{
    std::vector<std::string> strings;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines are cut here and not by SplitLines, which hands out words, because the blanks
        // inside a string must survive.
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // Only the first colon divides, so "2: Time: 5" gives string 2 the text "Time: 5".
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            throw BuildError(file, number, "expected '<number>: <text>'");
        int64_t index =
            ParseInt(line.substr(first, colon - first), 1, 65535, file, number, "string number");
        // Numbers must run 1, 2, 3 without gaps or repeats: they are not stored, and a string's
        // place in the list is all that is left of them. With the limit of 65535 above, this also
        // keeps the count within its 16-bit word.
        if (index != static_cast<int64_t>(strings.size()) + 1)
            throw BuildError(file, number,
                             "string " + std::to_string(index) + " out of order; expected " +
                                 std::to_string(strings.size() + 1));
        std::string body = line.substr(colon + 1);
        // One space after the colon is part of the notation; further ones belong to the string. A
        // line "3:" gives an empty string.
        if (!body.empty() && body[0] == ' ')
            body.erase(0, 1);
        const platform::UnescapedLine out = platform::Unescape(body);
        switch (out.fault) {
        case platform::EscapeFault::None:
            break;
        case platform::EscapeFault::EndOfLine:
            throw BuildError(file, number, "a '\\' ends the line");
        case platform::EscapeFault::BadHex:
            throw BuildError(file, number, "\\x needs two hex digits");
        case platform::EscapeFault::Unknown:
            throw BuildError(file, number, std::string("unknown escape \\") + out.escape);
        }
        // A zero byte ends each stored string, so one inside would split it in two.
        if (out.zeroByte)
            throw BuildError(file, number, "a string cannot hold a zero byte");
        if (out.unmappable)
            throw BuildError(file, number, "a character has no Windows-1252 form");
        strings.push_back(out.text);
    }
    platform::ByteWriter w;
    w.PutU16LE(static_cast<uint16_t>(strings.size()));
    for (const std::string& s : strings) {
        w.PutString(s);
        w.PutU8(0);
    }
    return {w.Take(), {}};
}

namespace {

// Instruction names of animation scripts and how their arguments are packed.
enum class ArgKind {
    None,
    Value,     // one 32-bit value
    Pair,      // two signed 16-bit halves, low first
    Sprite,    // a sprite id
    Sound,     // a sound id, negative for the reversed sound
    Jump,      // a label or a relative jump
    Loop,      // count and jump: loop <count|forever> <label>
    TicksJump, // ticks and jump: waitmark <ticks> <label>
};

// One row of the instruction table; kind alone decides how EncodeScript reads and packs the words
// after the name.
struct Opcode
{
    const char* name;
    uint16_t code;
    ArgKind kind;
};

// Names are matched exactly, including case. A new instruction needs a row here, and a new case in
// EncodeScript only if no ArgKind fits it.
constexpr Opcode kOpcodes[] = {
    {"nop", kAnimNop, ArgKind::None},
    {"sprite", kAnimSetSprite, ArgKind::Sprite},
    {"move", kAnimMoveBy, ArgKind::Pair},
    {"wait", kAnimWait, ArgKind::Value},
    {"play", kAnimPlaySound, ArgKind::Sound},
    {"queue", kAnimQueueSound, ArgKind::Sound},
    {"stopsound", kAnimStopSound, ArgKind::Value},
    {"restart", kAnimRestart, ArgKind::None},
    {"moveto", kAnimMoveTo, ArgKind::Pair},
    {"waitsound", kAnimWaitSound, ArgKind::Value},
    {"loop", kAnimLoop, ArgKind::Loop},
    {"waitsignal", kAnimWaitSignal, ArgKind::Value},
    {"signal", kAnimSignal, ArgKind::Value},
    {"ifsound", kAnimIfSound, ArgKind::Jump},
    {"event", kAnimEvent, ArgKind::Value},
    {"yield", kAnimYield, ArgKind::None},
    {"mark", kAnimMark, ArgKind::None},
    {"waitmark", kAnimWaitMark, ArgKind::TicksJump},
    {"nextsprite", kAnimNextSprite, ArgKind::Value},
    {"swapsprite", kAnimSwapSprite, ArgKind::Sprite},
};

// An instruction kept from the first pass until its arguments are packed; op points into kOpcodes,
// which outlives it.
struct PendingInstr
{
    const Opcode* op;
    std::vector<std::string> args;
    int line;
};

} // namespace

// The first pass collects the instructions and the index each label stands for; the second packs
// each instruction into six bytes, a 16-bit code and a 32-bit argument. Packing has to wait for
// the full first pass, as a jump may go forward. A text without instructions gives only the end
// record.
EncodedItem EncodeScript(const std::string& text, const std::string& file)
{
    std::vector<PendingInstr> program;
    std::map<std::string, int> labels;
    for (const TextLine& line : SplitLines(text)) {
        std::vector<std::string> words = line.words;
        // Several labels may stand before one instruction, and a label on a line of its own goes
        // to the next instruction, since its index is the program size so far. A lone ':' is not a
        // label.
        while (!words.empty() && words[0].size() > 1 && words[0].back() == ':') {
            std::string label = words[0].substr(0, words[0].size() - 1);
            if (!labels.emplace(label, static_cast<int>(program.size())).second)
                throw BuildError(file, line.number, "label '" + label + "' defined twice");
            words.erase(words.begin());
        }
        if (words.empty())
            continue;
        const Opcode* op = nullptr;
        for (const Opcode& o : kOpcodes)
            if (words[0] == o.name)
                op = &o;
        if (!op) {
            if (words[0] == "call")
                throw BuildError(file, line.number,
                                 "'call' runs code and cannot come from a script item");
            throw BuildError(file, line.number, "unknown instruction '" + words[0] + "'");
        }
        program.push_back({op, {words.begin() + 1, words.end()}, line.number});
    }
    // Returns the jump distance and checks that it stays in the script. Labels are looked up
    // first, so a label named 5 wins over the number 5. From instruction 2 to a label at index 0
    // the result is 0 - 2 - 1 = -3.
    auto jumpTo = [&](const std::string& word, int at, int lineNo) -> int64_t {
        auto it = labels.find(word);
        int64_t j;
        if (it != labels.end())
            j = it->second - at - 1; // jumps count from the instruction after the jump
        else if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) ||
                                   word[0] == '-' || word[0] == '+'))
            j = ParseInt(word, -128, 127, file, lineNo, "jump");
        else
            throw BuildError(file, lineNo, "no label '" + word + "'");
        // The instruction count itself is an allowed target: it is the end record written after
        // the last instruction.
        int64_t target = at + j + 1;
        if (target < 0 || target > static_cast<int64_t>(program.size()))
            throw BuildError(file, lineNo, "the jump leaves the script");
        return j;
    };

    EncodedItem out;
    platform::ByteWriter w;
    for (size_t i = 0; i < program.size(); ++i) {
        const PendingInstr& p = program[i];
        const int at = static_cast<int>(i);
        auto need = [&](size_t n) {
            if (p.args.size() != n)
                throw BuildError(file, p.line,
                                 std::string("'") + p.op->name + "' takes " + std::to_string(n) +
                                     " argument" + (n == 1 ? "" : "s"));
        };
        uint32_t arg = 0;
        switch (p.op->kind) {
        case ArgKind::None:
            need(0);
            break;
        case ArgKind::Value:
            need(1);
            // Negatives are stored in two's complement, so -1 and 4294967295 give the same
            // argument.
            arg = static_cast<uint32_t>(
                ParseInt(p.args[0], kI16Min, 0xFFFFFFFFll, file, p.line, "argument"));
            break;
        case ArgKind::Pair: {
            need(2);
            int64_t lo = ParseInt(p.args[0], kI16Min, kI16Max, file, p.line, "x");
            int64_t hi = ParseInt(p.args[1], kI16Min, kI16Max, file, p.line, "y");
            // Casting to 16 bits before widening keeps a negative x from spreading ones over y:
            // move -2 3 packs as 0x0003FFFE.
            arg = (static_cast<uint32_t>(static_cast<uint16_t>(hi)) << 16) |
                  static_cast<uint16_t>(lo);
            break;
        }
        case ArgKind::Sprite: {
            need(1);
            int64_t id = ParseInt(p.args[0], 0, kI16Max, file, p.line, "sprite id");
            arg = static_cast<uint32_t>(id);
            out.refs.push_back({"SPR", static_cast<int>(id), true, true, p.line});
            break;
        }
        case ArgKind::Sound: {
            need(1);
            int64_t id = ParseInt(p.args[0], -kI16Max, kI16Max, file, p.line, "sound id");
            if (id == 0)
                throw BuildError(file, p.line, "sound id 0 names no sound");
            // Sign extension fills the upper half: -7 is stored as 0xFFFFFFF9. The ref takes the
            // positive id, as the reversed sound is the same SND item.
            arg = static_cast<uint32_t>(static_cast<int32_t>(id));
            out.refs.push_back({"SND", static_cast<int>(id < 0 ? -id : id), true, false, p.line});
            break;
        }
        case ArgKind::Jump:
            need(1);
            arg = static_cast<uint32_t>(static_cast<int32_t>(jumpTo(p.args[0], at, p.line)));
            break;
        case ArgKind::Loop: {
            need(2);
            // 4095 is the largest 12-bit value and is kept for forever, so plain counts stop at
            // 4094.
            uint32_t count = p.args[0] == "forever"
                                 ? 4095
                                 : static_cast<uint32_t>(
                                       ParseInt(p.args[0], 1, 4094, file, p.line, "loop count"));
            int64_t j = jumpTo(p.args[1], at, p.line);
            if (j >= 0)
                throw BuildError(file, p.line, "a loop must jump back");
            // The jump takes the top byte and the count fills both 12-bit fields below it: count 3
            // with a jump of -3 makes 0xFD003003.
            arg = (static_cast<uint32_t>(static_cast<uint8_t>(static_cast<int8_t>(j))) << 24) |
                  (count << 12) | count;
            break;
        }
        case ArgKind::TicksJump: {
            need(2);
            int64_t ticks = ParseInt(p.args[0], 0, kI16Max, file, p.line, "ticks");
            int64_t j = jumpTo(p.args[1], at, p.line);
            // Ticks go in the low half and the jump in the high half: 20 ticks and a jump of 1
            // make 0x00010014.
            arg = (static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(j))) << 16) |
                  static_cast<uint16_t>(ticks);
            break;
        }
        }
        w.PutU16LE(p.op->code);
        w.PutU32LE(arg);
    }
    // The end record has the same six-byte shape as an instruction, so a jump to a label at the
    // end of the script lands on it.
    w.PutU16LE(0xFFFF);
    w.PutU32LE(0);
    out.data = w.Take();
    return out;
}

// Slashes, backslashes and colons are refused, so the name cannot carry a folder or drive. The
// test runs on the UTF-8 form, where these ASCII marks cannot be part of a longer character.
EncodedItem EncodeMovieName(const std::string& name, const std::string& file, int line)
{
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos)
        throw BuildError(file, line, "a movie name is a plain file name");
    std::string converted = platform::Utf8ToCp1252(name);
    platform::ByteWriter w;
    w.PutString(converted);
    w.PutU8(0);
    return {w.Take(), {}};
}

} // namespace resbuild
