/*
 * Turns table layouts between bytes and CLayout records. The two entry parsers look at the leading
 * tag to pick record size and byte order, then hand the rest to ParseLayoutBlock, which runs
 * ReadList twice over one reader, so the second list starts where the first ended. A refused
 * record ends the whole parse and leaves the caller an empty layout. WriteSavedTable produces the
 * little-endian form ParseSavedTable accepts, and SwapLayoutWords converts a block in place
 * without checking its records.
 */
#include "labs/rovar/table/LayoutRecords.h"

#include "labs/rovar/optics/TargetObstacle.h"
#include "platform/byteorder.h"

#include <algorithm>

namespace {

// Returns false so that a parser can report and leave in one statement; a null `error` just drops
// the message.
bool Fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

bool ClassFitsType(int16_t classKind, int16_t type)
{
    switch (static_cast<ClassCode>(classKind)) {
    case ClassCode::LightSource:
        return optics::IsLightSourceType(type);
    case ClassCode::Target:
        return type == optics::kTargetType;
    case ClassCode::Mixer:
        return type == optics::kMixerType;
    case ClassCode::Plane:
        return optics::IsPlaneType(type);
    case ClassCode::Lens:
        return optics::IsLensType(type);
    case ClassCode::Filter:
        return optics::IsFilterType(type);
    }
    return false;
}

bool IsClass(int16_t classKind, ClassCode code)
{
    return classKind == static_cast<int16_t>(code);
}

// Indexes count from 0 but messages from 1, so index 0 reads as "record 1".
std::string RecordFault(size_t index, const std::string& what)
{
    return "record " + std::to_string(index + 1) + ": " + what;
}

// Reads one list: its count, then its records.
bool ReadList(platform::ByteReader& r, size_t recordSize, bool bigEndian, size_t firstIndex,
              std::vector<CLayoutRecord>& out, std::string* error)
{
    auto word = [&](uint16_t& v) { return bigEndian ? r.ReadU16BE(v) : r.ReadU16LE(v); };
    uint16_t count = 0;
    if (!word(count))
        return Fail(error, "the table ends before its count of elements");
    // A count of 0x8000 or more is negative as a signed word and is refused. The size test covers
    // the whole list at once, so the unchecked reads below cannot run short: 3 records of 18 bytes
    // need 54 bytes left.
    if (int16_t(count) < 0 || size_t(count) * recordSize > r.Remaining())
        return Fail(error, "the table claims " + std::to_string(int16_t(count)) +
                               " elements but holds fewer");
    for (size_t i = 0; i < count; ++i) {
        // Nine words is the most a record may have, so `recordSize` must not exceed 18.
        uint16_t w[9] = {};
        for (size_t k = 0; k < recordSize / 2; ++k)
            word(w[k]);
        CLayoutRecord rec;
        rec.type = int16_t(w[0]);
        rec.classKind = int16_t(w[1]);
        rec.angle = int16_t(w[2]);
        rec.x = int16_t(w[3]);
        rec.y = int16_t(w[4]);
        rec.mode = int16_t(w[5]);
        rec.colour = w[6];
        rec.label = w[7];
        // A 16-byte record has only eight words and gets 0 here.
        rec.requiredHits = recordSize >= 18 ? w[8] : 0;
        const size_t index = firstIndex + i;
        // All the record's words are already read, so skipping it keeps the reader aligned, and
        // its other fields are never checked.
        if (rec.classKind < int16_t(ClassCode::LightSource) ||
            rec.classKind > int16_t(ClassCode::Filter))
            continue;
        if (!ClassFitsType(rec.classKind, rec.type))
            return Fail(error, RecordFault(index, "type " + std::to_string(rec.type) +
                                                      " is not of class " +
                                                      std::to_string(rec.classKind)));
        // Only the low byte is tested; the stored colour keeps its high byte.
        const int colour = rec.colour & 0xFF;
        const bool target = IsClass(rec.classKind, ClassCode::Target);
        const bool coloured = target || IsClass(rec.classKind, ClassCode::LightSource) ||
                              IsClass(rec.classKind, ClassCode::Filter);
        const int maxColour = target ? kAnyColour : optics::kWhiteLight;
        if (coloured && recordSize >= 18 && (colour < 1 || colour > maxColour))
            return Fail(error, RecordFault(index, "colour " + std::to_string(colour) +
                                                      " is not a light colour"));
        if (rec.label > 10)
            return Fail(error, RecordFault(index, "label " + std::to_string(rec.label)));
        if (rec.mode < kPartFree || rec.mode >= kPartModeCount)
            return Fail(error, RecordFault(index, "mode " + std::to_string(rec.mode)));
        if (rec.requiredHits > 5)
            return Fail(error, RecordFault(index, std::to_string(rec.requiredHits) +
                                                      " required hits, more than 5"));
        out.push_back(rec);
    }
    return true;
}

} // namespace

