#pragma once

// Tables as layout records: the 'LTB' resources, the saved-table file and
// the 'data' record of a saved-work slot. One bounded parser reads them all
// and checks every record before anything on a table changes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CLayoutRecord
{
    int16_t type = 0;
    int16_t classKind = 0;
    int16_t angle = 0; // hundredths of a degree; kMissingAngle is 337.5
    int16_t x = 0;
    int16_t y = 0;
    int16_t mode = 0;
    uint16_t colour = 0;
    uint16_t label = 0;
    uint16_t requiredHits = 0;
};

struct CLayout
{
    std::vector<CLayoutRecord> first;  // the light sources, as written
    std::vector<CLayoutRecord> second; // every other element
    size_t recordSize = 18;
};

// How a layout is laid on the table: as stored, mirrored left to right, top
// to bottom, or both (a half turn).
inline constexpr int16_t kLayoutAsStored = 0;
inline constexpr int16_t kLayoutMirrorLeftRight = 1;
inline constexpr int16_t kLayoutMirrorTopBottom = 2;
inline constexpr int16_t kLayoutHalfTurn = 3;
inline constexpr int16_t kLayoutTransforms = 4;

// A label table gives each label of a layout's second list four words: an
// angle word, grid steps dx and dy, and a hint flag. The angle word leaves
// the element out, keeps it unturned, or turns it by hundredths of a degree.
inline constexpr int kLabelEntryWords = 4;
inline constexpr int16_t kLabelLeftOut = -1;
inline constexpr int16_t kLabelUnturned = -100;

inline constexpr int16_t kMissingAngle = -22500;
inline constexpr uint32_t kLayoutTagV2 = 0x4C547632;       // 'LTv2'
inline constexpr uint32_t kSavedTableTag = 0x4C49544C;     // 'LITL', little-endian writer
inline constexpr uint32_t kSavedTableTagSwap = 0x4C54494C; // written big-endian
// More than any table can hold: 2 + 2 + 18 * (75 parts, sources and targets).
inline constexpr size_t kMaxSavedTableSize = 64 * 1024;

// A layout block (counts and records) in either byte order. Refuses a block
// whose counts run past `size`, and any record that names no element the
// lab has (type and class kind that do not belong together, a colour, label,
// mode or hit count out of range); a record whose class kind is not 1 to 6
// is left out, as older tables expect.
bool ParseLayoutBlock(const uint8_t* data, size_t size, size_t recordSize, bool bigEndian,
                      CLayout& out, std::string* error);
// An 'LTB' resource: the optional 'LTv2' tag, then the block.
bool ParseLayoutResource(const uint8_t* data, size_t size, CLayout& out, std::string* error);
// A saved table: the 'LITL' tag in either byte order, then a block of
// 18-byte records.
bool ParseSavedTable(const uint8_t* data, size_t size, CLayout& out, std::string* error);

// The little-endian saved-table image of a layout: tag, then block.
std::vector<uint8_t> WriteSavedTable(const CLayout& layout);
// Swaps every word of a block of 18-byte records in place; false when the
// counts run past `size`.
bool SwapLayoutWords(uint8_t* block, size_t size);
