// The drag engine, headless: a module with two spots, objects dragged by
// scripted mouse events that a timer hands to the loop one step at a time,
// and the typed resource file's pictures.

#include "screen_app.h"

#include "engine/media/CCorAnim.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CSpot.h"
#include "engine/runtime/CDrag.h"
#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreGlobals.h"
#include "engine/runtime/ScreenApi.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/null/null_cursor.h"
#include "platform/null/null_display.h"
#include "platform/null/null_services.h"
#include "tools/reswriter/RscWriter.h"

#include <deque>
#include <functional>
#include <map>

namespace {

using screentest::Palette;
using screentest::SolidSprite;
using screentest::Words;

// The screen, the headless display and the background sprite share this size, so the background
// fills the page.
constexpr int kW = 200;
constexpr int kH = 120;
// The three colours differ, so a pixel tells whether it shows the background, the dragged sprite
// or the static.
constexpr uint8_t kBackground = 22;
constexpr uint8_t kSpriteColour = 40;
constexpr uint8_t kStaticColour = 41;

// Spot A (100) and spot B (101), 50 pixels to its right, overlapping it
// vertically.
const DibRect kSpotA{10, 10, 60, 60};
const DibRect kSpotB{110, 20, 160, 70};
// Spot 102 reaches past the right and bottom edges of the screen.
const DibRect kSpotOffPage{150, 80, 260, 160};

std::vector<uint8_t> SpotItem(const DibRect& r)
{
    return Words({r.left, r.top, r.right, r.bottom});
}

// Runs a whole drag inside one blocking call. The drag functions have a message loop of their own,
// so the mouse events must be arranged beforehand: Script stores the steps, and the timer's
// handler runs one of them on each tick. What holds midway has to be checked inside a step; code
// after the call sees just the outcome.
class DragTest : public ::testing::Test
{
protected:
    // Both blocks have to be on disk before the application opens them: block 0 with the common
    // palette, and block 2 with the module's pictures and spots. The module is entered last, once
    // the core has been set up.
    DragTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        app.screenWidth = kW;
        app.screenHeight = kH;
        app.SetResourcePath(dir.str() + "/");
        app.SetProgramDir(dir.str() + "/");
        reswriter::ResFileWriter block0;
        block0.Add("PAL", 0, Palette());
        Write(0, block0);
        reswriter::ResFileWriter w;
        w.Add("PAL", 2000, Palette());
        w.Add("SPR", 2000, SolidSprite(kW, kH, kBackground));
        w.Add("SPR", 2003, SolidSprite(8, 8, kSpriteColour));
        w.Add("SPR", 2004, SolidSprite(6, 6, kStaticColour));
        w.Add("PNT", 2000, Words({0, 0}));
        w.Add("SPT", 2100, SpotItem(kSpotA));
        w.Add("SPT", 2101, SpotItem(kSpotB));
        w.Add("SPT", 2102, SpotItem(kSpotOffPage));
        w.Add("SP#", 2000, Words({0, 2100, 2101, 2102}));
        Write(2, w);
        app.OpenResourceFile(0, 0);
        app.InitCore();
        app.SetStartedFlag();
        app.EnterModule(2, 1);

        queue.SetHandler(platform::kViewWindow, [this](const platform::Message& m) -> intptr_t {
            if (m.message == platform::WM_TIMER)
                NextStep();
            return 0;
        });
        // This timer is what moves a drag forward. Without it no step would run and the loop would
        // wait for a release that nobody sends.
        queue.SetTimer(platform::kViewWindow, 1, 17);
    }
    ~DragTest() override
    {
        // The timer and the handler go first, so no tick can reach NextStep while the application
        // shuts down. The handler also holds a pointer to this fixture.
        queue.KillTimer(platform::kViewWindow, 1);
        queue.SetHandler(platform::kViewWindow, nullptr);
        app.ShutdownCore();
        ResetCoreGlobals();
    }

    // A function of its own because the ASSERT macros return from the function they stand in,
    // which a constructor does not allow. A failed write ends this helper, and the caller carries
    // on.
    void Write(int block, const reswriter::ResFileWriter& w)
    {
        ASSERT_TRUE(w.Write(dir.str() + "/Zudur" + std::to_string(block) + ".res"));
    }

