// Text boxes over a generated font (TestGlyphs: capitals 5 wide, a 3-pixel
// space, letter spacing 1, lines 6 + 2 + 3 = 11 apart): wrapping and
// breaking, block baselines, alignment, scrolling, caret points and the
// pictures they draw.

#include "FrameworkFixture.h"
#include "GlyphFont.h"

#include "engine/media/CChunkList.h"
#include "framework/CEmbedableString.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/SpritePixels.h"

#include <string>

using namespace fwtest;
using namespace textbox;

namespace {

// The length byte 3 counts itself and the two width bytes, low byte first: Gap(10) is FE 03 0A 00.
std::string Gap(int16_t width)
{
    return std::string{'\xFE', 3, char(width & 0xFF), char(width >> 8)};
}

// The offset goes before the picture number, the reverse of the arguments: Picture(30, 4) is FF 05
// 04 00 1E 00.
std::string Picture(int16_t id, int16_t offset)
{
    return std::string{'\xFF',       5, char(offset & 0xFF), char(offset >> 8), char(id & 0xFF),
                       char(id >> 8)};
}

class TextBoxTest : public TextTest
{
protected:
    // Items are added before Start, and the font is built once the module that holds them has been
    // entered. Sprite 2030 is picture 30 of block 2, 4 wide and 40 tall.
    void SetUp() override
    {
        AddTestFont();
        AddItem(2, "SPR", 2030, kvtest::SolidSprite(4, 40, 44)); // an inline picture
        Start();
        EnterFramework([] { return new LogDirector("A"); });
        m_font = std::make_unique<CTxtFont>(40, 12, 1);
    }
    // Clears the allocator hook even when a test stops early, since it may point at an object on
    // that test's stack.
    void TearDown() override { SetChunkMemory(nullptr); }

    void SetText(const std::string& text) { m_text.Set(text.data(), int32_t(text.size())); }

    // With a width and no rectangle the height follows the lines. The box is given a pointer to
    // m_text, so a later SetText also changes what a box made earlier lays out on its next
    // Refresh.
    std::unique_ptr<CTextBox> GrowBox(const std::string& text, int16_t width, uint8_t flags = 17)
    {
        SetText(text);
        CTextBoxSpec spec;
        spec.text = &m_text;
        spec.font = m_font.get();
        spec.width = width;
        spec.flags = flags;
        return std::make_unique<CTextBox>(spec);
    }
    std::unique_ptr<CTextBox> FixedBox(const std::string& text, CRect16 rect, uint8_t flags)
    {
        SetText(text);
        return std::make_unique<CTextBox>(&m_text, m_font.get(), CPoint16(0, 0), rect, flags);
    }

    // What a line draws, read back from the text.
    std::string Drawn(const CTextLine& line)
    {
        std::string out;
        int32_t at = line.start;
        // The drawn count is in elements, not bytes: a gap is one step here but four bytes of
        // text.
        for (int32_t i = 0; i < line.drawn; ++i) {
            const int32_t size = CTxtFont::ElementSize(m_text.GetBuffer(), at, m_text.GetLength());
            out.append(m_text.GetBuffer() + at, size_t(size));
            at += size;
        }
        return out;
    }
    std::vector<std::string> Lines(const CTextBox& box)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < box.GetLineCount(); ++i)
            lines.push_back(Drawn(*box.GetLine(i)));
        return lines;
    }
    // The first and last column and row holding ink; all -1 for none.
    static CRect16 Ink(int16_t picture)
    {
        SpritePixels px(picture);
        // A -1 in left or top means that nothing has been found yet. Rows are scanned downwards,
        // so the first inked row stays as top and the latest one becomes bottom; right and bottom
        // are inclusive, unlike the bounds of a box.
        CRect16 r(-1, -1, -1, -1);
        for (int y = 0; y < px.Height(); ++y)
            for (int x = 0; x < px.Width(); ++x)
                if (px.At(x, y)) {
                    r.left = r.left < 0 ? int16_t(x) : std::min<int16_t>(r.left, int16_t(x));
                    r.right = std::max<int16_t>(r.right, int16_t(x));
                    r.top = r.top < 0 ? int16_t(y) : r.top;
                    r.bottom = int16_t(y);
                }
        return r;
    }

    // Shared by the boxes of a test, which hold pointers to it and to the font; as fixture members
    // both outlive the boxes a test makes.
    CEmbedableString m_text;
    std::unique_ptr<CTxtFont> m_font;
};

