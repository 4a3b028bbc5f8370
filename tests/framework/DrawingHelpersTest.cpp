// The sprite toolbox: outlines made from a picture's shape, pixel by pixel.

#include "FrameworkFixture.h"

#include "framework/DrawingHelpers.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"

#include <string>
#include <vector>

using namespace fwtest;

namespace {

using Picture = std::vector<std::string>;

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
        const int16_t id = CreateBlankSprite(int16_t(rows[0].size()), int16_t(rows.size()), 1);
        SpritePixels px(id);
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                px.At(int(x), int(y)) = rows[y][x] == '.' ? 0 : uint8_t(rows[y][x] - '0');
        return id;
    }
    static Picture Read(int16_t id)
    {
        SpritePixels px(id);
        Picture rows;
        for (int y = 0; y < px.Height(); ++y) {
            std::string row;
            for (int x = 0; x < px.Width(); ++x)
                row += px.At(x, y) == 0 ? '.' : char('0' + px.At(x, y));
            rows.push_back(row);
        }
        return rows;
    }
};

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
    EXPECT_EQ(GrowMask(2, 7), 2) << "the blank picture";
    EXPECT_EQ(GrowMask(-7, 7), 2) << "no sprite";
}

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
    const int16_t shape = Make({"...", ".5.", "..."});
    const Picture expected{
        "...........", ".1234......", "...........", "...........", "...........",
    };
    EXPECT_EQ(Read(CompositeMask(shape, brush)), expected);
    EXPECT_EQ(Read(CompositeMask(shape, brush)), expected) << "the brush is still there";
    EXPECT_EQ(CompositeMask(shape, 2), 2);
    EXPECT_EQ(CompositeMask(2, brush), 2);
}

TEST_F(SpriteToolboxTest, PaintAndOutlineStayInsideTheSprite)
{
    const int16_t s = Make({"....", "....", "....", "...."});
    PaintSpriteRect(s, CRect16(-3, 1, 2, 9), 4, false);
    OutlineSpriteRect(s, CRect16(1, 0, 9, 3), 6, false);
    EXPECT_EQ(Read(s), (Picture{".666", "46..", "4666", "44.."}));
    const int16_t line = Make({"...", "...", "..."});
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
    EXPECT_FALSE(SameShape(strip, CRect16(0, 0, 3, 2), CPoint16(0, 4)));
    EXPECT_FALSE(SameShape(strip, CRect16(0, 4, 3, 6), CPoint16(0, 2)))
        << "opaque pixels against the outside";
    EXPECT_TRUE(SameShape(strip, CRect16(0, 0, 3, 40), CPoint16(0, 0))) << "the area is cut";
}

TEST(ToolboxRectangles, EdgesCountAsTheTableSays)
{
    const CRect16 screen(0, 0, 640, 480);
    EXPECT_EQ(RectOutcode(-5, 500, &screen), 10);
    EXPECT_EQ(RectOutcode(640, 480, &screen), 0) << "the far edges are inside";
    EXPECT_EQ(RectOutcode(641, -1, &screen), 5);
    EXPECT_TRUE(PtInRectInclusive(640, 480, &screen));
    EXPECT_FALSE(PtInRectInclusive(641, 0, &screen));
    CRect16 r(10, 20, 31, 41);
    CenterRectOnScreen(&r);
    EXPECT_EQ(r, CRect16(310, 230, 331, 251));
    GrowRect16(&r, -5);
    EXPECT_EQ(r, CRect16(315, 235, 326, 246));
    CRect16 u;
    const CRect16 other(0, 300, 1, 301);
    UnionRect16(&r, &other, &u);
    EXPECT_EQ(u, CRect16(0, 235, 326, 301));
}

TEST_F(SpriteToolboxTest, ClippingRefusesFarEdgesBeyondTheSprite)
{
    const int16_t s = CreateBlankSprite(100, 100, 1);
    CRect16 a(-10, -10, 50, 50);
    EXPECT_TRUE(ClipRectToSprite(&a, s));
    EXPECT_EQ(a, CRect16(0, 0, 50, 50));
    CRect16 b(10, 10, 150, 50);
    EXPECT_FALSE(ClipRectToSprite(&b, s));
    EXPECT_EQ(b.right, 150);
    CRect16 c(-10, 5, -2, 9);
    EXPECT_FALSE(ClipRectToSprite(&c, s)) << "nothing left";
}

TEST_F(SpriteToolboxTest, FillsFramesLinesAndClearsOnSmallSprites)
{
    const int16_t fill = Make({"........", "........", "........"});
    const CRect16 r(2, 1, 7, 3);
    FillSpriteRect(fill, &r, 0x04030201);
    EXPECT_EQ(Read(fill), (Picture{"........", "1234....", "1234...."}))
        << "from the aligned column, one whole pattern for 5 pixels";
    const CRect16 beyond(0, 0, 9, 3);
    FillSpriteRect(fill, &beyond, 0x09090909);
    EXPECT_EQ(Read(fill)[0], "........") << "a rectangle beyond the sprite fills nothing";

    const int16_t lines = Make({".....", ".....", ".....", "....."});
    DrawSpriteLine(lines, 4, 0, 1, 0, 7);
    DrawSpriteLine(lines, 0, 1, 0, 9, 5);
    DrawSpriteLine(lines, 1, 1, 3, 3, 9);
    EXPECT_EQ(Read(lines), (Picture{".777.", "5....", "5....", "5...."}))
        << "the end is left out, the sprite's edge stops the line, a slanted line draws nothing";

    const int16_t clear = Make({"9999", "9999", "9999", "9999"});
    const CRect16 all(-3, -3, 4, 4);
    ClearSpriteRect(&all, clear);
    EXPECT_EQ(Read(clear), (Picture{"9999", "9...", "9...", "9..."}))
        << "kept inside the sprite, from row and column 1";
    const CRect16 inner(1, 1, 2, 1);
    const int16_t clear2 = Make({"9999", "9999", "9999"});
    ClearSpriteRect(&inner, clear2);
    EXPECT_EQ(Read(clear2), (Picture{"9999", "9..9", "9999"})) << "both far edges included";
}

} // namespace
