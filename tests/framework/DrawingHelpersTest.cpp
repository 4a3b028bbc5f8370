// The sprite toolbox: outlines made from a picture's shape, pixel by pixel.

#include "FrameworkFixture.h"
#include "TestItems.h"

#include "engine/media/CCorAnim.h"

#include "framework/DrawingHelpers.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"
#include "framework/ToolboxText.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace fwtest;

namespace {

// Checks sprite helpers on pictures written as text: Make turns rows of characters into a sprite,
// a helper changes it or builds another from it, and Read turns the result back into rows to
// compare. SetUp starts the engine and enters module 3 before a test body makes its first sprite.
class SpriteToolboxTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        Start();
        app.EnterModule(3, 1);
    }
    // A run-time sprite drawn as text: '.' is 0, a digit its value.
    static int16_t Make(const Picture& rows)
    {
        // The first row alone sets the width, so there must be at least one row, and no later row
        // may be longer, or the loop below writes past the sprite's edge.
        const int16_t id = CreateBlankSprite(int16_t(rows[0].size()), int16_t(rows.size()), 1);
        SpritePixels px(id);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                px.At(int(x), int(y)) = rows[y][x] == '.' ? 0 : uint8_t(rows[y][x] - '0');
        return id;
    }
    // A pixel comes back as '.' for 0 and otherwise as the character that many places after '0',
    // so an index above 9 still reads as one character: 11 shows as ';'.
    static Picture Read(int16_t id) { return ReadPicture(id); }
};

// The result has a margin of 4 pixels on each side, so a 3 by 3 picture gives 11 by 11 and its
// centre pixel (1, 1) lands on (5, 5). Around each opaque pixel a 5 by 5 block is filled except
// for its four corners, and then the shape itself is left clear.
TEST_F(SpriteToolboxTest, GrowMaskRingsTheShapeWithoutTheSquaresCorners)
{
    const int16_t ring = GrowMask(Make({"...", ".5.", "..."}), 7);
    EXPECT_EQ(Read(ring), (Picture{
                              "...........",
                              "...........",
                              "...........",
                              "....777....",
                              "...77777...",
                              "...77.77...",
                              "...77777...",
                              "....777....",
                              "...........",
                              "...........",
                              "...........",
                          }));
    // Pixels over the shape stay clear; a shape on the picture's edge grows
    // into the margin.
    EXPECT_EQ(Read(GrowMask(Make({"55", ".."}), 3)), (Picture{
                                                         "..........",
                                                         "..........",
                                                         "...3333...",
                                                         "..333333..",
                                                         "..33..33..",
                                                         "..333333..",
                                                         "...3333...",
                                                         "..........",
                                                         "..........",
                                                         "..........",
                                                     }));
    // Picture 2 is both the blank input and the answer when there is nothing to grow, so a caller
    // can show the result without testing for failure.
    EXPECT_EQ(GrowMask(2, 7), 2) << "the blank picture";
    EXPECT_EQ(GrowMask(-7, 7), 2) << "no sprite";
}

// A brush of 1 by 1 adds twice its size to each axis, so 5 by 5 becomes 7 by 7. Stamps go at the
// silhouette pixel's own coordinates, not shifted by the margin, which is why the ring sits at
// rows and columns 1 to 3 here.
TEST_F(SpriteToolboxTest, CompositeMaskStampsTheBrushOnlyAtTheSilhouettesEdges)
{
    const int16_t dot = Make({"9"});
    EXPECT_EQ(Read(CompositeMask(Make({".....", ".111.", ".111.", ".111.", "....."}), dot)),
              (Picture{
                  ".......",
                  ".999...",
                  ".9.9...",
                  ".999...",
                  ".......",
                  ".......",
                  ".......",
              }))
        << "the inside pixel is no row's or column's first or last";
}

