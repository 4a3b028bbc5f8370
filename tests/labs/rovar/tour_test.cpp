// The demonstration tour cut short by a click at every stage: the child's
// table comes back, the cursor's show count is where it was, the ghost is
// gone and the beam still traces; a table that was empty stays empty. And
// the whole tour in the lab's own loop on the shipped content, with the
// bin's name box read at every turn.

#include "lab_loop_fixture.h"
#include "screen_fixture.h"

#include "engine/runtime/CoreScreenInternal.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/BinParts.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/ShapeFormat.h"
#include "labs/rovar/optics/SourceObstacle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace screentest;
using Button = platform::NullEventQueue::Button;

// The module's idle entry counts turns and presses the mouse at one of them,
// as a child would in the middle of the tour.
int g_turns = 0;
int g_pressAt = -1;
int g_closeAt = -1;
platform::NullEventQueue* g_queue = nullptr;
CUserTableWizard* g_table = nullptr;

void CountingIdle()
{
    ++g_turns;
    if (g_turns == g_pressAt && g_queue)
        g_queue->InjectMouseDown(Button::Left, 5, 5);
    // The program is being ended: the close waits for the outermost turn.
    if (g_turns == g_closeAt && g_queue)
        g_queue->Post(platform::kFrameWindow, platform::WM_CLOSE);
}

void GlideEvent(CCorAnim*, int32_t value)
{
    if (value == kGlideEvent && g_table)
        g_table->AdvanceGlide();
}

class TourTest : public TableScreenTest
{
protected:
    TourTest()
    {
        jump.Idle = CountingIdle;
        jump.AnimEvent = GlideEvent;
        app.SetJumpTable(&jump);
        g_queue = &queue;
        g_table = &table;
        table.CreateControls();
    }
    ~TourTest() override
    {
        g_closeAt = -1;
        app.SetJumpTable(nullptr);
        g_queue = nullptr;
        g_table = nullptr;
    }

    // Runs the tour with a press at the turn (none for -1); the turns it took.
    int RunTour(int pressAt)
    {
        g_turns = 0;
        g_pressAt = pressAt;
        table.RunDemoTour();
        FlushEvents(0xFFFF);
        queue.ReleaseAll();
        return g_turns;
    }

    static std::vector<std::array<int16_t, 5>> Records(const CLayout& l)
    {
        std::vector<std::array<int16_t, 5>> out;
        for (const auto* list : {&l.first, &l.second})
            for (const CLayoutRecord& r : *list)
                out.push_back({r.type, r.classKind, r.angle, r.x, r.y});
        return out;
    }

    ModuleJumpTable jump{};
};

TEST_F(TourTest, ACutShortTourGivesTheTableBackAndTheBeamStillWorks)
{
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(source));
    Placed(CPoint16(400, 200));
    table.mGridPlacement = 0;
    const auto before = Records(table.SaveLayout());
    const int shown = headless.cursor.ShowCount();

    const int whole = RunTour(-1);
    ASSERT_GT(whole, 100);
    // A press early, in the middle and late, and many between.
    for (int at = 1; at < whole; at += std::max(1, whole / 23)) {
        // With the beam on when the tour starts, too.
        if (at % 2 == 0) {
            table.SetGhost(true);
            table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
            table.SetGhost(false);
            ASSERT_TRUE(table.IsBeamSwitchDown());
        }
        SCOPED_TRACE(at);
        EXPECT_LT(RunTour(at), whole) << "cut short";
        EXPECT_FALSE(table.IsGhostActive());
        EXPECT_EQ(table.GetToolMode(), 1);
        EXPECT_EQ(headless.cursor.ShowCount(), shown) << "the cursor is shown as before";
        EXPECT_FALSE(table.IsBeamSwitchDown());
        EXPECT_EQ(Records(table.SaveLayout()), before);

        // The beam traces the restored table.
        table.SetGhost(true);
        table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
        EXPECT_TRUE(table.IsBeamSwitchDown());
        EXPECT_FALSE(table.GetSegments().empty());
        table.HandleCommand(table.GetButton(TableButton::Beam)->GetAnim(), -10000);
        table.SetGhost(false);
        EXPECT_FALSE(table.IsFull());
    }
}

TEST_F(TourTest, AnEmptyTableStaysEmpty)
{
    const int shown = headless.cursor.ShowCount();
    RunTour(-1);
    EXPECT_TRUE(table.IsEmpty());
    RunTour(40);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(headless.cursor.ShowCount(), shown);
}

// A close that waits (the program ended from outside) ends the tour at its
// next step as a press does, and gives the table back.
TEST_F(TourTest, AWaitingCloseEndsTheTour)
{
    auto* source = new CSourceObstacle;
    source->InitSource(13, CPoint16(0, 200), 0.0f, 90.0f, 7, 0, &table);
    source->ShowPlaced();
    table.AddObject(std::unique_ptr<CObstacle>(source));
    const auto before = Records(table.SaveLayout());
    const int whole = RunTour(-1);
    for (int at : {5, whole / 3, whole * 2 / 3}) {
        SCOPED_TRACE(at);
        g_closeAt = at;
        int turns = 0;
        {
            // As in the program, where the tour runs inside an engine call:
            // only the outermost turn may take the close.
            corescreen::EngineDepthGuard nested;
            turns = RunTour(-1);
        }
        EXPECT_LT(turns, at + 60) << "the tour went on past the close";
        EXPECT_FALSE(table.IsGhostActive());
        EXPECT_EQ(Records(table.SaveLayout()), before);
        platform::Message m;
        EXPECT_TRUE(queue.Peek(m, platform::kAnyWindow, platform::WM_CLOSE, platform::WM_CLOSE,
                               platform::PM_REMOVE))
            << "the close stays for the outer loop";
        g_closeAt = -1;
    }
}

