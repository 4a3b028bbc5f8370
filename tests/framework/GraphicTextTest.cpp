// Graphic text items over a registered font: text while shown and hidden,
// the background colour, drawing order, hit tests and a missing font.

#include "FrameworkFixture.h"
#include "GlyphFont.h"

#include "framework/EAnimation.h"
#include "framework/EGraphicText.h"
#include "framework/FontRegistry.h"
#include "framework/SpritePixels.h"

#include <memory>

using namespace fwtest;

namespace {

// Checks EGraphicText from two sides: At reads the item's own offscreen picture, which Render,
// Show, Hide and a changed colour update at once, while Work reads the screen, which follows after
// RunTicks. SetUp adds the test font and a 20 x 20 picture of colour 44, enters a director and
// registers font 40; MakeText needs that director. Expected pixels are 7 for ink, 44 for the
// picture, and 20 where nothing covers the screen.
class GraphicTextTest : public TextTest
{
protected:
    void SetUp() override
    {
        AddTestFont();
        AddItem(2, "SPR", 2030, kvtest::SolidSprite(20, 20, 44));
        Start();
        EnterFramework([this] {
            m_director = new LogDirector("A");
            return m_director;
        });
        RegisterFont(40, 12, 1);
    }
    // A 60 x 20 text at (100, 50) in layer 1 with background colour number
    // `colour`.
    std::unique_ptr<EGraphicText> MakeText(int16_t colour = 0, int16_t font = 40)
    {
        return std::make_unique<EGraphicText>(m_director, CPoint16(100, 50), 1, 60, 20, font, 17,
                                              colour, CPoint16(0, 0), -1, -1);
    }
    // Coordinates count from the item's top left corner, so (0, 0) here is (100, 50) on the
    // screen.
    static uint8_t At(const EGraphicText& text, int x, int y)
    {
        SpritePixels px(text.GetOffscreen());
        return px.At(x, y);
    }

