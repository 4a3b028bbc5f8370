// The flat module functions for statics, sprites, spots and animations, over
// a module whose picture fills the screen, so that module and screen
// coordinates are the same unless a test enters a module with an origin.

#include "screen_app.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CSpot.h"
#include "engine/media/CSprite.h"
#include "engine/runtime/ScreenApi.h"

namespace {

using namespace screentest;

// Solid sprites can't show which part was copied, so this gives pixels that depend on position.
// The sum wraps at 256: Pattern(10, 10) is 210, but Pattern(19, 14) is 259 and is stored as 3.
uint8_t Pattern(int x, int y)
{
    return uint8_t(100 + x + 10 * y);
}

// Builds module 6 from resources with ids 6000 and up. The tests name them by the short id, so
// sprite 4 is resource 6004 and spot 101 is resource 6101. Each solid sprite has its own colour,
// which lets one background pixel tell what was drawn there; 26 is the bare module picture.
class FlatApiTest : public MainRoadTest
{
protected:
    FlatApiTest()
    {
        reswriter::ResFileWriter w;
        w.Add("PAL", 6000, Palette());
        w.Add("SPR", 6000, SolidSprite(kW, kH, 26));
        w.Add("PNT", 6000, Words({0, 0}));
        w.Add("SPR", 6003, SolidSprite(4, 4, 40));
        w.Add("SPR", 6004, SolidSprite(6, 6, 41));
        w.Add("SPR", 6005, SolidSprite(5, 3, 42));
        // The one sprite here that isn't a single colour, so a crop of it can be checked for the
        // right offset as well as the right size.
        w.Add("SPR", 6010,
              screentest::SpriteItem(20, 20, [](int x, int y) { return Pattern(x, y); }));
        // These two occupy ids 988 and 989, so the search for a free sprite id has to step past
        // them and begins handing out ids at 987.
        w.Add("SPR", 6988, SolidSprite(2, 2, 43));
        w.Add("SPR", 6989, SolidSprite(2, 2, 43));
        w.Add("SPT", 6101, Spot(10, 10, 19, 19));
        w.Add("SPT", 6102, Spot(30, 30, 39, 39));
        w.Add("SP#", 6005, Words({0, 6101, 6102}));
        Write(6, w);
        // The resources must be written before the module is entered, because the entry draws
        // picture 6000 and the tests expect its colour 26 on the background page.
        app.EnterModule(6, 1);
    }

