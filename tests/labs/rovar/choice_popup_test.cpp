// The paged choice popup on the real engine, headless: it takes the module's
// click and key entries over while open and gives back exactly what it
// took; clicks on a group, the track and the thumb move the selection; the
// choice reaches the callback after the popup is gone; bad list items open
// a usable popup.

#include "engine/runtime/CScanMgr.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/DrawingHelpers.h"
#include "labs/rovar/challenge/ChoicePopup.h"
#include "support/engine_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace {

using Button = platform::NullEventQueue::Button;

constexpr int16_t kList = 350;
constexpr int16_t kFrame = 750;
constexpr int kModuleBase = 1000;

// The module's own entries, told apart by what they log.
std::vector<std::string> g_moduleLog;
void ModuleIdle()
{
    g_moduleLog.push_back("idle");
}
void ModuleKey(int16_t)
{
    g_moduleLog.push_back("key");
}
int16_t ModuleClick(CCorAnim*, int16_t)
{
    g_moduleLog.push_back("click");
    return 1;
}
int16_t ModuleMouseDown(CPoint16)
{
    g_moduleLog.push_back("down");
    return 0;
}
void ModuleNotify(int16_t)
{
}

// What the callback saw.
struct Report
{
    int calls = 0;
    int16_t chosen = -1;
    int16_t entry = -1;
    CChoicePopup* popupDuringCall = reinterpret_cast<CChoicePopup*>(1);
    ModuleJumpTable tableDuringCall{};
};
Report g_report;
ModuleJumpTable* g_liveTable = nullptr;
void Record(int16_t chosen, int16_t entry)
{
    ++g_report.calls;
    g_report.chosen = chosen;
    g_report.entry = entry;
    g_report.popupDuringCall = g_ChoicePopup;
    g_report.tableDuringCall = *g_liveTable;
}

// P, row height, highlight offset, thumb margin, then rows and entries of
// each group.
std::vector<int16_t> ListWords(int16_t last, int16_t margin,
                               const std::vector<std::pair<int16_t, int16_t>>& groups)
{
    std::vector<int16_t> w = {last, 10, 4, 6, margin};
    for (auto [rows, entries] : groups) {
        w.push_back(rows);
        w.push_back(entries);
    }
    return w;
}

// An 'IN#' item whose count word says `count`, holding `words`.
std::vector<uint8_t> ListItem(const std::vector<int16_t>& words, int count = -1)
{
    std::vector<int> all = {count < 0 ? int(words.size()) : count};
    all.insert(all.end(), words.begin(), words.end());
    return kvtest::Words(all);
}