    // Each step runs on one tick of the timer, after every message the step
    // before it posted has been handled. A script that runs out closes the
    // window, which ends any loop.
    void Script(std::vector<std::function<void()>> steps)
    {
        m_steps.assign(steps.begin(), steps.end());
        // Cleared with each new script, so a test that runs several drags judges each of them
        // alone.
        ranOut = false;
    }
    void NextStep()
    {
        if (m_steps.empty()) {
            // Tests check this flag after a drag; otherwise a loop ended by the close below could
            // pass for one that ended on the mouse button.
            ranOut = true;
            queue.Post(platform::kFrameWindow, platform::WM_CLOSE);
            return;
        }
        // Taken off the queue before it runs, so a tick that arrived during the step would go on
        // to the next one instead of repeating it.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
    // Moves, then releases at the last point.
    void Path(std::vector<DibPoint> points)
    {
        std::vector<std::function<void()>> steps;
        // The points are captured by value because the steps run after Path has returned. Two
        // points make three steps: a move to each, then the release.
        for (DibPoint p : points)
            steps.push_back([this, p] { queue.InjectMouseMove(p.x, p.y); });
        // The path needs at least one point; back() on an empty vector is undefined.
        const DibPoint last = points.back();
        steps.push_back([this, last] {
            queue.InjectMouseUp(platform::NullEventQueue::Button::Left, last.x, last.y);
        });
        Script(steps);
    }

    uint8_t Shown(int x, int y) { return display.PixelAt(x, y); }
    // Whether the rectangle shows the colour on every pixel.
    bool ShownAll(const DibRect& r, uint8_t colour)
    {
        // The right and bottom edges are left out, so {20, 20, 28, 28} covers the 8 by 8 pixels of
        // a sprite at (20, 20). An empty rectangle gives true.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Shown(x, y) != colour)
                    return false;
        return true;
    }
    // Meant for use inside a step, while an object is being dragged: after the drag GetDragRect
    // has no rectangle to give and returns 0.
    DibRect DragRect()
    {
        CRect16 r;
        GetDragRect(&r);
        return {r.left, r.top, r.right, r.bottom};
    }
    // Ids of statics count from 1, the list's positions from 0.
    CCorStatic* StaticAt(int16_t id) { return app.GetStatics()->GetAt(id - 1); }

    platform::FakeClock clock{1000};
    platform::HeadlessServices headless{kW, kH};
    platform::ScriptedMessageBox& box = headless.messageBox;
    platform::NullEventQueue& queue = headless.events;
    platform::NullDisplay& display = headless.display;
    platform::NullCursorDevice& cursors = headless.cursor;
    kvtest::TempDir dir;
    bool ranOut = false;

private:
    platform::ScopedClock m_clock;
    std::deque<std::function<void()>> m_steps;

protected:
    // Declared last, so it is built after the clock, the headless services and the folder, and
    // destroyed before them.
    screentest::ScreenApp app;
};

// --- the region ------------------------------------------------------------------------

TEST(DragRegion, BridgeBetweenSpotsThatDoNotMeet)
{
    struct Case
    {
        const char* name;
        DibRect a, b, bridge;
    };
    // The bridge runs from A's edge to B's near edge plus one, and across the stretch that both
    // spots share. For A and B that is x from 60 to 110 + 1 and y from 20, the lower of the two
    // tops, to 60 + 1. For the pair one above the other, x runs from 10 to 30 + 1 and y from 20 to
    // 50 + 1.
    const Case cases[] = {
        {"side by side, overlapping vertically", kSpotA, kSpotB, {60, 20, 111, 61}},
        {"one above the other", {0, 0, 40, 20}, {10, 50, 30, 70}, {10, 20, 31, 51}},
        {"meeting spots need none", {0, 0, 40, 40}, {30, 30, 60, 60}, {}},
        {"no spot B", kSpotA, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DragRegion region = DragRegion::Build(c.a, c.b);
        // A spot's right and bottom edges belong to it, so they are widened by one to suit
        // rectangles that leave those edges out: A becomes {10, 10, 61, 61}.
        EXPECT_EQ(region.rects[0], (DibRect{c.a.left, c.a.top, c.a.right + 1, c.a.bottom + 1}));
        EXPECT_EQ(region.rects[2], c.bridge);
    }
    const DragRegion region = DragRegion::Build(kSpotA, kSpotB);
    EXPECT_TRUE(region.Fits({50, 30, 60, 40}));   // against A's right edge
    EXPECT_FALSE(region.Fits({51, 5, 61, 15}));   // above the bridge
    EXPECT_TRUE(region.Fits({80, 30, 90, 40}));   // on the bridge
    EXPECT_TRUE(region.Fits({100, 30, 120, 40})); // from the bridge into B
    // The point (70, 5) is 9 pixels right of A's widened edge at 61 and 5 above its top, both
    // within 10. The point (5, 75) lies 14 below the widened bottom edge.
    EXPECT_TRUE(region.IsNear({60 + 1 + 9, 5}, 10));
    EXPECT_FALSE(region.IsNear({5, 75}, 10));
}

// --- dragging ------------------------------------------------------------------------------

TEST_F(DragTest, ASpriteDraggedAcrossTheModuleIsDroppedAsAStatic)
{
    app.SetLastClickPos(22, 22); // two pixels into the sprite at (20, 20)
    bool firstPassShown = false;
    Script({
        [&] {
            firstPassShown = ShownAll({20, 20, 28, 28}, kSpriteColour);
        },
        [&] { queue.InjectMouseMove(30, 28); },
        [&] {
            // The object keeps its offset of two pixels from the pointer: 30 - 2 = 28 and 28 - 2 =
            // 26.
            EXPECT_EQ(DragRect(), (DibRect{28, 26, 36, 34}));
            EXPECT_TRUE(ShownAll({28, 26, 36, 34}, kSpriteColour));
            EXPECT_TRUE(ShownAll({20, 20, 28, 26}, kBackground)) << "the old place shows again";
            queue.InjectMouseMove(44, 40);
        },
        [&] { queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 44, 40); },
    });
    // Returns once the scripted release has been handled. The ids are short ones of module 2:
    // sprite 3 is item 2003 and spot 100 is item 2100; 0 stands for no spot B.
    const int16_t id = DragSprite(3, 20, 20, 100, 0, kDragNeverHide, nullptr);
    EXPECT_FALSE(ranOut);
    EXPECT_TRUE(firstPassShown) << "the first pass draws the object before the pointer moves";
    ASSERT_GT(id, 0);
    EXPECT_EQ(GetStaticH(id), 42);
    EXPECT_EQ(GetStaticV(id), 38);
    EXPECT_EQ(GetLastDragResult(), 1);
    // From here on the engine has to be at rest again, with the drag mode cleared, redrawing
    // allowed and no drag rectangle left.
    EXPECT_EQ(gDragMode, 0);
    EXPECT_FALSE(app.IsRedrawOff());
    EXPECT_TRUE(ShownAll({42, 38, 50, 46}, kSpriteColour));
    EXPECT_TRUE(ShownAll({28, 26, 36, 34}, kBackground));
    EXPECT_EQ(GetDragRect(nullptr), 0);
}

TEST_F(DragTest, TheObjectSlidesAlongTheRegionsEdge)
{
    app.SetLastClickPos(20, 20);
    Script({
        [&] { queue.InjectMouseMove(90, 30); }, // far past A's right edge
        [&] {
            // The sprite is 8 pixels wide, so against A's right edge its left side is at 60 - 8 =
            // 52. The other axis is not held back and follows the pointer to 30.
            EXPECT_EQ(DragRect(), (DibRect{52, 30, 60, 38})) << "against the edge";
            queue.InjectMouseMove(95, 45); // parallel to the edge
        },
        [&] {
            EXPECT_EQ(DragRect(), (DibRect{52, 45, 60, 53})) << "slides down along it";
            queue.InjectMouseMove(95, 200);
        },
        [&] {
            // Now both axes are held at 60 - 8 = 52, however far the pointer goes.
            EXPECT_EQ(DragRect(), (DibRect{52, 52, 60, 60})) << "stops in the corner";
            queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 95, 200);
        },
    });
    const int16_t id = DragSprite(3, 20, 20, 100, 0, kDragNeverHide, nullptr);
    EXPECT_FALSE(ranOut);
    ASSERT_GT(id, 0);
    EXPECT_EQ(GetStaticH(id), 52);
    EXPECT_EQ(GetStaticV(id), 52);
}

