#pragma once

// The tables the tracer's benchmark measures, shared with the tracer's golden
// test so that the traces timed are the traces pinned.

#include "labs/rovar/table/LayoutRecords.h"

#include <cstdint>
#include <iterator>

namespace tracertables {

inline CLayoutRecord Rec(int16_t type, int16_t kind, int16_t angle, int16_t x, int16_t y,
                         uint16_t colour = 0, uint16_t hits = 0)
{
    CLayoutRecord r;
    r.type = type;
    r.classKind = kind;
    r.angle = angle;
    r.x = x;
    r.y = y;
    r.colour = colour;
    r.requiredHits = hits;
    return r;
}

// 75 parts: four beam sources on the rim, three point sources, six mixers,
// and mirrors, splitters, filters, lenses and targets on a grid between them.
inline CLayout WorstCase()
{
    CLayout l;
    l.first = {Rec(13, 1, 0, 0, 190, 7),    Rec(13, 1, 18000, 398, 210, 3),
               Rec(13, 1, 9000, 190, 0, 5), Rec(13, 1, 27000, 210, 396, 6),
               Rec(21, 1, 0, 60, 60, 7),    Rec(21, 1, 0, 340, 330, 2),
               Rec(21, 1, 0, 330, 70, 4)};
    struct Part
    {
        int16_t type, kind;
    };
    const Part cycle[] = {{9, 4},  {10, 4}, {11, 6}, {0, 5}, {16, 4}, {17, 6}, {4, 5},
                          {18, 4}, {12, 2}, {19, 4}, {2, 5}, {10, 4}, {6, 5},  {11, 6}};
    int mixers = 0, placed = 0, n = 0;
    for (int gy = 0; gy < 9 && placed < 68; ++gy)
        for (int gx = 0; gx < 9 && placed < 68; ++gx, ++n) {
            const int16_t x = int16_t(25 + gx * 44);
            const int16_t y = int16_t(25 + gy * 43);
            if ((gx == 1 && gy == 1) || (gx == 7 && gy == 7) || (gx == 7 && gy == 1))
                continue; // the point sources stand here
            const int16_t angle = int16_t((n * 2250) % 18000);
            if (mixers < 6 && n % 11 == 5) {
                l.second.push_back(Rec(8, 3, angle, x, y));
                ++mixers;
            } else {
                const Part& p = cycle[n % std::size(cycle)];
                l.second.push_back(
                    Rec(p.type, p.kind, angle, x, y, uint16_t(1 + n % 7), p.kind == 2 ? 1 : 0));
            }
            ++placed;
        }
    return l;
}

// 46 parts: a source of five white beams and one of three on the left wall
// and on the top wall, ten glass blocks and 32 mirrors at eight angles on a
// grid between them.
inline CLayout Busy()
{
    CLayout l;
    l.first = {Rec(15, 1, 0, 0, 120, 7), Rec(14, 1, 0, 0, 280, 7), Rec(15, 1, 9000, 130, 0, 7),
               Rec(14, 1, 9000, 290, 0, 7)};
    int glass = 0;
    for (int gy = 0; gy < 6; ++gy)
        for (int gx = 0; gx < 7; ++gx) {
            const int n = gy * 7 + gx;
            const int16_t x = int16_t(45 + gx * 55);
            const int16_t y = int16_t(50 + gy * 62);
            if (glass < 10 && n % 4 == 2) {
                l.second.push_back(Rec(18, 4, int16_t((n * 2250) % 18000), x, y));
                ++glass;
            } else {
                l.second.push_back(Rec(10, 4, int16_t((n * 2250 + 1125) % 18000), x, y));
            }
        }
    return l;
}

// A mirror, a splitter, a filter, a lens and a target in one beam.
inline CLayout Small()
{
    CLayout l;
    l.first = {Rec(13, 1, 0, 0, 200, 7)};
    l.second = {Rec(10, 4, 4500, 200, 200), Rec(17, 6, 9000, 100, 200, 3), Rec(0, 5, 0, 200, 100),
                Rec(12, 2, 0, 200, 350, 7, 1)};
    return l;
}

} // namespace tracertables
