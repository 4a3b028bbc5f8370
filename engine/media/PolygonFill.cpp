/*
 * Draws a sprite stretched onto a four-cornered shape, row by row. WarpSpriteToQuad makes a sprite
 * the size of the corners' bounding box and shifts the corners into it; FillQuadScanlines then
 * records the edges through BuildQuadEdge and copies source pixels between the two crossings of a
 * row. The crossings sit in two file-wide tables that are allocated and freed within one fill, so
 * two fills must not overlap.
 */
#include "engine/media/PolygonFill.h"

#include "engine/media/CSprite.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/SurfaceHost.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Edges running up the screen go to table A, those running down to table B.
QuadEdgeEntry* g_edgesUp = nullptr;
QuadEdgeEntry* g_edgesDown = nullptr;
int g_edgeRows = 0;

// Both halves are signed: 0x0005FFFE gives x -2, y 5.
QuadPoint Unpack(uint32_t packed)
{
    return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
}

} // namespace

int16_t AllocQuadEdgeTables(int rows)
{
    FreeQuadEdgeTables();
    rows = std::max(rows, kQuadEdgeRows);
    // Fresh entries are zero in both tables, so a row that no edge touches has width 0 and is not
    // drawn.
    g_edgesUp = new (std::nothrow) QuadEdgeEntry[size_t(rows)]();
    g_edgesDown = new (std::nothrow) QuadEdgeEntry[size_t(rows)]();
    // Both tables exist or neither does: BuildQuadEdge tests only g_edgesUp before it writes to
    // either.
    if (!g_edgesUp || !g_edgesDown) {
        FreeQuadEdgeTables();
        return 0;
    }
    g_edgeRows = rows;
    return 1;
}

void FreeQuadEdgeTables()
{
    delete[] g_edgesUp;
    delete[] g_edgesDown;
    g_edgesUp = g_edgesDown = nullptr;
    g_edgeRows = 0;
}

void BuildQuadEdge(QuadPoint p0, QuadPoint p1, QuadPoint t0, QuadPoint t1)
{
    if (p0.y == p1.y || !g_edgesUp)
        return;
    QuadEdgeEntry* table = g_edgesDown;
    // Edges are walked downwards; the texture points swap along so that each end keeps its own.
    if (p0.y > p1.y) {
        std::swap(p0, p1);
        std::swap(t0, t1);
        table = g_edgesUp;
    }
    const int32_t dy = int32_t(p1.y) - p0.y;
    int32_t x = int32_t(p0.x) * 256;
    int32_t u = int32_t(t0.x) * 256;
    int32_t v = int32_t(t0.y) * 256;
    // Steps are in 1/256 units and the end row is left out, so the next edge going the same way
    // starts there. From (10,0) to (20,4) the x step is 640, and rows 0 to 3 get x 10, 12, 15, 17.
    const int32_t xStep = ((int32_t(p1.x) - p0.x) * 256) / dy;
    const int32_t uStep = ((int32_t(t1.x) - t0.x) * 256) / dy;
    const int32_t vStep = ((int32_t(t1.y) - t0.y) * 256) / dy;
    for (int32_t row = p0.y; row < p1.y; ++row) {
        // Rows above 0 are still stepped through, so that x, u and v are right on reaching row 0.
        if (row >= 0 && row < g_edgeRows)
            table[row] = {x >> 8, u, v};
        x += xStep;
        u += uStep;
        v += vStep;
    }
}

