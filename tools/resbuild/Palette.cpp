/*
 * Reads palette text into 256 screen colours and converts between those colours and the stored
 * item, whose values are brightened when loaded. Parsing sends its entries through Define, which
 * refuses to set an index twice. Encoding inverts the brightening by searching for the stored
 * value whose brightened result is nearest, and decoding applies the brightening forwards. Both
 * directions take the exponent from PaletteBrightness by palette id, so an item must be decoded
 * with the id it was encoded for.
 */
#include "tools/resbuild/Palette.h"

#include "platform/byteorder.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace resbuild {

namespace {

Rgb ParseColour(const std::string& word, const std::string& file, int line)
{
    if (word.size() != 7 || word[0] != '#')
        throw BuildError(file, line, "colour '" + word + "' is not of the form #rrggbb");
    // The digits are checked first because strtoul would also accept signs, blanks or an "0x"
    // prefix and would stop quietly at junk. "#80ff00" then gives 128, 255, 0.
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(word[i])))
            throw BuildError(file, line, "colour '" + word + "' is not of the form #rrggbb");
    auto hex = [&](size_t at) {
        return static_cast<uint8_t>(std::strtoul(word.substr(at, 2).c_str(), nullptr, 16));
    };
    return {hex(1), hex(3), hex(5)};
}

// The index must already lie in 0-255, which the callers ensure. Overlaps are errors rather than
// overrides, so a ramp that crosses a static entry fails, whichever comes first.
void Define(PaletteSource& p, int index, Rgb colour, const std::string& name,
            const std::string& file, int line)
{
    if (p.defined[index])
        throw BuildError(file, line,
                         "index " + std::to_string(index) + " is already defined (" +
                             (p.names[index].empty() ? "unnamed" : p.names[index]) + ")");
    p.colours[index] = colour;
    p.defined[index] = true;
    p.names[index] = name;
}

} // namespace

const std::array<Rgb, 20>& StaticColours()
{
    static const std::array<Rgb, 20> colours = {{
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    }};
    return colours;
}

PaletteSource ParsePalette(const std::string& text, const std::string& file)
{
    PaletteSource p;
    for (const TextLine& line : SplitLines(text)) {
        const auto& w = line.words;
        if (w[0] == "static") {
            if (w.size() != 1)
                throw BuildError(file, line.number, "'static' takes no arguments");
            const auto& s = StaticColours();
            // The first ten static colours go to 0-9 and the last ten to 246-255.
            for (int i = 0; i < 10; ++i) {
                Define(p, i, s[i], "static", file, line.number);
                Define(p, 246 + i, s[10 + i], "static", file, line.number);
            }
        } else if (w[0] == "ramp") {
            if (w.size() != 6)
                throw BuildError(file, line.number,
                                 "expected: ramp <name> <first> <count> <#from> <#to>");
            int first = static_cast<int>(ParseInt(w[2], 0, 255, file, line.number, "first index"));
            int count = static_cast<int>(ParseInt(w[3], 1, 256, file, line.number, "count"));
            // The end is exclusive: first 250 with count 6 ends at index 255 and passes, while
            // count 7 is refused.
            if (first + count > 256)
                throw BuildError(file, line.number, "ramp runs past index 255");
            Rgb from = ParseColour(w[4], file, line.number);
            Rgb to = ParseColour(w[5], file, line.number);
            for (int i = 0; i < count; ++i) {
                // Dividing by count - 1 makes the last entry hit the end colour exactly; a single
                // entry takes the start colour and avoids dividing by zero. From 0 to 255 in five
                // steps gives 0, 64, 128, 191, 255.
                double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
                auto mix = [t](uint8_t a, uint8_t b) {
                    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
                };
                Define(p, first + i, {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)},
                       w[1] + "[" + std::to_string(i) + "]", file, line.number);
            }
        } else {
            if (w.size() < 2 || w.size() > 3)
                throw BuildError(file, line.number,
                                 "expected: <index> <#rrggbb> [name], 'ramp' or 'static'");
            int index = static_cast<int>(ParseInt(w[0], 0, 255, file, line.number, "index"));
            Define(p, index, ParseColour(w[1], file, line.number), w.size() == 3 ? w[2] : "", file,
                   line.number);
        }
    }
    return p;
}

PaletteSource LoadPalette(const std::string& path)
{
    return ParsePalette(ReadTextFile(path), path);
}

double PaletteBrightness(int id)
{
    if (id == 0)
        return 0.7;
    if (id == 1000)
        return 1.2;
    return 1.4;
}

// Exponents above 1 lighten and those below 1 darken: 100 becomes 130 at 1.4 but 66 at 0.7.
int BrightenComponent(int c, double b)
{
    if (b == 1.0)
        return c;
    // The loader's own arithmetic, so that its truncation is matched exactly.
    double k = std::pow(255.0, b - 1.0);
    return static_cast<int>(std::pow(c * k, 1.0 / b));
}

// Tries all 256 stored values, and on a tie the lowest wins. Not every target can be reached: at
// 1.4 the stored values 0 and 1 show as 0 and 4, so a wanted 2 is stored as 0.
uint8_t CompensateComponent(int want, double b)
{
    int best = 0;
    int bestError = 1 << 30;
    for (int c = 0; c < 256; ++c) {
        int error = std::abs(BrightenComponent(c, b) - want);
        if (error < bestError) {
            best = c;
            bestError = error;
        }
    }
    return static_cast<uint8_t>(best);
}

std::vector<uint8_t> EncodePalette(const PaletteSource& palette, int id)
{
    double b = PaletteBrightness(id);
    std::array<uint8_t, 256> table{};
    // The search runs once per possible component value, and the colours then just look up their
    // result. Undefined entries are black and stay 0.
    for (int want = 0; want < 256; ++want)
        table[want] = CompensateComponent(want, b);
    platform::ByteWriter w;
    w.PutU16LE(256);
    for (const Rgb& c : palette.colours) {
        w.PutU8(table[c.r]);
        w.PutU8(table[c.g]);
        w.PutU8(table[c.b]);
    }
    return w.Take();
}

std::array<Rgb, 256> DecodePaletteAsShown(const std::vector<uint8_t>& item, int id)
{
    platform::ByteReader r(item);
    int16_t count = 0;
    // The length is checked before the loop, so the reads below stay inside the item. A count
    // under 256 is accepted and leaves the remaining entries black.
    if (!r.ReadI16LE(count) || count < 0 || count > 256 ||
        r.Remaining() < static_cast<size_t>(count) * 3)
        throw BuildError("'PAL' " + std::to_string(id) + ": malformed item");
    double b = PaletteBrightness(id);
    std::array<Rgb, 256> out{};
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        r.ReadBytes(rgb, 3);
        out[i] = {static_cast<uint8_t>(BrightenComponent(rgb[0], b)),
                  static_cast<uint8_t>(BrightenComponent(rgb[1], b)),
                  static_cast<uint8_t>(BrightenComponent(rgb[2], b))};
    }
    return out;
}

} // namespace resbuild