TEST_F(SpriteToolboxTest, CompositeMaskSizesByTheBrushsOwnAxesAndKeepsTheBrush)
{
    // A brush wider than it is high: the margins follow its width across and
    // its height down, and only its one row is read.
    const int16_t brush = Make({"1234"});
    // With a brush of 4 by 1 the result is 3 + 2 * 4 = 11 wide and 3 + 2 * 1 = 5 high. The single
    // opaque pixel at (1, 1) puts the brush's left end there, covering columns 1 to 4.
    const int16_t shape = Make({"...", ".5.", "..."});
    const Picture expected{
        "...........", ".1234......", "...........", "...........", "...........",
    };
    EXPECT_EQ(Read(CompositeMask(shape, brush)), expected);
    EXPECT_EQ(Read(CompositeMask(shape, brush)), expected) << "the brush is still there";
    // A blank picture on either side, brush or shape, gives the blank picture back.
    EXPECT_EQ(CompositeMask(shape, 2), 2);
    EXPECT_EQ(CompositeMask(2, brush), 2);
}

TEST_F(SpriteToolboxTest, PaintAndOutlineStayInsideTheSprite)
{
    const int16_t s = Make({"....", "....", "....", "...."});
    // Left and bottom are cut to the sprite, so columns 0 and 1 of rows 1 to 3 take the 4. Right
    // and bottom edges are exclusive.
    PaintSpriteRect(s, CRect16(-3, 1, 2, 9), 4, false);
    // The frame's right side would be column 8, outside the sprite, so it is dropped rather than
    // pulled in to the last column: row 1 keeps only the left side, at column 1. The bottom side
    // is row 2, one above the exclusive edge 3.
    OutlineSpriteRect(s, CRect16(1, 0, 9, 3), 6, false);
    EXPECT_EQ(Read(s), (Picture{".666", "46..", "4666", "44.."}));
    const int16_t line = Make({"...", "...", "..."});
    // With true as the last argument the colour is a colour number to be mapped to a palette
    // index; with false, as above, it is the index itself.
    OutlineSpriteRect(line, CRect16(0, 1, 3, 2), 1, true);
    EXPECT_EQ(Read(line), (Picture{"...", ";;;", "..."}))
        << "a one-pixel-high frame is one row, in colour number 1 (index 11)";
}

TEST_F(SpriteToolboxTest, SameShapeComparesOpaquenessAndCountsOutsideAsClear)
{
    // Two cells of a strip: the second is the first in other colours, the
    // third differs in shape.
    const int16_t strip = Make({".1.", "11.", ".2.", "22.", ".3.", "3.3"});
    EXPECT_TRUE(SameShape(strip, CRect16(0, 0, 3, 2), CPoint16(0, 2)));
    // The lower rows decide it: "11." against "3.3" differs in columns 1 and 2, while the upper
    // rows match.
    EXPECT_FALSE(SameShape(strip, CRect16(0, 0, 3, 2), CPoint16(0, 4)));
    // The point is an offset added to the area, not a position: rows 4 and 5 moved down by 2 are
    // compared with rows 6 and 7, which lie below the six-row strip.
    EXPECT_FALSE(SameShape(strip, CRect16(0, 4, 3, 6), CPoint16(0, 2)))
        << "opaque pixels against the outside";
    EXPECT_TRUE(SameShape(strip, CRect16(0, 0, 3, 40), CPoint16(0, 0))) << "the area is cut";
}

TEST_F(SpriteToolboxTest, DissolvesCheckTheirSizesAndStepCounts)
{
    const int16_t target = Make({"11", "11"});
    DissolveCopy(Make({"222", "222"}), target, CPoint16(0, 0), 3, 0);
    EXPECT_EQ(Read(target), (Picture{"11", "11"})) << "another size copies nothing";
    // Clear pixels are copied as well, so the 1s under the source's dots become 0 instead of
    // showing through.
    DissolveCopy(Make({"2.", ".2"}), target, CPoint16(0, 0), 0, 0);
    EXPECT_EQ(Read(target), (Picture{"2.", ".2"})) << "no steps count as one";
    // A negative step count also clears everything in one call.
    DissolveOut(target, CPoint16(0, 0), -4, 0);
    EXPECT_EQ(Read(target), (Picture{"..", ".."}));
}