    uint8_t Background(int x, int y) { return app.GetBackgroundPage()->GetPixel(x, y); }
};

// --- statics ---------------------------------------------------------------------

TEST_F(FlatApiTest, StaticsByIdSlotPlusOne)
{
    EXPECT_EQ(GetStaticId(nullptr), 0);
    EXPECT_EQ(NewStatic(4, 20, 10, 1), 1) << "the first static of an empty screen";
    EXPECT_EQ(NewStatic(3, 40, 5, 1), 2);
    EXPECT_EQ(CountStatics(), 2);
    EXPECT_EQ(Background(20, 10), 41);
    EXPECT_EQ(GetStaticH(1), 20);
    EXPECT_EQ(GetStaticV(2), 5);
    EXPECT_EQ(GetStaticH(0), 0);
    // The outputs start at -7, a value the function would not produce here, so an untouched output
    // can be told from one set to 0.
    int16_t h = -7, v = -7;
    GetStaticLocation(0, &h, &v);
    EXPECT_EQ(h, -7) << "an id below 1 leaves the outputs alone";
    GetStaticLocation(2, &h, &v);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(v, 5);

    DeleteStatic(0);
    DeleteStatic(-3);
    EXPECT_EQ(CountStatics(), 2);
    DeleteStatic(1);
    EXPECT_EQ(CountStatics(), 1);
    EXPECT_EQ(Background(20, 10), 26) << "erased from the background page";
    // Deleting the first static must restore only its own area; the other one keeps its pixels.
    EXPECT_EQ(Background(40, 5), 40);

    ClearStatics();
    EXPECT_EQ(CountStatics(), 0);
    EXPECT_EQ(Background(40, 5), 26) << "the module's picture is drawn again";
}

TEST_F(FlatApiTest, NthStaticAndStaticInARectangle)
{
    NewStatic(4, 20, 10, 1);
    NewStatic(3, 40, 5, 1);
    // A new static goes to the head of the list.
    int16_t picture = 0, h = 0, v = 0;
    ASSERT_EQ(GetNthStatic(1, &picture, &h, &v), 1);
    // The sprite was placed by its short id 3, but the picture comes back as the resolved resource
    // id, so the expected value has to go through the same resolution.
    EXPECT_EQ(picture, app.ResolveResourceId(6003, kResTypeSprite));
    EXPECT_EQ(h, 40);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(GetNthStatic(2, &picture, &h, &v), 1);
    EXPECT_EQ(picture, app.ResolveResourceId(6004, kResTypeSprite));
    EXPECT_EQ(h, 20);
    EXPECT_EQ(v, 10);
    picture = h = v = -1;
    EXPECT_EQ(GetNthStatic(3, &picture, &h, &v), 0);
    EXPECT_EQ(GetNthStatic(0, &picture, &h, &v), 0);
    EXPECT_EQ(picture, -1) << "no n-th static leaves the outputs alone";
    EXPECT_EQ(h, -1);

    // Mostly over the second static, a little over the first.
    CRect16 both(24, 4, 44, 12);
    // Sprite 3 covers columns 40 to 43 and rows 5 to 8, all 16 pixels inside the rectangle. Sprite
    // 4 starts at (20, 10), and only its 2 x 2 patch from (24, 10) is inside. The larger overlap
    // wins.
    EXPECT_EQ(FindStaticInRect(&both), 2);
    CRect16 empty(0, 30, 10, 40);
    EXPECT_EQ(FindStaticInRect(&empty), 0);
}

TEST_F(MainRoadTest, FlatStaticPositionsAreInModuleCoordinates)
{
    app.EnterModule(2, 1); // origin (2, 3)
    EXPECT_EQ(NewStatic(4, 20, 10, 1), 1);
    // The origin is added when drawing: 20 + 2 = 22 across and 10 + 3 = 13 down. Column 21 still
    // shows the module picture, and the getters below take the origin off again.
    EXPECT_EQ(app.GetBackgroundPage()->GetPixel(22, 13), 41);
    EXPECT_EQ(app.GetBackgroundPage()->GetPixel(21, 13), 22);
    EXPECT_EQ(GetStaticH(1), 20);
    EXPECT_EQ(GetStaticV(1), 10);
}

// --- sprites -------------------------------------------------------------------------

TEST_F(FlatApiTest, NewSpritesTakeTheFirstFreeIdBelowTheShared)
{
    const int16_t id = NewSprite(8, 4, 1);
    EXPECT_EQ(id, 987) << "989 and 988 exist";
    EXPECT_TRUE(IsMemorySprite(id));
    int16_t w = 0, h = 0;
    GetSpriteSize(id, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // Bits are fetched and released in pairs throughout these tests; the pointer is not used after
    // the release.
    const uint8_t* bits = GetSpriteBits(id);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0) << "blank";
    ReleaseSpriteBits(id);

    const int16_t blank = NewBlankSprite(1);
    // The next id down is used, since 987 is still held. A blank sprite exists under its id but
    // has no size yet.
    EXPECT_EQ(blank, 986);
    GetSpriteSize(blank, &w, &h);
    EXPECT_EQ(w, 0);

    DisposeSprite(id);
    EXPECT_FALSE(PreLoadSprite(id));
    // The search starts again from the top, so the freed 987 is taken even though the lower 986 is
    // still in use.
    EXPECT_EQ(NewSprite(2, 2, 0), 987) << "a disposed id is free again";
    EXPECT_FALSE(IsMemorySprite(4));
}

TEST_F(FlatApiTest, AddToSpriteDrawsAtTheSourceHotSpot)
{
    const int16_t dest = NewSprite(10, 10, 1);
    OffsetSpriteHotSpot(5, 1, 1); // 5 x 3 of 42, hot spot (1, 1)
    // The source's hot spot (1, 1) lands on (3, 3), so its top left corner is at (2, 2) and it
    // fills columns 2 to 6 and rows 2 to 4. The checks below take two opposite corners and a pixel
    // just outside the top and right edges.
    AddToSprite(dest, 5, 3, 3);
    const uint8_t* bits = GetSpriteBits(dest);
    // Rows are stepped by the sprite's row bytes and not by its width of 10, as the two need not
    // be equal.
    const int16_t row = GetSpriteRowBytes(dest);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[2 * row + 2], 42);
    EXPECT_EQ(bits[4 * row + 6], 42);
    EXPECT_EQ(bits[1 * row + 2], 0);
    EXPECT_EQ(bits[2 * row + 7], 0);
    ReleaseSpriteBits(dest);
    EXPECT_TRUE(IsMemorySprite(dest));

