#pragma once

// The reference book's stored forms: section numbering, the page record
// ('FBP'), the page text ('CST') with its link and comment tags, and the
// contents table ('IN#'). Bounded readers and the writer the resource
// builder and the tests use. No engine dependency, so the builder can check
// the book's content with the same code the book reads it with.
//
// Ids and formats, as the book reads them:
// - Section s (2 electricity, 3 sound, 4 light) names its items by
//   PageResourceIdFor(s, n): 5700 + n, 5400 + n, 5100 + n; on the title page
//   (10) n itself, module-relative (5000 + n).
// - 'FBP' base + page, pages 1 .. BookPageCount(s) (23, 15, 21): 40 bytes,
//   20 little-endian 16-bit words in the order of FBPageRecord below. Page 1
//   has kind 1 (the contents page). A shorter item is refused.
// - 'CST' text id: two opener bytes (skipped), the title up to the first
//   '>' (59 bytes kept), then the body (1999 bytes kept). In the body
//   "<#pic,target>" is a link: pic a picture id > 0, target a page of the
//   same section (1 .. page count) or a sound id 5000 .. 9999; each number
//   1 to 5 digits. "<!...>" is a comment. At most 20 links a page. Bytes 0,
//   0xFD, 0xFE and 0xFF are not text and are dropped.
// - 'IN#' base + 1: the contents table, a 16-bit count, then one page
//   number a line of the 'IST' base + 1 contents list.
// - 'IST' base: the section's demo labels, 1-based, 47 characters kept.

#include "engine/media/ResTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr uint32_t kResTypePageRecord = MakeResType("FBP");
inline constexpr uint32_t kResTypePageText = MakeResType("CST");

inline constexpr int16_t kBookElecSection = 2;
inline constexpr int16_t kBookSoundSection = 3;
inline constexpr int16_t kBookRovarSection = 4;
inline constexpr int16_t kBookTitleSection = 10;

inline constexpr size_t kPageRecordSize = 40;
inline constexpr int kPageRecordWords = 20;
inline constexpr int kBookDemoCount = 4;
inline constexpr int kBookDemoSlots = 15;
inline constexpr int16_t kBookContentsKind = 1;
// A page's demo type: how its demo buttons play the demos. Type 0 has no
// demos. The pictures: one chosen at a time, or on/off switches whose
// combination picks the picture. From type 3 on the demos are animation
// scripts: started by a button that springs back, by one chosen at a time,
// by nothing (type 5), or chosen after an intro.
inline constexpr int16_t kDemoTypeNone = 0;
inline constexpr int16_t kDemoTypePictureChoice = 1;
inline constexpr int16_t kDemoTypePictureSwitches = 2;
inline constexpr int16_t kDemoTypeAnimationPress = 3;
inline constexpr int16_t kDemoTypeAnimationChoice = 4;
inline constexpr int16_t kDemoTypeAnimationIntro = 6;
inline constexpr int16_t kBookMaxDemoType = 6;

inline constexpr size_t kPageTitleMax = 59;
inline constexpr size_t kPageBodyMax = 1999;
inline constexpr size_t kLinkNumberMax = 5;
inline constexpr int kPageLinkMax = 20;
inline constexpr int16_t kSoundLinkFirst = 5000;
inline constexpr int16_t kSoundLinkLast = 9999;
inline constexpr size_t kDemoLabelMax = 47;

// Item numbers n of PageResourceIdFor.
inline constexpr int16_t kBookBackgroundItem = 0; // also the demo labels
inline constexpr int16_t kBookContentsItem = 1;   // also the contents list and table

// True for 2, 3, 4 and 10.
bool IsBookSection(int16_t section);
// 23, 15, 21 for the subject sections; 0 for the title page and others.
int16_t BookPageCount(int16_t section);
// 5700, 5400, 5100; 0 on the title page, whose items are module-relative.
int16_t BookSectionBase(int16_t section);
int16_t PageResourceIdFor(int16_t section, int16_t n);

struct FBDemoEntry
{
    int16_t id = 0; // present when above 0
    int16_t count = 0;
    uint16_t label = 0; // 1-based in the section's demo labels
};

struct FBPageRecord
{
    uint16_t kind = 0;
    uint16_t textId = 0;
    int16_t demoType = 0;
    std::array<FBDemoEntry, kBookDemoCount> demos{};
    int16_t introId = 0;
    int16_t introCount = 0;
    uint16_t basePicture = 0;
    int16_t baseHidden = 0;
    int16_t reload = 0;

    bool IsContents() const { return kind == kBookContentsKind; }
};

// Null for an item shorter than a record; bytes after the record are ignored.
std::optional<FBPageRecord> ReadPageRecord(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodePageRecord(const FBPageRecord& record);
// The record from its 20 words in stored order.
FBPageRecord PageRecordFromWords(const std::array<int16_t, kPageRecordWords>& words);

// The slots demo n (1 .. 4) fills: the kept base picture, the intro of type
// 6 and the demo's own pictures or scripts.
int DemoSlotsNeeded(const FBPageRecord& record, int n);
// One message per value the book would bound or ignore: demo type, slot
// totals, label indexes beyond `labelCount` (skipped when negative).
std::vector<std::string> CheckPageRecord(const FBPageRecord& record, int labelCount);

// One link tag as the page keeps it.
struct FBLinkTag
{
    int16_t picture = 0;
    int16_t target = 0;
    // Index of the link's picture in the page text once every picture is set
    // in as one character, in order.
    int32_t textPosition = 0;
    bool repeated = false; // an earlier link has the same picture
    bool soundLink = false;
};

struct FBPageText
{
    std::string title;
    std::string body; // tags removed; the pictures are not yet set in
    std::vector<FBLinkTag> links;
    // Indexes into `links` of those the "See Also:" line lists, in order:
    // page links whose picture is not repeated.
    std::vector<int> seeAlso;
    // One message for each fault found and bounded; empty for a clean text.
    std::vector<std::string> problems;
};

// `pageCount` bounds page targets (1 .. pageCount); 0 accepts any target
// above 0. Never reads outside [data, data + size).
FBPageText ParsePageText(const uint8_t* data, size_t size, int16_t pageCount);

// The contents table: null for a short or negative-count item.
std::optional<std::vector<int16_t>> ReadContentsTable(const uint8_t* data, size_t size);
