// The parts bin on the shipped content, in the engine's own loop: what the
// window shows after drawers are switched and scrolled, whether the part
// named under the pointer is the part a press takes, and whether the bin's
// pictures stay inside their rows.

#include "lab_loop_fixture.h"

#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/LabTableHook.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/LabConstants.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/OpenScroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using labtest::Button;
using labtest::LabLoopTest;

// Bottom edges of the window's rows at rest, below the bin's item origin;
// the fifth row waits under the window's lower edge.
constexpr int16_t kRestBottoms[5] = {124, 167, 211, 253, 299};

// Time as a real machine spends it: an engine turn with nothing to do takes
// a microsecond, a rest the time asked for. A hand's input arrives when it
// is due, at the first look after that time (not from the reading of the
// time itself, which the queue does under its lock).
class HandClock final : public platform::Clock
{
public:
    // `readUs` is what a look at the time costs: a long run may make each
    // turn dearer to be done sooner.
    explicit HandClock(uint32_t startMs, uint32_t readUs = 1)
        : m_us(uint64_t(startMs) * 1000), m_readUs(readUs)
    {
    }
    uint32_t Milliseconds() override
    {
        m_us += m_readUs;
        return uint32_t(m_us / 1000);
    }
    void Sleep(uint32_t ms) override
    {
        m_us += uint64_t(ms) * 1000;
        Deliver();
    }
    uint32_t Now() const { return uint32_t(m_us / 1000); }
    void At(uint32_t ms, std::function<void()> act)
    {
        m_due.push_back({ms, std::move(act)});
        std::stable_sort(m_due.begin(), m_due.end(),
                         [](const Due& a, const Due& b) { return a.at < b.at; });
    }
    void Deliver()
    {
        while (!m_due.empty() && m_due.front().at <= Now()) {
            auto act = std::move(m_due.front().act);
            m_due.pop_front();
            act();
        }
    }

private:
    struct Due
    {
        uint32_t at;
        std::function<void()> act;
    };
    uint64_t m_us;
    uint32_t m_readUs;
    std::deque<Due> m_due;
};

// The lab's pointer hook, looking for due input before each answer, so
// that a routine that polls the button sees a release that is due.
class HandHook final : public LabTableHook
{
public:
    explicit HandHook(HandClock& clock) : m_inner(g_LabTable), m_clock(clock) { g_LabTable = this; }
    ~HandHook() override
    {
        if (g_LabTable == this)
            g_LabTable = m_inner;
    }
    HandHook(const HandHook&) = delete;
    HandHook& operator=(const HandHook&) = delete;
    int16_t IsGhostActive() override { return m_inner->IsGhostActive(); }
    int16_t GetMouseButton() override
    {
        m_clock.Deliver();
        return m_inner->GetMouseButton();
    }
    void GetMousePos(int16_t* x, int16_t* y) override
    {
        m_clock.Deliver();
        m_inner->GetMousePos(x, y);
    }

private:
    LabTableHook* m_inner;
    HandClock& m_clock;
};

class PartsBinLoopTest : public LabLoopTest
{
public:
    void ClickDrawer(int drawer) { Click(CentreOf(g_PartsBin->GetDrawerAnim(drawer))); }
    void ClickDown() { Click(CentreOf(g_PartsBin->GetDownAnim())); }
    void ClickUp() { Click(CentreOf(g_PartsBin->GetUpAnim())); }
    void Settle() { Turns(60); }

    // What the view does on the hand's clock: due input, presses to the
    // engine, an idle turn, a rest until the next tick's turn.
    void Rest(HandClock& hand, uint32_t ms)
    {
        const uint32_t end = hand.Now() + ms;
        while (hand.Now() < end) {
            hand.Deliver();
            platform::Message m;
            while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE)) {
                // The view takes the second press of a double click as a press.
                if (m.message == platform::WM_LBUTTONDOWN ||
                    m.message == platform::WM_LBUTTONDBLCLK)
                    app.HandleMouseDown(
                        CPoint32{int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16)});
                else if (m.message == platform::WM_KEYDOWN)
                    app.HandleKeyDown(int(m.wParam));
            }
            app.IdleTask();
            hand.Sleep(1);
        }
    }
    // A press held for `ms` and let go, and the time after it for what it
    // started to end.
    void Press(HandClock& hand, CPoint16 p, uint32_t ms)
    {
        queue.InjectMouseMove(p.x, p.y);
        Rest(hand, 50);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        hand.At(hand.Now() + ms, [this, p] { queue.InjectMouseUp(Button::Left, p.x, p.y); });
        Rest(hand, ms + 1500);
    }