TEST_F(DragTest, BeyondTheDistanceTheObjectHidesAndComesBackAtTheClampedPlace)
{
    app.SetLastClickPos(20, 20);
    Script({
        [&] { queue.InjectMouseMove(40, 20); },
        [&] {
            // 11 pixels below A's widened bottom edge (61): hidden.
            queue.InjectMouseMove(40, 61 + 11);
        },
        [&] {
            // While hidden, the object shows neither where it was last drawn nor at the clamped
            // place, whose top is 60 - 8 = 52.
            EXPECT_TRUE(ShownAll({40, 20, 48, 28}, kBackground));
            EXPECT_TRUE(ShownAll({40, 52, 48, 60}, kBackground));
            queue.InjectMouseMove(40, 61 + 9);
        },
        [&] {
            EXPECT_EQ(DragRect(), (DibRect{40, 52, 48, 60}));
            EXPECT_TRUE(ShownAll({40, 52, 48, 60}, kSpriteColour));
            EXPECT_TRUE(ShownAll({40, 20, 48, 28}, kBackground));
            queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 40, 70);
        },
    });
    // The distance of 10 is what hides the object here. The pointer at y = 72 is 11 past the edge
    // at 61; at y = 70 it is 9 past it, near enough for the object to show and to be dropped.
    const int16_t id = DragSprite(3, 20, 20, 100, 0, 10, nullptr);
    EXPECT_FALSE(ranOut);
    ASSERT_GT(id, 0);
    EXPECT_EQ(GetStaticV(id), 52);
}

