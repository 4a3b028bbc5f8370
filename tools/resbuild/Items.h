#pragma once

#include "tools/resbuild/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace resbuild {

// An id one item names in another, as stored. `relative` ids are resolved
// the way the program resolves module ids; the others are absolute.
struct ItemRef
{
    std::string type; // "SPR", "SND", "SPT"
    int id = 0;
    bool relative = false;
    bool noneAllowed = false; // the "no sprite" id is a valid value here
    int line = 0;
};

struct EncodedItem
{
    std::vector<uint8_t> data;
    std::vector<ItemRef> refs;
};

// Encoders for the items written as numbers. `values` are the numbers of the
// source in order; `file` and `line` name the source in messages.
EncodedItem EncodePoint(const std::vector<int64_t>& values, const std::string& file, int line);
EncodedItem EncodeSpot(const std::vector<int64_t>& values, const std::string& file, int line);
EncodedItem EncodeSpotList(const std::vector<int64_t>& values, const std::string& file, int line);
EncodedItem EncodeHotSpots(const std::vector<int64_t>& values, const std::string& file, int line);
EncodedItem EncodeCursor(const std::vector<int64_t>& values, const std::string& file, int line);
// A preload list ('AN_'): (sprite, sound) pairs, 0 for none.
EncodedItem EncodeAnimResources(const std::vector<int64_t>& values, const std::string& file,
                                int line);
EncodedItem EncodeNumbers(const std::vector<int64_t>& values, const std::string& file, int line);
// A challenge hint: two spare words, the entry count (ten at most), then
// per entry an angle word, grid dx, grid dy and a hint flag.
EncodedItem EncodeHint(const std::vector<int64_t>& values, const std::string& file, int line);
EncodedItem EncodeBytes(const std::vector<int64_t>& values, const std::string& file, int line);
// A table layout: the 'LTv2' tag, then the sources' count and 9-word records,
// then the other elements' count and records.
EncodedItem EncodeLayout(const std::vector<int64_t>& values, const std::string& file, int line);
// A file dialog's type list from its text form:
//   filter Pictures (*.bmp)|*.bmp||
//   type bmp 0 42 4D          (extension, signature offset, signature bytes)
EncodedItem EncodeFileTypes(const std::string& text, const std::string& file);

// A string list: lines "<n>: <text>" numbered 1, 2, 3 ... in order, UTF-8,
// with the escapes \n, \t, \\ and \xHH; stored as Windows-1252.
EncodedItem EncodeStrings(const std::string& text, const std::string& file);

// An animation script: one instruction a line, "<name>: " labels for jumps.
// See ScriptOpcodes in Items.cpp for the instruction names.
EncodedItem EncodeScript(const std::string& text, const std::string& file);

// A movie name: the file name and its zero byte.
EncodedItem EncodeMovieName(const std::string& name, const std::string& file, int line);

} // namespace resbuild