protected:
    static CPoint16 CentreOf(CCorAnim* anim)
    {
        // A film-strip button shows the cell its clip names.
        const DibRect& r = anim->GetClipRect();
        if (!r.IsEmpty())
            return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
        int16_t h = 0, v = 0;
        GetAnimLocation(anim, &h, &v);
        return CPoint16(int16_t(h + 20), int16_t(v + 10));
    }

    // Where a part of the current drawer rests in a visible row.
    static CPoint16 RestPlace(CObstacle& item, int row)
    {
        int16_t w = 0, h = 0;
        GetSpriteSize(item.GetBaseSprite(), &w, &h);
        return CPoint16(int16_t(kBinItemOrigin.x + 50 - w / 2),
                        int16_t(kBinItemOrigin.y + kRestBottoms[row] - h));
    }

    // Every part outside the window shows nothing and waits for nothing;
    // the window shows the current drawer's parts from the first visible
    // one, each at rest in its row, and the one after them may wait below
    // it. Empty when it holds.
    static std::string WhatIsWrong()
    {
        std::ostringstream out;
        const int current = int(g_PartsBin->GetCurrentDrawer());
        const int first = g_PartsBin->GetFirstVisible();
        for (int d = 0; d < kBinDrawers; ++d)
            for (int k = 0; k < g_PartsBin->GetItemCount(d); ++k) {
                CObstacle& item = *g_PartsBin->GetItem(d, k);
                CCorAnim* anim = item.GetMainAnim();
                const int row = d == current ? k - first : -1;
                if (GetAnimStatus(anim) == 0 || GetAnimStatus(anim) == -2)
                    out << "drawer " << d << " part " << k << " still has moves queued ("
                        << (GetAnimStatus(anim) == 0 ? "running" : "waiting for a signal") << ")\n";
                const bool shown = GetAnimSprite(anim) == item.GetMainSpriteId();
                if (row < 0 || row > 4 || (row == 4 && !shown)) {
                    if (shown)
                        out << "drawer " << d << " part " << k << " shows outside the window\n";
                    continue;
                }
                const CPoint16 want = RestPlace(item, row);
                int16_t h = 0, v = 0;
                GetAnimLocation(anim, &h, &v);
                if (!shown)
                    out << "drawer " << d << " part " << k << " shows picture "
                        << GetAnimSprite(anim) << ", not its own " << item.GetMainSpriteId()
                        << "\n";
                else if (h != want.x || v != want.y)
                    out << "drawer " << d << " part " << k << " rests at (" << h << ", " << v
                        << ") and not at (" << want.x << ", " << want.y << ") in row " << row
                        << "\n";
            }
        return out.str();
    }
};