bool SameTable(const ModuleJumpTable& a, const ModuleJumpTable& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class ChoicePopupTest : public kvtest::EngineAppTest
{
protected:
    // Time moves at every reading, so waits for animations end. The scripted
    // steps of a hand on the mouse go to whatever loop runs: one each 20 ms to
    // a loop that rests, one each timer tick to a loop that waits for
    // messages; never while the event queue itself reads the clock.
    platform::FakeClock ticking{1000, 5};
    platform::ScopedClock useTicking{ticking};
    std::deque<std::function<void()>> steps;
    uint32_t lastStep = 0;

    ChoicePopupTest()
    {
        ticking.OnSleep([this](uint32_t) {
            if (ticking.Now() - lastStep >= 20) {
                lastStep = ticking.Now();
                NextStep();
            }
        });
    }
    ~ChoicePopupTest() override
    {
        steps.clear();
        queue.KillTimer(platform::kViewWindow, 1);
        queue.SetHandler(platform::kViewWindow, nullptr);
        DismissChoicePopup();
    }

    void NextStep()
    {
        if (steps.empty())
            return;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
    }

    // The frame's pictures in solid colours: a 200-pixel track, a 20-pixel
    // thumb, the list picture and its highlight, the buttons.
    void AddPictures(int16_t trackWidth = 200)
    {
        auto add = [this](int offset, int w, int h, int colour) {
            AddItem(1, "SPR", kModuleBase + kFrame + offset, kvtest::SolidSprite(w, h, colour));
        };
        add(0, trackWidth, 12, 40);
        add(1, 20, 20, 41);
        add(2, 150, 20, 42);
        add(3, 40, 10, 43);
        add(4, 40, 10, 44);
        add(11, 220, 110, 45);
        add(12, 200, 90, 46);
        add(13, 60, 20, 47);
        add(14, 60, 20, 48);
        add(15, 60, 20, 49);
        add(16, 60, 20, 50);
        add(17, 16, 16, 51);
        add(18, 16, 16, 52);
        AddItem(1, "SPR", kModuleBase + 100, kvtest::SolidSprite(30, 30, 53));
    }

    // Groups of 3, 2 and 4 entries, three, two and four rows high.
    void Enter(std::vector<uint8_t> list = ListItem(ListWords(2, 20, {{3, 3}, {2, 2}, {4, 4}})),
               int16_t trackWidth = 200)
    {
        AddPictures(trackWidth);
        if (!list.empty())
            AddItem(1, "IN#", kModuleBase + kList, std::move(list));
        ModuleJumpTable& t = app.tables[1];
        t.Idle = &ModuleIdle;
        t.KeyDown = &ModuleKey;
        t.AnimClicked = &ModuleClick;
        t.MouseDown = &ModuleMouseDown;
        t.Notify = &ModuleNotify;
        Start();
        app.EnterModule(1, 1);
        g_liveTable = app.GetModuleJumpTable();
        ASSERT_EQ(g_liveTable, &app.tables[1]);
        moduleAnim = NewAnim(20, 20, 100);
        Turns(2);
        g_moduleLog.clear();
        g_report = Report{};
        animsBefore = app.GetAnimList()->GetCount();
        saved = *g_liveTable;
    }

    // Start entry 4 (group 1), expanded, the default colours.
    CChoicePopup* Open(int16_t openExpanded = 1, int16_t start = 3)
    {
        ShowChoicePopup(g_liveTable, &Record, kList, start, kFrame, nullptr, openExpanded);
        Turns(5);
        return g_ChoicePopup;
    }

    // What the view does: presses and keys go to the engine, then idle
    // turns.
    void Turns(uint32_t ticks)
    {
        const uint32_t start = TickCount();
        do {
            platform::Message m;
            while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE)) {
                if (m.message == platform::WM_LBUTTONDOWN)
                    app.HandleMouseDown(
                        CPoint32{int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16)});
                else if (m.message == platform::WM_KEYDOWN)
                    app.HandleKeyDown(int(m.wParam));
            }
            app.IdleTask();
        } while (TickCount() - start < ticks);
    }
    void Click(CPoint16 p)
    {
        queue.InjectMouseMove(p.x, p.y);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        queue.InjectMouseUp(Button::Left, p.x, p.y);
        Turns(5);
    }
    void Key(int vk)
    {
        queue.InjectKeyPress(vk);
        Turns(5);
    }
    static CPoint16 Centre(CCorAnim* anim)
    {
        int16_t w = 0, h = 0;
        GetSpriteSize(GetAnimSprite(anim), &w, &h);
        return CPoint16(int16_t(GetAnimH(anim) + w / 2), int16_t(GetAnimV(anim) + h / 2));
    }

    // Pressed at `from`, moved along `path` one timer tick at a time while
    // the popup follows the pointer, released at the last point.
    void Drag(CPoint16 from, std::vector<CPoint16> path)
    {
        steps.clear();
        for (CPoint16 p : path)
            steps.push_back([this, p] { queue.InjectMouseMove(p.x, p.y); });
        const CPoint16 last = path.back();
        steps.push_back([this, last] { queue.InjectMouseUp(Button::Left, last.x, last.y); });
        queue.SetHandler(platform::kViewWindow, [this](const platform::Message& m) -> intptr_t {
            if (m.message == platform::WM_TIMER)
                NextStep();
            return 0;
        });
        queue.SetTimer(platform::kViewWindow, 1, 17);
        queue.InjectMouseMove(from.x, from.y);
        queue.InjectMouseDown(Button::Left, from.x, from.y);
        Turns(5);
        queue.KillTimer(platform::kViewWindow, 1);
        queue.SetHandler(platform::kViewWindow, nullptr);
        EXPECT_TRUE(steps.empty()) << "the press ended before the hand let go";
        steps.clear();
    }
    // Along the row of `from`.
    void Drag(CPoint16 from, std::vector<int16_t> xs)
    {
        std::vector<CPoint16> path;
        for (int16_t x : xs)
            path.emplace_back(x, from.y);
        Drag(from, path);
    }
    static CPoint16 Middle(const CRect16& r)
    {
        return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
    }

    // The popup gone and the module as it was before it opened.
    void ExpectClosed()
    {
        EXPECT_EQ(g_ChoicePopup, nullptr);
        EXPECT_TRUE(SameTable(*g_liveTable, saved)) << "all twenty entries restored";
        EXPECT_FALSE(SpotExists(kChoiceDragSpot));
        EXPECT_EQ(app.GetAnimList()->GetCount(), animsBefore);
    }

    CCorAnim* moduleAnim = nullptr;
    size_t animsBefore = 0;
    ModuleJumpTable saved{};
};

} // namespace

