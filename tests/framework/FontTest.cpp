// Bitmap fonts cut from sheets laid out by the builder's own code: metrics,
// drawing and clipping, blocks, justification, and sheets that break the
// layout rules.

#include "FrameworkFixture.h"
#include "GlyphFont.h"

#include "framework/CEmbedableString.h"
#include "framework/CTxtFont.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"
#include "tools/glyphsheet/GlyphSheet.h"

#include <string>

using namespace fwtest;

namespace {

using glyphsheet::Glyph;

// 'A' 3 wide and 5 tall on the baseline, 'g' 2 wide with 2 rows below it,
// a 4-pixel space and a 1-pixel 'i'.
std::vector<Glyph> BasicGlyphs()
{
    return {Solid('A', 3, 4, 0, 7), Solid('g', 2, 2, 2, 8), Solid(' ', 4, 0, 0, 0),
            Solid('i', 1, 3, 0, 6)};
}

class FontTest : public FrameworkTest
{
protected:
    // Font 40 from the glyphs, font 41 from a sheet given whole, and a 4 x 4
    // picture 30 for inline blocks.
    void StartWith(const std::vector<Glyph>& glyphs, const glyphsheet::Sheet* raw = nullptr,
                   const std::string& rawOrder = {})
    {
        const glyphsheet::Sheet sheet = glyphsheet::Layout(glyphs, 200);
        AddItem(2, "SPR", 2040, SheetItem(sheet));
        AddItem(2, "IST", 2040, OrderItem(sheet.order));
        if (raw) {
            AddItem(2, "SPR", 2041, SheetItem(*raw));
            AddItem(2, "IST", 2041, OrderItem(rawOrder));
        }
        AddItem(2, "SPR", 2030, kvtest::SolidSprite(4, 4, 44));
        Start();
        app.EnterModule(2, 1);
        m_target = CreateBlankSprite(40, 20, 1);
        FillSprite(m_target, 0, false);
    }
    uint8_t Pixel(int x, int y)
    {
        SpritePixels px(m_target);
        return px.At(x, y);
    }
    // The leftmost column holding ink, -1 for none.
    int FirstInkColumn(int fromX = 0)
    {
        SpritePixels px(m_target);
        for (int x = fromX; x < px.Width(); ++x)
            for (int y = 0; y < px.Height(); ++y)
                if (px.At(x, y))
                    return x;
        return -1;
    }
    void Clear() { FillSprite(m_target, 0, false); }

    int16_t m_target = -1;
};

TEST_F(FontTest, MetricsComeFromTheSheet)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    EXPECT_EQ(font.GetOrderLength(), 4);
    EXPECT_EQ(font.GetCharWidth('A'), 3);
    EXPECT_EQ(font.GetCharAscent('A'), 4);
    EXPECT_EQ(font.GetCharHeight('A'), 5);
    EXPECT_EQ(font.GetCharDescent('g'), 2);
    EXPECT_EQ(font.GetCharHeight('g'), 5);
    EXPECT_EQ(font.GetAscent(), 4);
    EXPECT_EQ(font.GetFontDescent(), 2);
    EXPECT_EQ(font.GetLineHeight(), 4 + 3 + 1);
    EXPECT_FALSE(font.HasGlyph('B'));
    EXPECT_EQ(font.GetMarkerColor(), 255);
    EXPECT_EQ(font.GetTextColor(), 255);
}

TEST_F(FontTest, GlyphsDrawInTheirColoursOrTheTextColourAndAreClipped)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    font.SetTarget(m_target);
    font.MoveTo(2, 10);
    font.DrawChar('A');
    EXPECT_EQ(Pixel(2, 6), 7);
    EXPECT_EQ(Pixel(4, 10), 7);
    EXPECT_EQ(Pixel(5, 10), 0);
    EXPECT_EQ(Pixel(2, 5), 0);
    font.SetTextColor(9);
    font.MoveTo(10, 10);
    font.DrawChar('g');
    EXPECT_EQ(Pixel(10, 12), 9) << "below the baseline";
    // Partly outside: the inner pixels are drawn; wholly outside: nothing.
    Clear();
    font.MoveTo(-1, 2);
    font.DrawChar('A');
    EXPECT_EQ(Pixel(0, 0), 9);
    EXPECT_EQ(Pixel(1, 2), 9);
    EXPECT_EQ(Pixel(2, 0), 0);
    font.MoveTo(40, 10);
    font.DrawChar('A');
    font.MoveTo(5, 40);
    font.DrawChar('A');
    EXPECT_EQ(FirstInkColumn(3), -1);
}