TEST_F(PartsBinLoopTest, AfterScrollingTheWindowShowsTheCurrentDrawersPartsOnly)
{
    ASSERT_TRUE(EnterLab());
    ASSERT_GT(g_PartsBin->GetItemCount(1), 4) << "the lamps' drawer scrolls";
    ASSERT_GT(g_PartsBin->GetItemCount(3), 5) << "the lenses' drawer scrolls twice";
    struct Step
    {
        const char* what;
        std::function<void(PartsBinLoopTest&)> act;
    };
    const Step steps[] = {
        {"lamps scrolled down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"mirrors", [](PartsBinLoopTest& t) { t.ClickDrawer(2); }},
        {"lamps again", [](PartsBinLoopTest& t) { t.ClickDrawer(1); }},
        {"lenses", [](PartsBinLoopTest& t) { t.ClickDrawer(3); }},
        {"lenses down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lenses down again", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lenses laid out again", [](PartsBinLoopTest&) { g_PartsBin->RefreshDrawer(); }},
        {"lenses up", [](PartsBinLoopTest& t) { t.ClickUp(); }},
        {"filters", [](PartsBinLoopTest& t) { t.ClickDrawer(4); }},
        {"lamps after all that", [](PartsBinLoopTest& t) { t.ClickDrawer(1); }},
        {"lamps down", [](PartsBinLoopTest& t) { t.ClickDown(); }},
        {"lamps up", [](PartsBinLoopTest& t) { t.ClickUp(); }},
    };
    EXPECT_EQ(WhatIsWrong(), "") << "at the start";
    for (const Step& step : steps) {
        step.act(*this);
        Settle();
        EXPECT_EQ(WhatIsWrong(), "") << step.what;
    }
    EXPECT_EQ(g_PartsBin->GetCurrentDrawer(), 1);
    EXPECT_EQ(g_PartsBin->GetFirstVisible(), 0);
}

// A step of the window glides for a quarter of a second; a press let go
// within it moves the window by one item, one held longer keeps it moving
// a step at a time.
TEST_F(PartsBinLoopTest, APressOnAnArrowMovesTheWindowOneItemWhileItIsHeld)
{
    ASSERT_TRUE(EnterLab());
    ASSERT_EQ(g_PartsBin->GetCurrentDrawer(), 1);
    ASSERT_GE(g_PartsBin->GetItemCount(1), 7) << "the lamps' drawer scrolls three times";
    HandClock hand(clock.Milliseconds());
    platform::ScopedClock handTime(hand);
    HandHook hook(hand);
    struct Case
    {
        bool down;
        uint32_t heldMs;
        int firstAfter;
    };
    const Case cases[] = {
        {true, 20, 1},   {true, 150, 2}, {false, 20, 1},  {false, 150, 0}, {true, 400, 2},
        {false, 400, 0}, {true, 650, 3}, {false, 650, 0}, {false, 150, 0},
    };
    for (const Case& c : cases) {
        const int before = g_PartsBin->GetFirstVisible();
        Press(hand, CentreOf(c.down ? g_PartsBin->GetDownAnim() : g_PartsBin->GetUpAnim()),
              c.heldMs);
        EXPECT_EQ(g_PartsBin->GetFirstVisible(), c.firstAfter)
            << (c.down ? "down" : "up") << " held " << c.heldMs << " ms from item " << before;
        EXPECT_EQ(WhatIsWrong(), "") << (c.down ? "down" : "up") << " held " << c.heldMs << " ms";
    }
}

// The first part of the current drawer that the engine offers a press,
// taking the press there; whatever else it offers first declines, so that
// the search goes on as past a button that does not answer.
CObstacle* g_OfferedPart = nullptr;
int16_t RecordOffer(CCorAnim* anim, int16_t)
{
    const int drawer = int(g_PartsBin->GetCurrentDrawer());
    for (int k = 0; k < g_PartsBin->GetItemCount(drawer); ++k) {
        CObstacle* item = g_PartsBin->GetItem(drawer, k);
        if (item->OwnsAnimation(anim, 0)) {
            g_OfferedPart = item;
            return 1;
        }
    }
    return 0;
}

TEST_F(PartsBinLoopTest, ThePartNamedUnderThePointerIsThePartAPressTakes)
{
    ASSERT_TRUE(EnterLab());
    ModuleJumpTable& lab = app.tables[4];
    int compared = 0;
    for (int drawer = 1; drawer < kBinDrawers; ++drawer) {
        ClickDrawer(drawer);
        Settle();
        ASSERT_EQ(g_PartsBin->GetCurrentDrawer(), drawer);
        for (;;) {
            for (int16_t y = kBinWindowRect.top; y < kBinWindowRect.bottom; y += 2)
                for (int16_t x = kBinWindowRect.left; x < kBinWindowRect.right; x += 6) {
                    queue.InjectMouseMove(x, y);
                    Turns(1);
                    int16_t shape = 0, code = -1;
                    if (!g_PartsBin->HoverTest(0, &shape, &code) &&
                        !g_PartsBin->HoverTest(1, &shape, &code))
                        continue;
                    auto clicked = lab.AnimClicked;
                    lab.AnimClicked = RecordOffer;
                    g_OfferedPart = nullptr;
                    app.HandleMouseDown(CPoint32{x, y});
                    lab.AnimClicked = clicked;
                    if (!g_OfferedPart)
                        continue; // a button nearer the pointer answers, or nothing
                    ASSERT_EQ(ItemCodeOf(*g_OfferedPart), code)
                        << "drawer " << drawer << " from part " << g_PartsBin->GetFirstVisible()
                        << ", pointer at (" << x << ", " << y << ")";
                    ++compared;
                }
            if (!g_PartsBin->IsDownEnabled())
                break;
            ClickDown();
            Settle();
        }
    }
    EXPECT_GT(compared, 0);
}

TEST_F(PartsBinLoopTest, APartTakenWhereItsNameShowsLandsOnTheTable)
{
    ASSERT_TRUE(EnterLab());
    ClickDrawer(3);
    Settle();
    const CPoint16 at(125, 158);
    queue.InjectMouseMove(at.x, at.y);
    Turns(30);
    const int16_t named = g_PartsBin->GetLastHoverCode();
    ASSERT_NE(named, -1) << "a lens is named at " << at.x << ", " << at.y;
    Drag(at, CPoint16(400, 200));
    ASSERT_EQ(g_LabTableScreen->GetObjects().size(), 1u);
    EXPECT_EQ(ItemCodeOf(*g_LabTableScreen->GetObjects().front()), named);
}

// Each part's picture, in any row of the window, stays inside the window
// and clear of the parts in the rows beside it.
TEST_F(PartsBinLoopTest, EveryPartsPictureFitsItsRow)
{
    ASSERT_TRUE(EnterLab());
    struct Ink
    {
        int16_t code;
        CRect16 box; // of the opaque pixels, within the picture
        int16_t width, height;
    };
    // Where the opaque pixels of a part lie on the screen in a row.
    auto onScreen = [](const Ink& ink, int row) {
        const int x0 = kBinItemOrigin.x + 50 - ink.width / 2;
        const int y0 = kBinItemOrigin.y + kRestBottoms[row] - ink.height;
        return CRect16(int16_t(x0 + ink.box.left), int16_t(y0 + ink.box.top),
                       int16_t(x0 + ink.box.right), int16_t(y0 + ink.box.bottom));
    };
    for (int drawer = 1; drawer < kBinDrawers; ++drawer) {
        std::vector<Ink> inks;
        for (int k = 0; k < g_PartsBin->GetItemCount(drawer); ++k) {
            CObstacle& item = *g_PartsBin->GetItem(drawer, k);
            SpritePixels pixels(item.GetBaseSprite());
            ASSERT_TRUE(pixels.IsValid()) << "drawer " << drawer << " part " << k;
            int left = pixels.Width(), top = pixels.Height(), right = 0, bottom = 0;
            for (int y = 0; y < pixels.Height(); ++y)
                for (int x = 0; x < pixels.Width(); ++x)
                    if (pixels.At(x, y) != 0) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
            inks.push_back({ItemCodeOf(item),
                            CRect16(int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)),
                            pixels.Width(), pixels.Height()});
        }
        for (const Ink& ink : inks)
            for (int row = 0; row < 4; ++row) {
                const CRect16 r = onScreen(ink, row);
                EXPECT_TRUE(r.left >= kBinWindowRect.left && r.top >= kBinWindowRect.top &&
                            r.right <= kBinWindowRect.right && r.bottom <= kBinWindowRect.bottom)
                    << "part " << ink.code << " of drawer " << drawer << " is cut in row " << row
                    << ": (" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                    << ")";
            }
        for (const Ink& upper : inks)
            for (const Ink& lower : inks)
                for (int row = 0; row < 3; ++row)
                    EXPECT_LT(onScreen(upper, row).bottom, onScreen(lower, row + 1).top)
                        << "parts " << upper.code << " and " << lower.code << " of drawer "
                        << drawer << " touch in rows " << row << " and " << row + 1;
    }
}

} // namespace