TEST_F(ChoicePopupTest, TakesTheModulesInputOverAndGivesItBackOnEnterOrEscape)
{
    Enter();
    // Neither key moved the selection: nothing is chosen, the start entry
    // comes back.
    for (int key : {13, 27}) {
        SCOPED_TRACE(key);
        g_report = Report{};
        CChoicePopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        ModuleJumpTable expected = saved;
        expected.AnimClicked = &CChoicePopup::OnAnimClicked;
        expected.KeyDown = &CChoicePopup::OnKeyDown;
        expected.Idle = nullptr;
        expected.MouseDown = nullptr;
        EXPECT_TRUE(SameTable(*g_liveTable, expected));
        EXPECT_TRUE(SpotExists(kChoiceDragSpot));
        EXPECT_EQ(popup->SelectedGroup(), 1) << "entry 4 lies in the second group";

        g_moduleLog.clear();
        Click(Centre(popup->TitleAnim()));
        Click(Centre(moduleAnim)); // outside the panel
        EXPECT_TRUE(g_moduleLog.empty()) << "no idle turn, click or press reached the module";
        Key(key);
        EXPECT_EQ(g_report.calls, 1);
        EXPECT_EQ(g_report.chosen, 0);
        EXPECT_EQ(g_report.entry, 3);
        ExpectClosed();

        // The module's entries answer again.
        g_moduleLog.clear();
        Key(65);
        Click(Centre(moduleAnim));
        for (const char* entry : {"idle", "key", "down", "click"})
            EXPECT_NE(std::find(g_moduleLog.begin(), g_moduleLog.end(), entry), g_moduleLog.end())
                << entry;
    }
}

TEST_F(ChoicePopupTest, AGroupClickedAndConfirmedReachesTheCallbackAfterThePopupIsGone)
{
    Enter();
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const CRect16 third = popup->GroupRect(2);
    Click(CPoint16(int16_t((third.left + third.right) / 2), int16_t(third.top + 2)));
    EXPECT_EQ(popup->SelectedGroup(), 2);
    EXPECT_EQ(GetAnimH(popup->ThumbAnim()), popup->Slider().ThumbX(2)) << "the thumb follows";
    CRect16 clip;
    GetAnimClipRect(popup->HighlightAnim(), &clip);
    EXPECT_EQ(clip, third) << "the highlight shows the chosen group only";

    Click(Centre(popup->OkAnim()));
    EXPECT_EQ(g_report.calls, 1);
    EXPECT_EQ(g_report.chosen, 1);
    EXPECT_EQ(g_report.entry, 5) << "the third group starts at entry 6";
    EXPECT_EQ(g_report.popupDuringCall, nullptr) << "cleared before the callback ran";
    EXPECT_TRUE(SameTable(g_report.tableDuringCall, saved)) << "restored before the callback";
    ExpectClosed();
}

TEST_F(ChoicePopupTest, WhileTheButtonIsHeldInTheListTheSelectionFollowsThePointer)
{
    Enter();
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const CRect16 first = popup->GroupRect(0);
    const CRect16 third = popup->GroupRect(2);
    // Off the groups' far edge the selection stays where it was last.
    Drag(Middle(first), {Middle(popup->GroupRect(1)), Middle(third),
                         CPoint16(Middle(third).x, int16_t(third.bottom + 3))});
    EXPECT_EQ(popup->SelectedGroup(), 2);
    CRect16 clip;
    GetAnimClipRect(popup->HighlightAnim(), &clip);
    EXPECT_EQ(clip, third);
    EXPECT_EQ(GetAnimH(popup->ThumbAnim()), popup->Slider().ThumbX(2));
    Key(13);
    EXPECT_EQ(g_report.entry, 5);
}

TEST_F(ChoicePopupTest, CancelReportsTheStartEvenAfterTheSelectionMoved)
{
    Enter();
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    Click(CPoint16(int16_t(popup->GroupRect(0).left + 3), int16_t(popup->GroupRect(0).top + 3)));
    EXPECT_EQ(popup->SelectedGroup(), 0);
    Click(Centre(popup->CancelAnim()));
    EXPECT_EQ(g_report.calls, 1);
    EXPECT_EQ(g_report.chosen, 0);
    EXPECT_EQ(g_report.entry, 3);
    ExpectClosed();
}

TEST_F(ChoicePopupTest, TheSliderPagesThroughTheGroups)
{
    Enter();
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const CChoiceSlider& slider = popup->Slider();

    // Past the right end of the track: the last group.
    Drag(Centre(popup->ThumbAnim()), {330, 400, 520, 600});
    EXPECT_EQ(popup->SelectedGroup(), 2);
    Turns(3);
    EXPECT_EQ(GetAnimH(popup->ThumbAnim()), slider.ThumbX(2)) << "set down on its group";

    // Back to the left end: the first.
    Drag(Centre(popup->ThumbAnim()), {300, 200, 100});
    EXPECT_EQ(popup->SelectedGroup(), 0);
    Turns(3);
    EXPECT_EQ(GetAnimH(popup->ThumbAnim()), slider.ThumbX(0));

    // A click on the track away from the thumb selects the group there.
    const CPoint16 track = Centre(popup->TrackAnim());
    Click(track);
    EXPECT_EQ(popup->SelectedGroup(), slider.GroupAt(track.x));
    EXPECT_EQ(popup->SelectedGroup(), 1);

    Key(13);
    EXPECT_EQ(g_report.chosen, 1);
    EXPECT_EQ(g_report.entry, 3) << "the second group starts at entry 4";
    ExpectClosed();
}