TEST_F(SpriteToolboxTest, ShufflesStayInsideTheArrayAndMapsStretch)
{
    NArray<int16_t> values(5, 5);
    for (int16_t i = 0; i < 5; ++i)
        values.GetAt(i) = i;
    // Both ends of the range lie outside the five elements. The order that comes out is not fixed,
    // so the values are sorted before comparing; a lost or doubled value would still show.
    ShuffleRange(values, -3, 99);
    std::vector<int16_t> seen;
    for (int16_t i = 0; i < 5; ++i)
        seen.push_back(values.GetAt(i));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int16_t>{0, 1, 2, 3, 4})) << "a permutation of the same values";

    const int16_t stretched = MapSpriteToRect(Make({"12", "34"}), 4, 4);
    // A positive number means a sprite was made; its size is checked from below only, so it may be
    // larger than the 4 by 4 asked for.
    ASSERT_GT(stretched, 0);
    EXPECT_GE(GetSpriteWidth(stretched), 4);
    EXPECT_GE(GetSpriteHeight(stretched), 4);
}

TEST(ToolboxRectangles, EdgesCountAsTheTableSays)
{
    const CRect16 screen(0, 0, 640, 480);
    // Each side has a bit of its own: left with below gives 10, right with above gives 5, and the
    // two results share no bit.
    EXPECT_EQ(RectOutcode(-5, 500, &screen), 10);
    EXPECT_EQ(RectOutcode(640, 480, &screen), 0) << "the far edges are inside";
    EXPECT_EQ(RectOutcode(641, -1, &screen), 5);
    EXPECT_TRUE(PtInRectInclusive(640, 480, &screen));
    EXPECT_FALSE(PtInRectInclusive(641, 0, &screen));
    CRect16 r(10, 20, 31, 41);
    CenterRectOnScreen(&r);
    // The rectangle is 21 by 21, so the spare pixel goes to the left and top: 310 free on the left
    // and 640 - 331 = 309 on the right.
    EXPECT_EQ(r, CRect16(310, 230, 331, 251));
    GrowRect16(&r, -5);
    // A negative amount shrinks: every edge moves in by 5, so the width falls by 10, from 21 to
    // 11.
    EXPECT_EQ(r, CRect16(315, 235, 326, 246));
    CRect16 u;
    const CRect16 other(0, 300, 1, 301);
    UnionRect16(&r, &other, &u);
    EXPECT_EQ(u, CRect16(0, 235, 326, 301));
}

// The near and far edges are treated differently: a negative left or top is moved to 0, but a
// right edge past the sprite makes the call return false with that edge unchanged. Callers must
// therefore test the result before drawing.
TEST_F(SpriteToolboxTest, ClippingRefusesFarEdgesBeyondTheSprite)
{
    const int16_t s = CreateBlankSprite(100, 100, 1);
    CRect16 a(-10, -10, 50, 50);
    EXPECT_TRUE(ClipRectToSprite(&a, s));
    EXPECT_EQ(a, CRect16(0, 0, 50, 50));
    CRect16 b(10, 10, 150, 50);
    EXPECT_FALSE(ClipRectToSprite(&b, s));
    EXPECT_EQ(b.right, 150);
    // Moving the left edge to 0 puts it past the right edge at -2, so the rectangle is empty and
    // refused.
    CRect16 c(-10, 5, -2, 9);
    EXPECT_FALSE(ClipRectToSprite(&c, s)) << "nothing left";
}