    // A missing source changes nothing.
    AddToSprite(dest, 77, 0, 0);
    EXPECT_EQ(GetSpriteBits(dest)[0], 0);
    ReleaseSpriteBits(dest);
}

TEST_F(FlatApiTest, ClippedSpriteIncludesTheRectanglesLastRowAndColumn)
{
    CRect16 r(10, 10, 19, 14);
    const int16_t id = CreateClippedSprite(10, &r);
    ASSERT_GT(id, 0);
    int16_t w = 0, h = 0;
    GetSpriteSize(id, &w, &h);
    // Both edges count: 19 - 10 + 1 = 10 columns and 14 - 10 + 1 = 5 rows. The last pixel is
    // therefore at row 4, column 9 of the new sprite.
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5);
    int16_t hx = -1, hy = -1;
    GetSpriteHotSpot(id, &hx, &hy);
    EXPECT_EQ(hx, 0);
    EXPECT_EQ(hy, 0);
    const uint8_t* bits = GetSpriteBits(id);
    const int16_t row = GetSpriteRowBytes(id);
    EXPECT_EQ(bits[0], Pattern(10, 10));
    EXPECT_EQ(bits[4 * row + 9], Pattern(19, 14));
    ReleaseSpriteBits(id);

    CRect16 outside(15, 15, 20, 20); // column 20 is past the 20-pixel source
    // A rectangle that leaves the source is refused as a whole, not trimmed to fit. A missing
    // source and a null rectangle give the same -1.
    EXPECT_EQ(CreateClippedSprite(10, &outside), -1);
    EXPECT_EQ(CreateClippedSprite(77, &r), -1);
    EXPECT_EQ(CreateClippedSprite(10, nullptr), -1);
}

TEST_F(FlatApiTest, StampingPutsTheHotSpotAtThePoint)
{
    OffsetSpriteHotSpot(4, 4, 4);
    int16_t hx = 0, hy = 0;
    GetSpriteHotSpot(4, &hx, &hy);
    EXPECT_EQ(hx, 4);
    EXPECT_EQ(hy, 4);
    // With the hot spot at (4, 4), the 6 x 6 sprite starts at 10 - 4 = 6 and covers 6 to 11 both
    // ways, so 5 and 12 are the nearest untouched positions.
    StampSprite(4, 10, 10);
    EXPECT_EQ(Background(6, 6), 41);
    EXPECT_EQ(Background(11, 11), 41);
    EXPECT_EQ(Background(5, 6), 26);
    EXPECT_EQ(Background(12, 12), 26);
    EXPECT_EQ(CountStatics(), 0) << "a stamp is no static";
}

TEST_F(FlatApiTest, QueriesOfNoSpriteAnswerZero)
{
    // Id 2 is the one that stands for no sprite, and 77 was never written. Both answer alike, and
    // only the row bytes use -1 where the other queries give 0.
    for (int16_t id : {int16_t(2), int16_t(77)}) {
        int16_t w = -1, h = -1;
        GetSpriteSize(id, &w, &h);
        EXPECT_EQ(w, 0) << id;
        EXPECT_EQ(h, 0) << id;
        EXPECT_EQ(HalfWidth(id), 0) << id;
        EXPECT_EQ(GetSpriteRowBytes(id), -1) << id;
        EXPECT_FALSE(PreLoadSprite(id)) << id;
    }
    // Halves are rounded down: 5 / 2 gives 2 and 3 / 2 gives 1.
    EXPECT_EQ(HalfWidth(5), 2);
    EXPECT_EQ(HalfHeight(5), 1);
}

// --- spots -----------------------------------------------------------------------------

