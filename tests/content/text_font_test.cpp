// The framework's bitmap fonts as the builder makes them from an outline
// font, the sheet reader the validator uses, and the validator's font checks.

#include "support/temp_dir.h"
#include "tools/glyphsheet/GlyphSheet.h"
#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Font.h"
#include "tools/resbuild/Picture.h"
#include "tools/resbuild/Validator.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace resbuild;

namespace {

// The ascent, descent and ink given here are the numbers the tests below check, so a change here
// has to be carried through to them.
constexpr const char* kPageRecipe = "outline DejaVuSans.ttf\n"
                                    "pixels 11\n"
                                    "ascent 8\n"
                                    "descent 3\n"
                                    "chars 32-126 128-252\n"
                                    "ellipsis 201\n"
                                    "ink 10\n";

// Joins the faults, one to a line. No faults give an empty string, so a test can search the result
// or print it.
std::string All(const std::vector<std::string>& faults)
{
    std::string s;
    for (const auto& f : faults)
        s += f + "\n";
    return s;
}

// Takes over only what the sheet reader needs: the size, the pixels and the character order.
glyphsheet::Sheet AsSheet(const BitmapFont& font)
{
    glyphsheet::Sheet s;
    s.width = font.sheet.width;
    s.height = font.sheet.height;
    s.pixels = font.sheet.pixels;
    s.order = font.order;
    return s;
}

// Makes a solid glyph in colour 7. Its height is the rows above the baseline, the marker row
// itself and the rows below, so width 3, ascent 4 and descent 1 give 3 * 6 = 18 pixels.
glyphsheet::Glyph Box(char code, int width, int ascent, int descent)
{
    glyphsheet::Glyph g;
    g.code = static_cast<uint8_t>(code);
    g.width = width;
    g.ascent = ascent;
    g.descent = descent;
    g.pixels.assign(size_t(width) * size_t(ascent + 1 + descent), 7);
    return g;
}

class TextFontTest : public ::testing::Test
{
protected:
    kvtest::TempDir dir;
};

TEST_F(TextFontTest, ARecipeGivesASheetWithTheRecipesMetrics)
{
    // The recipe is written to disk first because the builder takes a path.
    const BitmapFont font = BuildBitmapFont(dir.write("page.font", kPageRecipe).string());
    const glyphsheet::Reading r = glyphsheet::Read(AsSheet(font));
    EXPECT_TRUE(r.faults.empty()) << All(r.faults);
    EXPECT_EQ(r.maxAscent, 8);
    EXPECT_EQ(r.maxDescent, 3);
    EXPECT_EQ(r.maxDescent + 3 + r.maxAscent, 14) << "the book's line pitch";
    // Cells and characters run in parallel: cell i shows order[i]. The cellOf helper below depends
    // on it.
    EXPECT_EQ(r.cells.size(), font.order.size());
    for (char c : std::string("Aa gq?.,'\xC9\xE9"))
        EXPECT_NE(font.order.find(c), std::string::npos) << int(uint8_t(c));
    // 0x81 is 129, inside the recipe's 128-252 range, but Windows-1252 assigns it no character, so
    // it must be left out of the sheet.
    EXPECT_EQ(font.order.find('\x81'), std::string::npos) << "a code without a character";

    // Every ink pixel is the recipe's ink; the rest is see-through or frame.
    for (uint8_t p : font.sheet.pixels)
        EXPECT_TRUE(p == 0 || p == 10 || p == 254 || p == 255) << int(p);
    // The 'l' stands on the marker row and reaches well above it; the 'g'
    // goes below.
    const auto cellOf = [&](char c) { return r.cells[font.order.find(c)]; };
    // Counts ink pixels across one row of a cell. The offset is taken from the marker row,
    // negative above it and positive below.
    auto ink = [&](const glyphsheet::Cell& cell, int dy) {
        int n = 0;
        for (int x = cell.x; x < cell.x + cell.width; ++x)
            n += font.sheet.pixels[size_t(cell.markerRow + dy) * font.sheet.width + x] == 10;
        return n;
    };
    EXPECT_GT(ink(cellOf('l'), 0), 0);
    // Seven rows above the marker row is still within the ascent of 8.
    EXPECT_GT(ink(cellOf('l'), -7), 0);
    EXPECT_EQ(ink(cellOf('l'), 1), 0);
    EXPECT_GT(ink(cellOf('g'), 2), 0);
    EXPECT_EQ(ink(cellOf(' '), 0), 0);
}

TEST_F(TextFontTest, FaultyRecipesAreNamed)
{
    struct Case
    {
        const char* recipe;
        const char* message;
    } cases[] = {
        {"pixels 11\nascent 8\ndescent 3\n", "needs pixels, ascent, descent and chars"},
        {"pixels 11\nascent 8\ndescent 3\nchars 33-126\n", "must include the space"},
        {"pixels 11\nascent 8\ndescent 3\nchars 32-255\n", ":4: characters lie in 1-252"},
        {"pixels 11\nascent 8\ndescent 3\nchars 32-x\n", "chars takes ranges"},
        {"pixels 200\n", ":1: pixels takes a number 4-64"},
        {"pixel 11\n", ":1: unknown setting 'pixel'"},
        {"pixels 11 12\n", "unexpected '12'"},
        {"outline Nowhere.ttf\npixels 11\nascent 8\ndescent 3\nchars 32\n",
         "font file 'Nowhere.ttf' not found"},
        {"pixels 11\nascent 8\ndescent 3\nchars 32-126\nink 254\n", "separator colour"},
    };
    for (const Case& c : cases) {
        try {
            BuildBitmapFont(dir.write("bad.font", c.recipe).string());
            ADD_FAILURE() << c.recipe << " was accepted";
        } catch (const BuildError& e) {
            // Searched for anywhere in the message, since the text starts with a temporary path
            // that differs between runs.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.recipe << " / got: " << e.what();
        }
    }
}

TEST_F(TextFontTest, TheReaderFindsEverySheetThatBreaksTheRules)
{
    // The two glyphs differ in height on purpose: 'a' has 3 by 6 pixels and the space 2 by 1, so
    // the layout must line them up on a shared baseline.
    const std::vector<glyphsheet::Glyph> glyphs{Box('a', 3, 4, 1), Box(' ', 2, 0, 0)};
    const glyphsheet::Sheet good = glyphsheet::Layout(glyphs, 100);
    // The unchanged sheet has to read without faults, or the cases below would prove nothing about
    // their changes.
    ASSERT_TRUE(glyphsheet::Read(good).faults.empty()) << All(glyphsheet::Read(good).faults);

    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one edits
        // the sheet in place.
        void (*change)(glyphsheet::Sheet&);
        const char* message;
    } cases[] = {
        {"open right edge",
         [](glyphsheet::Sheet& s) {
             // Cut off the closing separator column.
             glyphsheet::Sheet cut = s;
             // Pixels are stored row by row, so a narrower sheet has to be copied again row by
             // row; changing the width alone would shift every row after the first.
             cut.width = s.width - 1;
             cut.pixels.clear();
             for (int y = 0; y < s.height; ++y)
                 for (int x = 0; x < cut.width; ++x)
                     cut.pixels.push_back(s.pixels[size_t(y) * s.width + x]);
             s = cut;
         },
         "the last cell is not closed"},
        {"open top",
         [](glyphsheet::Sheet& s) {
             // Clears the top three rows but leaves column 0, which carries the separator and
             // baseline marks. The fault is then the missing upper edge and not a broken margin.
             for (int y = 0; y < 3; ++y)
                 for (int x = 1; x < s.width; ++x)
                     s.pixels[size_t(y) * s.width + x] = 0;
         },
         "is not closed above"},
        {"open bottom",
         [](glyphsheet::Sheet& s) {
             // Clears the last row, again sparing column 0.
             for (int x = 1; x < s.width; ++x)
                 s.pixels[size_t(s.height - 1) * s.width + x] = 0;
         },
         "is not closed below"},
        {"a baseline colour", [](glyphsheet::Sheet& s) { s.pixels[size_t(s.width)] = 9; },
         "pixel (0, 1) marks baselines"},
        {"two separator colours",
         [](glyphsheet::Sheet& s) { s.pixels[size_t(s.height - 1) * s.width] = 9; },
         "another separator colour"},
        {"a short order", [](glyphsheet::Sheet& s) { s.order = "a"; },
         "gives 1 characters for 2 glyphs"},
        {"a repeated character", [](glyphsheet::Sheet& s) { s.order = "aa"; }, "byte 97 has two"},
        {"a block code", [](glyphsheet::Sheet& s) { s.order = "\xFE "; },
         "byte 254 cannot be a character"},
        {"no space", [](glyphsheet::Sheet& s) { s.order = "ab"; }, "there is no space"},
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so one change cannot leak into the next case.
        glyphsheet::Sheet s = good;
        c.change(s);
        const std::string got = All(glyphsheet::Read(s).faults);
        EXPECT_NE(got.find(c.message), std::string::npos) << c.name << " / got: " << got;
    }

