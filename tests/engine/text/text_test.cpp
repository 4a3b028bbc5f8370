// Text objects over the headless fonts: every character of the "Box" faces
// is a solid box half a cell wide, so a 15-pixel font advances 7 pixels a
// character (the space too) and layouts can be worked out by hand.

#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CText.h"
#include "engine/media/CTextList.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"
#include "engine/media/TextApi.h"
#include "platform/null/null_fonts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Distinct, non-zero indexes, so a pixel tells which colour was used and 0 remains recognisable as
// blank.
constexpr uint8_t kInk = 20, kPaper = 30, kMarker = 40, kOther = 50;

// Serves as both the screen host and the surface host of the text code. It records invalidated
// areas, owns the text list and supplies the headless fonts, so a text can be made, rendered and
// checked without a real screen.
class TextEnv : public CScreenHost, public CSurfaceHost
{
public:
    // Reads the current hosts before installing the new set, so the media and sound hosts stay as
    // they were and just the other two are replaced.
    TextEnv() : m_hosts(CMediaHosts{GetMediaHosts().media, this, GetMediaHosts().sound, this})
    {
        fonts = platform::MakeNullFonts();
        fontFile = dir.write("VADUDEV1.IDA", "raster faces").string();
        fonts->AddFontFile(fontFile);
        m_fonts.emplace(platform::WithService(&platform::Services::fonts, fonts.get()));
        // The text defaults are global. Clearing them here and again in the destructor keeps one
        // test's mode or font from leaking into the next; font 15 is the one the expected
        // positions are worked out for.
        TextDefaults() = {};
        TextDefaults().fontId = 15;
    }
    ~TextEnv() override
    {
        // Takes the font service out of use while the fonts object it points to is still alive.
        m_fonts.reset();
        TextDefaults() = {};
    }

    // Also checks that each search is limited to 10-245, which leaves out the static colours at
    // both ends of the palette. A colour no test expects comes back as kOther and so shows up in a
    // pixel check.
    int FindNearestColor(uint32_t rgb, int first, int last) override
    {
        EXPECT_EQ(first, 10);
        EXPECT_EQ(last, 245);
        switch (rgb) {
        case 0x000000:
            return kInk;
        case 0xFFFFFF:
            return kPaper;
        case 0x0000FF:
            return kMarker;
        default:
            return kOther;
        }
    }
    // Code 14 ends up as kPaper and code 2 as kMarker, while codes not listed give black and so
    // kInk.
    uint32_t ColorCodeRGB(int16_t code) override
    {
        return code == 14 ? 0xFFFFFF : code == 2 ? 0x0000FF : code == 1 ? 0x00FFFF : 0;
    }
    void InvalidateRect(const DibRect* rect) override { dirty.push_back(*rect); }
    CTextList* GetTextList() override { return &list; }
    // Module coordinates become screen coordinates by adding the origin, which a test may change
    // between calls.
    int16_t ToScreenH(int16_t x) override { return static_cast<int16_t>(x + origin.x); }
    int16_t ToScreenV(int16_t y) override { return static_cast<int16_t>(y + origin.y); }

    kvtest::TempDir dir;
    std::string fontFile;
    std::unique_ptr<platform::Fonts> fonts;
    CTextList list;
    std::vector<DibRect> dirty;
    DibPoint origin;

private:
    ScopedMediaHosts m_hosts;
    std::optional<platform::ScopedServices> m_fonts;
};

class TextTest : public ::testing::Test
{
protected:
    std::unique_ptr<platform::Font> Font15() { return CText::GetFont(15); }
    // Coordinates are relative to the text's own picture, not to the screen. Rows are stepped by
    // the row bytes because they can be longer than the width.
    static uint8_t Pixel(const CText& t, int x, int y)
    {
        const CSprite& p = t.GetPicture();
        return p.GetBits()[static_cast<size_t>(y) * p.GetRowBytes() + x];
    }
    TextEnv env;
};

struct BreakCase
{
    const char* name;
    const char* text;
    int width;
    std::vector<std::string> lines;
};

