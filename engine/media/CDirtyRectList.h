#pragma once

#include "engine/media/SurfaceTypes.h"

#include <cstddef>
#include <vector>

// Rectangle operations with the results the dirty list relies on.
// Intersection: (0, 0, 0, 0) when the two do not meet.
DibRect IntersectDibRect(const DibRect& a, const DibRect& b);
// Union: an empty operand gives the other one; two empty give (0, 0, 0, 0).
DibRect UnionDibRect(const DibRect& a, const DibRect& b);
// a minus b when the rest is one rectangle, empty when b covers a, else a.
DibRect SubtractDibRect(const DibRect& a, const DibRect& b);

// The parts of the screen to compose again. The rectangles never overlap
// (they may touch): each new one absorbs every rectangle it comes to meet.
// Rectangles added through AddRect are cut to the screen.
class CDirtyRectList
{
public:
    CDirtyRectList() = default;

    // Adds a copy of the rectangle cut to the screen; an empty one (or a
    // null pointer) adds nothing.
    void AddRect(const DibRect* rect);
    // Merges an uncut rectangle in and puts the result first (or last);
    // false for an empty one.
    bool AddMergedHead(DibRect rect);
    bool AddMergedTail(DibRect rect);
    bool AddMerged(int /*ignored*/, DibRect rect) { return AddMergedHead(rect); }
    // Takes every listed rectangle that meets rect (also through rectangles
    // absorbed on the way) out of the list and into rect.
    void AbsorbOverlapping(DibRect& rect);

    bool Intersects(DibRect rect) const;
    // The union of the listed rectangles' parts inside rect.
    DibRect& GetIntersection(DibRect& out, DibRect rect) const;
    // The union of all; the list ends holding that one rectangle (cut to the
    // screen).
    DibRect& TakeUnion(DibRect& out);
    void ClipTo(const DibRect* rect);
    void Subtract(const DibRect* rect);
    void RemoveAll() { m_rects.clear(); }

    size_t GetCount() const { return m_rects.size(); }
    bool IsEmpty() const { return m_rects.empty(); }
    const DibRect& GetAt(size_t index) const { return m_rects[index]; }
    std::vector<DibRect>::const_iterator begin() const { return m_rects.begin(); }
    std::vector<DibRect>::const_iterator end() const { return m_rects.end(); }

private:
    void RemoveEmpties();

    std::vector<DibRect> m_rects; // head first
};