TEST_F(FlatApiTest, SpotsLoadedFromAListAndFoundByPackedPoint)
{
    ASSERT_EQ(LoadSpots(5), 1);
    // The point is packed with the vertical position in the high word and the horizontal in the
    // low word, so this is column 12, row 15. The answer is the short id, 101 for resource 6101.
    EXPECT_EQ(FindSpot(15 * 65536 + 12), 101);
    EXPECT_EQ(FindSpot(35 * 65536 + 35), 102);
    EXPECT_EQ(FindSpot(25 * 65536 + 25), 0);
    EXPECT_EQ(FindSpot(12 * 65536 + 20), 0) << "the right edge is outside";
    EXPECT_EQ(LoadSpots(9), 0) << "no such list";
    ASSERT_EQ(UnloadSpots(5), 1);
    EXPECT_EQ(FindSpot(15 * 65536 + 12), 0);
}

TEST_F(MainRoadTest, NewSpotRoundTripsInModuleCoordinates)
{
    app.EnterModule(2, 1); // origin (2, 3)
    CRect16 r(5, 6, 15, 16);
    NewSpot(7, &r);
    CRect16 back;
    GetSpotRect(7, &back);
    EXPECT_EQ(back.left, 5);
    EXPECT_EQ(back.top, 6);
    EXPECT_EQ(back.right, 15);
    EXPECT_EQ(back.bottom, 16);
    EXPECT_EQ(GetSpotH(7), 5);
    EXPECT_EQ(GetSpotV(7), 6);
    CSpot* spot = app.GetSpotList()->FindById(app.ResolveResourceId(7, kResTypeSpot));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->GetBounds().left, 7) << "kept in screen coordinates";
    // The lookup takes module coordinates too: column 5 is the spot's left edge and counts as
    // inside, column 4 does not.
    EXPECT_EQ(FindSpot(6 * 65536 + 5), 7);
    EXPECT_EQ(FindSpot(6 * 65536 + 4), 0);
}

TEST_F(FlatApiTest, SpotSpriteAndItsRemoval)
{
    CRect16 r(10, 10, 20, 20);
    NewSpot(7, &r);
    SetSpotSprite(4, 7);
    EXPECT_EQ(GetSpotSprite(7), 4);
    EXPECT_EQ(CountStatics(), 1);
    // The margin is (10 - 6) / 2 = 2, so the sprite starts at 10 + 2 = 12 and this is its top left
    // pixel.
    EXPECT_EQ(Background(12, 12), 41) << "6 x 6 centred in 10 x 10";
    SetSpotSprite(3, 7);
    EXPECT_EQ(GetSpotSprite(7), 3) << "the old static goes first";
    EXPECT_EQ(CountStatics(), 1);
    SetSpotSprite(2, 7);
    EXPECT_EQ(GetSpotSprite(7), 0) << "the no-sprite id only removes";
    EXPECT_EQ(CountStatics(), 0);
    EXPECT_EQ(Background(12, 12), 26);
}

TEST_F(FlatApiTest, UnknownSpotIdsChangeNothing)
{
    CRect16 r(10, 10, 20, 20);
    NewSpot(7, &r);
    // The count is taken after the one known spot is added, so the checks don't depend on what
    // else the list holds.
    const size_t count = app.GetSpotList()->GetCount();
    DeleteSpot(99);
    EnableSpot(99, 0);
    SetClickAction(99, [](int16_t) {});
    SetSpotSprite(4, 99);
    EXPECT_EQ(app.GetSpotList()->GetCount(), count);
    EXPECT_EQ(GetSpotClickAction(99), nullptr);
    EXPECT_EQ(CountStatics(), 0);
    EXPECT_EQ(GetSpotH(99), 0);
    DeleteSpot(7);
    EXPECT_EQ(app.GetSpotList()->GetCount(), count - 1);
    EXPECT_EQ(FindSpot(12 * 65536 + 12), 0);
}

// --- animations ------------------------------------------------------------------------

std::vector<int16_t> Opcodes(const CCorAnim* anim)
{
    std::vector<int16_t> out;
    for (const CAnimInstr& i : anim->GetScript())
        out.push_back(i.opcode);
    return out;
}

