/*
 * Checks the readers of the book's raw items: page text with its embedded tags, fixed-size page
 * records and contents tables. The text cases run from one table through a parameterized test that
 * compares title, body, links and "see also" list, and whether any problem was reported. Damaged
 * text still yields whatever could be read plus a problem, whereas a damaged record or table
 * yields no value at all. Records and tables are built as 16-bit words by one helper, and section
 * page counts and resource ids are checked beside them.
 */
#include "book/BookFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The size comes from the string, not from a terminator, so a zero byte inside a case reaches the
// parser. The default of 21 pages sets the limit for link targets: 21 is accepted and 22 refused.
FBPageText Parse(const std::string& bytes, int16_t pages = 21)
{
    return ParsePageText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pages);
}

// The position is an offset into the body in which each earlier link also takes one place. In
// "a<#5301,4>b<#5301,6>c" the links stand at 1 and 3, though the body is only "abc". A link is
// repeated when its picture has already appeared in the text.
struct LinkCase
{
    int16_t picture;
    int16_t target;
    int32_t position;
    bool repeated;
    bool sound;
};

// The seeAlso numbers are indexes into links, not page numbers; repeated links and sound links are
// left out of them. A case is clean when the parser reports no problem, which is separate from how
// much text it recovers.
struct TextCase
{
    const char* name;
    std::string bytes;
    std::string title;
    std::string body;
    std::vector<LinkCase> links;
    std::vector<int> seeAlso;
    bool clean;
};

class PageTextTable : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(PageTextTable, TitleBodyLinksAndSeeAlso)
{
    const TextCase& c = GetParam();
    const FBPageText text = Parse(c.bytes);
    EXPECT_EQ(text.title, c.title);
    EXPECT_EQ(text.body, c.body);
    // Stops the test on a count mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(text.links.size(), c.links.size());
    for (size_t i = 0; i < c.links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text.links[i].picture, c.links[i].picture);
        EXPECT_EQ(text.links[i].target, c.links[i].target);
        EXPECT_EQ(text.links[i].textPosition, c.links[i].position);
        EXPECT_EQ(text.links[i].repeated, c.links[i].repeated);
        EXPECT_EQ(text.links[i].soundLink, c.links[i].sound);
    }
    EXPECT_EQ(text.seeAlso, c.seeAlso);
    // The message is built from the first problem only if there is one, as indexing an empty list
    // would be undefined.
    EXPECT_EQ(text.problems.empty(), c.clean) << (text.problems.empty() ? "" : text.problems[0]);
    EXPECT_LE(text.title.size(), kPageTitleMax);
    EXPECT_LE(text.body.size(), kPageBodyMax);
    EXPECT_LE(text.links.size(), static_cast<size_t>(kPageLinkMax));
}

std::string ManyTags(int n)
{
    std::string s = "??T>";
    for (int i = 0; i < n; ++i)
        s += "<#" + std::to_string(5300 + i) + ",2>x";
    return s;
}

// Matches ManyTags: before link i come i letters and i links, so it stands at 2 * i. The pictures
// all differ, so none is marked repeated and each belongs in the see also list.
std::vector<LinkCase> ManyLinks(int n)
{
    std::vector<LinkCase> links;
    for (int i = 0; i < n; ++i)
        links.push_back({static_cast<int16_t>(5300 + i), 2, 2 * i, false, false});
    return links;
}

