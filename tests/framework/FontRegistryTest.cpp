// The module's font registry.

#include "FrameworkFixture.h"
#include "GlyphFont.h"

#include "framework/CString2.h"
#include "framework/FontRegistry.h"
#include "tools/glyphsheet/GlyphSheet.h"

using namespace fwtest;

namespace {

class FontRegistryTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        // The sheet and the order string belong together and go under the same number, 2070, which
        // the registry calls font 70.
        FontItems font = MakeFont({Solid('a', 3, 4, 1), Solid('b', 5, 4, 0)}, 100);
        AddItem(2, "SPR", 2070, std::move(font.sheet));
        AddItem(2, "IST", 2070, std::move(font.order));
        Start();
        EnterFramework([] { return new LogDirector("A"); });
    }
};

TEST_F(FontRegistryTest, AFontIsRegisteredOnceAndGoesWithTheModule)
{
    RegisterFont(70, 13, 1);
    CTxtFont* first = FindFont(70);
    ASSERT_NE(first, nullptr);
    // A different size and spacing make a replaced registration visible; the pointer and both
    // values must stay those of the first call.
    RegisterFont(70, 12, 2);
    EXPECT_EQ(FindFont(70), first);
    EXPECT_EQ(first->GetSize(), 13) << "the first registration stands";
    EXPECT_EQ(first->GetSpacing(), 1);
    EXPECT_EQ(Module()->GetFonts().GetCount(), 1u);
    // Largest ascent 4, largest descent 1 plus 1, and spacing 1 give 7.
    EXPECT_EQ(GetFontLineHeight(70), 4 + 2 + 1);
    // Spacing counts only between characters, not after the last, so the width is 9.
    EXPECT_EQ(GetTextWidth(70, "ab"), 3 + 1 + 5);
    EXPECT_EQ(GetTextWidth(70, CString2("ba")), 5 + 1 + 3);

    // A font that is not registered is found nowhere and measures nothing.
    EXPECT_EQ(FindFont(71), nullptr);
    EXPECT_EQ(GetFontLineHeight(71), 0);
    EXPECT_EQ(GetTextWidth(71, "ab"), 0);
    GoToModule(3);
    EXPECT_EQ(FindFont(70), nullptr);
}

TEST_F(FontRegistryTest, TheDefaultTextColourMayBeAColourNumber)
{
    EXPECT_EQ(GetDefaultTextColor(), 0);
    SetDefaultTextColor(1, 1);
    // The second argument makes 1 a colour number, which is translated to 11. With 0, as below,
    // the value is taken as it is.
    EXPECT_EQ(GetDefaultTextColor(), 11);
    SetDefaultTextColor(40, 0);
    EXPECT_EQ(GetDefaultTextColor(), 40);
}

} // namespace