TEST_F(FlatApiTest, ScriptBuildersAppendAWaitAndAnEnd)
{
    using Ops = std::vector<int16_t>;
    // Each case lists the exact opcodes a builder leaves behind. Opcode 3 is the wait and 0 the
    // end. Frames and moves append both, replacing a sprite appends only the end, and setting a
    // sprite, sounds, events and restarts append neither.
    struct Case
    {
        const char* name;
        std::function<void(CCorAnim*)> build;
        Ops opcodes;
    } cases[] = {
        {"frame", [](CCorAnim* a) { AnimAddFrame(a, 4); }, Ops{1, 3, 0}},
        {"set sprite", [](CCorAnim* a) { AnimAddSetSprite(a, 4); }, Ops{1}},
        {"replace sprite", [](CCorAnim* a) { AnimAddReplaceSprite(a, 4); }, Ops{21, 0}},
        {"move by", [](CCorAnim* a) { AnimAddMoveBy(a, 1, 2); }, Ops{2, 3, 0}},
        {"move to", [](CCorAnim* a) { AnimAddMoveTo(a, 1, 2); }, Ops{8, 3, 0}},
        {"frame move by", [](CCorAnim* a) { AnimAddFrameMoveBy(a, 4, 1, 2); }, Ops{1, 2, 3, 0}},
        {"frame move to", [](CCorAnim* a) { AnimAddFrameMoveTo(a, 4, 1, 2); }, Ops{1, 8, 3, 0}},
        {"wait", [](CCorAnim* a) { AnimAddWait(a, 9); }, Ops{3, 0}},
        {"sounds",
         [](CCorAnim* a) {
             AnimAddPlaySound(a, 1);
             AnimAddQueueSound(a, 1);
             AnimAddWaitSound(a, 1);
             AnimAddStopSound(a, 2);
         },
         Ops{4, 5, 11, 6}},
        {"restart and event",
         [](CCorAnim* a) {
             AnimAddModuleEvent(a, 5);
             AnimAddRestart(a);
         },
         Ops{16, 7}},
        // Records: u16 opcode, u32 argument; 0xFFFF ends them.
        {"records ending in a wait",
         [](CCorAnim* a) {
             // Three six-byte records, low byte first: opcode 1 with argument 4, opcode 3 with
             // argument 5, then the terminator. The terminator is not copied, and because the last
             // real instruction is a wait, an end is added.
             const uint8_t records[] = {1, 0, 4, 0, 0, 0, 3, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0};
             AnimAddInstructions(a, records, 3);
         },
         Ops{1, 3, 0}},
        {"records ending otherwise",
         [](CCorAnim* a) {
             // The same two records in the other order and without a terminator, so the count of 2
             // is what stops the reading. The last one is no wait, and no end is added.
             const uint8_t records[] = {3, 0, 5, 0, 0, 0, 1, 0, 4, 0, 0, 0};
             AnimAddInstructions(a, records, 2);
         },
         Ops{3, 1}},
    };
    for (const Case& c : cases) {
        CCorAnim* anim = NewAnim(0, 0, 3);
        ASSERT_NE(anim, nullptr);
        c.build(anim);
        EXPECT_EQ(Opcodes(anim), c.opcodes) << c.name;
        DisposeAnim(anim);
    }
}

TEST_F(FlatApiTest, FramesShowEachSpriteForTheFrameDelay)
{
    EXPECT_EQ(GetAnimFrameDelay(), 2);
    CCorAnim* anim = NewAnim(10, 10, 3);
    AnimAddFrame(anim, 4);
    AnimAddFrame(anim, 5);
    const auto& script = anim->GetScript();
    ASSERT_EQ(Opcodes(anim), (std::vector<int16_t>{1, 3, 0, 1, 3, 0}));
    EXPECT_EQ(script[1].argument, 2u);
    EXPECT_EQ(script[4].argument, 2u);

    std::vector<int16_t> shown;
    // Each turn runs the script first and then moves the clock 17 ms, about one tick of a sixtieth
    // of a second. With a delay of 2, sprite 4 shows on turns 0 and 1 and sprite 5 from turn 2.
    // The 0 between the frames does not stop the script while more follows, and the last sprite
    // stays after the end.
    for (int tick = 0; tick < 6; ++tick) {
        app.RunAnimations();
        shown.push_back(GetAnimSprite(anim));
        clock.Advance(17);
    }
    EXPECT_EQ(shown, (std::vector<int16_t>{4, 4, 5, 5, 5, 5}));
    EXPECT_EQ(GetAnimStatus(anim), 1);

    SetAnimFrameDelay(5);
    AnimAddMoveBy(anim, 1, 0);
    ASSERT_GE(anim->GetScript().size(), 2u);
    // The builder's own end is last, so its wait is the second from the end. The delay is read
    // when the instruction is built, which is why this wait has 5.
    const CAnimInstr& wait = anim->GetScript()[anim->GetScript().size() - 2];
    EXPECT_EQ(wait.opcode, 3);
    EXPECT_EQ(wait.argument, 5u);
    SetAnimFrameDelay(2);
}

