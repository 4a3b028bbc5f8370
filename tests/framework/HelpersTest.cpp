// The sprite and key helpers the framework stands on.

#include "FrameworkFixture.h"

#include "framework/DrawingHelpers.h"
#include "framework/KeyTranslation.h"
#include "framework/SpriteGlue.h"
#include "framework/SpritePixels.h"

using namespace fwtest;

namespace {

// Checks the pixel helpers on small run-time sprites and the key translation both through the
// input queue and as a plain table. Sprite builds a blank 20 x 20 picture with a few set pixels,
// so each expected hit, rectangle or copy can be worked out by hand. The queue test relies on
// messages being taken before the extended flag is read, while the table test passes its state in
// and needs no engine.
class SpriteHelpersTest : public FrameworkTest
{
protected:
    void SetUp() override
    {
        Start();
        app.EnterModule(3, 1);
    }
    // A 20 x 20 run-time sprite with the given pixels set.
    int16_t Sprite(std::initializer_list<std::pair<int, int>> pixels, uint8_t colour = 9)
    {
        const int16_t id = CreateBlankSprite(20, 20, 1);
        // Index 0 counts as transparent in the helpers, so after this fill the listed pixels are
        // the sprite's only opaque ones.
        FillSprite(id, 0, false);
        SpritePixels px(id);
        for (auto [x, y] : pixels)
            px.At(x, y) = colour;
        return id;
    }
};

TEST_F(SpriteHelpersTest, TheToleranceReachesThreeBackButTwoForward)
{
    const int16_t s = Sprite({{10, 10}});
    EXPECT_TRUE(MaskHitTest(10, 10, s, 0, 0, false));
    EXPECT_FALSE(MaskHitTest(11, 10, s, 0, 0, false));
    // A tolerant test at x looks from x - 3 to x + 2. The pixel at 10 is therefore hit from 8 (8 +
    // 2) up to 13 (13 - 3), while 14 stops at 11 and 7 stops at 9.
    EXPECT_TRUE(MaskHitTest(13, 13, s, 0, 0, true));
    EXPECT_FALSE(MaskHitTest(14, 10, s, 0, 0, true));
    EXPECT_TRUE(MaskHitTest(8, 8, s, 0, 0, true));
    EXPECT_FALSE(MaskHitTest(7, 10, s, 0, 0, true));
    EXPECT_TRUE(MaskHitTest(110, 210, s, 100, 200, false)) << "relative to the origin";
    const int16_t edge = Sprite({{0, 5}, {5, 0}});
    // Both points lie exactly on an opaque pixel, so the misses come from the edge rule and not
    // from the distance.
    EXPECT_FALSE(MaskHitTest(0, 5, edge, 0, 0, true)) << "column 0 never hits";
    EXPECT_FALSE(MaskHitTest(5, 0, edge, 0, 0, false)) << "row 0 never hits";
    EXPECT_FALSE(MaskHitTest(5, 5, 2, 0, 0, true)) << "no picture";
}

TEST_F(SpriteHelpersTest, OpaqueBoundsAreTheSmallestRectangleInsideTheArea)
{
    // Right and bottom are exclusive: one pixel at (3, 7) gives a rectangle ending at (4, 8).
    EXPECT_EQ(GetOpaqueBounds(Sprite({{3, 7}}), kNoRect), CRect16(3, 7, 4, 8));
    // Columns 3 to 12 and rows 2 to 7 are spanned, though neither pixel is at the corner (3, 2).
    EXPECT_EQ(GetOpaqueBounds(Sprite({{3, 7}, {12, 2}}), kNoRect), CRect16(3, 2, 13, 8));
    const CRect16 none = GetOpaqueBounds(Sprite({}), kNoRect);
    // An empty sprite is recognised by top equal to bottom; the other two sides are not checked.
    EXPECT_EQ(none.top, none.bottom);
    // An area reaching outside the sprite is cut to it.
    EXPECT_EQ(GetOpaqueBounds(Sprite({{19, 19}}), CRect16(-50, -50, 500, 500)),
              CRect16(19, 19, 20, 20));
}

TEST_F(SpriteHelpersTest, CopiesSkipByTheSourceIndexAndStayInside)
{
    const int16_t source = Sprite({{1, 1}, {2, 1}}, 5);
    {
        SpritePixels px(source);
        px.At(2, 1) = 6;
    }
    const int16_t dest = Sprite({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 8);
    uint8_t map[256];
    for (int i = 0; i < 256; ++i)
        map[i] = uint8_t(i);
    // The map leaves each index as it is except 5, which becomes 0. That tells a 0 in the source
    // from a 0 made by the map.
    map[5] = 0;
    // Source row 1 holds 0, 5, 6, 0 and lands on four pixels of 8. Mode 1 tests the index before
    // mapping it, so the row becomes 8, 0, 6, 8.
    CopySpriteRect(source, CRect16(0, 1, 4, 2), dest, CPoint16(0, 0), 1, map);
    SpritePixels px(dest);
    EXPECT_EQ(px.At(0, 0), 8) << "a 0 in the source is skipped";
    EXPECT_EQ(px.At(1, 0), 0) << "a 5 maps to 0 and is written";
    EXPECT_EQ(px.At(2, 0), 6);
    EXPECT_EQ(px.At(3, 0), 8);
    // The area reaches past the source and the target point leaves just 5 x 5 pixels of room, so
    // the copy has to be cut on both sides.
    CopySpriteRect(source, CRect16(-5, -5, 50, 50), dest, CPoint16(15, 15), 0, nullptr);
    CopySpriteRect(source, CRect16(0, 0, 20, 20), dest, CPoint16(0, 0), 2, nullptr);
    // The source has 0 at this pixel, so a plain copy of the whole sprite would have cleared the
    // 8.
    EXPECT_EQ(px.At(0, 0), 8) << "mode 2 copies nothing";
    // Each call makes a new sprite, so equality here means equal pixels and not the same id.
    EXPECT_TRUE(SpritesEqual(Sprite({{4, 4}}), Sprite({{4, 4}})));
    EXPECT_FALSE(SpritesEqual(Sprite({{4, 4}}), Sprite({{4, 5}})));
}

TEST_F(SpriteHelpersTest, ADissolveOfOneStepClearsEverything)
{
    const int16_t s = Sprite({{1, 1}, {19, 19}, {7, 3}});
    const uint32_t before = TickCount();
    DissolveOut(s, CPoint16(0, 0), 1, 3);
    // The last argument asks for a duration in ticks. The unsigned difference stays right even if
    // the tick count wraps.
    EXPECT_GE(TickCount() - before, 3u);
    EXPECT_EQ(GetOpaqueBounds(s, kNoRect).top, GetOpaqueBounds(s, kNoRect).bottom);
    const int16_t target = Sprite({});
    const int16_t picture = Sprite({{2, 2}, {17, 4}});
    DissolveCopy(picture, target, CPoint16(0, 0), 5, 0);
    // Whatever order the five steps take, together they must leave an exact copy.
    EXPECT_TRUE(SpritesEqual(target, picture));
}

TEST(ColourNumbers, LeaveTheSystemEntriesOut)
{
    // Number 0 stays 0; the others move up by ten, so 1 gives 11. The result is not cut to a byte,
    // as 255 gives 265, while 256 gives 10 and not 266.
    EXPECT_EQ(ColorNumberToPaletteIndex(0), 0);
    EXPECT_EQ(ColorNumberToPaletteIndex(1), 11);
    EXPECT_EQ(ColorNumberToPaletteIndex(256), 10);
    EXPECT_EQ(ColorNumberToPaletteIndex(255), 265);
}

// The lock keys' states and the extended flag of the key being handled come
// from the keyboard as the queue reports it.
TEST_F(SpriteHelpersTest, KeysReadTheLockStatesAndTheExtendedFlagOfTheirMessage)
{
    // Empties the queue. The extended flag belongs to the message last taken, so each injected key
    // has to be taken before the flag is checked.
    auto take = [this] {
        platform::Message m;
        while (queue.Peek(m, platform::kAnyWindow, 0, 0, platform::PM_REMOVE)) {
        }
    };
    // Without Num Lock the keypad's End is a 1, and the separate Delete
    // (extended) a delete character.
    queue.InjectKeyDown(platform::VK_END);
    take();
    EXPECT_EQ(VirtualKeyToChar(platform::VK_END, true, false), '1');
    queue.InjectKeyDown(platform::VK_DELETE, platform::KeyModifiers{.extended = true});
    take();
    EXPECT_TRUE(CurrentKeyTranslationState().extended);
    EXPECT_EQ(VirtualKeyToChar(platform::VK_DELETE, false, true), 127);
    // The same End key gave '1' above. It gives 0 now because the flag of the Delete message still
    // holds: the state decides, not the key code.
    EXPECT_EQ(VirtualKeyToChar(platform::VK_END, true, false), 0) << "the separate End";

    queue.InjectKeyPress(platform::VK_NUMLOCK);
    queue.InjectKeyPress(0x61); // keypad 1
    take();
    EXPECT_TRUE(CurrentKeyTranslationState().numLock);
    // The keypad key's message has replaced the Delete's, and with it the extended flag.
    EXPECT_FALSE(CurrentKeyTranslationState().extended);
    EXPECT_EQ(VirtualKeyToChar(0x61, true, false), '1');
    queue.InjectKeyPress(platform::VK_NUMLOCK);
    // Nothing was taken since the second press, so the lock state follows the key as soon as it is
    // injected.
    EXPECT_FALSE(CurrentKeyTranslationState().numLock);
    EXPECT_FALSE(CurrentKeyTranslationState().capsLock);
}

struct KeyCase
{
    int vk;
    // Tells keypad keys from others with the same meaning. The Num Lock digits do not need it: 105
    // gives '9' with false.
    bool keypad;
    // Lets the separate Delete (46, extended) give 127; without it the same key gives 0.
    bool wantDelete;
    KeyTranslationState state;
    // An int, as 0 stands for no character and codes above 127 such as 190 occur.
    int expected;
};

class KeyTranslationTable : public ::testing::TestWithParam<KeyCase>
{
};

// Shift and Caps Lock cancel out for letters: 'A' with both gives 'a'. Caps Lock leaves other keys
// alone, so 49 stays 49 with it and becomes 33 only with Shift. Key 36 gives '7' from the keypad
// but 0 when extended.
TEST_P(KeyTranslationTable, GivesTheUsCharacter)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(TranslateVirtualKey(c.vk, c.keypad, c.wantDelete, c.state), c.expected);
}

// state: shift, caps lock, num lock, extended
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslationTable,
    ::testing::Values(KeyCase{'A', false, false, {}, 'a'},
                      KeyCase{'A', false, false, {true, false, false, false}, 'A'},
                      KeyCase{'A', false, false, {false, true, false, false}, 'A'},
                      KeyCase{'A', false, false, {true, true, false, false}, 'a'},
                      KeyCase{49, false, false, {true, true, false, false}, 33},
                      KeyCase{49, false, false, {false, true, false, false}, 49},
                      KeyCase{186, false, false, {false, true, false, false}, ';'},
                      KeyCase{186, false, false, {true, false, false, false}, ':'},
                      KeyCase{222, false, false, {true, false, false, false}, '"'},
                      KeyCase{190, false, false, {}, 190},
                      KeyCase{96, true, false, {false, false, true, false}, '0'},
                      KeyCase{105, false, false, {false, false, true, false}, '9'},
                      KeyCase{110, true, false, {false, false, true, false}, '.'},
                      KeyCase{106, true, false, {}, '*'}, KeyCase{36, true, false, {}, '7'},
                      KeyCase{12, true, false, {}, '5'},
                      KeyCase{36, true, false, {false, false, false, true}, 0},
                      KeyCase{46, false, true, {false, false, false, true}, 127},
                      KeyCase{46, false, false, {false, false, false, true}, 0},
                      KeyCase{' ', false, false, {}, ' '}, KeyCase{0x70, false, false, {}, 0}));

} // namespace
