// A framework screen with text in a font the resource builder draws from
// DejaVu Sans: a wrapped, centred text, a justified one with an inline
// picture, and an edit field typed into, through the engine loop. Their
// pictures are compared with stored 8-bit goldens (KV_UPDATE_GOLDENS=1
// rewrites them).

#include "../engine/surfaces/surface_support.h"
#include "GlyphFont.h"

#include "framework/CEditField.h"
#include "framework/CTxtFont.h"
#include "framework/EGraphicText.h"
#include "framework/FontRegistry.h"
#include "framework/SpritePixels.h"
#include "tools/resbuild/Font.h"
#include "tools/resbuild/Picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

using namespace fwtest;

namespace {

constexpr int16_t kFont = 70;

std::vector<uint8_t> PictureBytes(int16_t picture)
{
    SpritePixels px(picture);
    std::vector<uint8_t> out;
    for (int y = 0; y < px.Height(); ++y)
        for (int x = 0; x < px.Width(); ++x)
            out.push_back(px.At(x, y));
    return out;
}

// The outline font's advance of each letter at `pixels`, in whole pixels.
std::vector<int> OutlineAdvances(const std::string& word, int pixels)
{
    std::vector<int> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string path = resbuild::FindFontFile("", "DejaVuSans.ttf");
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, path.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        for (char c : word)
            if (FT_Load_Char(face, FT_ULong(uint8_t(c)), FT_LOAD_TARGET_MONO) == 0)
                out.push_back(int((face->glyph->advance.x + 32) >> 6));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

class TextScreenTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        const auto recipe = dir.write("page.font", "outline DejaVuSans.ttf\n"
                                                   "pixels 11\n"
                                                   "ascent 8\n"
                                                   "descent 3\n"
                                                   "chars 32-126 128-252\n"
                                                   "ellipsis 201\n"
                                                   "ink 10\n"
                                                   "tighten 1\n");
        const resbuild::BitmapFont font = resbuild::BuildBitmapFont(recipe.string());
        AddItem(2, "SPR", 2000 + kFont, resbuild::EncodeSprite(font.sheet, false));
        AddItem(2, "IST", 2000 + kFont, OrderItem(font.order));
        AddItem(2, "SPR", 2030, kvtest::SolidSprite(8, 8, 44)); // an inline picture
        AddItem(2, "SPR", 2031, kvtest::SolidSprite(1, 12, 9)); // the caret
        Start();
        EnterFramework([this] {
            m_director = new LogDirector("A");
            m_director->onKey = [this](int16_t key, int16_t) {
                m_fields.KeyDown(key);
                return int16_t{1};
            };
            return m_director;
        });
        RegisterFont(kFont, 13, 1);
    }

    void Golden(const std::string& name, int width, int height, const std::vector<uint8_t>& px)
    {
        std::string why;
        EXPECT_TRUE(surftest::MatchesGolden(name, width, height, px, &why)) << name << ": " << why;
    }
    void Press(int vk, platform::KeyModifiers mods = {})
    {
        queue.InjectKeyDown(vk, mods);
        app.HandleKeyDown(vk);
        queue.InjectKeyUp(vk, mods);
    }

    LogDirector* m_director = nullptr;
    CEditFieldGroup m_fields;
};

