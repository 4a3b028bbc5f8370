#pragma once

#include <cstdint>

class CSprite;

// A point of the fill: x then y, as in the engine's 16-bit points.
struct QuadPoint
{
    int16_t x = 0;
    int16_t y = 0;
};

// One row's edge crossing: x in whole pixels, u and v texture coordinates in
// 8.8 fixed point.
struct QuadEdgeEntry
{
    int32_t x = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// Rows the edge tables hold at least; a taller fill gets taller tables.
constexpr int kQuadEdgeRows = 640;

// A new sprite showing the sprite of that id mapped onto the quadrilateral
// p0..p3 (each x in the low and y in the high 16 bits); its hot spot marks
// p0. The new sprite's module-relative id, or 0 when none could be made.
int16_t WarpSpriteToQuad(int16_t spriteId, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3);

// Fills the polygon pts (destination pixels) row by row with the source
// pixels at the interpolated texture points tex. Rows and columns outside
// the destination, and texture points outside the source, are skipped.
void FillQuadScanlines(CSprite& source, CSprite& dest, const QuadPoint* tex, const QuadPoint* pts,
                       int count);
void BuildQuadEdge(QuadPoint p0, QuadPoint p1, QuadPoint t0, QuadPoint t1);
// Tables of kQuadEdgeRows rows, or of rows when that is more; 1 when both exist.
int16_t AllocQuadEdgeTables(int rows = kQuadEdgeRows);
void FreeQuadEdgeTables();
