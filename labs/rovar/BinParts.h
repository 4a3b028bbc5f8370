#pragma once

// The parts the bin holds, by their item codes: packing and splitting a
// code, and making a part of a code or a copy of a part.

#include <cstdint>
#include <memory>

class CObstacle;
class IRayQueue;

// An item code packs a part's type, colour mask and the hits a target
// needs: type + 30 x colour + 900 x hits. It also names the part.
struct BinItemCode
{
    int16_t type = 0;
    int16_t colour = 0;
    int16_t hits = 0;
};
BinItemCode SplitItemCode(int16_t code);
int16_t MakeItemCode(int16_t type, int16_t colour, int16_t hits);
int16_t ItemCodeOf(CObstacle& item);

// A bin item of that kind at (0, 0), or null for a type the bin does not
// make. Light sources and mixers queue their rays on `table`.
std::unique_ptr<CObstacle> CreateBinObject(const BinItemCode& code, IRayQueue* table);
// A copy of a bin item by its class, with its colour.
std::unique_ptr<CObstacle> CloneBinObject(CObstacle& item);