TEST_F(SpriteToolboxTest, FillsFramesLinesAndClearsOnSmallSprites)
{
    const int16_t fill = Make({"........", "........", "........"});
    const CRect16 r(2, 1, 7, 3);
    // The pattern goes down low byte first, as 1, 2, 3, 4. Column 2 is rounded down to 0, a
    // multiple of 4, and 5 pixels hold one whole pattern, so columns 0 to 3 are written in rows 1
    // and 2.
    FillSpriteRect(fill, &r, 0x04030201);
    EXPECT_EQ(Read(fill), (Picture{"........", "1234....", "1234...."}))
        << "from the aligned column, one whole pattern for 5 pixels";
    const CRect16 beyond(0, 0, 9, 3);
    FillSpriteRect(fill, &beyond, 0x09090909);
    EXPECT_EQ(Read(fill)[0], "........") << "a rectangle beyond the sprite fills nothing";

    const int16_t lines = Make({".....", ".....", ".....", "....."});
    // Given from right to left, the line still covers columns 1 to 3: the end left out is the
    // larger coordinate, here the starting point 4.
    DrawSpriteLine(lines, 4, 0, 1, 0, 7);
    DrawSpriteLine(lines, 0, 1, 0, 9, 5);
    DrawSpriteLine(lines, 1, 1, 3, 3, 9);
    EXPECT_EQ(Read(lines), (Picture{".777.", "5....", "5....", "5...."}))
        << "the end is left out, the sprite's edge stops the line, a slanted line draws nothing";

    const int16_t clear = Make({"9999", "9999", "9999", "9999"});
    // Far edges are inclusive and cut to 3, near edges are raised to 1, so row 0 and column 0
    // survive even though the rectangle covers them.
    const CRect16 all(-3, -3, 4, 4);
    ClearSpriteRect(&all, clear);
    EXPECT_EQ(Read(clear), (Picture{"9999", "9...", "9...", "9..."}))
        << "kept inside the sprite, from row and column 1";
    const CRect16 inner(1, 1, 2, 1);
    const int16_t clear2 = Make({"9999", "9999", "9999"});
    ClearSpriteRect(&inner, clear2);
    EXPECT_EQ(Read(clear2), (Picture{"9999", "9..9", "9999"})) << "both far edges included";
}

// Runs the waiting and alert helpers against module 3, whose items are numbered 3000 plus the
// number the helpers are given. Two scripts do nothing but wait, and two string lists supply the
// alert's wording: a two-byte count, low byte first, then zero-terminated strings.
class GlueWaitTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        AddItem(3, "ANI", 3500, ScriptItem({{3, 6}, {0, 0}, {0xFFFF, 0}})); // wait 6 ticks
        AddItem(3, "IST", 3988, {2,   0,   'N', 'o', ' ', 'f', 'i', 'l', 'e', 0,
                                 'N', 'o', 't', ' ', 'y', 'o', 'u', 'r', 's', 0});
        AddItem(3, "IST", 3100, {2, 0, 'A', 0, 'B', 'C', 0});
        AddItem(3, "ANI", 3501, ScriptItem({{3, 12}, {0, 0}, {0xFFFF, 0}})); // wait 12 ticks
        Start();
        app.EnterModule(3, 1);
    }
    size_t Anims() { return app.GetAnimList()->GetCount(); }
};

TEST_F(GlueWaitTest, APictureSequenceOfItsOwnWaitsForTheLongestAndLeavesNothing)
{
    const size_t before = Anims();
    const uint32_t start = TickCount();
    // Two pictures from 500 on use scripts 500 and 501, which wait 6 and 12 ticks. At least 12
    // must pass, and the animation count must then be back where it was.
    EXPECT_FALSE(ShowPictureSequence(500, 2, false, false, nullptr));
    EXPECT_GE(TickCount() - start, 12u);
    EXPECT_EQ(Anims(), before);

    CCorAnim* given[1] = {NewAnim(0, 0, 2)};
    // With the caller's own animations the call returns at once, so the script is still running
    // and the status is not yet 1, the value a finished one has.
    EXPECT_FALSE(ShowPictureSequence(500, 1, false, false, given)) << "no wait";
    EXPECT_EQ(Anims(), before + 1) << "given animations stay the caller's";
    EXPECT_NE(GetAnimStatus(given[0]), 1);
}

TEST_F(GlueWaitTest, WaitsEndOnAPressThatStaysQueued)
{
    CCorAnim* anim = NewAnim(0, 0, 2);
    AnimLoadScript(anim, 501);
    queue.InjectMouseDown(platform::NullEventQueue::Button::Left, 5, 5);
    // The press was queued beforehand, so the wait ends with true without taking it. That is why
    // the sound wait after it ends on the same press.
    EXPECT_TRUE(WaitAnimationsOrClick());
    EXPECT_EQ(GetMouseClick(0), 1) << "the press stays queued";
    EXPECT_TRUE(WaitSoundsOrClick());
    // Passing 1 takes the press off the queue; without this the next wait would end on it again
    // instead of running to the script's end.
    GetMouseClick(1);
    EXPECT_FALSE(WaitAnimationsOrClick());
    EXPECT_EQ(GetAnimStatus(anim), 1);
    EXPECT_FALSE(WaitSoundsOrClick()) << "no sound plays";
}

