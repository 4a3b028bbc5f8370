// The light lab on its shipped content, driven as a child would drive it
// through the engine's own loop: into the lab, a drawer opened, a mirror and
// a white beam source dragged onto the table, the light switched on, the
// beams drawn where the stored picture has them, and out through the exit
// button.

#include "../../engine/surfaces/surface_support.h"
#include "lab_loop_fixture.h"

#include "engine/runtime/CResFile.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "framework/CTextBox.h"
#include "framework/CTxtFont.h"
#include "framework/DrawingHelpers.h"
#include "framework/SpritePixels.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/challenge/ChoicePopup.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/render/BeamRasterizer.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/OpenScroll.h"
#include "labs/rovar/slots/SaveScroll.h"
#include "labs/rovar/slots/SlotRecords.h"
#include "labs/rovar/table/LayoutRecords.h"
#include "labs/rovar/table/TableFileCommands.h"

#include "platform/files.h"
#include "tools/reswriter/RscWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using labtest::LabLoopTest;
using Button = platform::NullEventQueue::Button;

class LabSmokeTest : public LabLoopTest
{
protected:
    // The mirrors' drawer opened and its first part dragged onto the table.
    bool PlaceAMirror(CUserTableWizard& table)
    {
        int16_t h = 0, v = 0;
        GetAnimLocation(g_PartsBin->GetDrawerAnim(2), &h, &v);
        Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
        Turns(60);
        Drag(Centre(BinItem(0)->GetBounds()), CPoint16(300, 300));
        return table.GetObjects().size() == 1;
    }
};

TEST_F(LabSmokeTest, PlaceAMirrorAndASourceAndSwitchTheLightOn)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;

    // The mirrors' drawer, then its first part to the middle of the table.
    int16_t h = 0, v = 0;
    GetAnimLocation(g_PartsBin->GetDrawerAnim(2), &h, &v);
    Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
    ASSERT_EQ(g_PartsBin->GetCurrentDrawer(), 2);
    Turns(60);
    CObstacle* mirror = BinItem(0);
    ASSERT_NE(mirror, nullptr);
    ASSERT_EQ(mirror->GetType(), 10);
    Drag(Centre(mirror->GetBounds()), CPoint16(420, 220));
    ASSERT_EQ(table.GetObjects().size(), 1u) << "the mirror is on the table";
    const CObstacle* placed = table.GetObjects().front();
    EXPECT_EQ(placed->GetType(), 10);

    // The white beam from the light drawer onto the left rim, level with it.
    GetAnimLocation(g_PartsBin->GetDrawerAnim(1), &h, &v);
    Click(CPoint16(int16_t(h + 20), int16_t(v + 10)));
    Turns(60);
    CObstacle* source = BinItem(0);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->GetType(), 13);
    const CPoint16 mirrorAt = LabToScreen(placed->GetPosition());
    Drag(Centre(source->GetBounds()), CPoint16(216, mirrorAt.y));
    ASSERT_EQ(table.GetSources().size(), 1u) << "the source sits on the rim";
    EXPECT_EQ(LabToScreen(table.GetSources().front()->GetPosition()).x, 218);

    // Light on: the beam runs to the mirror and is turned.
    Click(ButtonCentre(table.GetButton(TableButton::Beam)));
    ASSERT_TRUE(table.IsBeamSwitchDown());
    EXPECT_EQ(g_TraceStatus, int32_t(TraceStatus::Normal));
    EXPECT_GE(table.GetSegments().size(), 2u);
    Turns(10);
    {
        const BeamSurface surface = LockBeamSurface(table.GetSurfaceSprite());
        ASSERT_NE(surface.bits, nullptr);
        std::vector<uint8_t> pixels;
        for (int y = 0; y < surface.height; ++y)
            pixels.insert(pixels.end(), surface.bits + size_t(y) * surface.pitch,
                          surface.bits + size_t(y) * surface.pitch + surface.width);
        const int width = surface.width, height = surface.height;
        ReleaseBeamSurface(table.GetSurfaceSprite());
        std::string why;
        EXPECT_TRUE(surftest::MatchesGolden("lab_smoke_beams.pgm", width, height, pixels, &why))
            << why;
    }
    // And the screen shows it: a beam colour on the way to the mirror.
    const uint8_t onScreen =
        app.GetWorkPage()->GetPixel((kTableRect.left + mirrorAt.x) / 2, mirrorAt.y);
    EXPECT_GE(onScreen, 26);
    EXPECT_LE(onScreen, 67);

    // Out through the exit button.
    GetAnimLocation(g_LabExitButton->GetAnim(), &h, &v);
    Click(CPoint16(int16_t(h + 25), int16_t(v + 15)));
    Turns(60);
    EXPECT_EQ(g_PartsBin, nullptr) << "the lab has been left";
}

