#pragma once

// The light lab on the shipped content in the engine's own loop, headless:
// a clock that runs as it is read, presses and drags delivered as the view
// delivers them, and the lab entered from home as the program enters it.

#include "support/engine_app.h"

#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/ScreenApi.h"
#include "framework/CCoreBtn.h"
#include "labs/rovar/LabModule.h"
#include "labs/rovar/PartsBin.h"
#include "labs/rovar/optics/Obstacle.h"
#include "labs/rovar/optics/ObstacleHost.h"
#include "labs/rovar/screen/UserTableWizard.h"
#include "labs/rovar/slots/OpenScroll.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>

namespace labtest {

using Button = platform::NullEventQueue::Button;

// The program's application object keeps the product's preferences record:
// 17 words, the first four 1 when fresh.
class LabApp final : public kvtest::HeadlessApp
{
public:
    void* GetAppPrefsRecord(uint16_t* size) override
    {
        if (size)
            *size = sizeof record;
        return record;
    }
    int16_t record[17] = {1, 1, 1, 1};
};

// The table screen's pointer as the parts' drag loops read it, with input
// that arrives while they run: one queued step before each look at the
// button, as a hand moving the mouse would deliver it.
class ArrivingInput final : public IObstaclePointer
{
public:
    explicit ArrivingInput(IObstaclePointer* inner) : m_inner(inner) {}
    CPoint16 GetClickPoint() override { return m_inner->GetClickPoint(); }
    int16_t GetMouseButton() override
    {
        if (!steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        }
        if (onPoll)
            onPoll();
        return m_inner->GetMouseButton();
    }
    CPoint16 GetMousePos() override { return m_inner->GetMousePos(); }
    bool IsGhostActive() override { return m_inner->IsGhostActive(); }
    void RaiseCursorLayer(int16_t layer) override { m_inner->RaiseCursorLayer(layer); }
    int16_t TrackRimSide(CObstacle* source, CPoint16 pointer, int16_t* side) override
    {
        return m_inner->TrackRimSide(source, pointer, side);
    }

    std::deque<std::function<void()>> steps;
    std::function<void()> onPoll;

private:
    IObstaclePointer* m_inner;
};

class LabLoopTest : public ::testing::Test
{
protected:
    LabLoopTest() : m_clock(clock)
    {
        ResetCoreGlobals();
        // A click an earlier test gave a slot, on its own clock, would make
        // this test's first click on that slot a double click.
        ForgetSlotClicks();
        app.SetResourcePath(std::string(KV_DATA_DIR) + "/");
        // The program's folder is the test's own as well.
        app.SetProgramDir(dir.str() + "/");
        for (int module : {1, 2, 3, 5})
            app.tables[module] = ModuleJumpTable{};
        app.tables[4] = LabModuleJumpTable;
    }
    ~LabLoopTest() override
    {
        SetObstaclePointer(nullptr);
        if (app.GetCurrentModule() == 4)
            GoToModule(1);
        app.ShutdownCore();
        ResetCoreGlobals();
    }

    // What the view does: presses go to the engine, then idle turns.
    void Turns(uint32_t ticks)
    {
        const uint32_t start = TickCount();
        do {
            platform::Message m;
            while (queue.Peek(m, platform::kAnyWindow, 0, 0xFFFFFFFF, platform::PM_REMOVE))
                if (m.message == platform::WM_LBUTTONDOWN)
                    app.HandleMouseDown(
                        CPoint32{int16_t(m.lParam & 0xFFFF), int16_t(m.lParam >> 16)});
            app.IdleTask();
        } while (TickCount() - start < ticks);
    }
    void Click(CPoint16 p)
    {
        queue.InjectMouseMove(p.x, p.y);
        Turns(2);
        queue.InjectMouseDown(Button::Left, p.x, p.y);
        queue.InjectMouseUp(Button::Left, p.x, p.y);
        Turns(20);
    }
    // Pressed at `from`, moved to `to` a step at a time while the drag loop
    // follows, released there.
    void Drag(CPoint16 from, CPoint16 to)
    {
        queue.InjectMouseMove(from.x, from.y);
        Turns(30); // the hover feedback shows the open hand
        queue.InjectMouseDown(Button::Left, from.x, from.y);
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i) {
            const int x = from.x + (to.x - from.x) * i / kSteps;
            const int y = from.y + (to.y - from.y) * i / kSteps;
            input->steps.push_back([this, x, y] { queue.InjectMouseMove(x, y); });
            input->steps.push_back([] {});
        }
        input->steps.push_back([this, to] { queue.InjectMouseUp(Button::Left, to.x, to.y); });
        Turns(30);
        EXPECT_TRUE(input->steps.empty()) << "the drag loop took all the input";
    }
    // Home, then the lab, as the program goes; the parts' pointer then takes
    // the input a test lets arrive.
    bool EnterLab()
    {
        if (!app.OpenResourceFile(0, 0))
            return false;
        app.InitCore();
        app.SetStartedFlag();
        app.EnterModule(1, 1);
        GoToModule(4);
        if (app.GetCurrentModule() != 4 || !g_PartsBin || !g_LabTableScreen)
            return false;
        input = std::make_unique<ArrivingInput>(GetObstaclePointer());
        SetObstaclePointer(input.get());
        Turns(30);
        return true;
    }
    // The user's preferences file, read when the engine starts, allows
    // switch-access scanning at the default speed.
    void AllowScanning()
    {
        CCorPrefs prefs;
        prefs.m_bScanAllowed = 1;
        uint8_t record[CCorPrefs::kRecordSize] = {};
        prefs.CopyToFile(record);
        std::ofstream(user.DataFolder() / "Zudur.PRF", std::ios::binary)
            .write(reinterpret_cast<const char*>(record), sizeof record);
    }
    static CPoint16 Centre(const CRect16& r)
    {
        return CPoint16(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2));
    }
    static CPoint16 ButtonCentre(CCoreBtn* b) { return b->GetCentre(); }
    static CPoint16 AnimCentre(CCorAnim* anim)
    {
        int16_t h = 0, v = 0, w = 0, ht = 0;
        GetAnimLocation(anim, &h, &v);
        GetSpriteSize(GetAnimSprite(anim), &w, &ht);
        return CPoint16(int16_t(h + w / 2), int16_t(v + ht / 2));
    }
    CObstacle* BinItem(int row)
    {
        return g_PartsBin->GetItem(int(g_PartsBin->GetCurrentDrawer()),
                                   g_PartsBin->GetFirstVisible() + row);
    }

    // First, so that the engine finds this test's user and nothing an
    // earlier test saved: preferences and saved work start afresh.
    kvtest::FreshUser user;
    // Time that passes as it is read, as a real clock's does; the first
    // reading is 5000.
    platform::FakeClock clock{4999, 1};
    std::unique_ptr<ArrivingInput> input;
    platform::HeadlessServices headless{kvtest::kScreenW, kvtest::kScreenH};
    platform::NullEventQueue& queue = headless.events;
    kvtest::TempDir dir;

private:
    platform::ScopedClock m_clock;

protected:
    LabApp app;
};
} // namespace labtest