    // More lines than the framework reads.
    std::vector<glyphsheet::Glyph> many;
    // Eleven glyphs, 'a' to 'k', one more than the ten lines laid out below.
    for (char c = 'a'; c <= 'k'; ++c)
        many.push_back(Box(c, 3, 1, 0));
    // At width 6 there is room for one 3-pixel glyph per line, so ten glyphs make ten lines.
    glyphsheet::Sheet ten = glyphsheet::Layout({many.begin(), many.begin() + 10}, 6);
    glyphsheet::Sheet one = glyphsheet::Layout({many.back()}, 6);
    // Adds the eleventh line by hand. The first three rows of the single-glyph sheet are left out,
    // and the height grows by just the rows appended, keeping size and pixels in step. This relies
    // on both sheets having the same width.
    ten.height += one.height - 3;
    ten.pixels.insert(ten.pixels.end(), one.pixels.begin() + 3 * one.width, one.pixels.end());
    EXPECT_NE(All(glyphsheet::Read(ten).faults).find("11 marker rows"), std::string::npos);
}

TEST_F(TextFontTest, TheValidatorChecksEveryFontItem)
{
    dir.write("p.pal", "10 #000000\n");
    dir.write("page.font", kPageRecipe);
    auto block = [&](const std::string& items) {
        const auto path = dir.write("m5.txt", "block 5\npalette p.pal\n" + items);
        return BuildBlock(LoadManifest(path.string()));
    };
    BuiltBlock good = block("FNT 5070 page.font pitch=14\n");
    // One FNT line yields two items, the sheet as SPR and its character list as IST. The count is
    // asserted because the items are indexed below.
    ASSERT_EQ(good.items.size(), 2u);
    EXPECT_EQ(good.items[0].type, "SPR");
    EXPECT_EQ(good.items[1].type, "IST");
    EXPECT_EQ(good.items[1].id, 5070);
    EXPECT_TRUE(Validate({good}, {}).empty()) << All(Validate({good}, {}));

    // The recipe's lines are 3 + 3 + 8 = 14 pixels apart, so asking for 13 must be reported.
    const std::string pitch = All(Validate({block("FNT 5070 page.font pitch=13\n")}, {}));
    EXPECT_NE(pitch.find("m5.txt:3: font 5070: lines are 14 pixels apart, 13 are needed"),
              std::string::npos)
        << pitch;

    // A sheet whose order lost a character, and one without its list.
    BuiltBlock shortOrder = good;
    // Takes one byte out of the list while the sheet keeps all its glyphs, so the two no longer
    // agree.
    shortOrder.items[1].data.erase(shortOrder.items[1].data.begin() + 2);
    EXPECT_NE(All(Validate({shortOrder}, {})).find("characters for"), std::string::npos);
    BuiltBlock alone = good;
    // The list is the last item, so this leaves the sheet on its own.
    alone.items.pop_back();
    EXPECT_NE(All(Validate({alone}, {})).find("font 5070: no IST 5070"), std::string::npos);

    // Unlike the wrong pitch, which builds and is left to the validator, an option that fonts do
    // not take stops the build itself.
    EXPECT_THROW(block("FNT 5070 page.font size=4x4\n"), BuildError) << "fonts take a pitch only";
}

} // namespace