void FillQuadScanlines(CSprite& source, CSprite& dest, const QuadPoint* tex, const QuadPoint* pts,
                       int count)
{
    if (count <= 0 || !source.GetBits() || !dest.GetBits())
        return;
    int minY = pts[0].y;
    int maxY = pts[0].y;
    for (int i = 1; i < count; ++i) {
        minY = std::min<int>(minY, pts[i].y);
        maxY = std::max<int>(maxY, pts[i].y);
    }
    if (!AllocQuadEdgeTables(maxY + 1))
        return;
    for (int i = 0; i < count; ++i) {
        // Point 0 pairs with the last point, which closes the polygon.
        const int prev = i == 0 ? count - 1 : i - 1;
        BuildQuadEdge(pts[prev], pts[i], tex[prev], tex[i]);
    }

    const int srcW = source.GetWidth();
    const int srcH = source.GetHeight();
    const int srcStride = source.GetRowBytes();
    const int dstW = dest.GetWidth();
    const int dstH = dest.GetHeight();
    const int dstStride = dest.GetRowBytes();
    const uint8_t* src = source.GetBits();
    uint8_t* dst = dest.GetBits();
    const QuadEdgeEntry* left = g_edgesUp;
    const QuadEdgeEntry* right = g_edgesDown;
    for (int y = std::max(minY, 0); y < maxY && y < g_edgeRows; ++y) {
        QuadEdgeEntry e1 = left[y];
        QuadEdgeEntry e2 = right[y];
        // Which table lies on the left depends on the winding and may change where edges cross.
        // Swapping the local pointers keeps the new order for the rows below and leaves the
        // globals alone.
        if (e2.x < e1.x) {
            std::swap(left, right);
            std::swap(e1, e2);
        }
        const int32_t w = e2.x - e1.x;
        if (w == 0 || y >= dstH || srcW <= 0 || srcH <= 0)
            continue;
        const int32_t du = (e2.u - e1.u) / w;
        const int32_t dv = (e2.v - e1.v) / w;
        int32_t u = e1.u;
        int32_t v = e1.v;
        uint8_t* row = dst + size_t(y) * dstStride;
        for (int32_t x = e1.x; x < e2.x; ++x, u += du, v += dv) {
            if (x < 0 || x >= dstW)
                continue;
            // Truncated steps can drift past the source, so the coordinates are held to its border
            // pixels.
            const int sx = std::clamp(u >> 8, 0, srcW - 1);
            const int sy = std::clamp(v >> 8, 0, srcH - 1);
            row[x] = src[size_t(sy) * srcStride + sx];
        }
    }
    FreeQuadEdgeTables();
}

int16_t WarpSpriteToQuad(int16_t spriteId, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
    CSurfaceHost& host = GetSurfaceHost();
    const int16_t sourceId = host.ResolveResourceId(spriteId, kResTypeSprite);
    const QuadPoint points[4] = {Unpack(p0), Unpack(p1), Unpack(p2), Unpack(p3)};
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const QuadPoint& p : points) {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    const int newId = host.NewSprite(maxX - minX, maxY - minY, true);
    if (newId <= 0)
        return 0;
    const int16_t newAbsolute = host.ResolveResourceId(int16_t(newId), kResTypeSprite);
    CSpriteCache* cache = host.GetSpriteCache();
    CSprite* warped = cache ? cache->Get(newAbsolute, false) : nullptr;
    if (warped) {
        const DibPoint hot = warped->GetHotSpot();
        // The hot spot moves to p0 inside the box: with p0.x 30 and minX 10 it shifts by 20.
        warped->SetHotSpot({hot.x + points[0].x - minX, hot.y + points[0].y - minY});
        // Without bits or a source the new sprite stays unfilled, but its id is still returned.
        CSprite* source = warped->GetBits() ? cache->Get(sourceId, true) : nullptr;
        if (source) {
            const int w = source->GetWidth();
            const int h = source->GetHeight();
            const QuadPoint tex[4] = {
                {0, 0}, {int16_t(w - 1), 0}, {int16_t(w - 1), int16_t(h - 1)}, {0, int16_t(h - 1)}};
            QuadPoint dest[4];
            for (int i = 0; i < 4; ++i)
                dest[i] = {int16_t(points[i].x - minX), int16_t(points[i].y - minY)};
            FillQuadScanlines(*source, *warped, tex, dest, 4);
        }
    }
    return host.GetLocalResourceIndex(newAbsolute);
}