// At 7 pixels a character, "ab cd" is 35 wide and breaks at 20, while "ab" takes 14. In the last
// case "a b c" is exactly 35 wide and still fits, so the limit is inclusive.
TEST_F(TextTest, BreaksLinesAtSpacesCrAndLf)
{
    const BreakCase cases[] = {
        {"fits", "ab cd", 100, {"ab cd"}},
        {"two words, narrow", "ab cd", 20, {"ab", "cd"}},
        {"a long word stays whole", "abcdefgh", 20, {"abcdefgh"}},
        {"long word then more", "abcdefgh ij", 20, {"abcdefgh", "ij"}},
        {"CR ends a line", "a\rb", 100, {"a", "b"}},
        {"LF ends a line", "a\nb", 100, {"a", "b"}},
        {"CR LF leaves an empty line", "a\r\nb", 100, {"a", "", "b"}},
        {"spaces after a break are skipped", "ab    cd", 20, {"ab", "cd"}},
        {"trailing spaces are dropped", "ab   ", 100, {"ab"}},
        {"leading spaces stay", "  ab", 100, {"  ab"}},
        {"wraps as late as it can", "a b c d e", 35, {"a b c", "d e"}},
    };
    auto font = Font15();
    for (const BreakCase& c : cases) {
        std::vector<std::string> got;
        for (const CTextLine& l : CText::BreakIntoLines(*font, c.text, c.width))
            got.push_back(l.lineText);
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

// The positions are the top-left corners of the lines, relative to the text's box.
struct LayoutCase
{
    const char* name;
    const char* text;
    int width, height;
    uint16_t align;
    std::vector<DibPoint> positions;
};

// With font 15 each line is 15 high. "ab cd" in 100 x 40 sits at ((100 - 35) / 2, (40 - 15) / 2) =
// (32, 12). Split in two, the lines are 14 wide and 30 high together, which gives x = 3 and y = 5,
// or y = 10 when aligned to the bottom. An axis without a flag is centred.
TEST_F(TextTest, PlacesLinesByTheAlignmentFlags)
{
    const LayoutCase cases[] = {
        {"centred", "ab cd", 100, 40, 0, {{32, 12}}},
        {"two lines centred", "ab cd", 20, 40, 0, {{3, 5}, {3, 20}}},
        {"left and top", "ab cd", 20, 40, kTextAlignLeft | kTextAlignTop, {{0, 0}, {0, 15}}},
        {"right", "ab", 100, 40, kTextAlignRight, {{86, 12}}},
        {"bottom", "ab cd", 20, 40, kTextAlignBottom, {{3, 10}, {3, 25}}},
        {"a wide word is clipped, not moved", "abcdefgh", 20, 15, kTextAlignLeft, {{0, 0}}},
    };
    for (const LayoutCase& c : cases) {
        CText t(c.text, c.width, c.height, 0, 0, c.align);
        std::vector<DibPoint> got;
        for (const CTextLine& l : t.GetLines())
            got.push_back(l.linePos);
        // Stops the test on a mismatch, because the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.positions.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.positions[i].x) << c.name << " line " << i;
            EXPECT_EQ(got[i].y, c.positions[i].y) << c.name << " line " << i;
        }
    }
}

TEST_F(TextTest, RendersInkPaperAndTransparency)
{
    // Set before the text is made, since a new text takes its background mode from the defaults.
    TextDefaults().mode = kTextOpaque;
    CText opaque("a", 10, 15, 0, 0, kTextAlignLeft | kTextAlignTop);
    EXPECT_FALSE(opaque.GetPicture().IsTransparent());
    EXPECT_EQ(Pixel(opaque, 0, 0), kPaper); // the box starts on row 1
    EXPECT_EQ(Pixel(opaque, 0, 1), kInk);
    // The box covers columns 0 to 5 of the 7-pixel cell, so column 6 is the gap before the next
    // character.
    EXPECT_EQ(Pixel(opaque, 5, 10), kInk);
    EXPECT_EQ(Pixel(opaque, 6, 10), kPaper);

    // Changing the mode renders the picture again at once; no separate call is needed before
    // reading pixels.
    opaque.SetBackgroundMode(kTextTransparent);
    EXPECT_TRUE(opaque.GetPicture().IsTransparent());
    EXPECT_EQ(Pixel(opaque, 0, 0), 0);
    EXPECT_EQ(Pixel(opaque, 0, 1), kInk);

    opaque.SetBackgroundMode(1); // other modes: index 0, drawn opaque
    EXPECT_FALSE(opaque.GetPicture().IsTransparent());
    EXPECT_EQ(Pixel(opaque, 0, 0), 0);

    // An empty text is a blank picture and keeps its last layout.
    opaque.SetString("");
    EXPECT_EQ(Pixel(opaque, 0, 1), 0);
    EXPECT_EQ(opaque.GetLineCount(), 1);
}

TEST_F(TextTest, TheMarkerIsRedAndFiveBelowTheLine)
{
    CText t;
    // The marker is set before the text because it enters the line at the next render.
    t.SetMarker(1);
    t.SetText("ab", {40, 30}, 0, 0);
    DibRect m;
    t.GetMarkerRect(m);
    // The marker character and a space are put in front, so the line measures 4 x 7 = 28. Centring
    // gives (40 - 28) / 2 = 6, and half of the 7-pixel marker, rounded down to 3, moves it to 3.
    EXPECT_EQ(t.GetLines()[0].lineText, std::string("\x1f ab"));
    // Centred with align 0: the line (28 wide) moves left by half a marker.
    EXPECT_EQ(m.left, (40 - 28) / 2 - 3);
    EXPECT_EQ(m.top, (30 - 15) / 2);
    EXPECT_EQ(m.right - m.left, 7);
    // The box of the marker glyph starts on row 1, 5 pixels lower.
    EXPECT_EQ(Pixel(t, m.left + 2, m.top + 1 + kTextMarkerDrop), kMarker);
    // One row above the box and still blank, which pins the drop to exactly kTextMarkerDrop.
    EXPECT_EQ(Pixel(t, m.left + 2, m.top + kTextMarkerDrop), 0);
    // The words follow right after the marker, without its space.
    EXPECT_EQ(Pixel(t, m.right + 1, m.top + 5), kInk);
}

TEST_F(TextTest, HighlightedWordsUseTheNextFontOnEveryLine)
{
    // Font 16 is bold: the headless face is smeared one pixel wider.
    CText t("aa bb cc dd", 40, 30, 0, 0, kTextAlignLeft | kTextAlignTop);
    ASSERT_EQ(t.GetLineCount(), 2);
    // Row 20 is row 5 of the second line, which starts at 15. Column 6 is blank in the plain face
    // and gets filled by the wider bold one, so this pixel tells the two fonts apart.
    EXPECT_EQ(Pixel(t, 6, 20), 0); // the gap after the first box of "cc"
    // Words are numbered from 1 across line breaks: "aa bb" on the first line are 1 and 2, so "cc"
    // is 3.
    t.Render(3, 3);
    EXPECT_EQ(Pixel(t, 6, 20), kInk);  // "cc", word 3, is bold
    EXPECT_EQ(Pixel(t, 6 + 21, 5), 0); // "bb" on the first line is not
    // A new range replaces the earlier one: "bb", which starts at 21, turns bold and "cc" goes
    // back to plain.
    t.Render(2, 2);
    EXPECT_EQ(Pixel(t, 21 + 6, 5), kInk);
    EXPECT_EQ(Pixel(t, 6, 20), 0);
}

// The point is in screen coordinates. Words count from 1, 0 stands for the marker and -1 for no
// word.
struct HitCase
{
    int x, y;
    int32_t word;
};

TEST_F(TextTest, FindsWordsUnderPoints)
{
    CText plain("ab cd\ref", 100, 40, 10, 20, kTextAlignLeft | kTextAlignTop);
    // "ab" covers columns 0-13 and "cd" 21-34. The space between them is shared: 16 still counts
    // as "ab" and 18 already as "cd". A few pixels past the end also count, 38 but not 40. The
    // numbering goes on after the CR, so "ef" is word 3.
    const HitCase plainCases[] = {
        {10, 25, 1},       {10 + 16, 25, 1},     {10 + 18, 25, 2}, {10 + 38, 25, 2},
        {10 + 40, 25, -1}, {10 + 5, 20 + 20, 3}, {200, 25, -1},
    };
    for (const HitCase& c : plainCases)
        EXPECT_EQ(plain.FindWordAt({c.x, c.y}), c.word) << c.x << "," << c.y;

    CText marked;
    marked.SetMarker(1);
    marked.SetPosition({10, 20});
    marked.SetText("ab cd", {100, 40}, 0, 0);
    const DibPoint pos = marked.GetLines()[0].linePos;
    // Takes an offset from the start of the line and adds the text position and the line position
    // to get a screen point.
    auto at = [&](int dx) { return marked.FindWordAt({10 + pos.x + dx, 20 + pos.y + 3}); };
    EXPECT_EQ(at(2), 0);      // the marker
    EXPECT_EQ(at(7 + 2), 1);  // the first word follows the marker directly
    // The words are drawn without the space after the marker: "ab" covers 7-20, its space 21-27,
    // and "cd" starts at 28.
    EXPECT_EQ(at(28 + 2), 2); // the second word
    EXPECT_EQ(marked.FindWordAt({0, 0}), -1);
}

TEST_F(TextTest, CountsAndCopiesWordsWithinTheBuffer)
{
    // Leading, doubled and trailing spaces and the final CR LF must not count as words.
    CText t("  first  second\r\n", 100, 20, 0, 0, 0);
    EXPECT_EQ(t.CountWords(), 2);
    char word[16] = "x";
    t.GetWord(2, word, sizeof word);
    EXPECT_STREQ(word, "second");
    // A number past the last word empties the buffer instead of leaving the previous word in it.
    t.GetWord(3, word, sizeof word);
    EXPECT_STREQ(word, "");
    // Four bytes hold three characters and the terminator, so "first" is cut to "fir".
    char small[4];
    t.GetWord(1, small, sizeof small);
    EXPECT_STREQ(small, "fir");
}

// The box spans columns 630-639 and rows 470-479, so its last pixel is the last one of the screen.
// A mistake of one in either direction loses that pixel or touches column 629.
TEST_F(TextTest, DrawReachesTheLastColumnAndRowOfTheScreen)
{
    COffScreen page;
    page.Create(640, 480, nullptr);
    page.Fill(7);
    TextDefaults().mode = kTextOpaque;
    CText t("", 10, 10, 630, 470, 0);
    // A space has no ink, so in opaque mode the whole box is paper, whereas an empty text would
    // leave the picture blank.
    t.SetText(" ", {10, 10}, 0, 0);
    t.Draw(page, nullptr);
    EXPECT_EQ(page.GetPixel(639, 479), kPaper);
    EXPECT_EQ(page.GetPixel(629, 479), 7);

    // The right and bottom edges are exclusive: column 634 is drawn and 635 keeps the fill.
    const DibRect clip{630, 470, 635, 475};
    page.Fill(7);
    t.Draw(page, &clip);
    EXPECT_EQ(page.GetPixel(634, 474), kPaper);
    EXPECT_EQ(page.GetPixel(635, 474), 7);
}

TEST_F(TextTest, FlatApiWorksInModuleCoordinatesAndMarksAreasDirty)
{
    env.origin = {0, 0};
    CText* t = NewText("hello", {10, 20, 110, 60}, 0);
    ASSERT_NE(t, nullptr);
    DibRect b;
    t->GetBounds(b);
    EXPECT_EQ(b, (DibRect{10, 20, 110, 60}));
    ASSERT_EQ(env.dirty.size(), 1u);
    EXPECT_EQ(env.dirty[0], b);
    EXPECT_TRUE(env.list.Contains(t));

    env.dirty.clear();
    // One rectangle covers both the old place, 10-110, and the new one, 15-115, so the area the
    // text left is repainted too.
    OffsetText(t, 5, 0);
    ASSERT_EQ(env.dirty.size(), 1u);
    EXPECT_EQ(env.dirty[0], (DibRect{10, 20, 115, 60}));

    // The marker shows only at the next render.
    SetTextMarker(t, 1);
    EXPECT_EQ(t->GetLines()[0].lineText, "hello");
    SetTextString(t, "hello");
    EXPECT_EQ(t->GetLines()[0].lineText, std::string("\x1f hello"));

    env.origin = {100, 50};
    // The rectangle is in module coordinates, so the origin (100, 50) is added to both corners.
    SetTextRect(t, {0, 0, 50, 20});
    t->GetBounds(b);
    EXPECT_EQ(b, (DibRect{100, 50, 150, 70}));

    // MeasureText follows the default font, not that of t: three characters take 3 x 7 = 21 with
    // font 15, and 30 after the switch to font 21.
    EXPECT_EQ(MeasureText("abc"), 21);
    EXPECT_EQ(GetTextLineHeight(), 15);
    SetTextFontId(21);
    EXPECT_EQ(MeasureText("abc"), 30);

    env.dirty.clear();
    // Deleting marks the last bounds dirty and takes the text off the list. The bounds were read
    // into b beforehand because t must not be used afterwards.
    DeleteText(t);
    EXPECT_TRUE(env.list.IsEmpty());
    ASSERT_EQ(env.dirty.size(), 1u);
    EXPECT_EQ(env.dirty[0], b);
}

// Each call must return without a crash and without marking anything dirty. GetTextWord still has
// to empty the caller's buffer, which is why it starts as "x".
TEST_F(TextTest, FlatApiIgnoresNullTexts)
{
    SetTextString(nullptr, "x");
    SetTextObjectColors(nullptr, 0, 14);
    SetTextObjectMode(nullptr, 0);
    SetTextRect(nullptr, {0, 0, 1, 1});
    OffsetText(nullptr, 1, 1);
    RedrawText(nullptr, 1, 1);
    SetTextMarker(nullptr, 1);
    SetTextUserValue(nullptr, 3);
    DeleteText(nullptr);
    EXPECT_EQ(CountTextWords(nullptr), 0);
    char word[4] = "x";
    GetTextWord(nullptr, 1, word, sizeof word);
    EXPECT_STREQ(word, "");
    EXPECT_TRUE(env.dirty.empty());
}

// Both texts start at the same place, so the first hit test shows that the one added first wins.
TEST_F(TextTest, ListDrawsTextsMeetingDirtyRectsAndHitTestsInOrder)
{
    CText* a = env.list.NewText("one", 50, 15, 0, 0, kTextAlignLeft | kTextAlignTop);
    CText* b = env.list.NewText("two", 50, 15, 0, 0, kTextAlignLeft | kTextAlignTop);
    ASSERT_TRUE(a && b);
    int32_t word = 0;
    EXPECT_EQ(env.list.HitTest({2, 5}, &word), a);
    EXPECT_EQ(word, 1);
    // word still holds 1 from the hit above, so this shows that a miss overwrites it with -1.
    EXPECT_EQ(env.list.HitTest({300, 5}, &word), nullptr);
    EXPECT_EQ(word, -1);

    b->SetPosition({100, 100});
    COffScreen page;
    page.Create(640, 480, nullptr);
    page.Fill(7);
    CDirtyRectList dirty;
    // A single dirty pixel at the corner of b. Meeting it is enough for b to be drawn whole, while
    // a, still at the origin, does not meet it.
    const DibRect r{100, 100, 101, 101};
    dirty.AddRect(&r);
    env.list.Draw(page, dirty);
    EXPECT_EQ(page.GetPixel(101, 105), kInk); // all of b, beyond the dirty pixel
    EXPECT_EQ(page.GetPixel(1, 5), 7);        // a is not drawn
}

TEST_F(TextTest, UnknownFontIdsUseTheDefaultFace)
{
    // No face is set up for id 5, so the height that comes back is the smallest one of the
    // headless fonts.
    auto font = CText::GetFont(5);
    EXPECT_EQ(font->Metrics().height, platform::kNullFontMinHeight);
    // Hides the fixture's fonts until the end of the test. The text made under it must still keep
    // its one line.
    platform::ScopedServices noFonts(platform::WithService(&platform::Services::fonts, nullptr));
    CText t("abc", 20, 20, 0, 0, 0);
    EXPECT_EQ(t.GetLineCount(), 1); // no fonts at all: nothing drawn, nothing lost
}

} // namespace
