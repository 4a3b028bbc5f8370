/*
 * Turns the book's stored bytes into checked values and back: section numbers into resource ids,
 * 40-byte records into FBPageRecord, tagged text into title, body and links. PageRecordFromWords
 * goes through ReadPageRecord, so the field order is not written out a third time. Short records
 * and contents tables that are not whole are refused, while page text is cut or skipped piece by
 * piece with messages, so that a page keeps what can be read. Nothing is kept between calls.
 */
#include "book/BookFormat.h"
#include "engine/runtime/IntList.h"

#include "platform/byteorder.h"

#include <algorithm>

bool IsBookSection(int16_t section)
{
    return section == kBookElecSection || section == kBookSoundSection ||
           section == kBookRovarSection || section == kBookTitleSection;
}

int16_t BookPageCount(int16_t section)
{
    switch (section) {
    case kBookElecSection:
        return 23;
    case kBookSoundSection:
        return 15;
    case kBookRovarSection:
        return 21;
    default:
        return 0;
    }
}

int16_t BookSectionBase(int16_t section)
{
    switch (section) {
    case kBookElecSection:
        return 5700;
    case kBookSoundSection:
        return 5400;
    case kBookRovarSection:
        return 5100;
    default:
        return 0;
    }
}

int16_t PageResourceIdFor(int16_t section, int16_t n)
{
    // Sound page 7 gives 5400 + 7 = 5407. An unknown section has base 0, so n comes back
    // unchanged, as on the title page.
    return static_cast<int16_t>(BookSectionBase(section) + n);
}

std::optional<FBPageRecord> ReadPageRecord(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kPageRecordSize)
        return std::nullopt;
    platform::ByteReader in(data, size);
    FBPageRecord r;
    // The calls run in stored order, since each moves the reader on by one word: 3 words, 4 demos
    // of 3 and 5 more make the 20. A change here needs the same change in EncodePageRecord.
    in.ReadU16LE(r.kind);
    in.ReadU16LE(r.textId);
    in.ReadI16LE(r.demoType);
    for (FBDemoEntry& demo : r.demos) {
        in.ReadI16LE(demo.id);
        in.ReadI16LE(demo.count);
        in.ReadU16LE(demo.label);
    }
    in.ReadI16LE(r.introId);
    in.ReadI16LE(r.introCount);
    in.ReadU16LE(r.basePicture);
    in.ReadI16LE(r.baseHidden);
    in.ReadI16LE(r.reload);
    if (!in.Ok())
        return std::nullopt;
    return r;
}

std::vector<uint8_t> EncodePageRecord(const FBPageRecord& r)
{
    platform::ByteWriter out;
    out.PutU16LE(r.kind);
    out.PutU16LE(r.textId);
    out.PutU16LE(static_cast<uint16_t>(r.demoType));
    for (const FBDemoEntry& demo : r.demos) {
        out.PutU16LE(static_cast<uint16_t>(demo.id));
        out.PutU16LE(static_cast<uint16_t>(demo.count));
        out.PutU16LE(demo.label);
    }
    out.PutU16LE(static_cast<uint16_t>(r.introId));
    out.PutU16LE(static_cast<uint16_t>(r.introCount));
    out.PutU16LE(r.basePicture);
    out.PutU16LE(static_cast<uint16_t>(r.baseHidden));
    out.PutU16LE(static_cast<uint16_t>(r.reload));
    return out.Take();
}

FBPageRecord PageRecordFromWords(const std::array<int16_t, kPageRecordWords>& words)
{
    std::array<uint8_t, kPageRecordSize> bytes{};
    for (int i = 0; i < kPageRecordWords; ++i)
        platform::StoreU16LE(bytes.data() + 2 * i, static_cast<uint16_t>(words[i]));
    // Dereferenced without a test because the array is exactly kPageRecordSize bytes, the least
    // ReadPageRecord accepts.
    return *ReadPageRecord(bytes.data(), bytes.size());
}