TEST_F(LabSmokeTest, TheTourShowsTheLabAndGivesTheTableBack)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));
    const CPoint16 before = table.GetObjects().front()->GetPosition();
    const uint16_t traces = table.GetTraceCount();

    size_t mostSources = 0, mostParts = 0;
    input->onPoll = [&] {
        mostSources = std::max(mostSources, table.GetSources().size());
        mostParts = std::max(mostParts, table.GetObjects().size());
    };
    Click(ButtonCentre(table.GetButton(TableButton::Tour)));
    input->onPoll = nullptr;
    // The ghost dragged the white beam, the mirror and the filter onto the
    // table and switched the light on.
    EXPECT_EQ(mostSources, 1u);
    EXPECT_GE(mostParts, 1u);
    EXPECT_GT(table.GetTraceCount(), traces);
    EXPECT_FALSE(table.IsGhostActive());
    EXPECT_FALSE(table.IsBeamSwitchDown());
    ASSERT_EQ(table.GetObjects().size(), 1u) << "the child's table is back";
    EXPECT_TRUE(table.GetSources().empty());
    EXPECT_EQ(table.GetObjects().front()->GetPosition(), before);
}

// Parts that leave the table take their pictures with them: after Clear and
// after the tour, an empty table looks as it did.
// Loading a table holds the lab busy (the watch shows, input waits) and gives
// back only the hold it took: a caller that holds the lab busy keeps it.
TEST_F(LabSmokeTest, LoadingATableGivesBackOnlyTheBusyHoldItTook)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_EQ(g_LabBusyReleased, 1);
    const int idle = app.GetBusyCount();
    ASSERT_TRUE(table.LoadLayoutResource(400, 0, nullptr, 0));
    EXPECT_FALSE(table.GetObjects().empty());
    EXPECT_EQ(app.GetBusyCount(), idle);
    EXPECT_EQ(g_LabBusyReleased, 1);

    BeginLabBusy();
    const int held = app.GetBusyCount();
    ASSERT_GT(held, idle);
    ASSERT_TRUE(table.LoadLayoutResource(401, 0, nullptr, 0));
    EXPECT_EQ(app.GetBusyCount(), held) << "the caller's hold stays";
    EXPECT_EQ(g_LabBusyReleased, 0);
    EndLabBusy();
    EXPECT_EQ(app.GetBusyCount(), idle);

    EXPECT_FALSE(table.LoadLayoutResource(399, 0, nullptr, 0)) << "no such table";
    EXPECT_EQ(app.GetBusyCount(), idle);
}

TEST_F(LabSmokeTest, AnEmptiedTableLooksEmptyAgain)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    Turns(10);
    // The bottom rows are left out: the buttons' help bubbles reach into them.
    const CRect16 area(kTableRect.left, kTableRect.top, kTableRect.right,
                       int16_t(kTableRect.bottom - 20));
    auto tablePixels = [&] {
        std::vector<uint8_t> pixels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                pixels.push_back(app.GetWorkPage()->GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint8_t> empty = tablePixels();

    ASSERT_TRUE(PlaceAMirror(table));
    Turns(10);
    EXPECT_NE(tablePixels(), empty) << "the mirror shows";
    Click(ButtonCentre(table.GetButton(TableButton::Clear)));
    Turns(10);
    ASSERT_TRUE(table.IsEmpty());
    EXPECT_EQ(tablePixels(), empty) << "the cleared mirror left its picture";

    Click(ButtonCentre(table.GetButton(TableButton::Tour)));
    Turns(10);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(tablePixels(), empty) << "the tour's parts left their pictures";
}

int g_bookPushes = 0;

TEST_F(LabSmokeTest, TheBookButtonPushesTheBookOverTheLab)
{
    LabNeighbours neighbours;
    neighbours.enterBook = [] {
        ++g_bookPushes;
        PushModule(5);
    };
    SetLabNeighbours(neighbours);
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));

    g_bookPushes = 0;
    Click(ButtonCentre(table.GetButton(TableButton::Book)));
    EXPECT_EQ(g_bookPushes, 1);
    EXPECT_EQ(app.GetCurrentModule(), 5);
    EXPECT_FALSE(table.GetButton(TableButton::Book)->IsPressed()) << "released before leaving";
    PopModule();
    Turns(10);
    EXPECT_EQ(app.GetCurrentModule(), 4);
    EXPECT_EQ(g_LabSuspendedForBook, 0);
    ASSERT_EQ(g_LabTableScreen, &table) << "the lab's objects stay for the return";
    EXPECT_EQ(table.GetObjects().size(), 1u);
    SetLabNeighbours(LabNeighbours{});
}

