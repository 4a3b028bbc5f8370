/*
 * Keeps a list of screen rectangles to compose again, built on three rectangle helpers that treat
 * right and bottom as exclusive. Adding a rectangle first pulls out the listed ones it overlaps,
 * grows it to their bounding box and then inserts it, so the listed rectangles stay apart.
 * Clipping and subtracting shrink rectangles in place, which cannot create an overlap, and then
 * sweep out the ones left empty.
 */
#include "engine/media/CDirtyRectList.h"

#include "engine/media/SurfaceHost.h"

#include <algorithm>

DibRect IntersectDibRect(const DibRect& a, const DibRect& b)
{
    DibRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? DibRect{} : r;
}

DibRect UnionDibRect(const DibRect& a, const DibRect& b)
{
    if (a.IsEmpty())
        return b.IsEmpty() ? DibRect{} : b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

DibRect SubtractDibRect(const DibRect& a, const DibRect& b)
{
    if (IntersectDibRect(a, b).IsEmpty())
        return a;
    const bool fullHeight = b.top <= a.top && b.bottom >= a.bottom;
    const bool fullWidth = b.left <= a.left && b.right >= a.right;
    if (fullHeight && fullWidth)
        return {};
    DibRect r = a;
    // b cuts a strip off one side: (0,0,100,50) minus (60,0,120,50) leaves (0,0,60,50). A b lying
    // between two opposite edges of a would leave two pieces, so a is kept whole.
    if (fullHeight) {
        if (b.left <= a.left)
            r.left = b.right;
        else if (b.right >= a.right)
            r.right = b.left;
    } else if (fullWidth) {
        if (b.top <= a.top)
            r.top = b.bottom;
        else if (b.bottom >= a.bottom)
            r.bottom = b.top;
    }
    return r;
}

namespace {

// For the non-empty rectangles the list holds: whether the two share a pixel.
inline bool Meet(const DibRect& a, const DibRect& b)
{
    // The comparisons are strict: rectangles that share just an edge do not meet and stay
    // separate.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

DibRect ScreenRect()
{
    int width = 0;
    int height = 0;
    GetSurfaceHost().GetScreenSize(width, height);
    return {0, 0, width, height};
}

} // namespace

void CDirtyRectList::AddRect(const DibRect* rect)
{
    if (!rect || rect->IsEmpty())
        return;
    const DibRect cut = IntersectDibRect(*rect, ScreenRect());
    if (!cut.IsEmpty())
        AddMergedHead(cut);
}

void CDirtyRectList::AbsorbOverlapping(DibRect& rect)
{
    // One walk round the list that goes on from where it absorbed: it ends
    // once it has passed every rectangle since the last growth. Absorbed
    // ones are left empty and leave in one sweep.
    const size_t n = m_rects.size();
    // Counts the rectangles passed since rect last grew, as growth can reach ones already passed.
    // With (12,0,20,4) and (5,5,15,15) listed, rect (0,0,10,10) misses the first, absorbs the
    // second to become (0,0,15,15), and meets the first on the next lap.
    size_t sinceGrowth = 0;
    bool absorbed = false;
    for (size_t i = 0; sinceGrowth < n; i = i + 1 == n ? 0 : i + 1) {
        DibRect& r = m_rects[i];
        if (!r.IsEmpty() && Meet(r, rect)) {
            rect = UnionDibRect(rect, r);
            r = {};
            absorbed = true;
            sinceGrowth = 0;
        }
        ++sinceGrowth;
    }
    if (absorbed)
        RemoveEmpties();
}

bool CDirtyRectList::AddMergedHead(DibRect rect)
{
    if (rect.IsEmpty())
        return false;
    // Must run before the insert, or rect would meet its own entry.
    AbsorbOverlapping(rect);
    m_rects.insert(m_rects.begin(), rect);
    return true;
}

bool CDirtyRectList::AddMergedTail(DibRect rect)
{
    if (rect.IsEmpty())
        return false;
    AbsorbOverlapping(rect);
    m_rects.push_back(rect);
    return true;
}

bool CDirtyRectList::Intersects(DibRect rect) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const DibRect& r) { return !IntersectDibRect(r, rect).IsEmpty(); });
}

DibRect& CDirtyRectList::GetIntersection(DibRect& out, DibRect rect) const
{
    out = {};
    // The result is a bounding box, so it can cover pixels between the pieces that are not listed.
    for (const DibRect& r : m_rects)
        out = UnionDibRect(out, IntersectDibRect(r, rect));
    return out;
}

DibRect& CDirtyRectList::TakeUnion(DibRect& out)
{
    out = {};
    for (const DibRect& r : m_rects)
        out = UnionDibRect(out, r);
    m_rects.clear();
    AddRect(&out);
    return out;
}

void CDirtyRectList::RemoveEmpties()
{
    std::erase_if(m_rects, [](const DibRect& r) { return r.IsEmpty(); });
}

void CDirtyRectList::ClipTo(const DibRect* rect)
{
    if (!rect)
        return;
    for (DibRect& r : m_rects)
        r = IntersectDibRect(r, *rect);
    RemoveEmpties();
}

void CDirtyRectList::Subtract(const DibRect* rect)
{
    if (!rect)
        return;
    // A rectangle that loses just a corner or a hole stays whole, so the list may cover too much
    // but not too little.
    for (DibRect& r : m_rects)
        r = SubtractDibRect(r, *rect);
    RemoveEmpties();
}