TEST_F(FontTest, TextAdvancesThePenAndBlocksTakeTheirPlace)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    font.SetTarget(m_target);
    font.MoveTo(0, 10);
    font.DrawText("AA", 2);
    EXPECT_EQ(font.GetPenX(), 8);
    // A gap of 10 moves the second character 10 + spacing further on.
    Clear();
    const char gap[] = {'A', '\xFE', 3, 10, 0, 'A'};
    font.MoveTo(0, 10);
    font.DrawText(gap, 3, sizeof gap);
    EXPECT_EQ(FirstInkColumn(3), 4 + 10 + 1);
    // Characters without a glyph draw nothing and move by the spacing.
    font.MoveTo(0, 10);
    font.DrawText("BB", 2);
    EXPECT_EQ(font.GetPenX(), 2);
    // An inline picture: its bottom row sits `offset` rows below the pen.
    Clear();
    const char picture[] = {'\xFF', 5, 1, 0, 30, 0, 'i'};
    font.MoveTo(20, 10);
    font.DrawText(picture, 2, sizeof picture);
    EXPECT_EQ(Pixel(20, 11), 44);
    EXPECT_EQ(Pixel(20, 8), 44);
    EXPECT_EQ(Pixel(20, 7), 0);
    EXPECT_EQ(Pixel(25, 10), 6) << "the character after it";
    // No target: nothing drawn, the pen stays.
    CTxtFont idle(40, 12, 1);
    idle.MoveTo(3, 3);
    idle.DrawText("AA", 2);
    idle.DrawJustified("A A", 3, 30);
    EXPECT_EQ(idle.GetPenX(), 3);
}

TEST_F(FontTest, JustifiedTextSpreadsOverItsSpaces)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    font.SetTarget(m_target);
    font.MoveTo(0, 10);
    // Width 12 of which 4 is the space: the space becomes 12 wide.
    font.DrawJustified("A A", 3, 20);
    EXPECT_EQ(FirstInkColumn(3), 3 + 1 + 12 + 1);
    EXPECT_EQ(font.GetPenX(), 3 + 1 + 12 + 1 + 3 + 1);
    Clear();
    font.MoveTo(0, 10);
    font.DrawJustified("AA", 2, 30);
    EXPECT_EQ(font.GetPenX(), 8) << "no spaces: drawn unspread";
}

TEST_F(FontTest, MeasuringBoundsEveryBlockAndAgreesWithDrawingOn0xFD)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    EXPECT_EQ(font.TextWidth("", 0), 0);
    EXPECT_EQ(font.TextWidth("A", 1), 3);
    EXPECT_EQ(font.TextWidth("Ag", 2), 6);
    int16_t h = 0, w = 0;
    font.MeasureText("Ag", 2, &h, &w);
    EXPECT_EQ(h, 5);
    // A gap whose length byte is too short is empty; so is one cut short by
    // the end of the text.
    const char shortGap[] = {'A', '\xFE', 1, 'A'};
    EXPECT_EQ(font.TextWidth(shortGap, 3, sizeof shortGap), 3 + 1 + 0 + 1 + 3);
    const char cut[] = {'A', '\xFE', 3};
    EXPECT_EQ(font.TextWidth(cut, 2, sizeof cut), 3 + 1 + 0);
    // 0xFD begins a block, as it does for the strings.
    const CEmbedableString custom(std::string("A\xFD\x03xxA").c_str(), 6);
    EXPECT_EQ(CEmbedableString::GetCharCount(custom), 3);
    EXPECT_EQ(font.TextWidth(custom.GetBuffer(), 3, custom.GetLength()), 3 + 1 + 0 + 1 + 3);
    const char picture[] = {'\xFF', 5, 2, 0, 30, 0};
    EXPECT_EQ(font.GetMaxDescent(picture, 1, sizeof picture), 2);
    EXPECT_EQ(font.GetMaxDescent("Ag", 2), 2);
}