TEST_F(DragTest, AnObjectPartlyOffTheScreenIsSavedAndRestoredWithinIt)
{
    app.SetLastClickPos(160, 90);
    Script({
        [&] { queue.InjectMouseMove(196, 116); },
        [&] {
            // Spot 102 reaches past the screen, so the object is not clamped. It covers x up to
            // 204 and y up to 124 on a screen of 200 by 120, which leaves a corner of 4 by 4
            // pixels in view.
            EXPECT_EQ(DragRect(), (DibRect{196, 116, 204, 124}));
            EXPECT_TRUE(ShownAll({196, 116, 200, 120}, kSpriteColour));
            queue.InjectMouseMove(170, 95);
        },
        [&] { queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 170, 95); },
    });
    const int16_t id = DragSprite(3, 160, 90, 102, 0, kDragNeverHide, nullptr);
    EXPECT_FALSE(ranOut);
    ASSERT_GT(id, 0);
    // The visible corner has to get its background back after the object has moved away.
    EXPECT_TRUE(ShownAll({196, 116, 200, 120}, kBackground));
    EXPECT_TRUE(ShownAll({170, 95, 178, 103}, kSpriteColour));
}

TEST_F(DragTest, TheBridgeLetsTheObjectCrossFromAToB)
{
    app.SetLastClickPos(20, 30);
    // The object is 8 pixels square and follows the pointer without an offset, so every point fits
    // unclamped: (40, 30) in A, (80, 30) on the bridge, and (120, 30) and (140, 50) in B.
    Path({{40, 30}, {80, 30}, {120, 30}, {140, 50}});
    const int16_t result = DragSprite(3, 20, 30, 100, 101, kDragNeverHide, nullptr);
    EXPECT_FALSE(ranOut);
    // The object left A for B: the sprite is dropped nowhere.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetLastDragResult(), 0);
    // The rectangle of the last place stays readable after the drag, though nothing was made
    // there: (140, 50) plus 8 pixels each way.
    EXPECT_EQ(gDragRect, (DibRect{140, 50, 148, 58}));
}

// --- how a drag ends ---------------------------------------------------------------------