TEST(ShortPairs, LookUpWithinTheTable)
{
    // The first element counts the pairs, here 7 to 70 and 8 to 80. The second argument is the
    // length of the whole table, so 3 leaves room for the first pair only and 8 is not found.
    const int16_t table[] = {2, 7, 70, 8, 80};
    EXPECT_EQ(LookupShortPair(table, 5, 8), 80);
    EXPECT_EQ(LookupShortPair(table, 5, 9), -1);
    EXPECT_EQ(LookupShortPair(table, 3, 8), -1) << "the count says more than the table holds";
    const int16_t empty[] = {0};
    EXPECT_EQ(LookupShortPair(empty, 1, 0), -1);
}

TEST_F(GlueWaitTest, TheErrorAlertNamesTheCodeThePlaceAndTheCause)
{
    box.Answer(platform::IDRETRY);
    EXPECT_EQ(ErrorAlert(7, 0, 3, 0, 4), platform::IDRETRY);
    ASSERT_EQ(box.Log().size(), 1u);
    // List number 0 gives no text, so the place and the description stay empty between their full
    // stops.
    EXPECT_EQ(box.Log()[0].text, "Error: 7.   At: .  .");
    EXPECT_EQ(box.Log()[0].style & platform::MB_TYPEMASK, unsigned(platform::MB_ABORTRETRYIGNORE));
    EXPECT_EQ(ErrorAlert(-40, 3333, 1, 0, 1), platform::IDABORT) << "a missing list is no text";
    EXPECT_EQ(box.Log()[1].text, "Error: -40.   At: .  .");
    // Entry numbers start at 1, so entry 2 of list 100 is "BC". It is given for both place and
    // description, but the cause from list 988 replaces the description.
    ErrorAlert(13, 100, 2, 100, 2);
    EXPECT_EQ(box.Log()[2].text, "Error: 13.   At: BC.  No file.") << "code 13 names its own cause";

    // The other file causes say why after what went wrong, when the list
    // has their text; a file given is named last.
    const struct
    {
        int32_t code;
        int16_t whatList;
        const char* text;
        const char* file = "";
    } causes[] = {
        {5, 100, "Error: 5.   At: BC.  A.  Not yours."},
        {5, 0, "Error: 5.   At: BC.  Not yours."},
        {4, 100, "Error: 4.   At: BC.  A."},
        {0, 100, "Error: 0.   At: BC.  A."},
        {5, 100, "Error: 5.   At: BC.  A.  Not yours.  File: /srv/a b.ltb.", "/srv/a b.ltb"},
        {5, 0, "Error: 5.   At: BC.  Not yours.  File: /t.ltb.", "/t.ltb"},
        {13, 100, "Error: 13.   At: BC.  No file.  File: /t.ltb.", "/t.ltb"},
    };
    for (const auto& c : causes) {
        box.Clear();
        // Entry 1 supplies the description "A" and entry 2 the place "BC". With list 0 the empty
        // description is dropped when a cause follows, so no bare full stop is left.
        ErrorAlert(c.code, c.whatList, 1, 100, 2, c.file);
        ASSERT_EQ(box.Log().size(), 1u);
        EXPECT_EQ(box.Log()[0].text, c.text);
    }
}

TEST(ToolboxBytes, SwapsAndDecimals)
{
    uint8_t d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    SwapBytes8(d);
    EXPECT_EQ(d[0], 8);
    EXPECT_EQ(d[7], 1);
    SwapBytes2(d);
    EXPECT_EQ(d[0], 7);
    uint16_t v = 0x1234;
    SwapU16(&v);
    EXPECT_EQ(v, 0x3412);
    char text[12];
    // The lowest 32-bit value has no positive counterpart, so simply negating it would overflow.
    // Its 11 characters and the terminator fill the 12-byte buffer exactly.
    IntToString(-2147483647 - 1, text);
    EXPECT_STREQ(text, "-2147483648");
    char small[4];
    GetPrefsText(small, sizeof small);
    // Four bytes leave room for three characters and the terminator, which must be there for the
    // string to be built from the buffer.
    EXPECT_LE(std::string(small).size(), 3u);
}

} // namespace