std::vector<int> Upto(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

// The first two bytes are skipped whatever they hold, and the title runs to the first ">". A
// malformed tag is dropped with a problem, and one that never closes takes the rest of the text
// with it. Numbers may have five digits but not six, even when the extra ones are leading zeros.
// Past twenty links the letters are kept but the links are not. The literal in FFInBody is split
// because a hex escape would otherwise swallow the "b" or "c" after it.
const TextCase kCases[] = {
    {"Example",
     "\x01\x02Zudur>Mirrors <#5301,4>bounce<!c> light",
     "Zudur",
     "Mirrors bounce light",
     {{5301, 4, 8, false, false}},
     {0},
     true},
    {"RepeatedPicture",
     "??T>a<#5301,4>b<#5301,6>c",
     "T",
     "abc",
     {{5301, 4, 1, false, false}, {5301, 6, 3, true, false}},
     {0},
     true},
    {"SoundLink",
     "??T>hear<#5302,5000>it",
     "T",
     "hearit",
     {{5302, 5000, 4, false, true}},
     {},
     true},
    {"NoLinks", "??Plain>Just words.", "Plain", "Just words.", {}, {}, true},
    {"TagsBackToBack",
     "??T><!a><#5301,2><#5303,3>z",
     "T",
     "z",
     {{5301, 2, 0, false, false}, {5303, 3, 1, false, false}},
     {0, 1},
     true},
    {"TwentyTags", ManyTags(20), "T", std::string(20, 'x'), ManyLinks(20), Upto(20), true},
    {"MoreThanTwentyTags", ManyTags(22), "T", std::string(22, 'x'), ManyLinks(20), Upto(20), false},
    {"SixtyByteTitle",
     "??" + std::string(60, 'A') + ">body",
     std::string(59, 'A'),
     "body",
     {},
     {},
     false},
    {"FiftyNineByteTitle",
     "??" + std::string(59, 'A') + ">b",
     std::string(59, 'A'),
     "b",
     {},
     {},
     true},
    {"NoTitleClose", "??no close at all", "", "no close at all", {}, {}, false},
    {"LinkWithoutClose", "??T>ok <#5301,4 never closed", "T", "ok ", {}, {}, false},
    {"LinkWithoutComma", "??T>a<#5301>b", "T", "ab", {}, {}, false},
    {"CommentWithoutClose", "??T>a<!never", "T", "a", {}, {}, false},
    {"FFInBody",
     std::string("??T>a\xFF"
                 "b\xFD"
                 "c") +
         std::string(1, '\0') + "d",
     "T",
     "abcd",
     {},
     {},
     false},
    {"SixDigitNumbers", "??T>a<#530100,4>b<#5301,000004>c", "T", "abc", {}, {}, false},
    {"FiveDigitNumbers",
     "??T>a<#05301,00004>b",
     "T",
     "ab",
     {{5301, 4, 1, false, false}},
     {0},
     true},
    {"PictureZero", "??T>a<#0,4>b", "T", "ab", {}, {}, false},
    {"TargetZero", "??T>a<#5301,0>b", "T", "ab", {}, {}, false},
    {"TargetPastLastPage", "??T>a<#5301,22>b", "T", "ab", {}, {}, false},
    {"LastPage", "??T>a<#5301,21>b", "T", "ab", {{5301, 21, 1, false, false}}, {0}, true},
    {"NotATag", "??T>1 < 2 <b>", "T", "1 < 2 <b>", {}, {}, true},
    {"OneByte", "?", "", "", {}, {}, false},
    {"OpenerOnly", "??", "", "", {}, {}, false},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Fixtures, PageTextTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageText, LongBodyIsCutAt1999Bytes)
{
    const FBPageText text = Parse("??T>" + std::string(2500, 'w'));
    EXPECT_EQ(text.body.size(), kPageBodyMax);
    EXPECT_FALSE(text.problems.empty());
}

// The length says 10 bytes, so the pointer itself has to be checked, not just the size.
TEST(PageText, NullDataReadsNothing)
{
    const FBPageText text = ParsePageText(nullptr, 10, 21);
    EXPECT_TRUE(text.title.empty());
    EXPECT_FALSE(text.problems.empty());
}

// Writes each word low byte first. Negative values come out in two's complement, so -1 becomes FF
// FF.
std::vector<uint8_t> Words(std::initializer_list<int> words)
{
    std::vector<uint8_t> bytes;
    for (int w : words) {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    return bytes;
}

TEST(PageRecord, ReadsEveryFieldInOrder)
{
    // Twenty words: kind, text and demo type, then four demos of id, count and label, then intro
    // id and count, base picture, baseHidden and reload. Encoding the record again must give the
    // same bytes, so reader and writer have to change together.
    const std::vector<uint8_t> bytes =
        Words({2, 5210, 4, 5300, 3, 1, 5303, 2, 2, -1, 0, 3, 0, 0, 4, 5310, 2, 5320, 1, -2});
    const auto record = ReadPageRecord(bytes.data(), bytes.size());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, 2);
    EXPECT_FALSE(record->IsContents());
    EXPECT_EQ(record->textId, 5210);
    EXPECT_EQ(record->demoType, 4);
    EXPECT_EQ(record->demos[0].id, 5300);
    EXPECT_EQ(record->demos[0].count, 3);
    EXPECT_EQ(record->demos[0].label, 1);
    EXPECT_EQ(record->demos[1].id, 5303);
    EXPECT_EQ(record->demos[2].id, -1);
    EXPECT_EQ(record->demos[2].label, 3);
    EXPECT_EQ(record->demos[3].label, 4);
    EXPECT_EQ(record->introId, 5310);
    EXPECT_EQ(record->introCount, 2);
    EXPECT_EQ(record->basePicture, 5320);
    EXPECT_EQ(record->baseHidden, 1);
    EXPECT_EQ(record->reload, -2);
    EXPECT_EQ(EncodePageRecord(*record), bytes);
}

// A record of zeros is accepted at full size, so refusal here depends on the pointer and the
// length, not on the values.
TEST(PageRecord, TruncatedOrMissingIsRefused)
{
    const std::vector<uint8_t> bytes(kPageRecordSize, 0);
    EXPECT_TRUE(ReadPageRecord(bytes.data(), kPageRecordSize));
    EXPECT_FALSE(ReadPageRecord(bytes.data(), kPageRecordSize - 1));
    EXPECT_FALSE(ReadPageRecord(bytes.data(), 0));
    EXPECT_FALSE(ReadPageRecord(nullptr, kPageRecordSize));
}

TEST(PageRecord, ChecksDemoTypeSlotsAndLabels)
{
    FBPageRecord r;
    r.demoType = 6;
    r.introId = 5400;
    r.introCount = 4;
    r.demos[0] = {5410, 10, 1};
    r.demos[1] = {5420, 11, 9};
    // Base picture, 4 intro scripts and 10 demo scripts make 15, which just fits; the second
    // demo's 11 make 16.
    EXPECT_EQ(DemoSlotsNeeded(r, 1), 15);
    EXPECT_EQ(DemoSlotsNeeded(r, 2), 16);
    // Label 9 is refused because only 5 labels are said to exist.
    EXPECT_EQ(CheckPageRecord(r, 5).size(), 2u); // demo 2: slots and label
    r.demoType = 7;
    // A label count of -1 turns the label check off, so label 9 no longer counts.
    EXPECT_EQ(CheckPageRecord(r, -1).size(), 1u); // the type; labels unchecked
    r.demoType = 2;
    r.baseHidden = 1;
    // With the base hidden, type 2 needs a slot for the combination's picture alone.
    EXPECT_EQ(DemoSlotsNeeded(r, 2), 1);
}

TEST(Sections, PageCountsAndResourceIds)
{
    EXPECT_EQ(BookPageCount(kBookElecSection), 23);
    EXPECT_EQ(BookPageCount(kBookSoundSection), 15);
    EXPECT_EQ(BookPageCount(kBookRovarSection), 21);
    EXPECT_EQ(BookPageCount(kBookTitleSection), 0);
    // The id is the section's base plus the page: 5100 + 9 here. The title section has no pages
    // and adds nothing, so 9 stays 9.
    EXPECT_EQ(PageResourceIdFor(kBookRovarSection, 9), 5109);
    EXPECT_EQ(PageResourceIdFor(kBookSoundSection, 1), 5401);
    EXPECT_EQ(PageResourceIdFor(kBookElecSection, 21), 5721);
    EXPECT_EQ(PageResourceIdFor(kBookTitleSection, 9), 9);
    EXPECT_TRUE(IsBookSection(10));
    EXPECT_FALSE(IsBookSection(5));
}

TEST(ContentsTable, CountThenPages)
{
    const std::vector<uint8_t> ok = Words({3, 2, 5, 9});
    const auto pages = ReadContentsTable(ok.data(), ok.size());
    ASSERT_TRUE(pages);
    EXPECT_EQ(*pages, (std::vector<int16_t>{2, 5, 9}));
    // The count promises four pages but only three follow.
    const std::vector<uint8_t> shortItem = Words({4, 2, 5, 9});
    EXPECT_FALSE(ReadContentsTable(shortItem.data(), shortItem.size()));
    const std::vector<uint8_t> negative = Words({-1});
    EXPECT_FALSE(ReadContentsTable(negative.data(), negative.size()));
    // One byte is too short even for the count.
    EXPECT_FALSE(ReadContentsTable(ok.data(), 1));
}

} // namespace
