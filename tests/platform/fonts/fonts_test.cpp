// The fonts layer: font files written by our font writer, read back through
// FreeType, and the choice of a face for a request.

#include "platform/freetype/freetype_fonts.h"
#include "platform/null/null_fonts.h"
#include "support/temp_dir.h"
#include "tools/fonwriter/FonWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using fonwriter::FonFace;
using fonwriter::FonGlyph;

// A face whose glyph for code c is c - first + 1 pixels wide, with ink in
// the first column from row 1 to the ascent, and a full box for 'X'.
FonFace MakeFace(const std::string& name, int height, int weight = 400, bool italic = false)
{
    FonFace f;
    f.name = name;
    f.height = height;
    // Whole-number division: a height of 10 gives an ascent of 8, 12 gives 9 and 14 gives 11.
    f.ascent = height - height / 4;
    f.weight = weight;
    f.italic = italic;
    f.firstChar = 31;
    f.defaultChar = '?';
    for (int c = 31; c <= 'z'; ++c) {
        FonGlyph g;
        // The widths run from 1 to 9 and then start again: code 31 is 1 wide, the space 2, '!' 3,
        // code 39 is 9 and code 40 is 1 again. 'X' is always 5.
        g.width = c == 'X' ? 5 : (c - 31) % 9 + 1;
        // Bytes per row, rounded up: 8 pixels fit in one byte, 9 need two.
        const int pitch = (g.width + 7) / 8;
        g.rows.assign(static_cast<size_t>(pitch) * height, 0);
        // Row 0 and the rows from the ascent down stay blank, so a glyph drawn a row too high or
        // too low can be told.
        for (int y = 1; y < f.ascent; ++y) {
            if (c == ' ')
                continue;
            // The leftmost pixel is the highest bit of its byte. A stem row is 0x80, and a row of
            // the five-pixel 'X' is 0xF8.
            for (int x = 0; x < (c == 'X' ? g.width : 1); ++x)
                g.rows[y * pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        f.glyphs.push_back(std::move(g));
    }
    return f;
}

// Puts all the faces into one font file and returns its full path, the key by which the file is
// later added and removed.
std::string WriteFon(const kvtest::TempDir& dir, const std::string& name,
                     const std::vector<FonFace>& faces)
{
    const std::vector<uint8_t> bytes = fonwriter::FonBytes(faces, "TESTFONT");
    return dir.write(name, std::string(bytes.begin(), bytes.end())).string();
}

// Each test starts with a fresh set of fonts holding one file, added once. Its four faces differ
// in name, height, weight and slant, so that every choice tested has a candidate to find and one
// to pass over.
class FreeTypeFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = WriteFon(dir, "TEST.FON",
                        {MakeFace("Alpha", 10), MakeFace("Alpha", 14), MakeFace("Alpha", 14, 700),
                         MakeFace("Beta", 12, 400, true)});
        // A fatal failure here keeps the test body from running without faces.
        ASSERT_TRUE(fonts->AddFontFile(path));
    }

    // Declared before the fonts and so destroyed after them: the file stays on disk as long as
    // they exist.
    kvtest::TempDir dir;
    std::string path;
    std::unique_ptr<platform::Fonts> fonts = platform::MakeFreeTypeFonts();
};

TEST_F(FreeTypeFontsTest, ReadsEveryFaceWithItsWindowsMetrics)
{
    auto f = fonts->CreateFont({"Beta", 12, 0, 400, true});
    EXPECT_EQ(f->FaceName(), "Beta");
    const platform::FontMetrics m = f->Metrics();
    EXPECT_EQ(m.height, 12);
    EXPECT_EQ(m.ascent, 9);
    EXPECT_TRUE(m.italic);
    EXPECT_EQ(m.weight, 400);
    EXPECT_EQ(f->CharWidth('X'), 5);
    EXPECT_EQ(f->CharWidth(' '), 2);
    EXPECT_EQ(f->CharWidth(31), 1);
    // A code outside the face measures as its default character.
    EXPECT_EQ(f->CharWidth(200), f->CharWidth('?'));
    // Two 'X' of 5 and a space of 2 make 12.
    EXPECT_EQ(f->TextWidth("XX "), 12);
}

TEST_F(FreeTypeFontsTest, DrawsTheGlyphBitsAtThePointClipped)
{
    auto f = fonts->CreateFont({"Alpha", 10, 0, 400, false});
    // Two bytes a row for 12 pixels, ten rows.
    std::vector<uint8_t> bits(2 * 10, 0);
    platform::MonoBitmap target{bits.data(), 12, 10, 2};
    f->Draw(target, 9, 0, "X"); // columns 9 .. 13, cut at 12
    auto ink = [&](int x, int y) { return (bits[y * 2 + x / 8] & (0x80 >> (x % 8))) != 0; };
    // The height of 10 gives an ascent of 8, so ink is expected in rows 1 to 7. Of the five
    // columns only 9, 10 and 11 fit.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(ink(x, y), x >= 9 && y >= 1 && y < 8) << x << "," << y;
}

// A request and the face that must answer it. The last four fields are compared with what the
// created font reports, simulated weight and slant included.
struct Choice
{
    platform::FontRequest request;
    std::string face;
    int height;
    int weight;
    bool italic;
};

