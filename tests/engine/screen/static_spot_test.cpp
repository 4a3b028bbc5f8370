/*
 * Tests what a module screen shows and reacts to: statics, which are sprites placed on a page,
 * spots, which are clickable rectangles with or without a bit mask, and control-bar icons.
 * Sprites, hot spots and spot items are packed with a ResFileWriter and handed to MediaEnv as
 * block 1. The tests then place or click things and read the result from page pixels, the dirty
 * list or return values. Clicks come back through hooks on the environment, staticClicked and
 * onSwitch, or through a spot's own action.
 */
#include "media_env.h"

#include "engine/media/CCorIcon.h"
#include "engine/media/CSpot.h"

namespace {

using screentest::MediaEnv;
using screentest::SolidSprite;
using screentest::SpriteItem;

uint8_t Pixel(const COffScreen& page, int x, int y)
{
    return page.GetPixel(x, y);
}

class StaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reswriter::ResFileWriter w;
        w.Add("SPR", 1003, SolidSprite(8, 8, 5));
        w.Add("SPR", 1004, SolidSprite(8, 8, 6));
        // Column 0 see-through, the rest opaque.
        w.Add("SPR", 1005, SpriteItem(5, 5, [](int x, int) { return x == 0 ? 0 : 4; }));
        w.Add("SPR", 1006, SolidSprite(5, 5, 4));
        // Entry 3 belongs to sprite 1003, since ids in the list are relative to the module's 1000.
        // It puts that sprite's anchor at (10, 5).
        w.Add("HT#", 1000, screentest::HotSpots({{3, 10, 5}}));
        env.Block(1, w);
        env.cache.LoadHotSpots(1000);
        // No sprite here uses colour 7, so a 7 on the page means background.
        env.page.Fill(7);
    }
    MediaEnv env;
};

TEST_F(StaticTest, AnchorMovesByHotSpotAndClickReachesModule)
{
    std::vector<int16_t> clicked;
    env.staticClicked = [&](CCorStatic*, int16_t id) {
        clicked.push_back(id);
        return int16_t(1);
    };
    const int32_t index = env.statics->Add(&env.page, {30, 20}, 1003, true, true);
    ASSERT_GE(index, 0);
    // The anchor goes to (30, 20), so the top left corner is (30 - 10, 20 - 5) = (20, 15).
    EXPECT_EQ(env.statics->GetAt(index)->GetPosition(), (DibPoint{20, 15}));
    EXPECT_EQ(Pixel(env.page, 20, 15), 5);
    EXPECT_EQ(Pixel(env.page, 19, 15), 7);
    EXPECT_TRUE(env.statics->HitTest({20, 15}, false));
    // The hook gets the id relative to the module: 3 for sprite 1003.
    EXPECT_EQ(clicked, std::vector<int16_t>{3});
}

TEST_F(StaticTest, FullListTakesNothingAndLeavesNoPixels)
{
    for (int i = 0; i < CCorStaticAry::kCapacity; ++i)
        ASSERT_GE(env.statics->Add(&env.page, {0, 0}, 1004, false, true), 0);
    // Filling the list may have marked areas dirty. Emptying it here lets the later check prove
    // that the refused Add marked nothing.
    env.dirty.RemoveAll();
    EXPECT_EQ(env.statics->Add(&env.page, {40, 40}, 1004, true, true), -1);
    EXPECT_EQ(Pixel(env.page, 40, 40), 7);
    EXPECT_TRUE(env.dirty.IsEmpty());
    EXPECT_EQ(env.statics->Count(), CCorStaticAry::kCapacity);
}

TEST_F(StaticTest, StaticAtTheScreenEdgeIsErasedWhole)
{
    // 8 x 8 in the bottom-right corner: its last column and row are the
    // page's last ones.
    const int32_t index = env.statics->Add(&env.page, {56, 40}, 1004, true, true);
    ASSERT_EQ(Pixel(env.page, 63, 47), 6);
    env.statics->Remove(index, &env.page);
    // The whole 8 x 8 area is checked, because an erase that took the last column or row as
    // excluded would leave a line of colour 6 behind.
    for (int y = 40; y < 48; ++y)
        for (int x = 56; x < 64; ++x)
            ASSERT_EQ(Pixel(env.page, x, y), 7) << x << "," << y;
}