enum class Kind { Anim, Sprite, Static };

// One way for a drag to end, with the object and path that lead to it and what has to be left
// afterwards.
struct Ending
{
    const char* name;
    Kind kind;
    int16_t spotB;
    int16_t distance;
    DibPoint start;
    std::vector<DibPoint> path;
    // Compared with GetLastDragResult, which is not the drag function's return value: an animation
    // dropped in place gives 1 here while DragAnimObject returns 0.
    int16_t dragResult;
    // What is left: a static at (x, y), the animation's state.
    bool staticMade;
    // Read when staticMade is set, and ignored otherwise.
    DibPoint staticAt;
    // Gone means taken off the list; Moved, listed at the last point of the path; NoPicture,
    // listed without a sprite. Untouched is for drags of sprites and statics, where no animation
    // exists and the list has to stay empty.
    enum { Gone, Moved, NoPicture, Untouched } anim;
};

TEST_F(DragTest, DropDiscardAbandon)
{
    const DibPoint far{40, 100}; // more than 10 pixels below every spot
    const Ending endings[] = {
        {"no spot B: a drop where it is drawn",
         Kind::Anim,
         0,
         kDragNeverHide,
         {20, 20},
         {{30, 30}},
         1,
         false,
         {},
         Ending::Moved},
        {"no spot B: a sprite becomes a static",
         Kind::Sprite,
         0,
         kDragNeverHide,
         {20, 20},
         {{30, 30}},
         1,
         true,
         {30, 30},
         Ending::Untouched},
        {"no spot B: a static moves",
         Kind::Static,
         0,
         kDragNeverHide,
         {20, 20},
         {{30, 30}},
         1,
         true,
         {30, 30},
         Ending::Untouched},
        {"moved into B: discarded",
         Kind::Anim,
         101,
         kDragNeverHide,
         {20, 30},
         {{80, 30}, {130, 40}},
         0,
         false,
         {},
         Ending::Gone},
        {"moved into B: a static is discarded",
         Kind::Static,
         101,
         kDragNeverHide,
         {20, 30},
         {{80, 30}, {130, 40}},
         0,
         false,
         {},
         Ending::Untouched},
        {"moved into B: a sprite is dropped nowhere",
         Kind::Sprite,
         101,
         kDragNeverHide,
         {20, 30},
         {{80, 30}, {130, 40}},
         0,
         false,
         {},
         Ending::Untouched},
        {"released far away from A: abandoned",
         Kind::Anim,
         101,
         10,
         {20, 20},
         {{30, 30}, far},
         0,
         false,
         {},
         Ending::NoPicture},
        {"released far away from A: a static is abandoned",
         Kind::Static,
         101,
         10,
         {20, 20},
         {{30, 30}, far},
         0,
         false,
         {},
         Ending::Untouched},
        {"released far away from A: a sprite is dropped",
         Kind::Sprite,
         101,
         10,
         {20, 20},
         {{30, 30}, far},
         1,
         true,
         {40, 52},
         Ending::Untouched},
        {"started in B and hidden: discarded",
         Kind::Anim,
         101,
         10,
         {120, 30},
         {{130, 40}, {130, 100}},
         0,
         false,
         {},
         Ending::Gone},
        {"started in B, brought into A: a static is made",
         Kind::Anim,
         101,
         kDragNeverHide,
         {120, 30},
         {{80, 30}, {40, 30}},
         1,
         true,
         {40, 30},
         Ending::Gone},
        {"with spot B, released inside A: a drop",
         Kind::Anim,
         101,
         10,
         {20, 20},
         {{30, 30}},
         1,
         false,
         {},
         Ending::Moved},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        // Leftovers from the case before would upset the counts of statics and animations below.
        ClearStatics();
        DisposeAllAnims();
        // The click is at the object's own corner, so there is no offset and the points of a path
        // are the object's positions wherever it is not clamped.
        app.SetLastClickPos(int16_t(e.start.x), int16_t(e.start.y));
        Path(e.path);
        CCorAnim* anim = nullptr;
        int16_t result = 0;
        switch (e.kind) {
        case Kind::Anim:
            anim = NewAnim(int16_t(e.start.x), int16_t(e.start.y), 3);
            UpdateScreen(0);
            result = DragAnimObject(anim, 100, e.spotB, e.distance, nullptr);
            break;
        case Kind::Sprite:
            result = DragSprite(3, int16_t(e.start.x), int16_t(e.start.y), 100, e.spotB, e.distance,
                                nullptr);
            break;
        case Kind::Static: {
            const int16_t id = NewStatic(4, int16_t(e.start.x), int16_t(e.start.y), 1);
            UpdateScreen(0);
            result = DragStatic(StaticAt(id), 100, e.spotB, e.distance, nullptr);
            break;
        }
        }
        EXPECT_FALSE(ranOut);
        EXPECT_EQ(GetLastDragResult(), e.dragResult);
        EXPECT_EQ(gDragMode, 0);
        EXPECT_FALSE(app.IsRedrawOff());
        if (e.staticMade) {
            ASSERT_EQ(CountStatics(), 1);
            int16_t picture = 0, h = 0, v = 0;
            GetNthStatic(1, &picture, &h, &v);
            // A place outside the region is clamped first: the sprite released at (40, 100)
            // becomes a static at (40, 52), since A's bottom edge is at 60 and the sprite is 8
            // high.
            EXPECT_EQ(h, e.staticAt.x);
            EXPECT_EQ(v, e.staticAt.y);
            // The static is the first in an empty list, so a dragged sprite or static returns 1.
            // For an animation that turned into a static the return value is left unchecked.
            if (e.kind != Kind::Anim) {
                EXPECT_EQ(result, 1);
            }
        } else {
            EXPECT_EQ(CountStatics(), 0);
            EXPECT_EQ(result, 0);
        }
        CAnimList* list = app.GetAnimList();
        switch (e.anim) {
        case Ending::Gone:
            EXPECT_EQ(list->GetCount(), 0u);
            break;
        case Ending::Moved:
            ASSERT_TRUE(list->Contains(anim));
            EXPECT_EQ(anim->GetPosition(), e.path.back());
            EXPECT_TRUE(ShownAll(
                {e.path.back().x, e.path.back().y, e.path.back().x + 8, e.path.back().y + 8},
                kSpriteColour));
            break;
        case Ending::NoPicture:
            ASSERT_TRUE(list->Contains(anim)) << "still listed, so the module's exit frees it";
            EXPECT_EQ(anim->GetSprite(), nullptr);
            break;
        case Ending::Untouched:
            EXPECT_EQ(list->GetCount(), 0u);
            break;
        }
    }
}