bool ParseLayoutBlock(const uint8_t* data, size_t size, size_t recordSize, bool bigEndian,
                      CLayout& out, std::string* error)
{
    out = CLayout();
    out.recordSize = recordSize;
    if (!data)
        return Fail(error, "there is no table");
    platform::ByteReader r(data, size);
    // Parsed aside, so a fault in the second list does not leave the first one in `out`.
    CLayout parsed;
    parsed.recordSize = recordSize;
    if (!ReadList(r, recordSize, bigEndian, 0, parsed.first, error))
        return false;
    if (!ReadList(r, recordSize, bigEndian, parsed.first.size(), parsed.second, error))
        return false;
    out = std::move(parsed);
    return true;
}

bool ParseLayoutResource(const uint8_t* data, size_t size, CLayout& out, std::string* error)
{
    // An untagged block starts with its count, and the tag's first two bytes would read as 30258
    // records, over 480,000 bytes.
    if (data && size >= 4 && platform::LoadU32LE(data) == kLayoutTagV2)
        return ParseLayoutBlock(data + 4, size - 4, 18, false, out, error);
    return ParseLayoutBlock(data, size, 16, false, out, error);
}

bool ParseSavedTable(const uint8_t* data, size_t size, CLayout& out, std::string* error)
{
    out = CLayout();
    // The tag takes 4 bytes and the two counts 2 each, so even an empty table has 8.
    if (!data || size < 8)
        return Fail(error, "the file is too short to be a saved table");
    if (size > kMaxSavedTableSize)
        return Fail(error, "the file is too large to be a saved table");
    const uint32_t tag = platform::LoadU32LE(data);
    if (tag != kSavedTableTag && tag != kSavedTableTagSwap)
        return Fail(error, "the file is not a saved table");
    return ParseLayoutBlock(data + 4, size - 4, 18, tag == kSavedTableTagSwap, out, error);
}

std::vector<uint8_t> WriteSavedTable(const CLayout& layout)
{
    // Two sources and three other elements give 8 + 18 * 5 = 98 bytes.
    std::vector<uint8_t> out(4 + 4 + 18 * (layout.first.size() + layout.second.size()));
    platform::StoreU32LE(out.data(), kSavedTableTag);
    size_t at = 4;
    for (const auto* list : {&layout.first, &layout.second}) {
        platform::StoreU16LE(out.data() + at, uint16_t(list->size()));
        at += 2;
        for (const CLayoutRecord& r : *list) {
            const uint16_t w[9] = {
                uint16_t(r.type), uint16_t(r.classKind), uint16_t(r.angle), uint16_t(r.x),
                uint16_t(r.y),    uint16_t(r.mode),      r.colour,          r.label,
                r.requiredHits};
            for (uint16_t v : w) {
                platform::StoreU16LE(out.data() + at, v);
                at += 2;
            }
        }
    }
    return out;
}

// The block must come in big-endian: each count is read little-endian after its own swap. On
// false, the words already passed stay swapped.
bool SwapLayoutWords(uint8_t* block, size_t size)
{
    size_t at = 0;
    for (int list = 0; list < 2; ++list) {
        if (at + 2 > size)
            return false;
        std::swap(block[at], block[at + 1]);
        const uint16_t count = platform::LoadU16LE(block + at);
        at += 2;
        if (int16_t(count) < 0 || size_t(count) * 18 > size - at)
            return false;
        for (size_t i = 0; i < size_t(count) * 9; ++i, at += 2)
            std::swap(block[at], block[at + 1]);
    }
    return true;
}