TEST_F(StaticTest, RemovingTheLowerStaticRepairsTheUpper)
{
    const int32_t lower = env.statics->Add(&env.page, {10, 10}, 1004, true, true);
    env.statics->Add(&env.page, {14, 14}, 1004 + 2 /*1006: 5 x 5 of 4*/, true, true);
    // The lower static covers 10 to 17 and the upper 14 to 18 in both directions, so erasing the
    // lower also wipes part of the upper, which has to be drawn again.
    env.statics->Remove(lower, &env.page);
    for (int y = 14; y < 19; ++y)
        for (int x = 14; x < 19; ++x)
            ASSERT_EQ(Pixel(env.page, x, y), 4) << x << "," << y;
    EXPECT_EQ(Pixel(env.page, 10, 10), 7);
    // Just above the upper static but inside the removed one, so it has to be background again.
    EXPECT_EQ(Pixel(env.page, 17, 13), 7);
}

TEST_F(StaticTest, TolerantRingStopsAtTheFirstPointInTheStatic)
{
    int clicks = 0;
    env.staticClicked = [&](CCorStatic*, int16_t) { return int16_t(++clicks); };
    env.statics->Add(&env.page, {20, 20}, 1005, false, true);
    // Three to the left: the first ring point inside is on the see-through
    // column, so this static is not hit.
    EXPECT_FALSE(env.statics->HitTest({17, 22}, true));
    // The second static has the same place and size, but its column 0 is opaque, so the same ring
    // point now hits.
    env.statics->DeleteAll();
    env.statics->Add(&env.page, {20, 20}, 1006, false, true);
    EXPECT_TRUE(env.statics->HitTest({17, 22}, true));
    // Without the tolerance only the point itself counts, and it lies 3 pixels left of the static.
    EXPECT_FALSE(env.statics->HitTest({17, 22}, false));
}

TEST_F(StaticTest, MostOverlappedCountsHalves)
{
    env.statics->Add(&env.page, {20, 20}, 1004, false, true); // 20..28
    EXPECT_EQ(env.statics->FindMostOverlapped({15, 20, 25, 30}), 0) << "50 of 100 pixels";
    // This rectangle shares no pixel with the static, and -1 stands for no match, as 0 is a valid
    // index.
    EXPECT_EQ(env.statics->FindMostOverlapped({0, 0, 10, 10}), -1);
}

TEST_F(StaticTest, RemapSkipsPairsPastTheTable)
{
    const int32_t index = env.statics->Add(&env.page, {0, 0}, 1004, true, true);
    const uint8_t record[] = {2, 0, 246, 0, 0, 1};
    env.statics->GetAt(index)->SetColorRemap(record);
    const uint8_t* table = env.statics->GetAt(index)->GetRemapTable();
    ASSERT_NE(table, nullptr);
    // Entry 10 now maps to 11, while 0 and 255, at the two ends of the table, still map to
    // themselves.
    EXPECT_EQ(table[10], 11);
    EXPECT_EQ(table[255], 255);
    EXPECT_EQ(table[0], 0);
}

// --- spots ------------------------------------------------------------------

std::vector<uint8_t> SpotItem(int16_t l, int16_t t, int16_t r, int16_t b,
                              std::vector<uint8_t> mask = {})
{
    // Without a mask the item is just these eight bytes, which LoadFromItem takes as a plain
    // rectangle.
    std::vector<uint8_t> item = screentest::Words({l, t, r, b});
    item.insert(item.end(), mask.begin(), mask.end());
    return item;
}