TEST_F(DragTest, TheAnimationReturnsBesideANeighbourThatOutlivedTheDrag)
{
    // The order from back to front is back, dragged, front. The pointer back must not be used once
    // the second step has deleted the animation.
    CCorAnim* back = NewAnim(0, 0, 4);
    CCorAnim* dragged = NewAnim(20, 20, 3);
    CCorAnim* front = NewAnim(100, 100, 4);
    UpdateScreen(0);
    app.SetLastClickPos(20, 20);
    // Between two moves something deletes the animation behind.
    Script({[&] { queue.InjectMouseMove(25, 25); }, [&] { DisposeAnim(back); },
            [&] { queue.InjectMouseUp(platform::NullEventQueue::Button::Left, 30, 30); }});
    DragAnimObject(dragged, 100, 0, kDragNeverHide, nullptr);
    EXPECT_FALSE(ranOut);
    const std::vector<CCorAnim*> order = app.GetAnimList()->Anims();
    // With back deleted, front is the one neighbour left to go by, so dragged has to return
    // directly behind it.
    EXPECT_EQ(order, (std::vector<CCorAnim*>{dragged, front}));
}

TEST_F(DragTest, AClosingWindowEndsTheDragAndPutsEverythingBack)
{
    struct Case
    {
        const char* name;
        Kind kind;
        uint32_t message;
    };
    const Case cases[] = {
        {"animation, close", Kind::Anim, platform::WM_CLOSE},
        {"static, quit", Kind::Static, platform::WM_QUIT},
        {"sprite, end of session", Kind::Sprite, platform::WM_ENDSESSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStatics();
        DisposeAllAnims();
        app.SetLastClickPos(20, 20);
        // There is no release in this script, so the posted message alone has to end the loop.
        Script({[&] { queue.InjectMouseMove(30, 30); },
                [&] { queue.Post(platform::kViewWindow, c.message); }});
        CCorAnim* anim = nullptr;
        // Starts at -1, so the 0 checked below has to come from a drag function.
        int16_t result = -1;
        switch (c.kind) {
        case Kind::Anim:
            anim = NewAnim(20, 20, 3);
            result = DragAnimObject(anim, 100, 0, kDragNeverHide, nullptr);
            break;
        case Kind::Sprite:
            result = DragSprite(3, 20, 20, 100, 0, kDragNeverHide, nullptr);
            break;
        case Kind::Static:
            result = DragStatic(StaticAt(NewStatic(4, 20, 20, 1)), 100, 0, kDragNeverHide, nullptr);
            break;
        }
        EXPECT_EQ(result, 0);
        EXPECT_EQ(gDragMode, 0);
        EXPECT_EQ(GetLastDragResult(), 0);
        EXPECT_FALSE(app.IsRedrawOff()) << "the screen is drawn again afterwards";
        platform::Message m;
        // Looking for the message also removes it; left in the queue, it would end the next case's
        // drag at once.
        EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, c.message, c.message, platform::PM_REMOVE))
            << "the message stays queued for the outer loop";
        if (c.kind == Kind::Anim) {
            ASSERT_TRUE(app.GetAnimList()->Contains(anim));
            // The object had been moved to (30, 30), so finding it at its start shows that the
            // drag was undone.
            EXPECT_EQ(anim->GetPosition(), (DibPoint{20, 20}));
        }
        if (c.kind == Kind::Static) {
            ASSERT_EQ(CountStatics(), 1);
            EXPECT_EQ(GetStaticH(1), 20);
        }
        app.RefreshScreen();
        // The static's picture is 6 pixels square, so the rectangle checked ends at 26 and lies
        // inside the larger animation as well. A dragged sprite had no place in the module before,
        // so the check is that nothing of it is left at (30, 30).
        if (c.kind != Kind::Sprite)
            EXPECT_TRUE(
                ShownAll({20, 20, 26, 26}, c.kind == Kind::Anim ? kSpriteColour : kStaticColour));
        else
            EXPECT_TRUE(ShownAll({30, 30, 38, 38}, kBackground));
    }
}