int DemoSlotsNeeded(const FBPageRecord& r, int n)
{
    // Tested first because n - 1 indexes demos below.
    if (n < 1 || n > kBookDemoCount)
        return 0;
    int slots = r.baseHidden == 0 ? 1 : 0;
    // A negative count adds nothing. With the base kept, an intro of 4 and a demo of 10, type 6
    // needs 1 + 4 + 10 = 15 slots, just the limit.
    if (r.demoType == kDemoTypeAnimationIntro && r.introId != 0)
        slots += std::max<int>(r.introCount, 0);
    if (r.demoType == kDemoTypePictureSwitches)
        return slots + 1;
    return slots + std::max<int>(r.demos[n - 1].count, 0);
}

std::vector<std::string> CheckPageRecord(const FBPageRecord& r, int labelCount)
{
    std::vector<std::string> problems;
    if (r.demoType < kDemoTypeNone || r.demoType > kBookMaxDemoType)
        problems.push_back("demo type " + std::to_string(r.demoType) + " is not 0 to 6");
    for (int n = 1; n <= kBookDemoCount; ++n) {
        const FBDemoEntry& demo = r.demos[n - 1];
        if (demo.id <= 0)
            continue;
        const std::string name = "demo " + std::to_string(n);
        if (DemoSlotsNeeded(r, n) > kBookDemoSlots)
            problems.push_back(name + " needs " + std::to_string(DemoSlotsNeeded(r, n)) +
                               " slots; 15 exist");
        if (labelCount >= 0 && (demo.label < 1 || demo.label > labelCount))
            problems.push_back(name + " label " + std::to_string(demo.label) + " is not 1 to " +
                               std::to_string(labelCount));
    }
    return problems;
}

namespace {

bool IsTextByte(uint8_t c)
{
    return c != 0 && c < 0xFD;
}

// Drops the bytes the text engine would take for the start of a block.
std::string TextBytes(const uint8_t* begin, const uint8_t* end, bool& dropped)
{
    std::string s;
    s.reserve(static_cast<size_t>(end - begin));
    for (const uint8_t* p = begin; p < end; ++p) {
        if (IsTextByte(*p))
            s.push_back(static_cast<char>(*p));
        else
            dropped = true;
    }
    return s;
}

// 1 to 5 decimal digits with a value of 1 .. 32767.
std::optional<int16_t> TagNumber(const std::string& s)
{
    // Five digits at most keep the sum at 99999 or less, so the int cannot overflow before the
    // range test. Leading zeros pass, so 00007 is 7; 40000 is refused below.
    if (s.empty() || s.size() > kLinkNumberMax)
        return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 32767)
        return std::nullopt;
    return static_cast<int16_t>(value);
}

bool IsSoundTarget(int16_t target)
{
    return target >= kSoundLinkFirst && target <= kSoundLinkLast;
}

} // namespace

