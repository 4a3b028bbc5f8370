#pragma once

// The lab's loaded optics tables: the conic rows ('IN#' 100) and the shape
// records ('BY#' 110), loaded once when the lab is entered. Sides keep
// pointers into them, so they must outlive every element.

#include "labs/rovar/optics/ShapeFormat.h"

#include <cstdint>
#include <string>
#include <vector>

struct CObstacleShapeRecords
{
    std::vector<optics::ShapeRecord> records;
};

struct CObstacleShapeRows
{
    std::vector<optics::ConicRow> rows;
};

// Null before loading and after ClearObstacleShapes.
extern const CObstacleShapeRows* kObstacleShapeRows;
extern const CObstacleShapeRecords* kObstacleShapeRecords;

void ClearObstacleShapes();
// Loads and checks both tables. A missing, short or inconsistent item, or a
// table without every (type, side) the elements need, loads nothing and
// answers false with the reason in `error`.
bool LoadObstacleShapes(std::string* error = nullptr);
void FreeObstacleShapes();

// The first record of that type and side; 0 when none matches, -1 when no
// table is loaded.
int16_t FindShapeRecord(int16_t type, int16_t side);
const optics::ShapeRecord* GetShapeRecord(int16_t index);
// Row `index` of the conic table, null when there is no such row.
const optics::ConicRow* GetConicRow(int16_t index);

// The element kind's place in a challenge's table of 22 allowances, -1 when
// it has none.
int16_t AllowanceIndex(int16_t type, int16_t colour);

// The shape parameters of one element type from 'IN#' type + 50; false when
// the item is missing or shorter than `frames` rotation frames need.
bool LoadShapeParams(int32_t type, int frames, optics::ShapeParams& out,
                     std::string* error = nullptr);