// A quick tap delivers its press and its release together, before the engine
// turns: each button must take it as a click, whatever its state.
TEST_F(LabSmokeTest, QuickTapsWorkEveryButton)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    auto centre = [](CCorAnim* anim) {
        const DibRect& r = anim->GetClipRect();
        if (!r.IsEmpty())
            return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
        int16_t h = 0, v = 0;
        GetAnimLocation(anim, &h, &v);
        return CPoint16(int16_t(h + 20), int16_t(v + 10));
    };
    auto button = [&](TableButton b) {
        return [&table, b] { return table.GetButton(b)->GetCentre(); };
    };
    auto pressed = [&](TableButton b) { return table.GetButton(b)->IsPressed() != 0; };
    int16_t firstVisible = 0;
    struct Tap
    {
        const char* what;
        std::function<CPoint16()> where;
        std::function<bool()> done;
    };
    const Tap taps[] = {
        {"Example", button(TableButton::NextExample),
         [&] { return table.GetObjects().size() >= 5 && table.IsBeamSwitchDown(); }},
        {"Light off", button(TableButton::Beam), [&] { return !table.IsBeamSwitchDown(); }},
        {"Light on", button(TableButton::Beam), [&] { return table.IsBeamSwitchDown(); }},
        {"Grid on", button(TableButton::Grid), [&] { return pressed(TableButton::Grid); }},
        {"Grid off", button(TableButton::Grid), [&] { return !pressed(TableButton::Grid); }},
        {"Only beams on", button(TableButton::BeamsOnly), [&] { return table.IsOverlayOn(); }},
        {"Only beams off", button(TableButton::BeamsOnly), [&] { return !table.IsOverlayOn(); }},
        {"Probe", button(TableButton::Probe), [&] { return table.GetToolMode() == 2; }},
        {"probe put back", [] { return CPoint16(420, 220); },
         [&] { return table.GetToolMode() == 1; }},
        {"Light off again", button(TableButton::Beam), [&] { return !table.IsBeamSwitchDown(); }},
        {"lens drawer", [&] { return centre(g_PartsBin->GetDrawerAnim(3)); },
         [&] {
             firstVisible = g_PartsBin->GetFirstVisible();
             return g_PartsBin->GetCurrentDrawer() == 3 && g_PartsBin->IsDownEnabled();
         }},
        {"scroll down", [&] { return centre(g_PartsBin->GetDownAnim()); },
         [&] { return g_PartsBin->GetFirstVisible() > firstVisible; }},
        {"scroll up", [&] { return centre(g_PartsBin->GetUpAnim()); },
         [&] { return g_PartsBin->GetFirstVisible() == firstVisible; }},
        {"Clear", button(TableButton::Clear), [&] { return table.GetObjects().empty(); }},
    };
    for (const Tap& tap : taps) {
        Click(tap.where());
        Turns(60);
        ASSERT_TRUE(tap.done()) << tap.what;
    }
}

// An example table comes up lit: its beams are on the screen and the buttons
// say the light is on, for the first example and the next, as the child sees
// them after switching the light off and on again.
TEST_F(LabSmokeTest, EveryExampleIsShownWithItsBeams)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    // The table above the buttons' bubbles.
    const auto tablePicture = [this] {
        std::vector<uint8_t> pixels;
        for (int y = 25; y < 400; ++y)
            for (int x = 215; x < 615; ++x)
                pixels.push_back(headless.display.PixelAt(x, y));
        return pixels;
    };
    const auto lit = [&table] {
        return table.GetButton(TableButton::Beam)->IsPressed() &&
               !table.GetButton(TableButton::Clear)->IsEnabled() &&
               table.GetButton(TableButton::Probe)->IsEnabled() &&
               table.GetButton(TableButton::BeamsOnly)->IsEnabled();
    };
    for (const char* which : {"the first example", "the next example"}) {
        Click(ButtonCentre(table.GetButton(TableButton::NextExample)));
        Turns(60);
        ASSERT_GE(table.GetObjects().size(), 1u) << which;
        EXPECT_TRUE(lit()) << which;
        const auto shown = tablePicture();
        Click(ButtonCentre(table.GetButton(TableButton::Beam)));
        Turns(60);
        ASSERT_FALSE(table.IsBeamSwitchDown()) << which;
        EXPECT_NE(tablePicture(), shown) << which << ": the light going off takes beams away";
        Click(ButtonCentre(table.GetButton(TableButton::Beam)));
        Turns(60);
        ASSERT_TRUE(lit()) << which;
        EXPECT_EQ(tablePicture(), shown) << which << " showed what the light shows";
    }
}