// A child's minute at the lab in random order, through the engine's loop:
// drawers, arrows pressed briefly and held, parts dragged from the bin and
// across and off the table, turned by their handles and let go outside the
// window, double clicks, keys, the light, Clear, Example, the sample tables
// and the tour, some run straight after one another. After each burst the
// bin's window shows its drawer's parts only, and every part's picture, at
// any angle, belongs to a part on the table, in the hand or in the bin; no
// picture has left pixels behind on the screen, and the tour gives the
// table back as it found it.
class PartsBinSoakTest : public PartsBinLoopTest
{
protected:
    // KV_SOAK_SEED plays another minute; without it every run plays the same.
    static std::optional<uint32_t> Seed()
    {
        const char* text = std::getenv("KV_SOAK_SEED");
        if (!text || !*text)
            return 20261224u;
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (errno || *end || text[0] == '-' || value > 0xFFFFFFFFull)
            return std::nullopt;
        return uint32_t(value);
    }
    const std::optional<uint32_t> seed = Seed();
    std::mt19937 rng{seed.value_or(0)};
    int Pick(int n) { return int(rng() % uint32_t(n)); }
    CPoint16 TablePoint()
    {
        return CPoint16(int16_t(kLabTableFrame.left + 30 +
                                Pick(kLabTableFrame.right - kLabTableFrame.left - 60)),
                        int16_t(kLabTableFrame.top + 30 +
                                Pick(kLabTableFrame.bottom - kLabTableFrame.top - 60)));
    }