TEST_F(ChoicePopupTest, TheToggleShowsAndHidesTheList)
{
    Enter();
    CChoicePopup* popup = Open(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->ToggleAnim(), nullptr);
    EXPECT_FALSE(popup->IsExpanded());
    EXPECT_EQ(GetAnimSprite(popup->ListAnim()), 2) << "hidden while collapsed";
    const int16_t collapsedOk = GetAnimV(popup->OkAnim());

    Click(Centre(popup->ToggleAnim()));
    EXPECT_TRUE(popup->IsExpanded());
    EXPECT_EQ(GetAnimSprite(popup->ListAnim()), kFrame + 11);
    EXPECT_EQ(GetAnimSprite(popup->HighlightAnim()), kFrame + 12);
    EXPECT_EQ(GetAnimV(popup->OkAnim()), collapsedOk + 110 + 10) << "below the list";

    Click(Centre(popup->ToggleAnim()));
    EXPECT_FALSE(popup->IsExpanded());
    EXPECT_EQ(GetAnimSprite(popup->HighlightAnim()), 2);
    EXPECT_EQ(GetAnimV(popup->OkAnim()), collapsedOk);
    Key(27);
    ExpectClosed();
}

TEST_F(ChoicePopupTest, SwitchAccessScanningRestsWhileThePopupIsOpen)
{
    Enter();
    ASSERT_NE(app.GetScanMgr(), nullptr);
    app.GetScanMgr()->SetActive(1);
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(app.GetScanMgr()->IsActive());
    Key(27);
    EXPECT_TRUE(app.GetScanMgr()->IsActive()) << "back on once the choice is made";
}

TEST_F(ChoicePopupTest, OnlyOnePopupAtATimeAndDismissingReportsNothing)
{
    Enter();
    CChoicePopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ShowChoicePopup(g_liveTable, &Record, kList, 0, kFrame, nullptr, 1);
    EXPECT_EQ(g_ChoicePopup, popup) << "the second is refused";

    DismissChoicePopup();
    EXPECT_EQ(g_report.calls, 0);
    ExpectClosed();
    EXPECT_EQ(CChoicePopup::OnAnimClicked(nullptr, 0), 0) << "no popup: not handled";
}

// A list item that does not say what it holds, or a slider with no room to
// travel, still opens a popup that takes clicks and closes.
struct BadList
{
    const char* name;
    std::vector<uint8_t> item;
    int16_t trackWidth;
    int16_t lastGroup;
};

class ChoicePopupBadListTest : public ChoicePopupTest, public ::testing::WithParamInterface<BadList>
{
};

TEST_P(ChoicePopupBadListTest, OpensAndStillWorks)
{
    const BadList& c = GetParam();
    Enter(c.item, c.trackWidth);
    CChoicePopup* popup = Open(1, 40);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->LastGroup(), c.lastGroup);
    EXPECT_EQ(popup->SelectedGroup(), c.lastGroup) << "the start lies beyond the groups";
    Click(Centre(popup->TrackAnim()));
    Click(CPoint16(popup->GroupRect(0).left, popup->GroupRect(0).top));
    Drag(Centre(popup->ThumbAnim()), {100, 600});
    EXPECT_EQ(popup->SelectedGroup(), c.lastGroup);
    Key(13);
    EXPECT_EQ(g_report.calls, 1);
    ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ChoicePopupBadListTest,
    ::testing::Values(
        BadList{"NoItem", {}, 200, 1},
        BadList{"CountBeyondTheItem", ListItem(ListWords(2, 20, {{3, 3}}), 60), 200, 2},
        BadList{"MoreThan26Groups",
                ListItem(ListWords(30, 20, std::vector<std::pair<int16_t, int16_t>>(31, {1, 1}))),
                200, 30},
        BadList{"LastGroup0CountsAs1", ListItem(ListWords(0, 20, {{3, 3}, {2, 2}})), 200, 1},
        BadList{"TrackNoWiderThanTheMargin", ListItem(ListWords(2, 20, {{3, 3}})), 20, 2},
        BadList{"NegativeCount", ListItem({}, 0xFFFF), 200, 1}),
    [](const ::testing::TestParamInfo<BadList>& info) { return std::string(info.param.name); });