// The parts on a table as (type, position), in a fixed order.
std::vector<std::pair<int, CPoint16>> PartsOf(const CUserTableWizard& table)
{
    std::vector<std::pair<int, CPoint16>> parts;
    for (const CObstacle* s : table.GetSources())
        parts.emplace_back(s->GetType(), s->GetPosition());
    for (const CObstacle* e : table.GetObjects())
        parts.emplace_back(e->GetType(), e->GetPosition());
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.x, a.second.y) <
               std::tie(b.first, b.second.x, b.second.y);
    });
    return parts;
}

TEST_F(LabSmokeTest, WithoutTheSampleFileTheSamplesButtonLeavesTheLabAnswering)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    CCoreBtn* samples = table.GetButton(TableButton::SampleTables);
    Click(ButtonCentre(samples));
    EXPECT_EQ(table.GetSampleDialog(), nullptr);
    EXPECT_FALSE(samples->IsPressed());
    EXPECT_EQ(app.GetBusyCount(), 0);
    ASSERT_EQ(headless.messageBox.Log().size(), 1u);
    const std::string& told = headless.messageBox.Log()[0].text;
    EXPECT_NE(told.find("sample tables could not be read"), std::string::npos) << told;
    // Never there, so not gone: the place it was looked for is named.
    EXPECT_NE(told.find("could not be found"), std::string::npos) << told;
    EXPECT_EQ(told.find("not there any more"), std::string::npos) << told;
    EXPECT_NE(told.find((dir / "lab4000.rsc").string()), std::string::npos) << told;

    // The next press still reaches the table: the grid switch goes down.
    CCoreBtn* grid = table.GetButton(TableButton::Grid);
    const bool before = grid->IsPressed();
    Click(ButtonCentre(grid));
    EXPECT_NE(grid->IsPressed(), before);
}

// A sample file that cannot be read is told, whatever is wrong with it; no
// empty dialog is left on the screen and the lab goes on answering.
TEST_F(LabSmokeTest, ASampleFileThatCannotBeReadIsTold)
{
    const std::string good = kvtest::TempDir::read(KV_SAMPLE_TABLES);
    ASSERT_GT(good.size(), 200u);
    auto container = [](bool withList, bool withTables) {
        reswriter::RscFileWriter lab(true);
        std::vector<uint8_t> slots(1000, 0);
        slots[2] = 0x0F;
        slots[3] = 0xA0;
        lab.Add(kRscTypeSprite, 4000,
                reswriter::RscSpriteRecord(32, 24, std::vector<uint8_t>(32 * 24, 30), true));
        if (withTables)
            lab.Add(kRscTypeData, 4000, WriteSavedTable(CLayout{}));
        if (withList)
            lab.Add(kRscTypeSlot, 4000, slots);
        const std::vector<uint8_t> bytes = lab.Build();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::pair<const char*, std::string> cases[] = {
        {"an empty file", ""},
        {"not a resource file", std::string(700, 'x')},
        {"cut short after its header", good.substr(0, 16)},
        {"cut short half way", good.substr(0, good.size() / 2)},
        {"without its list of tables", container(false, true)},
        {"with a list whose tables are lost", container(true, false)},
    };
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    CCoreBtn* samples = table.GetButton(TableButton::SampleTables);
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(platform::WriteFileAtomic((dir / "lab4000.rsc").string(),
                                              std::vector<uint8_t>(bytes.begin(), bytes.end())));
        headless.messageBox.Clear();
        Click(ButtonCentre(samples));
        EXPECT_EQ(table.GetSampleDialog(), nullptr);
        if (table.GetSampleDialog())
            app.HandleKeyDown(27);
        EXPECT_FALSE(samples->IsPressed());
        EXPECT_EQ(app.GetBusyCount(), 0);
        const auto& told = headless.messageBox.Log();
        EXPECT_EQ(told.size(), 1u);
        for (const auto& box : told) {
            EXPECT_NE(box.text.find("sample tables could not be read"), std::string::npos)
                << box.text;
            // A file that is there but holds no table is a damaged one, told
            // by its path.
            EXPECT_NE(box.text.find("is damaged"), std::string::npos) << box.text;
            EXPECT_NE(box.text.find((dir / "lab4000.rsc").string()), std::string::npos) << box.text;
        }
    }
    // The next press still reaches the table: the grid switch goes down.
    CCoreBtn* grid = table.GetButton(TableButton::Grid);
    const bool before = grid->IsPressed();
    Click(ButtonCentre(grid));
    EXPECT_NE(grid->IsPressed(), before);
}