    // On the table's frame, where lamps go.
    CPoint16 RimPoint()
    {
        const CRect16& f = kLabTableFrame;
        const int16_t x = int16_t(f.left + 20 + Pick(f.right - f.left - 40));
        const int16_t y = int16_t(f.top + 20 + Pick(f.bottom - f.top - 40));
        switch (Pick(4)) {
        case 0:
            return CPoint16(x, int16_t(f.top + 4));
        case 1:
            return CPoint16(x, int16_t(f.bottom - 4));
        case 2:
            return CPoint16(int16_t(f.left + 4), y);
        default:
            return CPoint16(int16_t(f.right - 4), y);
        }
    }

    void DragOnHand(HandClock& hand, CPoint16 from, CPoint16 to)
    {
        queue.InjectMouseMove(from.x, from.y);
        Rest(hand, 300);
        queue.InjectMouseDown(Button::Left, from.x, from.y);
        for (int i = 1; i <= 6; ++i) {
            const int x = from.x + (to.x - from.x) * i / 6;
            const int y = from.y + (to.y - from.y) * i / 6;
            input->steps.push_back([this, x, y] { queue.InjectMouseMove(x, y); });
            input->steps.push_back([] {});
        }
        input->steps.push_back([this, to] { queue.InjectMouseUp(Button::Left, to.x, to.y); });
        Rest(hand, 400);
        // A drag that did not start leaves its steps: the hand lets go.
        while (!input->steps.empty()) {
            auto step = std::move(input->steps.front());
            input->steps.pop_front();
            step();
        }
    }

    // Every picture of a part, and what is wrong with where it shows.
    std::string StrayPictures()
    {
        CUserTableWizard& table = *g_LabTableScreen;
        std::ostringstream out;
        std::set<int16_t> partPictures;
        std::set<CCorAnim*> binAnims, tableAnims;
        for (int d = 0; d < kBinDrawers; ++d)
            for (int k = 0; k < g_PartsBin->GetItemCount(d); ++k) {
                CObstacle& item = *g_PartsBin->GetItem(d, k);
                partPictures.insert(item.GetBaseSprite());
                partPictures.insert(item.GetMainSpriteId());
                // On the table a part shows its picture for its angle, in
                // its colour where it has one.
                for (float angle = 0.0f; angle < 360.0f; angle += 22.5f)
                    for (int colour = 0; colour < 8; ++colour)
                        partPictures.insert(int16_t(item.GetSpriteForAngle(angle) + colour));
                binAnims.insert(item.GetMainAnim());
            }
        for (const auto* list : {&table.GetObjects(), &table.GetSources()})
            for (CObstacle* part : *list) {
                tableAnims.insert(part->GetMainAnim());
                if (!AnimIsLive(part->GetMainAnim()))
                    out << "a part on the table has no picture\n";
                else if (!table.IsOverlayOn() && GetAnimSprite(part->GetMainAnim()) == kNoSprite)
                    out << "a part on the table (type " << part->GetType()
                        << ") shows no picture\n";
                else if (PictureRect(part->GetMainAnim()).Overlaps(kBinWindowRect))
                    out << "a part on the table (type " << part->GetType()
                        << ") shows in the bin's window\n";
            }
        if (g_PartsBin->IsCarrying())
            out << "the bin still holds a part taken out\n";
        if (CObstacle* held = table.GetHeldObject())
            tableAnims.insert(held->GetMainAnim());
        for (CCorAnim* anim : app.GetAnimList()->Anims()) {
            const int16_t sprite = int16_t(GetAnimSprite(anim));
            if (!partPictures.count(sprite) || binAnims.count(anim) || tableAnims.count(anim))
                continue;
            int16_t h = 0, v = 0;
            GetAnimLocation(anim, &h, &v);
            out << "picture " << sprite << " at (" << h << ", " << v << ") belongs to no part\n";
        }
        return out.str();
    }

