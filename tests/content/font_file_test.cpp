// The engine's font file as the builder makes it from content/fonts.txt,
// read back through the FreeType fonts layer by the text objects' table.

#include "engine/media/CText.h"
#include "platform/freetype/freetype_fonts.h"
#include "support/temp_dir.h"
#include "tools/resbuild/Error.h"
#include "tools/resbuild/Font.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds the font file into a temporary directory, loads it into a FreeType fonts object and
// installs that object as the fonts service while a test runs.
class FontFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = (dir / "VADUDEV1.IDA").string();
        resbuild::WriteFontFile(KV_FONT_LIST, path);
        // The file must exist before it is added. The service is installed only after loading has
        // worked.
        ASSERT_TRUE(fonts->AddFontFile(path));
        useFonts.emplace(platform::WithService(&platform::Services::fonts, fonts.get()));
    }
    // Members are destroyed in reverse order, so fonts would go before useFonts. The reset ends
    // the service while its fonts object is still alive.
    void TearDown() override { useFonts.reset(); }

    // Optional, because the service can start only in SetUp and must end in TearDown.
    std::optional<platform::ScopedServices> useFonts;

    kvtest::TempDir dir;
    std::string path;
    std::unique_ptr<platform::Fonts> fonts = platform::MakeFreeTypeFonts();
};

struct TableFace
{
    int id;
    const char* face;
    int height;
    int weight;
    bool italic;
};

TEST_F(FontFileTest, EveryTableIdFindsItsOwnFace)
{
    const TableFace table[] = {
        {0, "FONTSYS", 15, 400, false},   {10, "WOBBLET", 12, 400, false},
        {13, "FONT0013", 13, 400, false}, {15, "FONT0015", 15, 400, false},
        {16, "FONT0016", 15, 700, false}, {17, "FONT0017", 15, 400, true},
        {21, "FONT0021", 21, 400, false}, {22, "FONT0022", 21, 700, false},
        {27, "FONT0027", 24, 400, false}, {28, "FONT0028", 24, 700, false},
        {35, "FONT0035", 35, 400, false}, {36, "FONT0036", 36, 400, false},
    };
    for (const TableFace& t : table) {
        auto font = CText::GetFont(t.id);
        const platform::FontMetrics m = font->Metrics();
        EXPECT_EQ(font->FaceName(), t.face) << t.id;
        EXPECT_EQ(m.height, t.height) << t.id;
        EXPECT_EQ(m.weight, t.weight) << t.id;
        EXPECT_EQ(m.italic, t.italic) << t.id;
        // Letters are real glyphs, and a bold face is wider than its plain one.
        EXPECT_GT(font->TextWidth("Light"), t.height) << t.id;
        EXPECT_GT(font->CharWidth(' '), 0) << t.id;
    }
    // Both faces are 15 high, so the greater width comes from the bold weight.
    EXPECT_GT(CText::GetFont(16)->TextWidth("Mirror"), CText::GetFont(15)->TextWidth("Mirror"));
}

TEST_F(FontFileTest, CodeThirtyOneIsARoundBullet)
{
    auto font = CText::GetFont(21);
    const int w = font->CharWidth(31);
    const int h = font->Metrics().height;
    ASSERT_GT(w, 3);
    // One bit per pixel in rows of 8 bytes, which gives 64 pixels across; the scan below relies on
    // the glyph being no wider.
    std::vector<uint8_t> bits(static_cast<size_t>(h) * 8, 0);
    platform::MonoBitmap target{bits.data(), 64, h, 8};
    font->Draw(target, 0, 0, "\x1f");
    int inked = 0, top = h, bottom = -1;
    // The leftmost pixel is the highest bit: x = 10 is read from byte 1 with the mask 0x20.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[y * 8 + x / 8] & (0x80 >> (x % 8))) {
                ++inked;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // More than half of a square two pixels narrower than the cell must be inked: a width of 10
    // needs over 32 pixels. A blank or hollow glyph fails.
    EXPECT_GT(inked, (w - 2) * (w - 2) / 2);
    // Drawn 5 lower, it still lies inside the cell.
    EXPECT_LT(bottom + kTextMarkerDrop, h);
    EXPECT_GE(top, 0);
}

TEST(FontListTest, FaultsNameTheLine)
{
    kvtest::TempDir dir;
    const std::string bad = dir.write("fonts.txt", "FONT0015 15 400\nFONT0016 x\n").string();
    try {
        resbuild::BuildFontFaces(bad);
        FAIL() << "no error";
    } catch (const resbuild::BuildError& e) {
        EXPECT_NE(std::string(e.what()).find(":2:"), std::string::npos) << e.what();
    }
    // The line is well formed and only its font file does not exist, so just the type of the error
    // is checked.
    const std::string missing =
        dir.write("more.txt", "FONT0015 15 400 font=NoSuchFont.ttf\n").string();
    EXPECT_THROW(resbuild::BuildFontFaces(missing), resbuild::BuildError);
}

} // namespace