TEST_F(FreeTypeFontsTest, ChoosesFacesAsTheSystemMapperDoes)
{
    // Alpha has a bold face at 14 only, so bold at 10 is made from the plain one and still reports
    // 700. For the unknown name, Beta wins by its exact height of 12, although it is italic and
    // the request is not.
    const Choice cases[] = {
        {{"Alpha", 14, 0, 400, false}, "Alpha", 14, 400, false}, // exact
        {{"alpha", 10, 0, 400, false}, "Alpha", 10, 400, false}, // any case
        {{"Alpha", 13, 0, 400, false}, "Alpha", 10, 400, false}, // smaller before larger
        {{"Alpha", 8, 0, 400, false}, "Alpha", 10, 400, false},  // larger when none smaller
        {{"Alpha", 14, 0, 700, false}, "Alpha", 14, 700, false}, // the bold face
        {{"Alpha", 10, 0, 700, false}, "Alpha", 10, 700, false}, // bold simulated
        {{"Alpha", 10, 0, 400, true}, "Alpha", 10, 400, true},   // italic simulated
        {{"Gamma", 12, 0, 400, false}, "Beta", 12, 400, true},   // unknown name: nearest size
        {{"", 0, 0, 400, false}, "Alpha", 10, 400, false},       // the default face
    };
    for (const Choice& c : cases) {
        auto f = fonts->CreateFont(c.request);
        const platform::FontMetrics m = f->Metrics();
        EXPECT_EQ(f->FaceName(), c.face) << c.request.face << " " << c.request.height;
        EXPECT_EQ(m.height, c.height) << c.request.face << " " << c.request.height;
        EXPECT_EQ(m.weight, c.weight) << c.request.face << " " << c.request.height;
        EXPECT_EQ(m.italic, c.italic) << c.request.face << " " << c.request.height;
    }
}

TEST_F(FreeTypeFontsTest, SimulatedBoldIsOnePixelWiderAndSmeared)
{
    auto plain = fonts->CreateFont({"Alpha", 10, 0, 400, false});
    auto bold = fonts->CreateFont({"Alpha", 10, 0, 700, false});
    // '!' is 3 pixels wide in the plain face, so 4 here.
    EXPECT_EQ(bold->CharWidth('!'), plain->CharWidth('!') + 1);
    std::vector<uint8_t> bits(10, 0);
    platform::MonoBitmap target{bits.data(), 8, 10, 1};
    bold->Draw(target, 0, 0, "!");
    // Row 3 lies within the inked rows 1 to 7. The stem is 0x80, and with a copy one pixel to the
    // right, 0x40, it makes 0xC0.
    EXPECT_EQ(bits[3], 0xC0); // the one-pixel stem, doubled
}

TEST_F(FreeTypeFontsTest, FilesCountTheirAddsAndUnknownFilesAreRefused)
{
    // SetUp added the file once already, so this makes two. The first removal leaves the faces in
    // use, the second takes them away and a third has nothing to remove.
    EXPECT_TRUE(fonts->AddFontFile(path));
    EXPECT_TRUE(fonts->RemoveFontFile(path));
    EXPECT_EQ(fonts->CreateFont({"Alpha", 10})->FaceName(), "Alpha");
    EXPECT_TRUE(fonts->RemoveFontFile(path));
    EXPECT_FALSE(fonts->RemoveFontFile(path));
    // Without faces a font measures and draws nothing.
    auto none = fonts->CreateFont({"Alpha", 10});
    EXPECT_EQ(none->Metrics().height, 0);
    EXPECT_EQ(none->TextWidth("abc"), 0);

    EXPECT_FALSE(fonts->AddFontFile((dir / "missing.fon").string()));
    // Starts with the two letters of a DOS program header, so looking at those alone would not be
    // enough to refuse it.
    EXPECT_FALSE(fonts->AddFontFile(dir.write("junk.fon", "MZ not a font at all").string()));
    std::vector<uint8_t> cut = fonwriter::FonBytes({MakeFace("Cut", 10)}, "CUT");
    // The first half of a good file: its beginning is right, but what it describes runs past the
    // end.
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(
        fonts->AddFontFile(dir.write("cut.fon", std::string(cut.begin(), cut.end())).string()));
}

TEST(FonWriterTest, RefusesFacesAFontFileCannotHold)
{
    FonFace noGlyphs = MakeFace("Empty", 10);
    noGlyphs.glyphs.clear();
    EXPECT_THROW(fonwriter::FntBytes(noGlyphs), std::invalid_argument);
    FonFace badRows = MakeFace("Bad", 10);
    // One byte fewer than pitch times height, so the rows no longer match the glyph's size.
    badRows.glyphs[3].rows.pop_back();
    EXPECT_THROW(fonwriter::FntBytes(badRows), std::invalid_argument);
    FonFace noDefault = MakeFace("NoDefault", 10);
    // The glyphs end at 'z', code 122, so 250 names a default character that the face does not
    // have.
    noDefault.defaultChar = 250;
    EXPECT_THROW(fonwriter::FntBytes(noDefault), std::invalid_argument);
}

TEST(NullFontsTest, BoxFacesOfEverySizeHalfACellWide)
{
    kvtest::TempDir dir;
    auto fonts = platform::MakeNullFonts();
    EXPECT_FALSE(fonts->AddFontFile((dir / "none.fon").string()));
    // The content does not matter to these fonts; the file only has to exist, unlike the one
    // above.
    ASSERT_TRUE(fonts->AddFontFile(dir.write("any.fon", "x").string()));
    auto f = fonts->CreateFont({"FONT0021", 21, 0, 400, false});
    EXPECT_EQ(f->Metrics().height, 21);
    // Half of 21, rounded down. The space counts like any other character, so the four characters
    // below make 40.
    EXPECT_EQ(f->CharWidth('a'), 10);
    EXPECT_EQ(f->TextWidth("ab c"), 40);
}

} // namespace