    // Where the shown screen differs from the screen drawn afresh: what a
    // picture left behind when it went, or moved, without being drawn over.
    std::string StalePixels()
    {
        auto grab = [this] {
            std::vector<uint8_t> pixels;
            for (int y = 0; y < kScreen.bottom; ++y)
                for (int x = 0; x < kScreen.right; ++x)
                    pixels.push_back(app.GetWorkPage()->GetPixel(x, y));
            return pixels;
        };
        app.RefreshScreen();
        const std::vector<uint8_t> shown = grab();
        InvalidateScreenRect(&kScreen);
        app.RefreshScreen();
        const std::vector<uint8_t> fresh = grab();
        CRect16 stale(kScreen.right, kScreen.bottom, -1, -1);
        for (int y = 0; y < kScreen.bottom; ++y)
            for (int x = 0; x < kScreen.right; ++x)
                if (shown[size_t(y * kScreen.right + x)] != fresh[size_t(y * kScreen.right + x)]) {
                    stale.left = std::min(stale.left, int16_t(x));
                    stale.top = std::min(stale.top, int16_t(y));
                    stale.right = std::max(stale.right, int16_t(x + 1));
                    stale.bottom = std::max(stale.bottom, int16_t(y + 1));
                }
        if (stale.right < 0)
            return "";
        std::ostringstream out;
        out << "pixels left on the screen in (" << stale.left << ", " << stale.top << ", "
            << stale.right << ", " << stale.bottom << ")\n";
        return out.str();
    }

    static constexpr CRect16 kScreen{0, 0, 640, 480};

    static CRect16 PictureRect(CCorAnim* anim)
    {
        int16_t h = 0, v = 0, w = 0, ht = 0;
        GetAnimLocation(anim, &h, &v);
        GetSpriteSize(GetAnimSprite(anim), &w, &ht);
        return CRect16(h, v, int16_t(h + w), int16_t(v + ht));
    }

    static bool BinStillMoving()
    {
        for (int d = 0; d < kBinDrawers; ++d)
            for (int k = 0; k < g_PartsBin->GetItemCount(d); ++k)
                if (GetAnimStatus(g_PartsBin->GetItem(d, k)->GetMainAnim()) == 0)
                    return true;
        return false;
    }

    static bool AnimIsLive(CCorAnim* anim)
    {
        if (!anim)
            return false;
        for (CCorAnim* a : g_CoreApp->GetAnimList()->Anims())
            if (a == anim)
                return true;
        return false;
    }
};