TEST_F(FontTest, TheBackgroundFillsTheWholeCell)
{
    StartWith(BasicGlyphs());
    CTxtFont font(40, 12, 1);
    font.SetTarget(m_target);
    font.SetBackColor(3);
    font.MoveTo(5, 10);
    font.DrawChar('i');
    EXPECT_EQ(Pixel(5, 10), 6);
    EXPECT_EQ(Pixel(6, 10), 3) << "the spacing column";
    EXPECT_EQ(Pixel(5, 6), 3) << "above the glyph, up to the largest ascent";
    EXPECT_EQ(Pixel(5, 12), 3) << "below it";
    EXPECT_EQ(Pixel(5, 13), 0) << "the cell is line height - 1 rows";
    EXPECT_EQ(Pixel(5, 5), 0);
}

// --- sheets that break the rules ----------------------------------------------

glyphsheet::Sheet CropWidth(const glyphsheet::Sheet& sheet, int width)
{
    glyphsheet::Sheet out = sheet;
    out.width = width;
    out.pixels.clear();
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(sheet.pixels[size_t(y) * sheet.width + x]);
    return out;
}

TEST_F(FontTest, AnOpenRunAtTheEdgeAndGlyphsBeyondTheOrderAreLeftOut)
{
    const glyphsheet::Sheet full = glyphsheet::Layout(BasicGlyphs(), 200);
    // Without its closing separator column the last glyph ('i') is open.
    const glyphsheet::Sheet open = CropWidth(full, full.width - 1);
    StartWith(BasicGlyphs(), &open, "Ag");
    CTxtFont font(41, 12, 1);
    EXPECT_TRUE(font.HasGlyph('A'));
    EXPECT_TRUE(font.HasGlyph('g'));
    EXPECT_FALSE(font.HasGlyph(' ')) << "beyond the order string";
    EXPECT_FALSE(font.HasGlyph('i'));
}

TEST_F(FontTest, CellsOpenToTheSheetsEdgesStopThere)
{
    // Marker row 2 is the last but one row; the cell has no separator above
    // or below.
    glyphsheet::Sheet sheet;
    sheet.width = 5;
    sheet.height = 4;
    sheet.pixels = {255, 5, 5, 254, 254, //
                    0,   5, 5, 254, 254, //
                    254, 5, 5, 254, 254, //
                    0,   5, 5, 254, 254};
    StartWith(BasicGlyphs(), &sheet, "Z");
    CTxtFont font(41, 12, 1);
    ASSERT_TRUE(font.HasGlyph('Z'));
    EXPECT_EQ(font.GetCharWidth('Z'), 2);
    EXPECT_EQ(font.GetCharAscent('Z'), 2);
    EXPECT_EQ(font.GetCharDescent('Z'), 1);
}

TEST_F(FontTest, AnEleventhMarkerRowIsIgnored)
{
    std::vector<Glyph> glyphs;
    for (int i = 0; i < 11; ++i)
        glyphs.push_back(Solid(char('a' + i), 3, 1, 0, 5));
    // One glyph a line: the layout refuses an eleventh line, so the sheet is
    // made of two.
    glyphsheet::Sheet ten =
        glyphsheet::Layout(std::vector<Glyph>(glyphs.begin(), glyphs.begin() + 10), 6);
    glyphsheet::Sheet one =
        glyphsheet::Layout(std::vector<Glyph>(glyphs.begin() + 10, glyphs.end()), 6);
    glyphsheet::Sheet sheet = ten;
    for (int y = 3; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x)
            sheet.pixels.push_back(one.pixels[size_t(y) * one.width + x]);
    sheet.height += one.height - 3;
    StartWith(BasicGlyphs(), &sheet, "abcdefghijk");
    CTxtFont font(41, 12, 1);
    EXPECT_TRUE(font.HasGlyph('j'));
    EXPECT_FALSE(font.HasGlyph('k'));
    EXPECT_THROW(glyphsheet::Layout(glyphs, 6), std::invalid_argument);
}

TEST(GlyphSheet, RefusesWhatNoFontCanShow)
{
    EXPECT_THROW(glyphsheet::Layout({Solid('\xFD', 2, 1, 0, 5)}, 100), std::invalid_argument);
    EXPECT_THROW(glyphsheet::Layout({Solid('a', 2, 1, 0, 254)}, 100), std::invalid_argument);
    Glyph wrong = Solid('a', 2, 1, 0, 5);
    wrong.pixels.pop_back();
    EXPECT_THROW(glyphsheet::Layout({wrong}, 100), std::invalid_argument);
}

} // namespace