// What the lab's idle entry is asked to look at after each of its turns.
std::function<void()> g_look;
void LookingIdle()
{
    LabModuleIdle();
    if (g_look)
        g_look();
}

class TourLoopTest : public labtest::LabLoopTest
{
protected:
    ~TourLoopTest() override { g_look = nullptr; }
};

// The hand takes each part from where it shows in the bin, so that the name
// box, which names the part under the hand, names the part it carries; a
// part it moves or turns on the table is named too. The filter it names
// gives the white beam that filter's colour.
TEST_F(TourLoopTest, TheNameBoxNamesThePartInTheHand)
{
    // The tour's parts, by item code, and the names the box gives them.
    const std::map<int16_t, std::string> names = {
        {MakeItemCode(optics::kBeamSourceType, optics::kWhiteLight, 0), "White light beam"},
        {MakeItemCode(optics::kMirrorType, 0, 0), "Mirror"},
        {MakeItemCode(optics::kFilterType, optics::kCyanLight, 0), "Cyan filter"}};
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    app.tables[4].Idle = LookingIdle;

    auto nameOf = [&](CObstacle* part) {
        const auto it = names.find(ItemCodeOf(*part));
        return it != names.end() ? it->second
                                 : "a part of code " + std::to_string(ItemCodeOf(*part));
    };
    auto parts = [&] {
        std::set<CObstacle*> all(table.GetObjects().begin(), table.GetObjects().end());
        all.insert(table.GetSources().begin(), table.GetSources().end());
        return all;
    };
    std::vector<std::string> wrong;
    std::set<std::string> carried, moved, turned;
    // What the box said while the part was in the hand, against the part.
    auto check = [&](const char* how, CObstacle* part, const std::set<std::string>& boxes,
                     std::set<std::string>& into) {
        into.insert(nameOf(part));
        for (const std::string& box : boxes)
            if (box != nameOf(part))
                wrong.push_back(std::string(how) + " " + nameOf(part) + ", the box said \"" + box +
                                "\"");
    };
    // A part out of the bin is known once it lands: the parts on the table
    // when it was taken, and the boxes seen while it was carried.
    std::optional<std::pair<std::set<CObstacle*>, std::set<std::string>>> carry;
    // A part being turned is known by the angle it ends at.
    std::optional<std::pair<std::map<CObstacle*, float>, std::set<std::string>>> turn;
    std::set<int> filteredLight;
    auto look = [&] {
        const std::string box = g_PartsBin->GetLabelText();
        if (g_PartsBin->IsCarrying()) {
            if (!carry)
                carry.emplace(parts(), std::set<std::string>{});
            carry->second.insert(box);
        } else if (carry) {
            for (CObstacle* part : parts())
                if (!carry->first.count(part)) {
                    check("carried", part, carry->second, carried);
                    carry.reset();
                    break;
                }
        }
        if (CObstacle* held = table.GetHeldObject())
            check("moved", held, {box}, moved);
        if (table.IsRotating()) {
            if (!turn) {
                std::map<CObstacle*, float> angles;
                for (CObstacle* part : table.GetObjects())
                    angles[part] = part->GetAngle();
                turn.emplace(angles, std::set<std::string>{});
            }
            turn->second.insert(box);
        } else if (turn) {
            for (CObstacle* part : table.GetObjects())
                if (turn->first.count(part) && turn->first[part] != part->GetAngle())
                    check("turned", part, turn->second, turned);
            turn.reset();
        }
        const bool filterIn =
            std::any_of(table.GetObjects().begin(), table.GetObjects().end(),
                        [](CObstacle* part) { return part->GetType() == optics::kFilterType; });
        if (filterIn && table.IsBeamSwitchDown())
            for (const auto& segment : table.GetSegments())
                filteredLight.insert(segment->GetColour());
    };
    g_look = look;
    input->onPoll = look;
    Click(ButtonCentre(table.GetButton(TableButton::Tour)));
    input->onPoll = nullptr;
    g_look = nullptr;

    EXPECT_FALSE(table.IsGhostActive());
    EXPECT_FALSE(carry) << "a part taken from the bin never reached the table";
    EXPECT_EQ(carried, (std::set<std::string>{"White light beam", "Mirror", "Cyan filter"}));
    EXPECT_EQ(moved, (std::set<std::string>{"Mirror", "Cyan filter"}));
    EXPECT_EQ(turned, std::set<std::string>{"Mirror"});
    std::string all;
    for (const std::string& w : wrong)
        all += "\n  " + w;
    EXPECT_TRUE(wrong.empty()) << all;
    // Green and blue pass a cyan filter: white light comes out cyan.
    EXPECT_EQ(filteredLight, (std::set<int>{optics::kWhiteLight, optics::kCyanLight}));
}

} // namespace