TEST_F(PartsBinSoakTest, RandomUseKeepsEveryPartsPictureWhereItsPartIs)
{
    ASSERT_TRUE(seed) << "KV_SOAK_SEED is not a number from 0 to 4294967295: "
                      << std::getenv("KV_SOAK_SEED");
    // Every failure names the minute that showed it.
    SCOPED_TRACE("soak seed " + std::to_string(*seed) + "; KV_SOAK_SEED=" + std::to_string(*seed) +
                 " plays it again");
    std::filesystem::copy_file(KV_SAMPLE_TABLES, dir.str() + "/lab4000.rsc");
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    HandClock hand(clock.Milliseconds(), 100);
    platform::ScopedClock handTime(hand);
    HandHook hook(hand);
    // The parts' drag loops ask the table screen, not the hook.
    input->onPoll = [&hand] { hand.Deliver(); };
    auto press = [&](CPoint16 p, uint32_t ms) {
        queue.InjectMouseMove(p.x, p.y);
        Rest(hand, 20);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        hand.At(hand.Now() + ms, [this, p] { queue.InjectMouseUp(Button::Left, p.x, p.y); });
    };
    // The table's buttons follow a press in the engine's message loop, which
    // the hand's clock does not run: they get quick clicks.
    auto click = [&](CPoint16 p) {
        queue.InjectMouseMove(p.x, p.y);
        Rest(hand, 20);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        queue.InjectMouseUp(Button::Left, p.x, p.y);
    };
    auto button = [&](TableButton b) { return ButtonCentre(table.GetButton(b)); };
    std::string log;
    for (int step = 0; step < 60; ++step) {
        const int burst = 1 + Pick(3);
        std::ostringstream what;
        for (int i = 0; i < burst; ++i) {
            const uint32_t held = 20 + uint32_t(Pick(500));
            switch (Pick(20)) {
            case 16: {
                CPoint16 p = Pick(2) ? TablePoint()
                                     : CPoint16(int16_t(kBinWindowRect.left + Pick(66)),
                                                int16_t(kBinWindowRect.top + Pick(169)));
                const auto& parts = table.GetObjects();
                if (!parts.empty() && Pick(2))
                    p = AnimCentre(parts[size_t(Pick(int(parts.size())))]->GetMainAnim());
                what << "double click (" << p.x << ", " << p.y << "); ";
                queue.InjectMouseMove(p.x, p.y);
                Rest(hand, 20);
                queue.InjectDoubleClick(Button::Left, p.x, p.y);
                break;
            }
            case 17: {
                static constexpr int kKeys[] = {platform::VK_RETURN, platform::VK_ESCAPE,
                                                platform::VK_DOWN, platform::VK_UP, 'A'};
                const int key = kKeys[Pick(5)];
                what << "key " << key << "; ";
                queue.InjectKeyPress(key);
                break;
            }
            case 18: {
                // A part turned by its handle.
                const auto& parts = table.GetObjects();
                if (parts.empty())
                    break;
                CObstacle* part = parts[size_t(Pick(int(parts.size())))];
                const CPoint16 handle = part->GetHandle(Pick(2));
                if (handle == kNoPoint)
                    break;
                const CPoint16 to = TablePoint();
                what << "turn a part to (" << to.x << ", " << to.y << "); ";
                DragOnHand(hand, handle, to);
                break;
            }
            case 19: {
                // Let go outside the window.
                CObstacle* item = BinItem(Pick(4));
                const auto& parts = table.GetObjects();
                CPoint16 from;
                if (item && Pick(2))
                    from = AnimCentre(item->GetMainAnim());
                else if (!parts.empty())
                    from = AnimCentre(parts[size_t(Pick(int(parts.size())))]->GetMainAnim());
                else
                    break;
                const CPoint16 to(int16_t(Pick(2) ? -40 : 700), int16_t(Pick(520) - 20));
                what << "from (" << from.x << ", " << from.y << ") out to (" << to.x << ", " << to.y
                     << "); ";
                DragOnHand(hand, from, to);
                break;
            }
            case 0:
            case 1: {
                const int d = 1 + Pick(6);
                what << "drawer " << d << "; ";
                press(CentreOf(g_PartsBin->GetDrawerAnim(d)), held);
                break;
            }
            case 2:
            case 3:
                what << "down " << held << "; ";
                press(CentreOf(g_PartsBin->GetDownAnim()), held);
                break;
            case 4:
                what << "up " << held << "; ";
                press(CentreOf(g_PartsBin->GetUpAnim()), held);
                break;
            case 5:
            case 6: {
                const int row = Pick(4);
                CObstacle* item = BinItem(row);
                if (!item)
                    break;
                const CPoint16 to = Pick(5) == 0 ? CPoint16(120, 200)
                                    : Pick(2)    ? RimPoint()
                                                 : TablePoint();
                what << "bin row " << row << " to (" << to.x << ", " << to.y << "); ";
                DragOnHand(hand, AnimCentre(item->GetMainAnim()), to);
                break;
            }
            case 7: {
                const auto& parts = table.GetObjects();
                if (parts.empty())
                    break;
                CObstacle* part = parts[size_t(Pick(int(parts.size())))];
                const CPoint16 to = Pick(3) == 0 ? CPoint16(120, 220) : TablePoint();
                what << "table part to (" << to.x << ", " << to.y << "); ";
                DragOnHand(hand, AnimCentre(part->GetMainAnim()), to);
                break;
            }
            case 8:
                what << "light; ";
                click(button(TableButton::Beam));
                break;
            case 9:
                what << "clear; ";
                click(button(TableButton::Clear));
                break;
            case 10:
                what << "example; ";
                click(button(TableButton::NextExample));
                break;
            case 11:
                what << "samples; ";
                click(button(TableButton::SampleTables));
                Rest(hand, 600);
                if (COpenScroll* dialog = table.GetSampleDialog()) {
                    // The bin still answers while the dialog is up.
                    if (CObstacle* item = BinItem(Pick(4)); item && Pick(2)) {
                        what << "bin part under the dialog; ";
                        DragOnHand(hand, AnimCentre(item->GetMainAnim()), TablePoint());
                    }
                    if (Pick(2)) {
                        what << "down under the dialog; ";
                        press(CentreOf(g_PartsBin->GetDownAnim()), held);
                        Rest(hand, 600);
                    }
                    dialog = table.GetSampleDialog();
                    if (dialog && Pick(2)) {
                        click(AnimCentre(dialog->GetSlotAnim(0)));
                        Rest(hand, 400);
                    }
                    if (table.GetSampleDialog())
                        click(AnimCentre(Pick(2) ? table.GetSampleDialog()->GetOkAnim()
                                                 : table.GetSampleDialog()->GetCancelAnim()));
                }
                break;
            case 12: {
                what << "tour; ";
                // What the table holds, part by part with its angle.
                auto holds = [&] {
                    std::multiset<std::pair<int, int>> out;
                    for (const auto* list : {&table.GetObjects(), &table.GetSources()})
                        for (CObstacle* part : *list)
                            out.insert({ItemCodeOf(*part), int(part->GetAngle())});
                    return out;
                };
                // A press still waiting would move a part once the tour's
                // click has moved the pointer.
                Rest(hand, 600);
                const auto before = holds();
                click(button(TableButton::Tour));
                if (Pick(2)) {
                    // A click at any moment of it ends it.
                    hand.At(hand.Now() + 300 + uint32_t(Pick(60000)), [this] {
                        queue.InjectMouseDown(Button::Left, 400, 300);
                        queue.InjectMouseUp(Button::Left, 400, 300);
                    });
                    what << "(stopped) ";
                }
                // The tour runs in the press's turn and gives the table back.
                Rest(hand, 30);
                ASSERT_TRUE(holds() == before)
                    << "the tour left " << holds().size() << " of " << before.size()
                    << " parts, in step " << step << ":\n"
                    << log << what.str();
                break;
            }
            case 13: {
                static constexpr TableButton kSwitches[] = {TableButton::BeamsOnly,
                                                            TableButton::Probe, TableButton::Grid};
                const TableButton b = kSwitches[Pick(3)];
                what << "switch " << int(b) << "; ";
                click(button(b));
                break;
            }
            default: {
                // Anywhere on the table or in the bin's window, on a part or
                // on one of its handles.
                CPoint16 p = Pick(2) ? TablePoint()
                                     : CPoint16(int16_t(kBinWindowRect.left + Pick(66)),
                                                int16_t(kBinWindowRect.top + Pick(169)));
                const auto& parts = table.GetObjects();
                if (!parts.empty() && Pick(2)) {
                    CObstacle* part = parts[size_t(Pick(int(parts.size())))];
                    const CPoint16 handle = part->GetHandle(Pick(2));
                    p = Pick(2) && handle != kNoPoint ? handle : AnimCentre(part->GetMainAnim());
                }
                what << "click (" << p.x << ", " << p.y << ") " << held << "; ";
                if (Pick(2))
                    press(p, held);
                else
                    click(p);
                break;
            }
            }
            Rest(hand, uint32_t(Pick(3) == 0 ? 0 : Pick(400)));
        }
        // Until what the bin's parts have queued has played, a few seconds
        // at most: a script waiting for a signal stays.
        Rest(hand, 1500);
        for (int wait = 0; wait < 50 && BinStillMoving(); ++wait)
            Rest(hand, 100);
        log += what.str() + "\n";
        const std::string wrong = WhatIsWrong() + StrayPictures() + StalePixels();
        ASSERT_EQ(wrong, "") << "after step " << step << ":\n" << log;
    }
}