TEST_F(LabSmokeTest, TheSampleTablesDialogOpensASampleOntoTheTable)
{
    std::filesystem::copy_file(KV_SAMPLE_TABLES, dir / "lab4000.rsc");
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));
    const auto before = PartsOf(table);
    CCoreBtn* samples = table.GetButton(TableButton::SampleTables);

    // Cancel: the dialog goes and the child's table stays as it was.
    Click(ButtonCentre(samples));
    ASSERT_NE(table.GetSampleDialog(), nullptr);
    EXPECT_TRUE(table.IsBusy());
    EXPECT_TRUE(samples->IsPressed()) << "down while the dialog is open";
    // The table's own buttons do nothing while it is open.
    Click(ButtonCentre(table.GetButton(TableButton::Clear)));
    ASSERT_NE(table.GetSampleDialog(), nullptr);
    EXPECT_EQ(PartsOf(table), before);
    Click(AnimCentre(table.GetSampleDialog()->GetCancelAnim()));
    EXPECT_EQ(table.GetSampleDialog(), nullptr);
    EXPECT_FALSE(samples->IsPressed());
    EXPECT_EQ(PartsOf(table), before);

    // Escape closes it the same way.
    Click(ButtonCentre(samples));
    ASSERT_NE(table.GetSampleDialog(), nullptr);
    app.HandleKeyDown(27);
    EXPECT_EQ(table.GetSampleDialog(), nullptr);
    EXPECT_EQ(PartsOf(table), before);

    // The first sample, the mirror maze: a white beam, four mirrors and a
    // target in place of the child's mirror.
    Click(ButtonCentre(samples));
    ASSERT_NE(table.GetSampleDialog(), nullptr);
    {
        // Each slot's name is written under its picture.
        EXPECT_EQ(table.GetSampleDialog()->GetSlotName(0), "Mirror maze");
        int16_t sx = 0, sy = 0, w = 0, h = 0;
        CCorAnim* slot = table.GetSampleDialog()->GetSlotAnim(0);
        GetAnimLocation(slot, &sx, &sy);
        GetSpriteSize(GetAnimSprite(slot), &w, &h);
        const uint8_t panel = app.GetWorkPage()->GetPixel(sx, sy + h + 8);
        int ink = 0;
        for (int y = sy + h + 1; y < sy + h + 16; ++y)
            for (int x = sx; x < sx + w; ++x)
                ink += app.GetWorkPage()->GetPixel(x, y) != panel;
        EXPECT_GT(ink, 40);
    }
    Click(AnimCentre(table.GetSampleDialog()->GetSlotAnim(0)));
    ASSERT_NE(table.GetSampleDialog(), nullptr) << "a first click on a slot only chooses it";
    ASSERT_EQ(table.GetSampleDialog()->GetSelectedSlot(), 0);
    Click(AnimCentre(table.GetSampleDialog()->GetOkAnim()));
    EXPECT_EQ(table.GetSampleDialog(), nullptr);
    EXPECT_FALSE(samples->IsPressed());
    EXPECT_FALSE(table.IsBusy());
    {
        // The name box keeps the sample's name off the screen in the slot
        // font; once the sample is on the table the name is emptied.
        const CTextBox* box = table.GetSampleNameBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetText(), &table.GetSampleName());
        EXPECT_EQ(table.GetSampleName().GetLength(), 0);
        EXPECT_EQ(box->GetPosition(), CPoint16(-10000, -10000));
        ASSERT_NE(box->GetFont(), nullptr);
        EXPECT_TRUE(box->GetFont()->HasGlyph('M'));
        EXPECT_EQ(box->GetFont()->GetTextColor(), 24);
        int16_t h = 0, v = 0;
        GetAnimLocation(box->GetAnim(), &h, &v);
        EXPECT_EQ(CPoint16(h, v), CPoint16(-10000, -10000));
    }
    const auto parts = PartsOf(table);
    ASSERT_EQ(parts.size(), 6u);
    const int types[] = {10, 10, 10, 10, 12, 13};
    for (size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i].first, types[i]) << i;
    EXPECT_EQ(table.GetSources().size(), 1u);
}