TEST_F(FlatApiTest, StatusOfNoneAllAndEndlessAnimations)
{
    EXPECT_EQ(GetAnimStatus(nullptr), 1);
    EXPECT_EQ(GetAnimStatus(kAllAnims), 1) << "no animations";
    CCorAnim* endless = NewAnim(0, 0, 3);
    AnimAddWait(endless, 1);
    AnimAddRestart(endless);
    // A script that restarts has no end to wait for and reports -1, and one such animation is
    // enough to make the answer for all of them -1.
    EXPECT_EQ(GetAnimStatus(endless), -1);
    EXPECT_EQ(GetAnimStatus(kAllAnims), -1);

    // The wait gives up on an animation that never ends, and stops it.
    const uint32_t before = clock.Milliseconds();
    WaitAnimDone(endless);
    EXPECT_EQ(GetAnimStatus(endless), 1);
    // The wait must use up at least ten seconds of the test clock before it gives up.
    EXPECT_GE(clock.Milliseconds() - before, 10000u);

    CCorAnim* waiting = NewAnim(0, 0, 3);
    AnimAddInstruction(waiting, 13, 1);
    // Waiting on opcode 13 has its own status, -2, distinct from the -1 of an endless script.
    EXPECT_EQ(GetAnimStatus(waiting), -2);
    StopAnim(kAllAnims);
    EXPECT_EQ(GetAnimStatus(kAllAnims), 1);
}

TEST_F(FlatApiTest, ReorderingChangesDrawingAndHitOrder)
{
    CCorAnim* a = NewAnim(10, 10, 4);
    CCorAnim* b = NewAnim(12, 12, 4);
    CCorAnim* c = NewAnim(14, 14, 4);
    // Gives the indexes of a, b and c in that fixed sequence, not the drawing order itself: {2, 3,
    // 1} means that c is drawn first, then a, then b.
    auto order = [&] {
        std::vector<int16_t> out;
        for (CCorAnim* x : {a, b, c})
            out.push_back(GetAnimIndex(x));
        return out;
    };
    // Indexes count from 1 at the first drawn.
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 2, 3}));
    AnimSendToBack(c);
    EXPECT_EQ(order(), (std::vector<int16_t>{2, 3, 1}));
    AnimBringToFront(a);
    EXPECT_EQ(order(), (std::vector<int16_t>{3, 2, 1}));
    AnimMoveBehind(a, b);
    EXPECT_EQ(order(), (std::vector<int16_t>{2, 3, 1}));
    AnimMoveInFront(c, b);
    EXPECT_EQ(order(), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(GetAnimIndex(nullptr), 0);

    // The front one is hit first where they overlap.
    EXPECT_EQ(app.GetAnimList()->HitTestRect({15, 15}), c);
    AnimSendToBack(c);
    EXPECT_EQ(app.GetAnimList()->HitTestRect({15, 15}), b) << "the last drawn is hit first";
}

TEST_F(FlatApiTest, ClipRectangleDefaultsToEverything)
{
    CCorAnim* anim = NewAnim(0, 0, 3);
    // A null rectangle removes the limit, and reading it back gives the widest symmetric 16-bit
    // range instead of an empty rectangle.
    SetAnimClipRect(anim, nullptr);
    CRect16 r;
    GetAnimClipRect(anim, &r);
    EXPECT_EQ(r.left, -32767);
    EXPECT_EQ(r.top, -32767);
    EXPECT_EQ(r.right, 32767);
    EXPECT_EQ(r.bottom, 32767);
    SetAnimLayer(anim, 42);
    EXPECT_EQ(GetAnimLayer(anim), 42);
    EXPECT_EQ(GetAnimLayer(nullptr), 0);
    // Without an animation the answer is 2, the no-sprite id, while the layer falls back to 0.
    EXPECT_EQ(GetAnimSprite(nullptr), 2);
}

} // namespace