TEST_F(DragTest, ACallbackSeesModulePointsAndMayAskForAnUpdate)
{
    // Static because the callback is a plain function pointer: the lambda can capture nothing, but
    // it can reach a static. It outlives the test, hence the clear.
    static std::vector<DibPoint> seen;
    seen.clear();
    app.SetLastClickPos(20, 20);
    Path({{30, 30}});
    DragSprite(3, 20, 20, 100, 0, kDragNeverHide, [](int16_t h, int16_t v) -> int16_t {
        seen.push_back({h, v});
        EXPECT_EQ(gInDragCallback, 1);
        return 1;
    });
    // The callback is called for the starting place before the pointer moves, then for the move.
    // The release at the same point adds no further call.
    EXPECT_EQ(seen, (std::vector<DibPoint>{{20, 20}, {30, 30}}));
    EXPECT_EQ(gInDragCallback, 0);
}

TEST_F(DragTest, ADragWithoutSpotAOrPictureIsRefused)
{
    app.SetLastClickPos(20, 20);
    // No item exists for spot 199, nor for sprite 77 on the next line. Either one missing makes
    // the drag return 0.
    EXPECT_EQ(DragSprite(3, 20, 20, 199, 0, kDragNeverHide, nullptr), 0);
    EXPECT_EQ(DragSprite(77, 20, 20, 100, 0, kDragNeverHide, nullptr), 0);
    // The module has no sprite 2, so this animation has no picture to drag; it has to stay in the
    // list all the same.
    CCorAnim* blank = NewAnim(20, 20, 2);
    EXPECT_EQ(DragAnimObject(blank, 100, 0, kDragNeverHide, nullptr), 0);
    EXPECT_TRUE(app.GetAnimList()->Contains(blank));
    EXPECT_EQ(gDragMode, 0);
    // No script is set, so a loop's first tick would have posted WM_CLOSE through NextStep.
    EXPECT_EQ(queue.PendingCount(), 0u) << "no loop ran";
}