TEST_F(LabSmokeTest, TheOpenDialogOpensATableTheChildSaved)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));
    const auto saved = PartsOf(table);
    {
        // The table as the save dialog stores it, in the second slot.
        const std::vector<uint8_t> image = WriteSavedTable(table.SaveLayout());
        CResFile file(4000, nullptr, 1, 0, 0);
        LoadedSlots loaded;
        LoadSlots(file, 4000, false, 60, loaded);
        SlotSave save;
        save.table = loaded.table;
        save.names = loaded.names;
        save.names[1] = "my mirror";
        save.newSlot = 1;
        save.newPicture = NewSprite(32, 24, 0);
        {
            SpritePixels pixels(save.newPicture);
            std::fill_n(pixels.Bits(), pixels.ByteCount(), uint8_t(30));
        }
        save.tableData = image.data();
        save.tableSize = image.size();
        DisposeSlotSprites(loaded);
        ASSERT_EQ(CommitSlotSave(file, save).status, kRscOk);
        DisposeSprite(save.newPicture);
    }
    Click(ButtonCentre(table.GetButton(TableButton::Clear)));
    ASSERT_TRUE(table.IsEmpty());
    CCoreBtn* open = table.GetButton(TableButton::Open);

    // Cancel leaves the empty table.
    Click(ButtonCentre(open));
    ASSERT_NE(table.GetOpenDialog(), nullptr);
    EXPECT_TRUE(open->IsPressed());
    Click(AnimCentre(table.GetOpenDialog()->GetCancelAnim()));
    EXPECT_EQ(table.GetOpenDialog(), nullptr);
    EXPECT_FALSE(open->IsPressed());
    EXPECT_TRUE(table.IsEmpty());

    // The saved slot, then OK: the child's table is back.
    Click(ButtonCentre(open));
    ASSERT_NE(table.GetOpenDialog(), nullptr);
    EXPECT_EQ(table.GetOpenDialog()->GetSlotName(1), "my mirror");
    Click(AnimCentre(table.GetOpenDialog()->GetSlotAnim(1)));
    ASSERT_NE(table.GetOpenDialog(), nullptr) << "a first click on a slot only chooses it";
    ASSERT_EQ(table.GetOpenDialog()->GetSelectedSlot(), 1);
    Click(AnimCentre(table.GetOpenDialog()->GetOkAnim()));
    EXPECT_EQ(table.GetOpenDialog(), nullptr);
    EXPECT_FALSE(open->IsPressed());
    EXPECT_EQ(PartsOf(table), saved);
}

// The save dialog on the shipped pictures and font, made as the save
// button makes it: it fits the screen and shows there, the table's picture
// goes into a slot with a typed name, and the open button brings it back.
TEST_F(LabSmokeTest, TheSaveButtonStoresTablesThatTheOpenDialogBringsBack)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    CCoreBtn* save = table.GetButton(TableButton::Save);

    // Drags the table's picture into a slot, names it and presses Enter,
    // all through the lab's own clicks and keys.
    auto saveInto = [&](int slotIndex, const std::string& keys) {
        Click(ButtonCentre(save));
        CSaveScroll* dialog = table.GetSaveDialog();
        if (!dialog)
            return false;
        EXPECT_TRUE(save->IsPressed()) << "down while the dialog is open";
        EXPECT_TRUE(table.IsBusy());
        EXPECT_EQ(GetSpriteWidth(dialog->GetNewPicture()), 128) << "scaled to the slots' size";
        Turns(10);
        const CRect16& slot = dialog->GetSlotRect(slotIndex);
        const CPoint16 home(int16_t(dialog->GetHome().x + 64), int16_t(dialog->GetHome().y + 48));
        app.SetLastClickPos(home.x, home.y);
        queue.InjectMouseMove(Centre(slot).x, Centre(slot).y);
        EXPECT_EQ(LabModuleAnimClicked(dialog->GetNewPictureAnim(), 0), 1);
        EXPECT_EQ(dialog->GetSlotSprite(slotIndex), dialog->GetNewPicture());
        for (char c : keys)
            app.HandleKeyDown(int16_t(c));
        app.HandleKeyDown(13);
        Turns(10);
        return table.GetSaveDialog() == nullptr && !save->IsPressed() && !table.IsBusy();
    };

    ASSERT_TRUE(PlaceAMirror(table));
    const auto mirror = PartsOf(table);
    ASSERT_TRUE(saveInto(1, "RAY"));
    Click(ButtonCentre(table.GetButton(TableButton::NextExample)));
    Turns(20);
    const auto example = PartsOf(table);
    ASSERT_NE(example, mirror);
    ASSERT_TRUE(saveInto(0, "MAZE"));

    // Cancel stores nothing.
    Click(ButtonCentre(save));
    ASSERT_NE(table.GetSaveDialog(), nullptr);
    app.HandleKeyDown(27);
    EXPECT_EQ(table.GetSaveDialog(), nullptr);
    EXPECT_FALSE(save->IsPressed());

    // Both are in the file, read afresh, and each opens again.
    {
        CResFile file(4000, nullptr, 1, 0, 1);
        LoadedSlots loaded;
        LoadSlots(file, 4000, false, 3, loaded);
        EXPECT_EQ(loaded.names[0], "maze");
        EXPECT_EQ(loaded.names[1], "ray");
        EXPECT_EQ(loaded.table[2].recordId, 0);
        DisposeSlotSprites(loaded);
    }
    for (const auto& [slotIndex, parts] : {std::pair{1, mirror}, std::pair{0, example}}) {
        Click(ButtonCentre(table.GetButton(TableButton::Clear)));
        Click(ButtonCentre(table.GetButton(TableButton::Open)));
        ASSERT_NE(table.GetOpenDialog(), nullptr);
        Click(AnimCentre(table.GetOpenDialog()->GetSlotAnim(slotIndex)));
        ASSERT_NE(table.GetOpenDialog(), nullptr) << "a first click on a slot only chooses it";
        Click(AnimCentre(table.GetOpenDialog()->GetOkAnim()));
        EXPECT_EQ(table.GetOpenDialog(), nullptr);
        EXPECT_EQ(PartsOf(table), parts) << "slot " << slotIndex;
    }
}

