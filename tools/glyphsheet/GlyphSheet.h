#pragma once

// Lays glyph bitmaps out as the framework's bitmap-font sheet: pixel (0, 0)
// the marker colour, (0, 1) no baseline colour, one marker row per line of
// glyphs (its column-0 pixel the separator colour), every glyph a cell of
// its width from its ascent above the marker row to its descent below it,
// closed by separator pixels on every side. The order string lists the
// glyphs' characters in sheet order.

#include <cstdint>
#include <string>
#include <vector>

namespace glyphsheet {

struct Glyph
{
    uint8_t code = 0;
    int width = 0;
    int ascent = 0;  // rows above the baseline row
    int descent = 0; // rows below it
    // width x (ascent + 1 + descent) pixels, top row first; 0 is transparent.
    std::vector<uint8_t> pixels;
};

struct Colours
{
    uint8_t marker = 255;
    uint8_t separator = 254;
};

struct Sheet
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width x height, top row first
    std::string order;
};

// Lines of glyphs no wider than `maxWidth`, at most 10 lines. Throws
// std::invalid_argument for glyphs that cannot be laid out: byte 0 or a
// block code (0xFD-0xFF), a size that does not match the pixels, ink of the
// separator colour, or more glyphs than 10 lines hold.
Sheet Layout(const std::vector<Glyph>& glyphs, int maxWidth, Colours colours = {});

// One glyph cell as the framework cuts it out of a sheet.
struct Cell
{
    int x = 0;         // first column
    int markerRow = 0; // the line's baseline row
    int width = 0;
    int ascent = 0;  // rows above the marker row, at the cell's rightmost column
    int descent = 0; // rows below it
};

// A sheet read the way the framework reads it, with every way in which the
// sheet breaks the layout rules: more than ten marker rows, marker rows of
// different separator colours, a cell not closed by a separator before an
// edge, a baseline colour in pixel (0, 1), and an order string that does not
// give exactly one character for every cell, repeats one, is longer than
// the framework keeps, uses a block code or lacks the space.
struct Reading
{
    uint8_t marker = 0;
    uint8_t separator = 0;
    std::vector<Cell> cells;
    int maxAscent = 0;
    int maxDescent = 0;
    int lineHeight = 0; // largest ascent + largest descent + 2
    std::vector<std::string> faults;
};

// The order string the framework keeps at most.
constexpr size_t kMaxOrderLength = 255;

Reading Read(const Sheet& sheet);

} // namespace glyphsheet