TEST(SpotLoad, RefusesItemsShorterThanTheyClaim)
{
    MediaEnv env;
    // The expected value is what LoadFromItem returns, 1 for loaded and 0 for refused. A rectangle
    // needs 8 bytes, so 6 are too few. Having no mask bytes is accepted, but once some follow the
    // rectangle the mask must be complete. The last case is refused because its right edge, 5, is
    // less than its left, 10.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> item;
        int expected;
    } cases[] = {
        {"too short for the rectangle", {1, 0, 2, 0, 3, 0}, 0},
        {"plain rectangle", SpotItem(0, 0, 15, 1), 1},
        // 16 x 2 needs 2 bytes a row, 4 in all.
        {"mask one byte short", SpotItem(0, 0, 15, 1, {0xFF, 0xFF, 0xFF}), 0},
        {"whole mask", SpotItem(0, 0, 15, 1, {0xFF, 0xFF, 0xFF, 0xFF}), 1},
        // 9 wide rounds up to 2 bytes, and to an even count.
        {"odd width rounded to even", SpotItem(0, 0, 8, 0, {0xFF, 0x80}), 1},
        {"inverted rectangle", SpotItem(10, 0, 5, 5), 0},
    };
    for (const Case& c : cases) {
        CSpot spot(1100);
        EXPECT_EQ(spot.LoadFromItem(c.item.data(), c.item.size()), c.expected) << c.name;
    }
}

TEST(SpotHitTest, RightEdgeAndMaskBitsMiss)
{
    MediaEnv env;
    CSpot plain(1100);
    auto item = SpotItem(10, 10, 20, 20);
    ASSERT_TRUE(plain.LoadFromItem(item.data(), item.size()));
    // For clicks the right edge is excluded: 19 is inside and 20 is not. The size of a mask counts
    // that edge, so bounds 0 to 3 below need 4 columns of bits.
    EXPECT_TRUE(plain.HitTest({19, 15}));
    EXPECT_FALSE(plain.HitTest({20, 15}));

    CSpot masked(1101);
    // A 4 x 2 mask whose top row is 1 0 1 0.
    auto maskItem = SpotItem(0, 0, 3, 1, {0xA0, 0x00, 0xF0, 0x00});
    ASSERT_TRUE(masked.LoadFromItem(maskItem.data(), maskItem.size()));
    EXPECT_TRUE(masked.HitTest({0, 0}));
    // Inside the bounds, but its bit is 0: 0xA0 starts with 1 0 1 0.
    EXPECT_FALSE(masked.HitTest({1, 0}));
}

TEST(SpotClick, ModuleSwitchTouchesNothingAfterwards)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    w.Add("SPT", 1100, SpotItem(0, 0, 10, 10));
    w.Add("SPT", 1101, SpotItem(0, 0, 10, 10));
    // After the leading 0 come the spot ids. No item 1199 is in the block, so two of the three
    // spots remain.
    w.Add("SP#", 1000, screentest::Words({0, 1100, 1101, 1199}));
    env.Block(1, w);
    auto* list = new CSpotList;
    ASSERT_EQ(list->LoadList(1000), 1);
    ASSERT_EQ(list->GetCount(), 2u) << "a spot without its item is dropped";
    list->FindById(1100)->SetGoToModule(3);
    list->FindById(1100)->SetEnabled(false); // a disabled switch still switches
    int actions = 0;
    // This spot covers the same point as 1100. A click that went on to it after the switch would
    // read a spot already deleted.
    list->FindById(1101)->SetClickAction([](int16_t) {});
    // Leaving the module deletes every spot, and here the list as well.
    env.onSwitch = [&](int) {
        delete list;
        list = nullptr;
        ++actions;
    };
    // The hook deletes the list while ClickAt is still running on it, so after the switch ClickAt
    // may use no member and can only return.
    EXPECT_TRUE(list->ClickAt({5, 5}));
    EXPECT_EQ(env.switches, std::vector<int>{3});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(list, nullptr);
}

// Lives outside the test because the click action captures nothing and so cannot reach a local
// variable.
int16_t g_lastSpot = 0;