// The save dialog's file button puts the table into a file of its own,
// which the open dialog's file button brings back; the lab keeps Ctrl+A off
// after each dialog.
TEST_F(LabSmokeTest, TheSaveDialogsFileButtonWritesATableFileThatOpensAgain)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));
    const auto mirror = PartsOf(table);
    const std::string path = dir.str() + "/mirror.ltb";

    headless.fileDialog.Choose(dir.str() + "/mirror", 1);
    Click(ButtonCentre(table.GetButton(TableButton::Save)));
    ASSERT_NE(table.GetSaveDialog(), nullptr);
    Turns(10);
    Click(AnimCentre(table.GetSaveDialog()->GetFileAnim()));
    EXPECT_EQ(table.GetSaveDialog(), nullptr);
    EXPECT_FALSE(table.GetButton(TableButton::Save)->IsPressed());
    EXPECT_FALSE(app.IsAdultSectionKeyEnabled());
    ASSERT_EQ(headless.fileDialog.requests.size(), 1u);
    EXPECT_TRUE(headless.fileDialog.requests[0].save);
    // The type's extension was added to the name.
    ASSERT_TRUE(platform::FileExists(path));
    {
        // Nothing went into a slot.
        CResFile file(4000, nullptr, 1, 0, 1);
        EXPECT_FALSE(file.HasResource(kRscTypeData, 4000));
    }

    Click(ButtonCentre(table.GetButton(TableButton::Clear)));
    ASSERT_TRUE(table.IsEmpty());
    headless.fileDialog.Choose(path, 1);
    Click(ButtonCentre(table.GetButton(TableButton::Open)));
    ASSERT_NE(table.GetOpenDialog(), nullptr);
    Click(AnimCentre(table.GetOpenDialog()->GetFileAnim()));
    Turns(10);
    EXPECT_EQ(table.GetOpenDialog(), nullptr);
    EXPECT_FALSE(table.GetButton(TableButton::Open)->IsPressed());
    EXPECT_FALSE(app.IsAdultSectionKeyEnabled());
    EXPECT_EQ(PartsOf(table), mirror);
    EXPECT_TRUE(headless.messageBox.Log().empty());
}

// A save to a file that fails names the file it could not write and says
// what is missing; the choosers go on starting in the folder of the last
// save that worked.
TEST_F(LabSmokeTest, AFailedSaveNamesItsFileAndLeavesTheChoosersWhereTheyWere)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    ASSERT_TRUE(PlaceAMirror(table));
    fs::create_directories(dir / "kept");
    dir.write("plain", "a file where a folder should be");
    platform::ScriptedFileDialog& dialog = headless.fileDialog;
    // The save dialog's file button, the dialog opened first when it is not up.
    auto saveTo = [&](const fs::path& chosen) {
        if (chosen.empty())
            dialog.Cancel();
        else
            dialog.Choose(chosen.string(), 1);
        if (!table.GetSaveDialog()) {
            Click(ButtonCentre(table.GetButton(TableButton::Save)));
            Turns(10);
        }
        ASSERT_NE(table.GetSaveDialog(), nullptr);
        Click(AnimCentre(table.GetSaveDialog()->GetFileAnim()));
    };
    const std::string kept = (dir / "kept").string() + "/";
    saveTo(dir / "kept" / "mirror");
    ASSERT_TRUE(platform::FileExists(kept + "mirror.ltb"));
    ASSERT_EQ(table.GetSaveDialog(), nullptr);

    const struct
    {
        const char* what;
        fs::path chosen;
    } failures[] = {
        {"a folder that is not there", dir / "gone" / "mirror"},
        {"a file in the folder's place", dir / "plain" / "mirror"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        headless.messageBox.Clear();
        saveTo(f.chosen);
        ASSERT_EQ(headless.messageBox.Log().size(), 1u);
        const std::string& told = headless.messageBox.Log()[0].text;
        EXPECT_NE(told.find("File: " + f.chosen.string() + ".ltb."), std::string::npos) << told;
        EXPECT_EQ(told.rfind("Error: 3.", 0), 0u) << told;
        EXPECT_NE(told.find("That folder is not there"), std::string::npos) << told;
        EXPECT_EQ(told.find("not there any more"), std::string::npos) << told;
        ASSERT_NE(table.GetSaveDialog(), nullptr) << "the table is still to be saved";

        saveTo({});
        EXPECT_EQ(dialog.requests.back().folder, kept);
    }
    app.HandleKeyDown(27);
    Turns(10);
    ASSERT_EQ(table.GetSaveDialog(), nullptr);
    dialog.Cancel();
    Click(ButtonCentre(table.GetButton(TableButton::Open)));
    ASSERT_NE(table.GetOpenDialog(), nullptr);
    Click(AnimCentre(table.GetOpenDialog()->GetFileAnim()));
    EXPECT_EQ(dialog.requests.back().folder, kept) << "the open chooser too";
    EXPECT_FALSE(dialog.requests.back().save);
}