    // Set by the callback SetUp passes to EnterFramework; the items made by MakeText hang on it,
    // so it must be set before the first call.
    LogDirector* m_director = nullptr;
};

TEST_F(GraphicTextTest, TheTextWaitsAsideWhileTheItemIsHidden)
{
    auto text = MakeText();
    EXPECT_EQ(text->IsEmpty(), 1);
    text->SetText("AB");
    text->Render();
    // The A is a solid block 5 wide and 7 tall, so the corner pixel is already ink.
    EXPECT_EQ(At(*text, 0, 0), 7);
    RunTicks(2);
    EXPECT_EQ(Work(100, 50), 7);

    text->Hide(0);
    EXPECT_EQ(std::string(text->GetText().GetBuffer()), "AB");
    EXPECT_EQ(At(*text, 0, 0), 0) << "a hidden text is a transparent picture";
    RunTicks(2);
    EXPECT_EQ(Work(100, 50), 20);
    // A text set while hidden is reported by GetText straight away, but reaches the picture with
    // the Show below.
    text->SetText("CD");
    EXPECT_EQ(std::string(text->GetText().GetBuffer()), "CD");

    text->Show(0);
    EXPECT_EQ(std::string(text->GetText().GetBuffer()), "CD");
    EXPECT_EQ(At(*text, 0, 0), 7);
    // A second round without a new text: Show must bring back "CD" and not a leftover or empty
    // pending string.
    text->Hide(0);
    text->Show(0);
    EXPECT_EQ(std::string(text->GetText().GetBuffer()), "CD") << "the pending text was emptied";
    text->ClearText();
    EXPECT_EQ(text->IsEmpty(), 1);
}

TEST_F(GraphicTextTest, TheBackgroundColourRedrawsOnlyWhenItChanges)
{
    auto text = MakeText(5);
    // Colour number 5 becomes palette index 15, since the numbers skip the first ten entries.
    EXPECT_EQ(text->GetBackColor(), 15);
    text->SetText("A");
    text->Render();
    // The A covers columns 0 to 4 and rows 0 to 6, so (10, 10) shows plain background.
    EXPECT_EQ(At(*text, 10, 10), 15);

    // Texts change without a redraw until something renders.
    text->SetText("AB");
    // With 1 as second argument the value is a colour number: 5 is again index 15, so nothing
    // changes. Column 6 lies past the A and would show the B's ink if this call had rendered.
    text->SetColor(5, 1);
    EXPECT_EQ(At(*text, 6, 0), 15) << "the same colour renders nothing";
    // With 0 the value is a palette index as it stands, so the background becomes 30 and not 40.
    // The redraw also brings in the waiting "AB".
    text->SetColor(30, 0);
    EXPECT_EQ(At(*text, 6, 0), 7);
    EXPECT_EQ(At(*text, 10, 10), 30);

    // While hidden the colour is kept for the next Show.
    text->Hide(0);
    // The picture must stay transparent here; a redraw in colour 31 would make the hidden item
    // visible.
    text->SetColor(31, 0);
    EXPECT_EQ(At(*text, 10, 10), 0);
    text->Show(0);
    EXPECT_EQ(At(*text, 10, 10), 31);
}

TEST_F(GraphicTextTest, HitsNeedInkAndTheItemsBoundsCutTheText)
{
    auto text = MakeText();
    text->SetText("A B");
    text->Render();
    RunTicks(1);
    EXPECT_EQ(text->GetPosition(), CPoint16(100, 50));
    // Screen point (102, 53) is (2, 3) in the item, inside the A's 5 x 7 block.
    EXPECT_EQ(text->HitTest(CPoint16(102, 53), 0), 1);
    EXPECT_EQ(text->HitTest(CPoint16(106, 53), 0), 0) << "the space has no ink";
    // The tolerance reaches three pixels back: column 6 gets to column 3, which is ink of the A.
    EXPECT_EQ(text->HitTest(CPoint16(106, 53), 1), 1) << "but the tolerant test reaches the A";
    EXPECT_EQ(text->HitTest(CPoint16(170, 53), 1), 0) << "outside the box";

    CRect16 r;
    text->GetScreenRect(&r);
    EXPECT_EQ(r, CRect16(100, 50, 160, 70));
    // The bounds are in screen coordinates. Their right edge at 104 leaves four of the item's 60
    // columns, enough for the hit at column 2 but not for the B at column 12.
    text->SetBounds(CRect16(0, 0, 104, 480));
    text->GetScreenRect(&r);
    EXPECT_EQ(r, CRect16(100, 50, 104, 70));
    EXPECT_EQ(text->HitTest(CPoint16(102, 53), 0), 1);
    EXPECT_EQ(text->HitTest(CPoint16(112, 53), 0), 0) << "the B lies outside the bounds";
    RunTicks(2);
    EXPECT_EQ(Work(112, 50), 20) << "and is clipped on the screen";

    text->Hide(0);
    EXPECT_EQ(text->HitTest(CPoint16(102, 53), 0), 0);
}

TEST_F(GraphicTextTest, ATextTakesItsPlaceInTheDrawingOrder)
{
    auto text = MakeText();
    text->SetText("AB");
    text->Render();
    // A picture in the same layer joins in front of the text.
    auto picture = std::make_unique<EAnimation>(m_director, CPoint16(100, 50), 1, 30, 0, 1);
    RunTicks(2);
    EXPECT_EQ(Work(101, 51), 44);
    // The engine restacks without repainting; the item asks for it.
    text->SetDrawOrder(nullptr);
    text->Invalidate();
    RunTicks(2);
    EXPECT_EQ(Work(101, 51), 7) << "in front of everything";
    picture->SetDrawOrder(nullptr);
    // Redrawing the text's area is enough to show the picture's new place, as the two overlap
    // there.
    text->Invalidate();
    RunTicks(2);
    EXPECT_EQ(Work(101, 51), 44);
    // The argument is the item to go behind. The text is already behind the picture, so this keeps
    // the order; the next call then puts the picture behind the text.
    text->SetDrawOrder(picture.get());
    picture->SetDrawOrder(text.get());
    text->Invalidate();
    RunTicks(2);
    EXPECT_EQ(Work(101, 51), 7) << "an animation moves behind a text";
    // The sprite's layer value doubles as the tag that leads back to its item, and must still do
    // so after the restacking.
    EXPECT_EQ(EVisualItem::FromTag(GetAnimLayer(text->GetSprite())), text.get());
}

TEST_F(GraphicTextTest, EmbeddedTextsKeepTheirZeroBytes)
{
    auto text = MakeText();
    // A picture block whose offset and id hold zero bytes.
    const char bytes[] = {'A', '\xFF', 5, 0, 0, 30, 0, 'B'};
    // The length is passed along because the block holds zero bytes; the array has no terminator,
    // so sizeof gives exactly the 8 bytes of text.
    text->SetEmbeddedText(bytes, sizeof bytes);
    EXPECT_EQ(text->GetText().GetLength(), int32_t(sizeof bytes));
    text->Render();
    EXPECT_EQ(text->GetLineCount(), 1);
    // Row 19 is the last of the item's 20 rows. The picture is 20 tall and follows the 5-wide A,
    // so it covers column 6; the B starts after column 24 and its ink reaches the same bottom row.
    EXPECT_EQ(At(*text, 6, 19), 44) << "the inline picture";
    EXPECT_EQ(At(*text, 27, 19), 7) << "and the B after it";
}

TEST_F(GraphicTextTest, AFontThatIsNotRegisteredDrawsNothing)
{
    // Font 41 is never registered. The text then lays out no lines and its picture stays
    // transparent, while the box keeps the width given to the constructor.
    auto text = MakeText(0, 41);
    text->SetText("AB");
    text->Render();
    EXPECT_EQ(text->GetLineCount(), 0);
    EXPECT_EQ(At(*text, 0, 0), 0);
    EXPECT_EQ(text->GetBoxWidth(), 60);
}

} // namespace