TEST(SpotClick, ActionGetsTheModuleRelativeIdUnlessDisabled)
{
    MediaEnv env;
    CSpotList list;
    auto* spot = new CSpot(1105);
    spot->SetBounds({0, 0, 10, 10});
    spot->SetClickAction([](int16_t id) { g_lastSpot = id; });
    list.Add(spot);
    g_lastSpot = 0;
    EXPECT_TRUE(list.ClickAt({1, 1}));
    // 1105 less the module's 1000.
    EXPECT_EQ(g_lastSpot, 105);
    spot->SetEnabled(false);
    g_lastSpot = 0;
    // A disabled spot with an action ignores the click, unlike a disabled spot that switches
    // modules, which still does so.
    EXPECT_FALSE(list.ClickAt({1, 1}));
    EXPECT_EQ(g_lastSpot, 0);
    // FindAt takes no notice of the disabled state. It returns 0 where there is no spot, and x =
    // 10 is already outside, since the right edge is excluded.
    EXPECT_EQ(list.FindAt({1, 1}), 1105);
    EXPECT_EQ(list.FindAt({10, 1}), 0);
}

TEST(SpotStatic, AlignedToLeftAndBottom)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    w.Add("SPR", 1004, SolidSprite(8, 8, 6));
    env.Block(1, w);
    CSpot spot(1100);
    spot.SetBounds({10, 10, 30, 40});
    spot.SetAlignment(CSpot::kAlignLeft | CSpot::kAlignBottom);
    spot.AttachStatic(1004);
    ASSERT_EQ(spot.GetStaticIndex(), 0);
    // Left alignment keeps x at 10. Bottom alignment puts the 8-pixel sprite at 40 - 8 = 32.
    EXPECT_EQ(env.statics->GetAt(0)->GetPosition(), (DibPoint{10, 32}));
    spot.RemoveStatic();
    EXPECT_EQ(spot.GetStaticIndex(), -1);
    EXPECT_EQ(env.statics->Count(), 0);
    spot.AttachStatic(1099); // no such sprite: no static
    EXPECT_EQ(spot.GetStaticIndex(), -1);
}

TEST(SpotHighlight, FrameAroundTheBoundsClippedToThePage)
{
    MediaEnv env;
    env.page.Fill(0);
    CSpot spot(1100);
    spot.SetBounds({0, 10, 10, 20});
    spot.DrawHighlight(env.page);
    // The frame is 2 pixels wide and lies outside the bounds: it starts at row 10 - 2 = 8 and ends
    // at column 11 and row 21. With the left edge at 0 its left side falls off the page and has to
    // be clipped.
    EXPECT_EQ(Pixel(env.page, 0, 8), 9);
    EXPECT_EQ(Pixel(env.page, 11, 21), 9);
    EXPECT_EQ(Pixel(env.page, 10, 15), 9);
    EXPECT_EQ(Pixel(env.page, 5, 15), 0);
    EXPECT_EQ(Pixel(env.page, 12, 15), 0);
}

// --- control-bar icons --------------------------------------------------------

TEST(Icon, MissingOnSpriteShowsTheOffSpriteInBothStates)
{
    MediaEnv env;
    reswriter::ResFileWriter w;
    // The sprite is entirely colour 0, which counts as see-through in a static. Seeing 0 on the
    // page instead of 7 therefore proves that icons are drawn opaque.
    w.Add("SPR", 1003, SpriteItem(4, 4, [](int, int) { return 0; }));
    env.Block(1, w);
    env.page.Fill(7);
    CCorIcon icon;
    icon.Init({5, 5}, 1, 1003, 1099, true);
    const DibRect whole{0, 0, 64, 48};
    env.dirty.AddRect(&whole);
    icon.Draw(env.page, env.dirty);
    EXPECT_EQ(Pixel(env.page, 5, 5), 0) << "drawn opaque, colour 0 included";
    EXPECT_TRUE(icon.HitTest(6, 6));
    icon.SetVisible(false);
    env.dirty.RemoveAll();
    // The icon is already hidden at this point and the dirty list is empty, so this shows that
    // hiding it again still marks its area.
    icon.SetVisible(false);
    EXPECT_FALSE(env.dirty.IsEmpty()) << "hiding redraws what lies under it";
    EXPECT_FALSE(icon.HitTest(6, 6));

    // Neither of its sprites exists. It can't be hit, and changing its state or invalidating it
    // has to work without a picture.
    CCorIcon empty;
    empty.Init({5, 5}, 0, 1098, 1099, true);
    EXPECT_FALSE(empty.HitTest(5, 5));
    empty.SetState(1);
    empty.Invalidate();
}

} // namespace