// Saved work that cannot be opened is told; the open button comes up and
// no file dialog is put in its place.
TEST_F(LabSmokeTest, SavedWorkThatCannotBeOpenedIsToldAndTheOpenButtonComesUp)
{
    ASSERT_TRUE(EnterLab());
    CUserTableWizard& table = *g_LabTableScreen;
    std::string savedWork;
    {
        CResFile probe(4000, nullptr, 1, 0, 1);
        savedWork = probe.GetPath();
    }
    ASSERT_FALSE(savedWork.empty());
    std::filesystem::remove(savedWork);
    ASSERT_TRUE(std::filesystem::create_directory(savedWork));
    Click(ButtonCentre(table.GetButton(TableButton::Open)));
    EXPECT_EQ(table.GetOpenDialog(), nullptr);
    EXPECT_FALSE(table.GetButton(TableButton::Open)->IsPressed());
    EXPECT_TRUE(headless.fileDialog.requests.empty());
    ASSERT_EQ(headless.messageBox.Log().size(), 1u);
    EXPECT_NE(headless.messageBox.Log()[0].text.find("saved work could not be opened"),
              std::string::npos)
        << headless.messageBox.Log()[0].text;
    std::filesystem::remove(savedWork);
}

} // namespace

namespace {
int16_t g_topicChosen = -1;
int16_t g_topicEntry = -1;
void TopicChosen(int16_t chosen, int16_t entry)
{
    g_topicChosen = chosen;
    g_topicEntry = entry;
}
} // namespace

// The topic popup over the lab, as the challenges open it: the shipped
// topics shown in the list with the current one highlighted, the other
// chosen with a click and OK, the lab's entries given back.
TEST_F(LabSmokeTest, TheTopicPopupShowsTheTopicsAndReportsTheOneChosen)
{
    ASSERT_TRUE(EnterLab());
    ModuleJumpTable* live = app.GetModuleJumpTable();
    const ModuleJumpTable before = *live;
    const uint8_t colours[5] = {134, 134, 132, 25, 132};
    ShowChoicePopup(live, &TopicChosen, 350, 0, 750, colours, 1);
    Turns(10);
    CChoicePopup* popup = g_ChoicePopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->LastGroup(), 1);
    EXPECT_EQ(popup->SelectedGroup(), 0);
    EXPECT_EQ(GetAnimSprite(popup->ListAnim()), 761);
    EXPECT_EQ(GetAnimSprite(popup->HighlightAnim()), 762);

    // A plain stretch of each topic's row: the highlight's blue on the
    // selected one, the list's white on the other.
    auto shown = [&](int16_t group) {
        const CRect16& r = popup->GroupRect(group);
        return app.GetWorkPage()->GetPixel(r.right - 20, r.top + 6);
    };
    const uint8_t selected = shown(0);
    const uint8_t plain = shown(1);
    EXPECT_NE(selected, plain);

    Click(Centre(popup->GroupRect(1)));
    EXPECT_EQ(popup->SelectedGroup(), 1);
    EXPECT_EQ(shown(1), selected);
    EXPECT_EQ(shown(0), plain);

    int16_t h = 0, v = 0, w = 0, ht = 0;
    GetAnimLocation(popup->OkAnim(), &h, &v);
    GetSpriteSize(GetAnimSprite(popup->OkAnim()), &w, &ht);
    Click(CPoint16(int16_t(h + w / 2), int16_t(v + ht / 2)));
    EXPECT_EQ(g_ChoicePopup, nullptr);
    EXPECT_EQ(g_topicChosen, 1);
    EXPECT_EQ(g_topicEntry, 1) << "the second topic";
    EXPECT_EQ(std::memcmp(live, &before, sizeof before), 0) << "the lab's entries are back";
}