// --- pictures in typed resource files ----------------------------------------------------

TEST_F(DragTest, PicturesRoundTripThroughATypedResourceFile)
{
    // Lets the resource file be created and found in the test's own folder.
    GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
    // A width that is no multiple of 4: the rows are padded in the sprite,
    // not in the record.
    const int16_t sprite = NewSprite(5, 3, 1);
    ASSERT_GT(sprite, 0);
    // The pixels get values from 1 to 25, no two alike, so a swapped row or a shifted column shows
    // up in the comparison below.
    uint8_t* bits = GetSpriteBits(sprite);
    const int16_t rowBytes = GetSpriteRowBytes(sprite);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bits[y * rowBytes + x] = uint8_t(10 * y + x + 1);
    {
        // The inner scope destroys the writing object before the file is opened a second time, so
        // the picture read back has been through the file.
        CResFile file(4000, nullptr, 1, 0, 0);
        ASSERT_EQ(file.WriteSprite(sprite, 1), 1);
        ASSERT_EQ(file.WriteSprite(sprite, 1), 1) << "a second write replaces the first";
        Handle h = file.GetResource(kRscTypeSprite, 1);
        ASSERT_NE(h, nullptr);
        // Four bytes come on top of the 5 x 3 = 15 pixels, and no row padding is stored.
        EXPECT_EQ(GetHandleSize(h), 4u + 15u);
        EXPECT_EQ(file.GetLayout().entries.size(), 1u);
    }
    CResFile file(4000, nullptr, 1, 0, 1);
    const int16_t copy = file.ReadSprite(1);
    ASSERT_GT(copy, 0);
    int16_t w = 0, h = 0;
    GetSpriteSize(copy, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    const uint8_t* read = GetSpriteBits(copy);
    // The copy's row length is asked for again rather than taken over from the first sprite, as
    // the comparison has to step by the rows of the sprite it reads.
    const int16_t readRow = GetSpriteRowBytes(copy);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(read[y * readRow + x], uint8_t(10 * y + x + 1)) << x << "," << y;
}

TEST_F(DragTest, PictureRecordsOfBadSizeOrOtherByteOrder)
{
    GetCoreGlobals().installPath = [this] { return dir.str() + "/"; };
    reswriter::RscFileWriter big(true);
    big.Add(kRscTypeSprite, 1, reswriter::RscSpriteRecord(2, 2, {1, 2, 3, 4}, true));
    big.Add(kRscTypeSprite, 2, reswriter::RscSpriteRecord(641, 1, std::vector<uint8_t>(641), true));
    big.Add(kRscTypeSprite, 3, reswriter::RscSpriteRecord(0, 5, {}, true));
    big.Add(kRscTypeSprite, 4, reswriter::RscSpriteRecord(4, 4, {1, 2, 3}, true)); // short
    ASSERT_TRUE(big.Write(dir.str() + "/lab4000.rsc"));
    CResFile file(0, "lab4000.rsc", 1, 0, 1);
    // The file itself has to open without an error, otherwise the refusals below would say nothing
    // about the records.
    ASSERT_EQ(file.GetLastStatus(), kRscOk);
    const int16_t id = file.ReadSprite(1);
    ASSERT_GT(id, 0);
    int16_t w = 0, h = 0;
    GetSpriteSize(id, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // This is the pixel at (1, 1), the last of the four, so both rows arrived in order.
    EXPECT_EQ(GetSpriteBits(id)[GetSpriteRowBytes(id) + 1], 4);
    // Record 2 is 641 pixels wide, record 3 has no width, record 4 claims 4 x 4 = 16 pixels but
    // holds 3, and record 5 was never written. Each has to give 0 instead of a sprite.
    for (int16_t bad : {2, 3, 4, 5}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(file.ReadSprite(bad), 0);
    }
}

} // namespace