FBPageText ParsePageText(const uint8_t* data, size_t size, int16_t pageCount)
{
    FBPageText out;
    if (data == nullptr || size < 2) {
        out.problems.push_back("the text is shorter than its two opener bytes");
        return out;
    }
    const uint8_t* begin = data + 2;
    const uint8_t* end = data + size;
    const uint8_t* close = std::find(begin, end, static_cast<uint8_t>('>'));
    const uint8_t* bodyBegin = begin;
    bool dropped = false;
    if (close == end) {
        out.problems.push_back("no '>' ends the title; the whole text is the body");
    } else {
        const uint8_t* titleEnd = close;
        // Only titleEnd moves back; the body still starts after the real '>', so the cut title
        // bytes do not spill into it.
        if (static_cast<size_t>(close - begin) > kPageTitleMax) {
            out.problems.push_back("the title is longer than 59 bytes and is cut");
            titleEnd = begin + kPageTitleMax;
        }
        out.title = TextBytes(begin, titleEnd, dropped);
        bodyBegin = close + 1;
    }
    const uint8_t* bodyEnd = end;
    // The limit counts stored bytes, tags and dropped bytes included, so the shown text can be
    // shorter. A cut inside a tag leaves it without its '>', which ends the scan below.
    if (static_cast<size_t>(end - bodyBegin) > kPageBodyMax) {
        out.problems.push_back("the body is longer than 1999 bytes and is cut");
        bodyEnd = bodyBegin + kPageBodyMax;
    }
    const std::string raw = TextBytes(bodyBegin, bodyEnd, dropped);
    if (dropped)
        out.problems.push_back("bytes 0, 0xFD, 0xFE and 0xFF are not text and are dropped");

    bool tooMany = false;
    size_t i = 0;
    while (i < raw.size()) {
        const bool link = raw[i] == '<' && i + 1 < raw.size() && raw[i + 1] == '#';
        const bool comment = raw[i] == '<' && i + 1 < raw.size() && raw[i + 1] == '!';
        if (!link && !comment) {
            out.body.push_back(raw[i++]);
            continue;
        }
        // Starting at i + 2 means the tag has at least 3 characters, so the tag.size() - 3 below
        // cannot wrap; a tag with nothing in it gives an empty inner part.
        const size_t tagEnd = raw.find('>', i + 2);
        if (tagEnd == std::string::npos) {
            out.problems.push_back(std::string("a ") + (link ? "link" : "comment") +
                                   " tag has no '>'; the text ends before it");
            break;
        }
        const std::string tag = raw.substr(i, tagEnd + 1 - i);
        i = tagEnd + 1;
        if (comment)
            continue;
        const std::string inner = tag.substr(2, tag.size() - 3);
        // A link to page 7 with picture 1234 leaves "1234,7" here, split at the first comma. A
        // second comma falls into the target part, where TagNumber refuses it.
        const size_t comma = inner.find(',');
        const std::optional<int16_t> picture =
            comma == std::string::npos ? std::nullopt : TagNumber(inner.substr(0, comma));
        const std::optional<int16_t> target =
            comma == std::string::npos ? std::nullopt : TagNumber(inner.substr(comma + 1));
        if (!picture || !target) {
            out.problems.push_back("link tag " + tag +
                                   " is not <#picture,target> with numbers of 1 to 5 digits");
            continue;
        }
        const bool sound = IsSoundTarget(*target);
        // Sound targets skip the page bound, so in a section of 23 pages 5200 is kept and 24
        // refused. TagNumber has already ruled out 0.
        if (!sound && pageCount > 0 && *target > pageCount) {
            out.problems.push_back("link tag " + tag + ": page " + std::to_string(*target) +
                                   " is not in 1 .. " + std::to_string(pageCount));
            continue;
        }
        // Tags refused above do not use up a place. The scan goes on past the limit so that later
        // tags still leave the body, and tooMany holds the message to one.
        if (static_cast<int>(out.links.size()) >= kPageLinkMax) {
            if (!tooMany)
                out.problems.push_back("more than 20 link tags; the later ones are left out");
            tooMany = true;
            continue;
        }
        FBLinkTag linkTag;
        linkTag.picture = *picture;
        linkTag.target = *target;
        // Each earlier link will add one picture character to the body, so their number is added.
        // For ab, link, c, link the positions are 2 + 0 = 2 and 3 + 1 = 4.
        linkTag.textPosition = static_cast<int32_t>(out.body.size() + out.links.size());
        linkTag.soundLink = sound;
        for (const FBLinkTag& earlier : out.links)
            linkTag.repeated = linkTag.repeated || earlier.picture == linkTag.picture;
        // Must run before the push_back, while links.size() is still the index this link will get.
        if (!linkTag.repeated && !linkTag.soundLink)
            out.seeAlso.push_back(static_cast<int>(out.links.size()));
        out.links.push_back(linkTag);
    }
    return out;
}

std::optional<std::vector<int16_t>> ReadContentsTable(const uint8_t* data, size_t size)
{
    const IntList list = ParseIntList(data, size);
    if (!list.Whole())
        return std::nullopt;
    const std::span<const int16_t> pages = list.Counted();
    // Copied out, so the result does not depend on the list or the caller's bytes.
    return std::vector<int16_t>(pages.begin(), pages.end());
}