TEST_F(TextBoxTest, LinesWrapAtSpacesBreakAtLineEndsAndTakeBlocksWhole)
{
    struct Case
    {
        const char* name;
        std::string text;
        int16_t width;
        int16_t skip;
        std::vector<std::string> lines;
    };
    // Widths add up with one pixel between elements: ABC is 5 + 1 + 5 + 1 + 5 = 17, which fits 20
    // and just fits 17, while a fourth letter would need 23. A letter wider than the box still
    // gets a line, or the layout would never move on. In the last case the block claims nine bytes
    // but the text ends after two, so it is cut there.
    const Case cases[] = {
        {"a space that does not fit", "AB CD", 20, 1, {"AB", "CD"}},
        {"a long word breaks where it overflows", "ABCDEFG", 20, 1, {"ABC", "DEF", "G"}},
        {"a lone character wider than the box", "AB", 4, 1, {"A", "B"}},
        {"a space just past the edge", "ABC DEF", 17, 1, {"ABC", "DEF"}},
        {"two spaces at a wrap", "AB  CD", 20, 1, {"AB", "CD"}},
        {"leading spaces dropped", "AB\n  CD", 100, 1, {"AB", "CD"}},
        {"leading spaces kept", "AB\n  CD", 100, 0, {"AB", "  CD"}},
        {"a break at the end", "AB\n", 100, 1, {"AB", ""}},
        {"CR LF is two breaks", "AB\r\nCD", 100, 1, {"AB", "", "CD"}},
        {"one line", "AB CD", 100, 1, {"AB CD"}},
        {"trailing spaces are not drawn", "AB   ", 100, 1, {"AB"}},
        {"empty text", "", 100, 1, {}},
        {"a gap is one element", "A" + Gap(10) + "BC", 20, 1, {"A" + Gap(10), "BC"}},
        {"a short block stays inside the text", "AB\xFE\x09", 100, 1, {"AB\xFE\x09"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = GrowBox(c.text, c.width);
        // Laid out again because the skip argument exists only here: 1 drops the spaces that lead
        // a line, 0 keeps them.
        box->Refresh(c.skip);
        EXPECT_EQ(Lines(*box), c.lines);
    }
}

TEST_F(TextBoxTest, LineRecordsCountWhatWasReadAndDrawn)
{
    auto box = GrowBox("AB CD\nEF", 20);
    ASSERT_EQ(box->GetLineCount(), 3);
    const CTextLine& wrapped = *box->GetLine(0);
    EXPECT_EQ(wrapped.start, 0);
    EXPECT_EQ(wrapped.drawn, 2);
    // A, B, the space and C are read before C is found not to fit: it would end at 11 + 1 + 3 + 1
    // + 5 = 21. The next line starts at 3 all the same, so start plus scanned is not the next
    // start.
    EXPECT_EQ(wrapped.scanned, 4) << "through the first character of the next line";
    const CTextLine& broken = *box->GetLine(1);
    EXPECT_EQ(broken.start, 3);
    EXPECT_EQ(broken.scanned, 3) << "through the break";
    EXPECT_EQ(box->GetLine(2)->start, 6);
    EXPECT_EQ(box->GetLine(3), nullptr);
    EXPECT_EQ(box->GetLastLineWidth(), 11);

    // Baselines 11 apart; the box grows to the last line's descent.
    EXPECT_EQ(wrapped.baseline, 6);
    EXPECT_EQ(broken.baseline, 17);
    EXPECT_EQ(box->GetLine(2)->baseline, 28);
    // The last baseline is row 28 and capitals have nothing below it, so the bottom, one past the
    // last row, is 29. The "Ag" box adds two rows for the g.
    EXPECT_EQ(box->GetBounds(), CRect16(0, 0, 20, 29));
    auto descending = GrowBox("Ag", 20);
    EXPECT_EQ(descending->GetBounds().bottom, 6 + 1 + 2);
}

TEST_F(TextBoxTest, AnEmptyGrowingBoxGetsAOnePixelPicture)
{
    // No lines would mean no height, so the picture is kept at one row and the full width.
    auto box = GrowBox("", 30);
    EXPECT_EQ(box->GetLineCount(), 0);
    int16_t w = 0, h = 0;
    GetSpriteSize(box->GetPicture(), &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 1);
}

TEST_F(TextBoxTest, PicturesAndCustomBlocksLowerTheBaselines)
{
    // Picture 30 is 40 tall; its offset moves it down.
    auto first = GrowBox("A" + Picture(30, 4), 100);
    // The picture's bottom lies 4 rows below the baseline, which leaves 36 of its 40 rows above it
    // to make room for.
    EXPECT_EQ(first->GetLine(0)->baseline, 40 - 4);

    auto second = GrowBox("A\nB" + Picture(30, 0) + "\nC", 100);
    ASSERT_EQ(second->GetLineCount(), 3);
    EXPECT_EQ(second->GetLine(0)->baseline, 6);
    // The step from the line above is 45 and not 11: the picture's 40 rows replace the 6 of a
    // capital, and the descent of 2 and the gap of 3 stay.
    EXPECT_EQ(second->GetLine(1)->baseline, 6 + 40 + 5);
    EXPECT_EQ(second->GetLine(2)->baseline, 6 + 40 + 5 + 11) << "the next line moves with it";

    // An offset below the font's descent pushes the following line further.
    auto deep = GrowBox("A" + Picture(30, 10) + "\nB", 100);
    EXPECT_EQ(deep->GetLine(0)->baseline, 30);
    // The picture reaches 10 rows below the baseline, 8 more than the font's descent of 2, and the
    // next line moves down by those 8, to 49.
    EXPECT_EQ(deep->GetLine(1)->baseline, 30 + 11 + (10 - 2));
}

TEST_F(TextBoxTest, LinesAlignInsideAFixedBox)
{
    const CRect16 rect(0, 0, 60, 40);
    struct Case
    {
        const char* name;
        std::string text;
        uint8_t flags;
        CRect16 ink; // left, top, right, bottom, inclusive
    };
    // "AB" is 11 wide and its glyphs reach 6 rows above the baseline; the
    // spare height below one line is 40 - (6 + 1 + 2) = 31.
    const Case cases[] = {
        {"left top", "AB", kLeft | kTop, CRect16(0, 0, 10, 6)},
        {"right", "AB", kRight | kTop, CRect16(49, 0, 59, 6)},
        {"centre", "AB", kCentre | kTop, CRect16(25, 0, 35, 6)},
        {"bottom", "AB", kLeft | kBottom, CRect16(0, 31, 10, 37)},
        {"middle", "AB", kLeft | kMiddle, CRect16(0, 15, 10, 21)},
        {"spread with one line takes the whole spare height", "AB", kLeft | kSpread,
         CRect16(0, 31, 10, 37)},
        {"justified", "AB CD", kJustified | kTop, CRect16(0, 0, 59, 6)},
        {"no flags: left and top", "AB", 0, CRect16(0, 0, 10, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = FixedBox(c.text, rect, c.flags);
        // AB leaves 60 - 11 = 49 columns free: right starts at 49, and centre at 25, half rounded
        // up. Middle puts half of the 31 spare rows above, rounded down to 15. Justified stretches
        // a line that is 27 wide until its last column is 59.
        EXPECT_EQ(Ink(box->GetPicture()), c.ink);
    }

    // Spread over three lines: spare 40 - 31 = 9, shared out 0, 5, 9.
    auto spread = FixedBox("A\nB\nC", rect, kLeft | kSpread);
    // Lines two and three start at rows 11 + 5 = 16 and 22 + 9 = 31. The row just above each is
    // checked to be empty, which fixes the exact shift.
    SpritePixels px(spread->GetPicture());
    EXPECT_NE(px.At(0, 0), 0);
    EXPECT_NE(px.At(0, 11 + 5), 0);
    EXPECT_EQ(px.At(0, 11 + 4), 0);
    EXPECT_NE(px.At(0, 22 + 9), 0);
    EXPECT_EQ(px.At(0, 22 + 8), 0);
}

TEST_F(TextBoxTest, ScrollingStaysWithinTheLinesAndClearsWhatWasThere)
{
    auto box = FixedBox("A\nB\nCCC", CRect16(0, 0, 30, 40), kLeft | kTop);
    // The scroll calls return 1 when the first line changed and 0 when it did not, whether it was
    // already there or out of range.
    EXPECT_EQ(box->ScrollToLine(0), 0) << "already there";
    EXPECT_EQ(box->ScrollToLine(-1), 0);
    EXPECT_EQ(box->ScrollToLine(3), 0) << "past the last line";
    EXPECT_EQ(box->ScrollBy(-5), 0);

    // The three lines need only 31 of the 40 rows, yet scrolling is allowed: the limit is the last
    // line and not a full box.
    EXPECT_EQ(box->ScrollToLine(2), 1);
    EXPECT_EQ(box->GetFirstVisibleLine(), 2);
    EXPECT_EQ(Ink(box->GetPicture()), CRect16(0, 0, 16, 6)) << "only CCC, at the top";

    EXPECT_EQ(box->ScrollBy(-1), 1);
    // B now starts at row 0 and CCC at row 11, so the ink ends at row 17; the old picture must
    // have been cleared for this to hold.
    EXPECT_EQ(Ink(box->GetPicture()), CRect16(0, 0, 16, 17));
    // ScrollBy cuts a step that is too long to the last line and still reports a move, unlike
    // ScrollToLine, which refuses a line out of range.
    EXPECT_EQ(box->ScrollBy(100), 1);
    EXPECT_EQ(box->GetFirstVisibleLine(), 2) << "stops at the last line";
    EXPECT_EQ(box->ScrollBy(100), 0);

    // A shorter text after a refresh keeps the scroll inside it.
    SetText("A");
    box->Refresh(1);
    EXPECT_EQ(box->GetFirstVisibleLine(), 0);
    EXPECT_EQ(Ink(box->GetPicture()), CRect16(0, 0, 4, 6));
}

TEST_F(TextBoxTest, CharacterPointsFollowTheLinesAndTheirAlignment)
{
    auto box = FixedBox("AB CD", CRect16(0, 0, 20, 40), kLeft | kTop);
    CPoint16 p;
    EXPECT_EQ(box->GetCharPoint(&p, 0, 0), CPoint16(0, 0));
    EXPECT_EQ(p, CPoint16(0, 0));
    EXPECT_EQ(box->GetCharPoint(nullptr, 3, 0), CPoint16(15, 0)) << "end of the first line";
    // Index 3 is both the end of the first line and the start of the second, and the last argument
    // chooses: 0 gives the end, 15 = 11 + 1 + 3, and 1 the start.
    EXPECT_EQ(box->GetCharPoint(nullptr, 3, 1), CPoint16(0, 11)) << "start of the next";
    EXPECT_EQ(box->GetCharPoint(nullptr, 4, 0), CPoint16(5, 11));
    // Index 5 is the end of the text and still has a point; 6 and -1 have none and give (-1, -1).
    EXPECT_EQ(box->GetCharPoint(nullptr, 5, 0), CPoint16(11, 11));
    EXPECT_EQ(box->GetCharPoint(nullptr, 6, 0), CPoint16(-1, -1));
    EXPECT_EQ(box->GetCharPoint(nullptr, -1, 0), CPoint16(-1, -1));
    box->ScrollToLine(1);
    // Points follow the scroll: with the second line at the top, the same character has y = 0
    // instead of 11.
    EXPECT_EQ(box->GetCharPoint(nullptr, 4, 0), CPoint16(5, 0));

    // Blocks count as one character.
    auto blocks = FixedBox("A" + Gap(7) + "B\nCD", CRect16(0, 0, 60, 40), kLeft | kTop);
    EXPECT_EQ(blocks->GetCharPoint(nullptr, 2, 0), CPoint16(5 + 1 + 7, 0));
    // The gap and the line break each take one index, so index 5 is the place after C, 5 pixels
    // into the second line.
    EXPECT_EQ(blocks->GetCharPoint(nullptr, 5, 0), CPoint16(5, 11));

    auto right = FixedBox("AB", CRect16(0, 0, 60, 20), kRight | kTop);
    EXPECT_EQ(right->GetCharPoint(nullptr, 1, 0), CPoint16(60 - (11 - 5), 0));
    auto justified = FixedBox("AB CD", CRect16(0, 0, 60, 20), kJustified | kTop);
    // A justified line gives no points, since its spaces have been stretched.
    EXPECT_EQ(justified->GetCharPoint(nullptr, 1, 0).x, -1);

    SetText("AB");
    CTextBoxSpec spec;
    spec.text = &m_text;
    spec.font = m_font.get();
    spec.position = CPoint16(100, 50);
    spec.margins = CPoint16(2, 1);
    // With neither a rectangle nor a width the box takes the one-line mode and the size of its
    // text plus the margin on both sides.
    CTextBox line(spec);
    EXPECT_EQ(line.GetMode(), kOneLine);
    EXPECT_EQ(line.GetBounds(), CRect16(0, 0, 11 + 4, 10 + 2));
    // GetCaretX includes the box's position and left margin: 100 + 2 = 102 before the A and 107
    // after it.
    EXPECT_EQ(line.GetCaretX(0), 102);
    EXPECT_EQ(line.GetCaretX(1), 107);
    EXPECT_EQ(line.GetCharPoint(nullptr, 0, 0), CPoint16(-1, -1)) << "only in a fixed box";
}

TEST_F(TextBoxTest, AOneLineRefreshLaysTheNewTextOutAndKeepsTheMargins)
{
    SetText("ABCDEF");
    CTextBoxSpec spec;
    spec.text = &m_text;
    spec.font = m_font.get();
    spec.margins = CPoint16(3, 2);
    CTextBox box(spec);
    // Shorter than the first text, so a width left over from the old layout would show in the
    // bounds.
    SetText("AB");
    box.Refresh(1);
    ASSERT_EQ(box.GetLineCount(), 1);
    EXPECT_EQ(box.GetLine(0)->drawn, 2);
    EXPECT_EQ(box.GetBounds(), CRect16(0, 0, 11 + 6, 10 + 4));
    int16_t w = 0, h = 0;
    GetSpriteSize(box.GetPicture(), &w, &h);
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(Ink(box.GetPicture()), CRect16(3, 2, 13, 8));
}

TEST_F(TextBoxTest, BackgroundsAndBordersAreDrawnUnderTheText)
{
    SetText("A");
    const CRect16 rect(0, 0, 20, 12);
    CTextBoxSpec spec;
    spec.text = &m_text;
    spec.font = m_font.get();
    spec.rect = &rect;
    spec.margins = CPoint16(3, 3);
    spec.backColor = 90;
    spec.borderWidth = 2;
    spec.borderColor = 91;
    spec.textColor = 92;
    CTextBox box(spec);
    SpritePixels px(box.GetPicture());
    EXPECT_EQ(px.At(0, 0), 91);
    EXPECT_EQ(px.At(1, 1), 91);
    EXPECT_EQ(px.At(19, 11), 91);
    EXPECT_EQ(px.At(2, 2), 90);
    // The border covers the outer two pixels on each side, columns 18 and 19 and rows 10 and 11
    // here, which leaves (2, 2) as the first background pixel.
    EXPECT_EQ(px.At(18, 10), 91);
    EXPECT_EQ(px.At(3, 3), 92) << "the box's text colour";
    // The box draws with its own colour through a font that others share, so it has to set the
    // font's colour back afterwards.
    EXPECT_EQ(m_font->GetTextColor(), m_font->GetMarkerColor()) << "the font's own comes back";

    // A border wider than half the box is cut to half of it.
    CTextBoxSpec wide = spec;
    wide.borderWidth = 50;
    CTextBox framed(wide);
    SpritePixels all(framed.GetPicture());
    // Half of the 12 rows is 6, so the upper and lower borders meet between rows 5 and 6.
    EXPECT_EQ(all.At(10, 5), 91);
    EXPECT_EQ(all.At(10, 6), 91);
}

TEST_F(TextBoxTest, APictureThatCannotBeMadeLeavesTheOldOne)
{
    class Budget : public CChunkMemory
    {
    public:
        void* Allocate(uint32_t flags, size_t size) override
        {
            // At a byte a pixel the 400 x 400 picture asked for below needs 160000 bytes and is
            // refused, while small requests still go through.
            return size > 50000 ? nullptr : CChunkMemory::Allocate(flags, size);
        }
    } budget;
    auto box = FixedBox("AB", CRect16(0, 0, 40, 20), kLeft | kTop);
    const int16_t before = box->GetPicture();
    SetChunkMemory(&budget);
    box->SetBounds(CRect16(0, 0, 400, 400));
    box->Refresh(1);
    // Removed before the checks, so that they run with the normal allocator and not on the budget.
    SetChunkMemory(nullptr);
    EXPECT_EQ(box->GetPicture(), before);
    EXPECT_EQ(Ink(before), CRect16(0, 0, 10, 6)) << "still drawn";
    RunTicks(2);
    // The animation must still hold the old picture after the queued instructions have run, not
    // just right after the failed Refresh.
    EXPECT_EQ(GetAnimSprite(box->GetAnim()), before);
}

TEST_F(TextBoxTest, WithoutAFontNothingIsLaidOutOrDrawn)
{
    SetText("AB CD");
    CTextBoxSpec spec;
    spec.text = &m_text;
    spec.width = 40;
    CTextBox box(spec);
    box.Refresh(1);
    EXPECT_EQ(box.GetLineCount(), 0);
    EXPECT_EQ(box.GetCaretX(2), 0);
    EXPECT_EQ(box.ScrollBy(1), 0);
    // Without a font there is still a picture to read, but no ink in it.
    EXPECT_EQ(Ink(box.GetPicture()), CRect16(-1, -1, -1, -1));
}

TEST_F(TextBoxTest, TheAnimationShowsTheBoxOnTheScreen)
{
    SetText("AB");
    const CRect16 rect(0, 0, 30, 12);
    CTextBox box(&m_text, m_font.get(), CPoint16(200, 100), rect, kLeft | kTop);
    RunTicks(2);
    EXPECT_EQ(Work(200, 100), 7);
    // AB covers columns 0 to 10, so x = 212 is inside the 30-wide box but beyond the glyphs, and
    // the screen shows through.
    EXPECT_EQ(Work(212, 100), 20) << "transparent around the glyphs";
    EXPECT_TRUE(box.OwnsAnim(box.GetAnim()));
    EXPECT_FALSE(box.OwnsAnim(nullptr));

    // A new picture replaces the old one, which the animation frees.
    const int16_t old = box.GetPicture();
    box.SetBounds(CRect16(0, 0, 40, 12));
    SetText("B");
    box.Refresh(1);
    // The change of picture, and the freeing of the old one, is queued and takes effect only when
    // the ticks run.
    RunTicks(2);
    EXPECT_NE(box.GetPicture(), old);
    EXPECT_EQ(GetAnimSprite(box.GetAnim()), box.GetPicture());
    int16_t w = 0, h = 0;
    GetSpriteSize(old, &w, &h);
    EXPECT_EQ(w, 0) << "freed";
    // In AB the B began at 5 + 1 = 6, screen column 206. With the B alone it begins at 200, so 206
    // must show the background again.
    EXPECT_EQ(Work(206, 100), 20) << "the old glyphs are gone";

    box.MoveTo(300, 200);
    RunTicks(2);
    EXPECT_EQ(Work(300, 200), 7);
}

} // namespace