TEST_F(TextScreenTest, WrappedAlignedTextAndAnEditFieldShowInTheGeneratedFont)
{
    CTxtFont* font = FindFont(kFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetAscent() + font->GetFontDescent() + 3, 14);

    // Centred both ways on a coloured background.
    auto centred = std::make_unique<EGraphicText>(m_director, CPoint16(20, 20), 1, 200, 90, kFont,
                                                  4 | 64, 5, CPoint16(4, 2), -1, -1);
    centred->SetText("Light travels in straight lines until it meets a mirror, a lens or a prism.");
    centred->Render();
    EXPECT_EQ(centred->GetLineCount(), 3);

    // Justified, with a picture inside the text.
    auto justified = std::make_unique<EGraphicText>(m_director, CPoint16(240, 20), 1, 180, 90,
                                                    kFont, 8 | 16, 0, CPoint16(3, 0), -1, -1);
    const std::string text = "Mirrors " + std::string("\xFF\x05\x02\x00\x1E\x00", 6) +
                             " bounce light back. A lens bends it, and a prism splits it.";
    justified->SetEmbeddedText(text.data(), int32_t(text.size()));
    justified->Render();
    EXPECT_GE(justified->GetLineCount(), 3);

    CEditFieldSpec spec;
    spec.font = font;
    spec.position = CPoint16(20, 140);
    spec.width = 120;
    spec.maxLength = 20;
    spec.caretPicture = 31;
    auto* field = new CEditField(spec);
    m_fields.Add(field);
    m_fields.SetFocus(field);
    Press('L', platform::KeyModifiers{.shift = true});
    for (int vk : {'A', 'M', 'P', ' ', '2'})
        Press(vk);
    EXPECT_EQ(std::string(field->GetText().GetBuffer()), "Lamp 2");
    RunTicks(3);

    const CRect16 c = centred->GetTextRect();
    Golden("text_centred.pgm", c.right, c.bottom, PictureBytes(centred->GetOffscreen()));
    const CRect16 j = justified->GetTextRect();
    Golden("text_justified.pgm", j.right, j.bottom, PictureBytes(justified->GetOffscreen()));

    // What the screen shows of the field and its caret.
    std::vector<uint8_t> screen;
    for (int y = 136; y < 156; ++y)
        for (int x = 16; x < 160; ++x)
            screen.push_back(Work(x, y));
    Golden("edit_field.pgm", 160 - 16, 156 - 136, screen);

    // The box pictures are on the screen where the items stand.
    int same = 0;
    SpritePixels px(centred->GetOffscreen());
    for (int y = 0; y < px.Height(); ++y)
        for (int x = 0; x < px.Width(); ++x)
            same += px.At(x, y) == Work(20 + x, 20 + y);
    EXPECT_EQ(same, px.Width() * px.Height());
    EXPECT_EQ(GetAnimH(field->GetCaretAnim()), field->GetTextBox().GetCaretX(6));
}

} // namespace

// Drawn as a word, every letter stands one outline advance after the one
// before it, exactly where it stands drawn alone there: no letter (the 'k'
// with its arm past the advance) pushes the next one away.
TEST_F(TextScreenTest, LettersOfAWordSitAtTheirAdvances)
{
    CTxtFont* font = FindFont(kFont);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetSpacing(), 1);
    for (const std::string word : {"like", "looks", "makes", "kkk"}) {
        SCOPED_TRACE(word);
        const std::vector<int> advances = OutlineAdvances(word, 11);
        ASSERT_EQ(advances.size(), word.size());
        int total = 0;
        for (int a : advances)
            total += a;
        // The last letter's spacing is not part of the text.
        EXPECT_EQ(font->TextWidth(word.data(), int32_t(word.size())), total - 1);

        const int16_t whole = NewSprite(80, 20, 0);
        const int16_t apart = NewSprite(80, 20, 0);
        font->SetTarget(whole);
        font->MoveTo(2, 12);
        font->DrawText(word.data(), int32_t(word.size()));
        font->SetTarget(apart);
        int pen = 2;
        for (size_t i = 0; i < word.size(); ++i) {
            font->MoveTo(int16_t(pen), 12);
            font->DrawChar(uint8_t(word[i]));
            pen += advances[i];
        }
        const std::vector<uint8_t> a = PictureBytes(whole);
        const std::vector<uint8_t> b = PictureBytes(apart);
        const auto differ = std::mismatch(a.begin(), a.end(), b.begin());
        EXPECT_TRUE(differ.first == a.end())
            << "first difference at x " << (differ.first - a.begin()) % 80 << " y "
            << (differ.first - a.begin()) / 80;
        EXPECT_GT(std::count(a.begin(), a.end(), uint8_t(10)), 0) << "nothing was drawn";
        DisposeSprite(whole);
        DisposeSprite(apart);
    }
}
